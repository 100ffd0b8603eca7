// The editor's glue, run in the application's script world of every document the
// editor shows. The document's own scripts cannot see or change it.
(function () {
    'use strict';
    if (window.postrider)
        return;

    let dirty = false;
    let printSheet = null;
    const observer = new MutationObserver(function () { dirty = true; });
    const colourAttributes = {
        bgColor: 'bgcolor', fgColor: 'text', linkColor: 'link',
        vlinkColor: 'vlink', alinkColor: 'alink'
    };

    function doctypeText(dt) {
        let text = '<!DOCTYPE ' + dt.name;
        if (dt.publicId)
            text += ' PUBLIC "' + dt.publicId + '"';
        else if (dt.systemId)
            text += ' SYSTEM';
        if (dt.systemId)
            text += ' "' + dt.systemId + '"';
        return text + '>';
    }

    function caretRange() {
        const selection = window.getSelection();
        if (!selection || selection.rangeCount === 0 || !document.body)
            return null;
        const range = selection.getRangeAt(0);
        const node = range.commonAncestorContainer;
        if (node !== document.body && !document.body.contains(node))
            return null;
        return range;
    }

    // Every insertion goes through the engine's editing commands, which keep the
    // undo history: a change made to the page behind the engine's back is not in
    // it, and undo and redo would then put the typed text in the wrong places.
    // Setting the selection anew ends the engine's current typing step, so that
    // an insertion is one step of its own in the history, apart from the typing
    // before and after it.
    function endTypingStep() {
        const range = caretRange();
        if (!range)
            return null;
        const selection = window.getSelection();
        const kept = range.cloneRange();
        selection.removeAllRanges();
        selection.addRange(kept);
        return kept;
    }

    function insertHtml(html) {
        if (!endTypingStep())
            return false;
        let done = false;
        try {
            // Plain text (a merge field, a date) goes in as typed text does, in the
            // style at the caret.
            done = /[<&]/.test(html) ? document.execCommand('insertHTML', false, html)
                                     : document.execCommand('insertText', false, html);
        } catch (e) {
            return false;
        }
        endTypingStep();
        return done;
    }

    function insertNode(node) {
        const holder = document.createElement('div');
        holder.appendChild(node);
        return insertHtml(holder.innerHTML);
    }

    // The engine makes a list inside the paragraph it came from, which no parser
    // reads back as written: a saved and reloaded message would grow empty
    // paragraphs around every list. A paragraph holding nothing but the list gives
    // way to it.
    function liftListsOutOfParagraphs() {
        for (const list of document.querySelectorAll('p > ul, p > ol')) {
            const paragraph = list.parentNode;
            const onlyList = Array.from(paragraph.childNodes).every(function (node) {
                return node === list
                    || (node.nodeType === Node.TEXT_NODE && node.data.trim() === '');
            });
            if (!onlyList)
                continue;
            // Ranges collapse when their nodes move; the caret is put back by hand.
            const selection = window.getSelection();
            const kept = selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
            const ends = kept ? [kept.startContainer, kept.startOffset,
                                 kept.endContainer, kept.endOffset] : null;
            paragraph.replaceWith(list);
            if (ends && list.contains(ends[0]) && list.contains(ends[2]))
                selection.setBaseAndExtent(ends[0], ends[1], ends[2], ends[3]);
        }
    }

    window.postrider = {
        ready: function () {
            document.designMode = 'on';
            observer.disconnect();
            observer.observe(document, { subtree: true, childList: true,
                                         attributes: true, characterData: true });
            dirty = false;
            const selection = window.getSelection();
            if (document.body && selection && selection.rangeCount === 0)
                selection.collapse(document.body, 0);
            return true;
        },
        isDirty: function () {
            if (observer.takeRecords().length > 0)
                dirty = true;
            return dirty;
        },
        setDirty: function () {
            dirty = true;
            return true;
        },
        setClean: function () {
            observer.takeRecords();
            dirty = false;
            return true;
        },
        html: function () {
            const parts = [];
            for (const node of document.childNodes) {
                if (node.nodeType === Node.DOCUMENT_TYPE_NODE)
                    parts.push(doctypeText(node) + '\n');
                else if (node.nodeType === Node.ELEMENT_NODE)
                    parts.push(node.outerHTML);
                else if (node.nodeType === Node.COMMENT_NODE)
                    parts.push('<!--' + node.data + '-->\n');
            }
            return parts.join('');
        },
        bodyText: function () {
            return document.body ? document.body.innerText : '';
        },
        title: function () {
            return document.title;
        },
        colour: function (name) {
            const attribute = colourAttributes[name];
            if (!attribute || !document.body)
                return '';
            return document.body.getAttribute(attribute) || '';
        },
        setColour: function (name, value) {
            const attribute = colourAttributes[name];
            if (!attribute || !document.body)
                return false;
            // Putting back the colour it has is no change to the document.
            if (value === (document.body.getAttribute(attribute) || ''))
                return true;
            if (value === '')
                document.body.removeAttribute(attribute);
            else
                document.body.setAttribute(attribute, value);
            return true;
        },
        paste: function (html) {
            return insertHtml(html);
        },
        command: function (name, value) {
            let done = false;
            try {
                done = document.execCommand(name, false, value);
            } catch (e) {
                return false;
            }
            if (done && (name === 'insertOrderedList' || name === 'insertUnorderedList'))
                liftListsOutOfParagraphs();
            return done;
        },
        fontState: function () {
            return {
                face: document.queryCommandValue('fontName'),
                size: document.queryCommandValue('fontSize'),
                color: document.queryCommandValue('foreColor'),
                bold: document.queryCommandState('bold'),
                italic: document.queryCommandState('italic'),
                underline: document.queryCommandState('underline')
            };
        },
        currentLink: function () {
            const range = caretRange();
            if (!range)
                return '';
            let node = range.startContainer;
            while (node && node !== document.body) {
                if (node.nodeType === Node.ELEMENT_NODE && node.tagName === 'A'
                    && node.hasAttribute('href'))
                    return node.getAttribute('href');
                node = node.parentNode;
            }
            return '';
        },
        link: function (address) {
            const range = caretRange();
            if (!range)
                return false;
            if (!range.collapsed)
                return document.execCommand('createLink', false, address);
            const anchor = document.createElement('a');
            anchor.setAttribute('href', address);
            anchor.textContent = address;
            return insertNode(anchor);
        },
        image: function (source, alternate) {
            const image = document.createElement('img');
            image.setAttribute('src', source);
            if (alternate !== '')
                image.setAttribute('alt', alternate);
            return insertNode(image);
        },
        find: function (text, matchCase, backwards) {
            return window.find(text, matchCase, backwards, true, false, false, false);
        },
        // The editor keeps its focus while it prints: the page must not show the caret.
        printing: function (on) {
            let sheets = document.adoptedStyleSheets.filter(function (sheet) {
                return sheet !== printSheet;
            });
            printSheet = null;
            if (on) {
                try {
                    printSheet = new CSSStyleSheet();
                    printSheet.replaceSync('* { caret-color: transparent !important; }');
                    sheets = sheets.concat([printSheet]);
                } catch (e) {
                    return false;
                }
            }
            document.adoptedStyleSheets = sheets;
            return true;
        },
        aids: function (borders, details) {
            let css = '';
            if (borders)
                css += 'table:not([border]), table[border="0"], '
                     + 'table:not([border]) > * > tr > *, table[border="0"] > * > tr > * '
                     + '{ outline: 1px dotted #a0a0a0; outline-offset: -1px; }\n';
            if (details)
                css += 'a[name]:not([href])::before { content: "\\2693"; color: #808080; }\n';
            try {
                const sheet = new CSSStyleSheet();
                sheet.replaceSync(css);
                document.adoptedStyleSheets = css === '' ? [] : [sheet];
            } catch (e) {
                return false;
            }
            return true;
        }
    };
})();
