/*
 * Builds the extraction dialog, with one message path, one format choice and five numbered
 * outputs, and runs them as a single request. The output number, 1 to 5, ties the parts together:
 * it names the widgets, selects a folder or file prompt and finds the box to fill through
 * ExtractPath(). The choosers only write paths into boxes; runExtraction() reads them all back
 * when Extract is pressed.
 */
#include "messages/ExtraForm4.h"

#include "messages/MessageDialogFrame.h"
#include "platform/DialogFrame.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Extract Mail Message");

} // namespace

ExtraForm4::ExtraForm4(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtraForm4"));
    setWindowTitle(Caption);
    SetUpFixedDialog(this, QStringLiteral("Extra Tools 5.htm"));
    auto *layout = new QVBoxLayout(this);

    layout->addWidget(MessageDialogFrame::pathGroup(QStringLiteral("Message File"),
                                                    "FilePathTextBox", "ChooseFolderButton",
                                                    this, m_path, m_choose));
    layout->addWidget(MessageDialogFrame::formatGroup(
        {"TEXTButton", "HTMLButton", "RTFButton", "XMLRadioButton"}, this, m_formats));

    // The position sets the output number: "Extract Message Body" at index 1 is output 2.
    // runExtraction() relies on this order, so moving a title means changing the numbers there
    // too.
    const QString titles[] = {QStringLiteral("Extract Attachments"),
                              QStringLiteral("Extract Message Body"),
                              QStringLiteral("Extract Message Body + Embedded Files"),
                              QStringLiteral("Extract Recipients"),
                              QStringLiteral("Extract Timestamps")};
    // Names count from 1 and the lists from 0: i = 1 makes "ExtractPath2" and "CommandButton2",
    // stored at index 1, where ExtractPath(2) looks.
    for (int i = 0; i < 5; ++i) {
        QLineEdit *box = nullptr;
        QPushButton *chooser = nullptr;
        const QByteArray boxName = "ExtractPath" + QByteArray::number(i + 1);
        const QByteArray chooserName = "CommandButton" + QByteArray::number(i + 1);
        // Fills `box` and `chooser`, which start as null. The names live in local byte arrays, so
        // their constData() pointers stay valid during the call.
        QGroupBox *group = MessageDialogFrame::pathGroup(
            titles[i], boxName.constData(), chooserName.constData(), this, box, chooser);
        layout->addWidget(group);
        m_outputs.append(box);
        m_choosers.append(chooser);
        if (i == 0) {
            m_bodyParts = new QCheckBox(QStringLiteral("Include Body Part Attachments"), group);
            m_bodyParts->setObjectName(QStringLiteral("BodyPartCheckBox"));
            // Depends on pathGroup giving its group a QHBoxLayout; the cast does not check it.
            static_cast<QHBoxLayout *>(group->layout())->addWidget(m_bodyParts);
        }
        // Captured by value, because the lambdas run long after the loop has ended.
        const int number = i + 1;
        // Attachments (1) and body with embedded files (3) go into folders; body (2), recipients
        // (4) and timestamps (5) each go into a single file.
        if (number == 1 || number == 3)
            connect(chooser, &QPushButton::clicked, this, [this, number] { chooseFolder(number); });
        else
            connect(chooser, &QPushButton::clicked, this, [this, number] { chooseFile(number); });
    }

    m_extract = DialogButton("ExtractButton", QStringLiteral("Extract"), this);
    m_extract->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    layout->addLayout(MessageDialogFrame::buttonRow({m_extract, cancel}));
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));

    HookTextBox(m_path);
    for (QLineEdit *box : std::as_const(m_outputs))
        HookTextBox(box);

    connect(m_choose, &QPushButton::clicked, this, &ExtraForm4::chooseMessage);
    connect(m_extract, &QPushButton::clicked, this, &ExtraForm4::runExtraction);
    connect(cancel, &QPushButton::clicked, this, &ExtraForm4::reject);
}

ExtraForm4::~ExtraForm4()
{
    // Undoes the constructor's hooks while the child boxes still exist.
    UnhookTextBox(m_path);
    for (QLineEdit *box : std::as_const(m_outputs))
        UnhookTextBox(box);
}

int ExtraForm4::format() const
{
    return MessageDialogFrame::checkedFormat(m_formats);
}

void ExtraForm4::chooseMessage()
{
    const QString path =
        Platform::prompts().openFileName(MessageDialogFrame::messageFileRequest(Caption));
    if (!path.isEmpty())
        m_path->setText(path);
}

void ExtraForm4::chooseFolder(int number)
{
    const QString folder =
        Platform::prompts().folderName(QStringLiteral("Please select the destination folder."));
    // `number` must be 1 to 5, as ExtractPath() subtracts 1 to index the list.
    if (!folder.isEmpty())
        ExtractPath(number)->setText(folder);
}

void ExtraForm4::chooseFile(int number)
{
    FileDialogRequest request;
    request.title = Caption;
    // The body's filter follows the format chosen now; the lists are always text.
    request.filter = MessageDialogFrame::outputFilter(number == 2 ? format() : 0);
    const QString path = Platform::prompts().saveFileName(request);
    // An empty path or a declined unlock leaves the output box as it was.
    if (path.isEmpty() || !ConfirmUnlockOutputFile(path))
        return;
    ExtractPath(number)->setText(path);
}

void ExtraForm4::runExtraction()
{
    MessageExtraction::Choices choices;
    choices.messagePath = m_path->text();
    // Read at the moment of the run, so a format changed after the body file was chosen applies
    // here, while the chosen file name stays.
    choices.format = format();
    choices.attachmentsFolder = ExtractPath(1)->text();
    choices.includeBodyParts = m_bodyParts->isChecked();
    choices.bodyFile = ExtractPath(2)->text();
    choices.embeddedFolder = ExtractPath(3)->text();
    choices.recipientsFile = ExtractPath(4)->text();
    choices.timestampsFile = ExtractPath(5)->text();
    if (m_extraction.run(choices) == MessageExtraction::Outcome::NoFile)
        m_path->setFocus();
}
