/*
 * Carries out what the composer's buttons and their menu commands ask for. Text commands go to
 * `EditorCommands`, page colours and pasted HTML go to the form's `EditorDocument`, and windows
 * open by form name through `m_openWindow`. Results from the body, line and table windows come
 * back through shared variables, a ready flag with its values beside it: the flag is cleared
 * before the window opens and read after it closes. Send gathers the message, lets `SendChecks`
 * judge it, and then opens the sending window or moves the focus.
 */
#include "shell/ComposerControls.h"

#include "components/htmledit/EditCommands.h"
#include "components/htmledit/EditorDocument.h"
#include "content/ContentResults.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"
#include "platform/WindowsVersion.h"
#include "shell/EditorCommands.h"
#include "shell/MainForm.h"
#include "shell/SendChecks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// The form and the commands are held by reference, so both must outlive this object.
ComposerControls::ComposerControls(MainForm &form, EditorCommands &commands,
                                   WindowOpener openWindow)
    : m_form(form), m_commands(commands), m_openWindow(std::move(openWindow))
{
}

void ComposerControls::focus(const QString &controlName)
{
    // The first three names belong to controls that are not push buttons. Any other name is looked
    // up among the form's buttons, and one that matches nothing leaves the focus where it was.
    QWidget *control = nullptr;
    if (controlName == QLatin1String("Editor"))
        control = m_form.Editor();
    else if (controlName == QLatin1String("SubjectTextBox"))
        control = m_form.SubjectTextBox();
    else if (controlName == QLatin1String("AttachmentComboBox"))
        control = m_form.AttachmentComboBox();
    else
        control = m_form.button(controlName);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

void ComposerControls::font()
{
    // The prompt option lets the user choose the font in a dialog. A cancel comes back as false
    // and needs no action, so the result is dropped here and in the two commands below.
    m_commands.ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER);
}

void ComposerControls::picture()
{
    m_commands.ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_PROMPTUSER);
}

void ComposerControls::hyperlink()
{
    m_commands.ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER);
}

void ComposerControls::body()
{
    // Only an OK hands colours back, and only the boxes it filled: a Cancel, or an
    // empty box, leaves the document's own colours (a template's, say) alone.
    BodyReady = false;
    m_openWindow(QStringLiteral("BodyForm"));
    if (!BodyReady)
        return;
    EditorDocument &document = m_form.editorDocument();
    // The table holds the addresses of the shared colours, so the loop reads what the dialog has
    // just written. With only `BodyBgColor` filled, the loop makes one call, for bgColor.
    const std::pair<const char *, const QString *> colours[] = {
        {"bgColor", &BodyBgColor},       {"fgColor", &BodyTextColor},
        {"linkColor", &BodyLinkColor},   {"vlinkColor", &BodyVLinkColor},
        {"alinkColor", &BodyALinkColor},
    };
    for (const auto &[name, value] : colours)
        if (!value->isEmpty())
            document.setPageColor(QString::fromLatin1(name), *value);
}

// `ready` and `html` are references to the variables the dialog writes while it is open. Passed by
// value, they would still hold what was there before the window opened.
void ComposerControls::insertWhenReady(const QString &formName, bool &ready, const QString &html)
{
    // Cleared here as well as by the dialog, so a window that never sets it cannot
    // paste the last one's HTML a second time.
    ready = false;
    m_openWindow(formName);
    if (ready)
        m_form.editorDocument().pasteHTML(html);
}

void ComposerControls::returnToEditor()
{
    focus(QStringLiteral("Editor"));
}

void ComposerControls::line()
{
    insertWhenReady(QStringLiteral("LineForm"), LineReady, LineHtml);
}

void ComposerControls::table()
{
    insertWhenReady(QStringLiteral("TableForm"), TableReady, TableHtml);
}

void ComposerControls::formatChosen()
{
    QComboBox *format = m_form.FormatComboBox();
    // With nothing stored the encoding counts as MIME, so HTML stays allowed until the user has
    // chosen Plain.
    const QString encoding = Platform::settings().GetSetting(
        QStringLiteral("Advanced"), QStringLiteral("Encoding"), QStringLiteral("MIME"));
    if (format->currentText() != QLatin1String("HTML") || encoding != QLatin1String("Plain"))
        return;
    // The box is already back on Text when the message shows. Setting the index in code does not
    // emit `activated`, the signal this handler hangs on, so it does not run itself again.
    format->setCurrentIndex(format->findText(QStringLiteral("Text")));
    Platform::prompts().messageBox(QString::fromLatin1(FormatRefusal), MessageIcon::Exclamation);
}

