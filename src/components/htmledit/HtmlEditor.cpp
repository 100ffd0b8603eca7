#include "components/htmledit/HtmlEditor.h"

#include "components/htmledit/EditorDialogs.h"
#include "components/htmledit/EditorPage.h"
#include "components/htmledit/HtmlEncoding.h"
#include "platform/FileRead.h"
#include "platform/FileSave.h"
#include "platform/Folders.h"
#include "platform/Hourglass.h"
#include "platform/PageWidthFit.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>

static void initHtmlEditResources()
{
    Q_INIT_RESOURCE(htmledit);
}

namespace {

// How long one call may wait for the engine. The engine answers a script in a
// few milliseconds; the bound only matters when its process has died or hangs.
constexpr int ScriptWaitMs = 20000;
constexpr int LoadWaitMs = 60000;
constexpr int PrintWaitMs = 120000;
// A wait longer than this shows the busy pointer: input meanwhile waits for the
// engine, and the user sees that it does.
constexpr int BusyPointerMs = 300;

// The engine takes a document handed over as text up to this size.
constexpr qsizetype MaxInlineHtml = 1500 * 1024;

const char EmptyDocument[] = "<html><head><title></title></head><body></body></html>";

QString jsString(const QString &text)
{
    // A one-element JSON array is a valid script literal; strip the brackets.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString jsBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString glueSource()
{
    initHtmlEditResources();
    QFile file(QStringLiteral(":/htmledit/editorglue.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The engine's editing command behind each plain command id.
QString engineCommand(int command)
{
    switch (command) {
    case DECMD_BOLD: return QStringLiteral("bold");
    case DECMD_ITALIC: return QStringLiteral("italic");
    case DECMD_UNDERLINE: return QStringLiteral("underline");
    case DECMD_COPY: return QStringLiteral("copy");
    case DECMD_CUT: return QStringLiteral("cut");
    case DECMD_PASTE: return QStringLiteral("paste");
    case DECMD_DELETE: return QStringLiteral("forwardDelete");
    case DECMD_SELECTALL: return QStringLiteral("selectAll");
    case DECMD_UNDO: return QStringLiteral("undo");
    case DECMD_REDO: return QStringLiteral("redo");
    case DECMD_INDENT: return QStringLiteral("indent");
    case DECMD_OUTDENT: return QStringLiteral("outdent");
    case DECMD_JUSTIFYLEFT: return QStringLiteral("justifyLeft");
    case DECMD_JUSTIFYCENTER: return QStringLiteral("justifyCenter");
    case DECMD_JUSTIFYRIGHT: return QStringLiteral("justifyRight");
    case DECMD_ORDERLIST: return QStringLiteral("insertOrderedList");
    case DECMD_UNORDERLIST: return QStringLiteral("insertUnorderedList");
    case DECMD_REMOVEFORMAT: return QStringLiteral("removeFormat");
    case DECMD_UNLINK: return QStringLiteral("unlink");
    default: return QString();
    }
}

// The busy pointer over the program while a wait lasts longer than BusyPointerMs.
class BusyPointer
{
public:
    BusyPointer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            Hourglass::show();
            m_shown = true;
        });
        m_timer.start(BusyPointerMs);
    }
    ~BusyPointer()
    {
        if (m_shown)
            Hourglass::restore();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    QTimer m_timer;
    bool m_shown = false;
};

QEvent::Type startQueuedEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QString normalColour(const QString &value)
{
    const QString trimmed = value.trimmed();
    const QColor colour = QColor::fromString(trimmed);
    return colour.isValid() && !trimmed.isEmpty() ? colour.name() : trimmed;
}

} // namespace

HtmlEditor::HtmlEditor(QWidget *parent)
    : QWidget(parent)
    , m_dialogs(std::make_unique<EditorDialogs>(this))
{
    m_view = new QWebEngineView(this);
    m_page = new EditorPage(m_view);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &HtmlEditor::popUpContextMenu);
    // Without its page process the engine answers nothing: no call waits for it
    // then, until the next document starts a new one.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this] { m_engineLost = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, &HtmlEditor::queuedLoadEnded);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            &HtmlEditor::queuedLoadEnded);

    QWebEngineScript glue;
    glue.setName(QStringLiteral("postrider-editor"));
    static const QString source = glueSource();
    glue.setSourceCode(source);
    glue.setInjectionPoint(QWebEngineScript::DocumentCreation);
    glue.setWorldId(QWebEngineScript::ApplicationWorld);
    glue.setRunsOnSubFrames(false);
    m_page->scripts().insert(glue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // A page that becomes visible creates its web contents first, a few dozen
    // milliseconds on this thread: the view waits until the window around it has
    // been painted, and its place shows the empty page's white meanwhile.
    m_view->hide();
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    // The first, empty document is not waited for: the window around the editor
    // shows while the engine starts its page. Every later call waits for it first.
    queueDocument(QUrl::fromLocalFile(Folders::withSlash(Folders::programFolder())),
                  QString::fromLatin1(EmptyDocument));
}

// The editor's own navigation stays allowed while a queued document loads.
struct HtmlEditor::QueuedLoad
{
    explicit QueuedLoad(EditorPage *page) : own(page) {}
    EditorPage::OwnNavigation own;
};

HtmlEditor::~HtmlEditor() = default;

void HtmlEditor::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QVariant HtmlEditor::evaluate(const QString &script) const
{
    struct Wait
    {
        QVariant result;
        bool done = false;
        QEventLoop *loop = nullptr;
    };
    // Every script sees the document asked for last.
    const_cast<HtmlEditor *>(this)->settle();
    m_scriptTimedOut = false;
    if (m_engineLost)
        return QVariant();
    auto wait = std::make_shared<Wait>();
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [wait](const QVariant &result) {
                              wait->result = result;
                              wait->done = true;
                              if (wait->loop)
                                  wait->loop->quit();
                          });
    if (!wait->done) {
        // User input waits until the engine has answered, so that no click or key
        // reaches the editor, or starts another command, in the middle of this one.
        QEventLoop loop;
        wait->loop = &loop;
        const BusyPointer busy;
        QTimer::singleShot(m_scriptWaitMs < 0 ? ScriptWaitMs : m_scriptWaitMs, &loop,
                           &QEventLoop::quit);
        connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        wait->loop = nullptr;
    }
    m_scriptTimedOut = !wait->done && !m_engineLost;
    return wait->result;
}

std::optional<QString> HtmlEditor::readText(const QString &script) const
{
    m_readError.clear();
    const QVariant answer = evaluate(script);
    if (answer.typeId() == QMetaType::QString)
        return answer.toString();
    if (m_scriptTimedOut) {
        const int waited = m_scriptWaitMs < 0 ? ScriptWaitMs : m_scriptWaitMs;
        const int seconds = qMax(1, (waited + 999) / 1000);
        m_readError = seconds == 1
            ? QStringLiteral("The editor did not hand over the document within a second.")
            : QStringLiteral("The editor did not hand over the document within %1 seconds.")
                  .arg(seconds);
    } else if (m_engineLost) {
        m_readError = QStringLiteral("The editor's page process has ended.");
    } else {
        m_readError = QStringLiteral("The editor did not hand over the document.");
    }
    return std::nullopt;
}

bool HtmlEditor::openUrl(const QUrl &url, const QString &html, int waitMs)
{
    settle();
    m_loadTimedOut = false;
    ++m_waitedLoads;
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    const auto connection = connect(m_page, &QWebEnginePage::loadFinished, &loop,
                                    [&](bool success) {
                                        finished = true;
                                        ok = success;
                                        loop.quit();
                                    });
    m_engineLost = false;
    {
        EditorPage::OwnNavigation own(m_page);
        if (html.isNull())
            m_page->load(url);
        else
            m_page->setHtml(html, url);
        if (!finished) {
            QTimer::singleShot(waitMs < 0 ? LoadWaitMs : waitMs, &loop, &QEventLoop::quit);
            connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop,
                    &QEventLoop::quit);
            const BusyPointer busy;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            m_loadTimedOut = !finished && !m_engineLost;
        }
    }
    disconnect(connection);
    --m_waitedLoads;
    afterLoad();
    // A document asked for by a timer during the wait goes to the engine now.
    if (m_queued)
        QCoreApplication::postEvent(this, new QEvent(startQueuedEvent()), Qt::LowEventPriority);
    return ok;
}

