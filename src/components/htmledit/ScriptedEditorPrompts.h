/*
 * Stands in for the editor's dialogs with queues of prepared answers. A test fills the queues
 * first and then drives the editor; each override takes one entry per call, first in first out, so
 * answers must be queued in the order in which dialogs of the same kind will open. What the font
 * and hyperlink dialogs were handed, and what each find press returned, stays in lists for the
 * test to read afterwards.
 */
#pragma once

#include "components/htmledit/EditorPrompts.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Test double: answers the editor's dialogs from a script and records what they
// were shown. An unscripted question is cancelled.
class ScriptedEditorPrompts : public EditorPrompts
{
public:
    void answerFont(const FontChoice &choice) { m_fonts.enqueue(choice); }
    void answerImage(const ImageChoice &choice) { m_images.enqueue(choice); }
    void answerHyperlink(const QString &address) { m_links.enqueue(address); }
    // One find dialog: each choice is one "Find Next".
    void answerFind(const QList<FindChoice> &presses) { m_finds.enqueue(presses); }

    const QList<FontChoice> &fontsShown() const { return m_fontsShown; }
    const QStringList &hyperlinksShown() const { return m_linksShown; }
    const QList<bool> &findResults() const { return m_findResults; }

    bool chooseFont(FontChoice &choice) override
    {
        // Recorded before the queue is checked, so a cancelled dialog is listed too, and before
        // the answer overwrites what the editor proposed.
        m_fontsShown.append(choice);
        if (m_fonts.isEmpty())
            return false;
        choice = m_fonts.dequeue();
        return true;
    }

    bool chooseImage(ImageChoice &choice) override
    {
        if (m_images.isEmpty())
            return false;
        choice = m_images.dequeue();
        return true;
    }

    bool chooseHyperlink(QString &address) override
    {
        m_linksShown.append(address);
        if (m_links.isEmpty())
            return false;
        address = m_links.dequeue();
        return true;
    }

    void runFind(const std::function<bool(const FindChoice &)> &findNext) override
    {
        if (m_finds.isEmpty())
            return;
        // A press that returns false does not end the run; the remaining presses still go through.
        for (const FindChoice &choice : m_finds.dequeue())
            m_findResults.append(findNext(choice));
    }

private:
    QQueue<FontChoice> m_fonts;
    QQueue<ImageChoice> m_images;
    QQueue<QString> m_links;
    QQueue<QList<FindChoice>> m_finds;
    QList<FontChoice> m_fontsShown;
    QStringList m_linksShown;
    QList<bool> m_findResults;
};
