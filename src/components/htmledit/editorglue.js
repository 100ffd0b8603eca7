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

    // The body's text nodes that hold more than blanks: a command that only
    // regroups lines keeps their text as it is, and may drop the blanks between
    // blocks.
    function eachTextNode(visit) {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (node.data.trim() !== '' && visit(node))
                return;
        }
    }

    // A point of the selection as the number of those nodes' characters before it,
    // and whether it stands at the start of the next one rather than at the end of
    // the one before (the start of a line, not the end of the line above).
    function textPlace(container, offset) {
        const point = document.createRange();
        point.setStart(container, offset);
        const place = { count: 0, atStart: false };
        eachTextNode(function (node) {
            if (node === container) {
                place.count += offset;
                place.atStart = offset === 0;
                return true;
            }
            if (point.comparePoint(node, node.length) > 0) {
                place.atStart = true;
                return true;
            }
            place.count += node.length;
            return false;
        });
        return place;
    }

    function pointAt(place) {
        let count = place.count;
        let found = null;
        let last = null;
        eachTextNode(function (node) {
            last = node;
            if (count < node.length || (count === node.length && !place.atStart)) {
                found = [node, count];
                return true;
            }
            count -= node.length;
            return false;
        });
        return found || (last ? [last, last.length] : null);
    }

    // The engine puts the caret at the start of the line once it has made or undone
    // a list there; the user's selection is put back where it was, by its nodes
    // where they are still in the document, else by its place in the text.
    function keepingSelection(run) {
        const range = caretRange();
        if (!range)
            return run();
        const ends = [[range.startContainer, range.startOffset],
                      [range.endContainer, range.endOffset]];
        const places = ends.map(function (end) { return textPlace(end[0], end[1]); });
        const done = run();
        if (!done || !document.body)
            return done;
        const points = ends.map(function (end, i) {
            const node = end[0];
            if (node.isConnected && document.body.contains(node)
                && end[1] <= (node.nodeType === Node.TEXT_NODE ? node.length
                                                                : node.childNodes.length))
                return end;
            return pointAt(places[i]);
        });
        if (points[0] && points[1])
            window.getSelection().setBaseAndExtent(points[0][0], points[0][1],
                                                   points[1][0], points[1][1]);
        return done;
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
            const run = function () {
                try {
                    return document.execCommand(name, false, value);
                } catch (e) {
                    return false;
                }
            };
            if (name !== 'insertOrderedList' && name !== 'insertUnorderedList')
                return run();
            return keepingSelection(function () {
                const done = run();
                if (done)
                    liftListsOutOfParagraphs();
                return done;
            });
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
        // The width the document takes when laid out at `width` CSS pixels: its
        // widest line, table or picture, and the body's margin after it.
        contentWidth: function (width) {
            if (!document.body)
                return width;
            const before = document.adoptedStyleSheets;
            let right = 0;
            try {
                const sheet = new CSSStyleSheet();
                sheet.replaceSync('html { width: ' + width + 'px !important; }');
                document.adoptedStyleSheets = before.concat([sheet]);
                const left = document.documentElement.getBoundingClientRect().left;
                const range = document.createRange();
                range.selectNodeContents(document.body);
                for (const rect of range.getClientRects())
                    right = Math.max(right, rect.right - left);
                const style = window.getComputedStyle(document.body);
                right += (parseFloat(style.paddingRight) || 0) + (parseFloat(style.marginRight) || 0);
            } finally {
                document.adoptedStyleSheets = before;
            }
            return right > width + 0.5 ? right : width;
        },
        // The editor keeps its focus while it prints: the page must not show the caret.
        // A document wider than the page is printed smaller by `zoom` (1 or less).
        printing: function (on, zoom) {
            let sheets = document.adoptedStyleSheets.filter(function (sheet) {
                return sheet !== printSheet;
            });
            printSheet = null;
            if (on) {
                try {
                    printSheet = new CSSStyleSheet();
                    let rules = '* { caret-color: transparent !important; }';
                    if (zoom > 0 && zoom < 1)
                        rules += ' @media print { html { zoom: ' + zoom + ' !important; } }';
                    printSheet.replaceSync(rules);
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