void HtmlEditor::queueDocument(const QUrl &base, const QString &html)
{
    // The engine gets the document at the next turn of the event loop, and nobody
    // waits for it until a call needs the document.
    m_queued = QueuedDocument{base, html};
    // Behind the events already waiting, a window's first paint among them.
    if (!m_queuedLoad)
        QCoreApplication::postEvent(this, new QEvent(startQueuedEvent()), Qt::LowEventPriority);
}

bool HtmlEditor::event(QEvent *event)
{
    if (event->type() == startQueuedEvent()) {
        // A window on its way to the screen is painted first: starting a page keeps
        // the engine busy on this thread for a few dozen milliseconds.
        if (windowAwaitsExposure()) {
            watchExposure();
            return true;
        }
        if (const QWindow *handle = window()->windowHandle(); handle && handle->isExposed())
            releaseHeldView();
        startQueued();
        return true;
    }
    return QWidget::event(event);
}

void HtmlEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_viewHeld)
        return;
    if (windowAwaitsExposure())
        watchExposure();
    else
        releaseHeldView();
}

bool HtmlEditor::windowAwaitsExposure() const
{
    const QWindow *handle = window()->windowHandle();
    return window()->isVisible() && handle && !handle->isExposed();
}

void HtmlEditor::watchExposure()
{
    QWindow *handle = window()->windowHandle();
    if (m_exposeWatch == handle)
        return;
    if (m_exposeWatch)
        m_exposeWatch->removeEventFilter(this);
    m_exposeWatch = handle;
    handle->installEventFilter(this);
}