// Compares whole strings, case included, so one file reached by two spellings of its path counts
// as two attachments.
bool ComposerControls::AttachmentExists(const QString &path) const
{
    const QComboBox *list = m_form.AttachmentComboBox();
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == path)
            return true;
    return false;
}

void ComposerControls::addAttachments()
{
    FileDialogRequest request;
    request.title = QStringLiteral("File Attachment");
    request.filter = QStringLiteral("All Files (*)");
    const QStringList paths = Platform::prompts().openFileNames(request);
    // A cancelled dialog leaves the list and its selection untouched.
    if (paths.isEmpty())
        return;
    QComboBox *list = m_form.AttachmentComboBox();
    // Each path is checked against the list as it grows, so a path that comes twice in one
    // selection is also added once.
    for (const QString &path : paths)
        if (!path.isEmpty() && !AttachmentExists(path))
            list->addItem(path);
    // The first attachment is shown after adding, not the newest one; -1 means no selection for an
    // empty list.
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

void ComposerControls::deleteAttachment()
{
    QComboBox *list = m_form.AttachmentComboBox();
    UserPrompts &prompts = Platform::prompts();
    if (list->count() == 0) {
        prompts.messageBox(QString::fromLatin1(NoAttachmentMessage), MessageIcon::Exclamation);
        return;
    }
    // The list has entries but none is showing, so there is no name to put in the question. The
    // focus moves to the box for the user to choose one.
    if (list->currentText().isEmpty()) {
        prompts.messageBox(QString::fromLatin1(NoAttachmentChosenMessage),
                           MessageIcon::Exclamation);
        focus(QStringLiteral("AttachmentComboBox"));
        return;
    }
    const MessageAnswer answer = prompts.messageBox(
        QStringLiteral("Are you sure you want to delete '%1'?").arg(list->currentText()),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::Yes);
    if (answer != MessageAnswer::Yes)
        return;
    list->removeItem(list->currentIndex());
    // After a removal the first remaining file is selected: with three files, deleting the second
    // leaves two and shows the first.
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

void ComposerControls::emailManager()
{
    // Without a stored account name, and where Outlook Express is present, its window comes first.
    // The email manager opens afterwards whatever that window returned.
    if (OutlookExpressAvailable
        && Platform::settings()
               .GetSetting(QStringLiteral("Account"), QStringLiteral("Name"))
               .isEmpty())
        m_openWindow(QStringLiteral("OutlookExpressForm"));
    m_openWindow(QStringLiteral("EmailManagerForm"));
}

void ComposerControls::groupManager()
{
    m_openWindow(QStringLiteral("GroupManagerForm"));
}

void ComposerControls::historyManager()
{
    m_openWindow(QStringLiteral("HistoryManagerForm"));
}

void ComposerControls::signatureManager()
{
    m_openWindow(QStringLiteral("SignatureManagerForm"));
}

void ComposerControls::send()
{
    SendChecks::Message message;
    message.groupCount = m_form.ToComboBox()->count();
    message.group = m_form.ToComboBox()->currentText();
    message.subject = m_form.SubjectTextBox()->text();
    // A body the editor does not hand over is neither empty nor to be sent.
    const std::optional<QString> body = m_form.editorDocument().outerText();
    // An absent value means the text could not be read, which differs from an empty body. The
    // checks are skipped, the editor's own reason is added when it has one, and the message is not
    // sent.
    if (!body) {
        QString text = QString::fromLatin1(SendChecks::UnreadBodyMessage);
        if (!m_form.editorDocument().readError().isEmpty())
            text += QStringLiteral("\r\n") + m_form.editorDocument().readError();
        Platform::prompts().messageBox(text, MessageIcon::Exclamation);
        focus(QStringLiteral("Editor"));
        return;
    }
    message.bodyText = *body;
    // `None` means that the checks passed; the other values name the control where the user has to
    // put something right. There is no default, so a new `Focus` value does nothing here until it
    // gets its own case.
    switch (SendChecks().run(message)) {
    case SendChecks::Focus::None:
        m_openWindow(QStringLiteral("SendMailForm1"));
        return;
    case SendChecks::Focus::EmailButton:
        focus(QStringLiteral("EmailButton"));
        return;
    case SendChecks::Focus::GroupButton:
        focus(QStringLiteral("GroupButton"));
        return;
    case SendChecks::Focus::SubjectTextBox:
        focus(QStringLiteral("SubjectTextBox"));
        return;
    case SendChecks::Focus::Editor:
        focus(QStringLiteral("Editor"));
        return;
    }
}
