#pragma once

#include "components/htmledit/EditCommands.h"
#include "components/htmledit/EditorDocument.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class EditorDialogs;
class EditorPage;
class EditorPrompts;
class QPrinter;
class QWebEngineView;
class QWindow;

// The message editor: a browser engine showing the document in design mode, so
// that everything a newsletter carries (body colours, font sizes, rules, classes,
// style blocks) survives editing and saving. The page's own scripts never run;
// the editing glue runs in a script world of its own. Every member returns with
// the document as it is after all earlier calls: each waits for the engine in a
// short local event loop that takes no user input meanwhile, so no click or key
// can start a second command in the middle of one. A call made from a timer
// during such a wait is served in turn, in a loop of its own.
// A new editor hands its first, empty document to the engine without waiting for
// it, so that the window around it can show meanwhile; the first call waits.
class HtmlEditor : public QWidget, public EditorDocument
{
    Q_OBJECT

public:
    explicit HtmlEditor(QWidget *parent = nullptr);
    ~HtmlEditor() override;

    // The engine shares the application's drawing contexts; call this before the
    // QApplication is created.
    static void prepareApplication();

    // EditorDocument. Putting the whole HTML works as loading it would: the
    // document is then unchanged and keeps its path, and relative pictures resolve
    // against its folder (the program folder for a document without a file).
    QString CurrentDocumentPath() const override;
    QString saveError() const override { return m_saveError; }
    QString loadError() const override { return m_loadError; }
    bool SaveDocument(const QString &path) override;
    bool LoadDocument(const QString &path) override;
    bool LoadImportedDocument(const QString &path) override;
    bool LoadConfinedDocument(const QString &path, const FileConfinement &files) override;
    FileConfinement confinement() const override;
    void NewDocument() override;
    bool IsDirty() const override;
    std::optional<QString> DocumentHTML() const override;
    void setDocumentHTML(const QString &html) override;
    void setDirty() override;
    std::optional<QString> outerText() const override;
    QString readError() const override { return m_readError; }
    QString title() const override;
    QString pageColor(const QString &name) const override;
    void setPageColor(const QString &name, const QString &color) override;
    void pasteHTML(const QString &html) override;

    // Runs one editing command on the selection. `input` is the value of the
    // prompting commands under OLECMDEXECOPT_DONTPROMPTUSER: the address for
    // DECMD_HYPERLINK and DECMD_IMAGE, the text for DECMD_FINDTEXT. False when the
    // command is unknown, refused by the engine or cancelled by the user.
    bool ExecCommand(int command, int option = OLECMDEXECOPT_DODEFAULT,
                     const QVariant &input = QVariant());

    // Prints the document on a printer the caller has set up, without a dialog.
    // A printer writing a PDF file gets a PDF with real text.
    bool PrintDocument(QPrinter *printer);

    // The context menu: `ShowContextMenu` is emitted on a right-click; its handler
    // sets the entries with `SetContextMenu` (an empty text is a separator). A
    // picked entry is reported by `ContextMenuAction` with its index.
    enum ContextMenuState { MenuEntryNormal = 0, MenuEntryChecked = 1, MenuEntryGrayed = 2 };
    void SetContextMenu(const QStringList &texts, const QList<int> &states = {});
    QStringList contextMenuTexts() const { return m_menuTexts; }
    // Shows the menu as a right-click does (emits ShowContextMenu first).
    void popUpContextMenu(const QPoint &position);

    // The editing aids of design view: dotted guides around tables and cells that
    // have no border, and marks for named anchors. Both are on for a new editor;
    // they are shown only on screen, never saved.
    bool ShowBorders() const { return m_showBorders; }
    void setShowBorders(bool on);
    bool ShowDetails() const { return m_showDetails; }
    void setShowDetails(bool on);

    // The answerer of the font, picture, hyperlink and find dialogs; null restores
    // the editor's own dialogs. The editor does not take ownership.
    void setPrompts(EditorPrompts *prompts);

    QWebEngineView *view() const { return m_view; }

    // A document is loaded only when it is a regular file of at most this size.
    static constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024;
    // How long LoadDocument waits for the engine before it gives up and keeps the
    // document it had; -1 is the usual wait of a minute. Tests shorten it.
    void setDocumentLoadWait(int ms) { m_documentLoadWaitMs = ms; }
    // How long a call waits for the engine's answer to a script before it gives
    // up; -1 is the usual wait. Tests shorten it.
    void setScriptWait(int ms) { m_scriptWaitMs = ms; }

signals:
    void ShowContextMenu(const QPoint &position);
    void ContextMenuAction(int index);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Runs a script in the glue's world and waits for its value (invalid when the
    // engine does not answer). Tests use it to look inside the document.
    QVariant evaluate(const QString &script) const;

private:
    // A text the glue hands over: nothing, with `m_readError` set, when the engine
    // does not answer in time or answers with anything but a text.
    std::optional<QString> readText(const QString &script) const;

    struct QueuedDocument
    {
        QUrl base;
        QString html;
    };
    struct QueuedLoad;

    bool load(const QString &path, const FileConfinement &files);
    // `waitMs` -1 waits the usual time.
    bool openUrl(const QUrl &url, const QString &html, int waitMs = -1);
    bool showHtml(const QString &html, int waitMs);
    void queueDocument(const QUrl &base, const QString &html);
    void startQueued();
    void queuedLoadEnded();
    void settle();
    bool windowAwaitsExposure() const;
    void watchExposure();
    void releaseHeldView();
    QString glueScript() const;
    QString aidsScript() const;
    void afterLoad();
    void applyAids();
    bool runFont();
    bool runImage(int option, const QVariant &input);
    bool runHyperlink(int option, const QVariant &input);
    bool runFind(int option, const QVariant &input);
    EditorPrompts &prompts();

    QWebEngineView *m_view = nullptr;
    EditorPage *m_page = nullptr;
    std::unique_ptr<EditorDialogs> m_dialogs;
    EditorPrompts *m_prompts = nullptr;
    QString m_path;
    QString m_saveError;
    QString m_loadError;
    int m_documentLoadWaitMs = -1;
    int m_scriptWaitMs = -1;
    mutable QString m_readError;
    mutable bool m_scriptTimedOut = false;
    bool m_loadTimedOut = false;
    QStringList m_menuTexts;
    QList<int> m_menuStates;
    bool m_showBorders = true;
    bool m_showDetails = true;
    bool m_engineLost = false;
    // A document asked for but not yet handed to the engine, and the one the engine
    // is loading without anybody waiting for it.
    std::optional<QueuedDocument> m_queued;
    std::unique_ptr<QueuedLoad> m_queuedLoad;
    int m_waitedLoads = 0;
    QPointer<QWindow> m_exposeWatch;
    // The view stays hidden until its window is first on the screen.
    bool m_viewHeld = true;
};