void HtmlEditor::releaseHeldView()
{
    if (!m_viewHeld)
        return;
    m_viewHeld = false;
    m_view->show();
}

bool HtmlEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_exposeWatch && event->type() == QEvent::Expose) {
        m_exposeWatch->removeEventFilter(this);
        m_exposeWatch = nullptr;
        // Posted now, served after the paint that this exposure brings.
        QCoreApplication::postEvent(this, new QEvent(startQueuedEvent()), Qt::LowEventPriority);
    }
    return QWidget::eventFilter(watched, event);
}

void HtmlEditor::startQueued()
{
    if (m_queuedLoad || !m_queued || m_waitedLoads > 0)
        return;
    const QueuedDocument document = std::move(*m_queued);
    m_queued.reset();
    m_engineLost = false;
    m_queuedLoad = std::make_unique<QueuedLoad>(m_page);
    m_page->setHtml(document.html, document.base);
}

void HtmlEditor::queuedLoadEnded()
{
    if (!m_queuedLoad)
        return;
    m_queuedLoad.reset();
    if (m_queued) {
        startQueued();
        return;
    }
    // The engine runs scripts in the order given: the next call finds the glue and
    // the aids in place without having waited for them here.
    if (!m_engineLost) {
        m_page->runJavaScript(glueScript(), QWebEngineScript::ApplicationWorld);
        m_page->runJavaScript(aidsScript(), QWebEngineScript::ApplicationWorld);
    }
}

void HtmlEditor::settle()
{
    // A call right after the window came up finds the view there, as the user does.
    if (m_viewHeld && isVisible() && !windowAwaitsExposure())
        releaseHeldView();
    // During a waited load (a call from a timer) the document asked for meanwhile
    // cannot start yet: the one being waited for is the current one.
    const auto waiting = [this] { return m_queuedLoad || (m_queued && m_waitedLoads == 0); };
    if (!waiting())
        return;
    startQueued();
    QEventLoop loop;
    connect(m_page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(LoadWaitMs);
    const BusyPointer busy;
    while (waiting() && !deadline.hasExpired()) {
        startQueued();
        bound.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (waiting()) {
        // The engine did not finish in time: go on as a waited load does then.
        m_queuedLoad.reset();
        m_queued.reset();
        afterLoad();
    }
}

QString HtmlEditor::glueScript() const
{
    // A page's first documents can come up before the engine has taken the
    // injected glue; those get it now.
    static const QString glue = glueSource();
    return QStringLiteral("if (typeof postrider === 'undefined') {\n") + glue
        + QStringLiteral("\n}\npostrider.ready();");
}

QString HtmlEditor::aidsScript() const
{
    return QStringLiteral("postrider.aids(%1, %2)")
        .arg(jsBool(m_showBorders), jsBool(m_showDetails));
}

void HtmlEditor::afterLoad()
{
    evaluate(glueScript());
    applyAids();
}

void HtmlEditor::applyAids()
{
    // A document still on its way gets the aids as it arrives.
    if (m_queuedLoad || m_queued)
        return;
    evaluate(aidsScript());
}

QString HtmlEditor::CurrentDocumentPath() const
{
    return m_path;
}

bool HtmlEditor::SaveDocument(const QString &path)
{
    m_saveError.clear();
    if (path.isEmpty())
        return false;
    const std::optional<QString> html = DocumentHTML();
    if (!html) {
        m_saveError = m_readError;
        return false;
    }
    // A failed save leaves the old file whole and the document changed, so that
    // closing still offers to save it.
    const FileSave::Result saved = FileSave::write(path, HtmlEncoding::encode(*html));
    if (!saved) {
        m_saveError = saved.error;
        return false;
    }
    m_path = path;
    evaluate(QStringLiteral("postrider.setClean()"));
    return true;
}

bool HtmlEditor::LoadDocument(const QString &path)
{
    return load(path, FileConfinement());
}

bool HtmlEditor::LoadImportedDocument(const QString &path)
{
    return load(path, FileConfinement::toFolder(QFileInfo(path).absolutePath()));
}

bool HtmlEditor::LoadConfinedDocument(const QString &path, const FileConfinement &files)
{
    return load(path, files);
}

FileConfinement HtmlEditor::confinement() const
{
    return m_page->confinement();
}

bool HtmlEditor::load(const QString &path, const FileConfinement &files)
{
    m_loadError.clear();
    const QFileInfo info(path);
    // What the editor holds now: a load that gives up half-way must not leave a
    // part of the file in its place, which a save would then write over the whole.
    const QString previousPath = m_path;
    const std::optional<QString> previousHtml = DocumentHTML();
    const bool previousDirty = IsDirty();
    const FileConfinement previousFiles = m_page->confinement();

    bool loaded = false;
    // The engine reads a file by its extension: a page saved without one would come
    // in as plain text, and the next save would turn its markup into text for good.
    static const QStringList pageSuffixes = {QStringLiteral("htm"), QStringLiteral("html"),
                                             QStringLiteral("shtml"), QStringLiteral("xhtml")};
    if (!pageSuffixes.contains(info.suffix().toLower())) {
        const FileRead::Result file = FileRead::read(path, MaxDocumentBytes);
        if (!file) {
            m_loadError = file.error;
            return false;
        }
        // Read as the engine reads a page and as the save finds the charset to
        // write: the document's own declaration by the standard's prescan.
        m_path = path;
        m_page->setConfinement(files);
        loaded = showHtml(HtmlEncoding::decode(file.bytes), m_documentLoadWaitMs);
    } else {
        // The engine reads the file itself: it must be one it can read whole.
        const FileRead::Result checked = FileRead::check(path, MaxDocumentBytes);
        if (!checked) {
            m_loadError = checked.error;
            return false;
        }
        m_page->setConfinement(files);
        loaded = openUrl(QUrl::fromLocalFile(info.absoluteFilePath()), QString(),
                         m_documentLoadWaitMs);
    }
    if (loaded) {
        m_path = path;
        return true;
    }

    const int waited = m_documentLoadWaitMs < 0 ? LoadWaitMs : m_documentLoadWaitMs;
    const int seconds = qMax(1, (waited + 999) / 1000);
    m_loadError = !m_loadTimedOut ? QStringLiteral("The editor could not show it.")
        : seconds == 1           ? QStringLiteral("It did not load within a second.")
                                 : QStringLiteral("It did not load within %1 seconds.").arg(seconds);
    m_page->triggerAction(QWebEnginePage::Stop);
    m_path = previousPath;
    m_page->setConfinement(previousFiles);
    if (!previousHtml || !showHtml(*previousHtml, -1)) {
        // What shows now is neither document: a save must not write it over the
        // earlier file, so it asks for a name.
        m_path.clear();
        m_loadError += QStringLiteral(" The document shown before could not be shown again.");
    }
    if (previousDirty)
        evaluate(QStringLiteral("postrider.setDirty()"));
    return false;
}

void HtmlEditor::NewDocument()
{
    m_path.clear();
    m_page->setConfinement({});
    openUrl(QUrl::fromLocalFile(Folders::withSlash(Folders::programFolder())),
            QString::fromLatin1(EmptyDocument));
}

bool HtmlEditor::IsDirty() const
{
    // A document the engine does not answer for counts as changed: closing then
    // asks, rather than dropping what it may hold.
    const QVariant dirty = evaluate(QStringLiteral("postrider.isDirty()"));
    return dirty.typeId() != QMetaType::Bool || dirty.toBool();
}

void HtmlEditor::setDirty()
{
    evaluate(QStringLiteral("postrider.setDirty()"));
}

std::optional<QString> HtmlEditor::DocumentHTML() const
{
    return readText(QStringLiteral("postrider.html()"));
}

void HtmlEditor::setDocumentHTML(const QString &html)
{
    // Whole HTML put in by the program (a template, the signature) replaces the
    // document from outside, and its confinement with it.
    m_page->setConfinement({});
    showHtml(html, -1);
}

bool HtmlEditor::showHtml(const QString &html, int waitMs)
{
    // Relative pictures resolve against the document's own folder, or else the
    // program folder that holds the shipped pictures.
    const QString folder = m_path.isEmpty() ? Folders::programFolder()
                                            : QFileInfo(m_path).absolutePath();
    const QUrl base = QUrl::fromLocalFile(Folders::withSlash(folder));
    if (html.size() <= MaxInlineHtml)
        return openUrl(base, html.isNull() ? QString(QLatin1String("")) : html, waitMs);
    // Too large to hand over inline: start from an empty page at the same base
    // and write the text into it.
    if (!openUrl(base, QString::fromLatin1(EmptyDocument), waitMs))
        return false;
    const bool written =
        evaluate(QStringLiteral("document.open(); document.write(%1); document.close(); true")
                     .arg(jsString(html)))
            .toBool();
    afterLoad();
    return written;
}

std::optional<QString> HtmlEditor::outerText() const
{
    std::optional<QString> read = readText(QStringLiteral("postrider.bodyText()"));
    if (!read)
        return read;
    QString &text = *read;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return read;
}

QString HtmlEditor::title() const
{
    return evaluate(QStringLiteral("postrider.title()")).toString();
}

QString HtmlEditor::pageColor(const QString &name) const
{
    return normalColour(
        evaluate(QStringLiteral("postrider.colour(%1)").arg(jsString(name))).toString());
}

void HtmlEditor::setPageColor(const QString &name, const QString &color)
{
    evaluate(QStringLiteral("postrider.setColour(%1, %2)")
                 .arg(jsString(name), jsString(color.trimmed())));
}

void HtmlEditor::pasteHTML(const QString &html)
{
    evaluate(QStringLiteral("postrider.paste(%1)").arg(jsString(html)));
}

bool HtmlEditor::ExecCommand(int command, int option, const QVariant &input)
{
    switch (command) {
    case DECMD_FONT:
        return runFont();
    case DECMD_IMAGE:
        return runImage(option, input);
    case DECMD_HYPERLINK:
        return runHyperlink(option, input);
    case DECMD_FINDTEXT:
        return runFind(option, input);
    default:
        break;
    }
    const QString name = engineCommand(command);
    if (name.isEmpty())
        return false;
    return evaluate(QStringLiteral("postrider.command(%1)").arg(jsString(name))).toBool();
}

EditorPrompts &HtmlEditor::prompts()
{
    return m_prompts ? *m_prompts : static_cast<EditorPrompts &>(*m_dialogs);
}

void HtmlEditor::setPrompts(EditorPrompts *prompts)
{
    m_prompts = prompts;
}

bool HtmlEditor::runFont()
{
    const QVariantMap state = evaluate(QStringLiteral("postrider.fontState()")).toMap();
    FontChoice choice;
    choice.face = state.value(QStringLiteral("face")).toString();
    choice.face.remove(QLatin1Char('"'));
    choice.size = state.value(QStringLiteral("size")).toString().toInt();
    const QColor colour = QColor::fromString(state.value(QStringLiteral("color")).toString());
    if (colour.isValid())
        choice.color = colour.name();
    choice.bold = state.value(QStringLiteral("bold")).toBool();
    choice.italic = state.value(QStringLiteral("italic")).toBool();
    choice.underline = state.value(QStringLiteral("underline")).toBool();
    const FontChoice before = choice;
    if (!prompts().chooseFont(choice))
        return false;

    auto run = [this](const QString &name, const QString &value) {
        evaluate(QStringLiteral("postrider.command(%1, %2)")
                     .arg(jsString(name), jsString(value)));
    };
    if (!choice.face.isEmpty() && choice.face != before.face)
        run(QStringLiteral("fontName"), choice.face);
    if (choice.size >= 1 && choice.size <= 7 && choice.size != before.size)
        run(QStringLiteral("fontSize"), QString::number(choice.size));
    if (!choice.color.isEmpty() && choice.color != before.color)
        run(QStringLiteral("foreColor"), choice.color);
    if (choice.bold != before.bold)
        run(QStringLiteral("bold"), QString());
    if (choice.italic != before.italic)
        run(QStringLiteral("italic"), QString());
    if (choice.underline != before.underline)
        run(QStringLiteral("underline"), QString());
    return true;
}

bool HtmlEditor::runImage(int option, const QVariant &input)
{
    ImageChoice choice;
    if (option == OLECMDEXECOPT_DONTPROMPTUSER) {
        choice.source = input.toString();
    } else if (!prompts().chooseImage(choice)) {
        return false;
    }
    QString source = choice.source.trimmed();
    if (source.isEmpty())
        return false;
    // A picture picked from disk is named by its file address, as a link would be.
    if (QFileInfo(source).isAbsolute() && QFileInfo::exists(source))
        source = QUrl::fromLocalFile(source).toString();
    // The user's own picture shows and goes out, also in a document from outside.
    const QUrl address(source);
    if (address.isLocalFile())
        m_page->allowFile(address.toLocalFile());
    return evaluate(QStringLiteral("postrider.image(%1, %2)")
                        .arg(jsString(source), jsString(choice.alternateText)))
        .toBool();
}

bool HtmlEditor::runHyperlink(int option, const QVariant &input)
{
    QString address;
    if (option == OLECMDEXECOPT_DONTPROMPTUSER) {
        address = input.toString();
    } else {
        address = evaluate(QStringLiteral("postrider.currentLink()")).toString();
        if (address.isEmpty())
            address = QStringLiteral("http://");
        if (!prompts().chooseHyperlink(address))
            return false;
    }
    address = address.trimmed();
    if (address.isEmpty())
        return false;
    return evaluate(QStringLiteral("postrider.link(%1)").arg(jsString(address))).toBool();
}

bool HtmlEditor::runFind(int option, const QVariant &input)
{
    auto findNext = [this](const FindChoice &choice) {
        if (choice.text.isEmpty())
            return false;
        return evaluate(QStringLiteral("postrider.find(%1, %2, %3)")
                            .arg(jsString(choice.text), jsBool(choice.matchCase),
                                 jsBool(choice.backwards)))
            .toBool();
    };
    if (option == OLECMDEXECOPT_DONTPROMPTUSER) {
        FindChoice choice;
        choice.text = input.toString();
        return findNext(choice);
    }
    prompts().runFind(findNext);
    return true;
}

bool HtmlEditor::PrintDocument(QPrinter *printer)
{
    if (!printer)
        return false;
    bool ok = false;
    bool finished = false;
    // What is wider than the page is laid out at its width and printed smaller, as a
    // stored message is. The engine lays a page out in CSS pixels, 96 to the inch.
    const qreal pageWidth =
        printer->pageLayout().paintRect(QPageLayout::Point).width() * 96.0 / 72.0;
    const PageWidthFit fit = FitToPageWidth(pageWidth, [this](qreal width) {
        return evaluate(QStringLiteral("postrider.contentWidth(%1)").arg(width)).toDouble();
    });
    evaluate(QStringLiteral("postrider.printing(true, %1)").arg(fit.scale));
    QEventLoop loop;
    QMetaObject::Connection connection;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // The engine's own PDF keeps the text as text; painted through the
        // printer it would become pictures of pages.
        connection = connect(m_page, &QWebEnginePage::pdfPrintingFinished, &loop,
                             [&](const QString &, bool success) {
                                 ok = success;
                                 finished = true;
                                 loop.quit();
                             });
        m_page->printToPdf(printer->outputFileName(), printer->pageLayout());
    } else {
        connection = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool success) {
            ok = success;
            finished = true;
            loop.quit();
        });
        m_view->print(printer);
    }
    if (!finished && !m_engineLost) {
        QTimer::singleShot(PrintWaitMs, &loop, &QEventLoop::quit);
        connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(connection);
    evaluate(QStringLiteral("postrider.printing(false)"));
    return ok;
}

void HtmlEditor::SetContextMenu(const QStringList &texts, const QList<int> &states)
{
    m_menuTexts = texts;
    m_menuStates = states;
}

void HtmlEditor::popUpContextMenu(const QPoint &position)
{
    m_menuTexts.clear();
    m_menuStates.clear();
    emit ShowContextMenu(position);
    if (m_menuTexts.isEmpty())
        return;
    QMenu menu(this);
    for (int i = 0; i < m_menuTexts.size(); ++i) {
        if (m_menuTexts.at(i).isEmpty()) {
            menu.addSeparator();
            continue;
        }
        const int state = i < m_menuStates.size() ? m_menuStates.at(i) : MenuEntryNormal;
        QAction *action = menu.addAction(m_menuTexts.at(i));
        action->setData(i);
        if (state & MenuEntryChecked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        action->setEnabled(!(state & MenuEntryGrayed));
    }
    QAction *picked = menu.exec(m_view->mapToGlobal(position));
    if (picked)
        emit ContextMenuAction(picked->data().toInt());
}

void HtmlEditor::setShowBorders(bool on)
{
    m_showBorders = on;
    applyAids();
}

void HtmlEditor::setShowDetails(bool on)
{
    m_showDetails = on;
    applyAids();
}
