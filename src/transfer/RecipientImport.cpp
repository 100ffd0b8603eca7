/*
 * Takes a snapshot of the import window's settings through the checks, the opt-in question and one
 * blocking ImportRun, then words the outcome for the user. The run gives the event loop its turns
 * through the yield function, so a click on Cancel reaches askToCancel while import is still on
 * the stack. The two share m_running, which covers the run and its closing messages, and m_run,
 * which is set only while run() executes. The mapping texts that refusal and request read are the
 * ones mappingEntries made for the window's lists.
 */
#include "transfer/RecipientImport.h"

#include "platform/DesktopOpener.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/DialogResults.h"
#include "transfer/ImportFields.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// Both the first entry mappingEntries returns and the text refusal compares with; the two uses
// must stay identical or an unmapped column would count as mapped.
const QString Ignore = QStringLiteral("Ignore");

void warn(const QString &text)
{
    Platform::prompts().messageBox(text, MessageIcon::Exclamation);
}

QString summary(const ImportCounts &counts, const QString &storeFailure)
{
    QString text = QString::number(counts.ignored)
                   + QStringLiteral(" invalid recipients ignored.\r\n")
                   + QString::number(counts.duplicates)
                   + QStringLiteral(" duplicate recipients ignored.\r\n")
                   + QString::number(counts.added)
                   + QStringLiteral(" recipients imported successfully.");
    // With 2 ignored, 1 duplicate, 5 added and none left unstored the text has three lines; the
    // fourth appears only for recipients that could not be stored, with the reason when there is
    // one.
    if (counts.notAdded > 0)
        text += QStringLiteral("\r\n") + QString::number(counts.notAdded)
                + (storeFailure.isEmpty()
                       ? QStringLiteral(" recipients could not be stored.")
                       : QStringLiteral(" recipients could not be stored (%1).").arg(storeFailure));
    return text;
}

} // namespace

// The default yield handles pending events; without it a Cancel click or a repaint of the progress
// bar would wait until the run had returned.
RecipientImport::RecipientImport(QObject *parent)
    : QObject(parent)
    , m_yield([] { QCoreApplication::processEvents(); })
{
}

// Looks only at the values in the choices and never at the file, so a path that cannot be read
// passes here and comes back from the run as FileUnreadable.
QString RecipientImport::refusal(const ImportChoices &choices)
{
    if (choices.fileName.isEmpty())
        return QStringLiteral("Please specify a file.");
    if (choices.groupCount == 0)
        return QStringLiteral("There is no group to import.");
    if (choices.groupName.isEmpty())
        return QStringLiteral("Please select a group.");
    // An import of addresses alone uses no mapping, so the checks below would wrongly refuse its
    // empty lists.
    if (!choices.selectFields)
        return QString();
    const auto all = [&](auto test) {
        for (int k = 0; k < RecipientColumnCount; ++k)
            if (!test(k))
                return false;
        return true;
    };
    // A count of 0 means the lists were never filled, a count of 1 that they hold "Ignore" alone
    // because the first line gave no field.
    if (all([&](int k) { return choices.mappingCounts[size_t(k)] == 0; })
        || all([&](int k) { return choices.mappingCounts[size_t(k)] == 1; }))
        return QStringLiteral("There is no data to import.");
    // Must come before the address check: when all columns are ignored column 0 is too, and the
    // more specific message would hide this one.
    if (all([&](int k) { return choices.mappingTexts[size_t(k)] == Ignore; }))
        return QStringLiteral("Please select at least one field to import.");
    if (choices.mappingTexts[0] == Ignore)
        return QStringLiteral("Email Address field is required.");
    return QString();
}

// Expects choices that refusal has passed. Each mapping text is turned back into a field number,
// so its wording must remain what ImportFieldEntry wrote.
ImportRequest RecipientImport::request(const ImportChoices &choices)
{
    ImportRequest request;
    request.fileName = choices.fileName;
    request.groupName = choices.groupName;
    request.mode = choices.selectFields ? ImportMode::SelectFields : ImportMode::OnlyEmailAddress;
    request.delimiter = ImportDelimiter(choices.delimiterName);
    request.quoted = choices.quoted;
    for (int k = 0; k < RecipientColumnCount; ++k)
        request.fieldNumbers[size_t(k)] = ImportFieldNumber(choices.mappingTexts[size_t(k)]);
    return request;
}

void RecipientImport::import(const ImportChoices &choices)
{
    // The yield delivers events during a run, so a second call can arrive while the first is still
    // on the stack.
    if (m_running)
        return;
    if (const QString refused = refusal(choices); !refused.isEmpty()) {
        warn(refused);
        return;
    }
    if (Platform::prompts().messageBox(
            QStringLiteral("To comply with the CAN-SPAM please confirm that you are importing "
                           "a valid opt-in list.\r\nYou must not import lists of purchased "
                           "addresses which don't have given permission."),
            MessageIcon::Question, MessageButtons::OkCancel, QStringLiteral("Postrider"),
            MessageAnswer::Ok)
        != MessageAnswer::Ok)
        return;

    // The run lives on this stack frame, so its signal connection ends with it and m_run must be
    // cleared before the function returns.
    ImportRun run(request(choices));
    run.setYield(m_yield);
    run.setTimeSlice(m_timeSliceMs);
    run.setConnection(m_db);
    connect(&run, &ImportRun::progressChanged, this, &RecipientImport::progressChanged);
    m_running = true;
    emit runningChanged(true);
    m_run = &run;
    const ImportRun::Result result = run.run();
    m_run = nullptr;

    switch (result) {
    case ImportRun::Result::NoDatabase:
        warn(run.databaseFailure());
        break;
    case ImportRun::Result::NoGroup:
        warn(QStringLiteral("The group \"%1\" could not be found.").arg(choices.groupName));
        break;
    case ImportRun::Result::FileUnreadable:
        warn(QStringLiteral("The file \"%1\" could not be read.").arg(choices.fileName));
        [[fallthrough]];
    case ImportRun::Result::Completed:
    case ImportRun::Result::Cancelled:
        // An unreadable file has had its own warning and goes on to the plain summary, as a
        // cancelled run does; both tests here apply to completed runs only.
        if (result == ImportRun::Result::Completed && run.noAddressFound()) {
            warn(QStringLiteral("No email address was found in the file."));
            break;
        }
        if (result == ImportRun::Result::Completed && run.fileEndedShort()) {
            const QLocale locale;
            Platform::prompts().messageBox(
                summary(run.counts(), run.storeFailure())
                    + QStringLiteral("\r\nThe file ended after %1 of the %2 bytes counted at "
                                     "the start: it was changed during the import, and the "
                                     "records of its missing part were not imported.")
                          .arg(locale.toString(run.bytesRead()),
                               locale.toString(run.bytesCounted())),
                MessageIcon::Exclamation);
            break;
        }
        // Recipients that could not be stored are a failure the user must see as one.
        Platform::prompts().messageBox(summary(run.counts(), run.storeFailure()),
                                       run.counts().notAdded > 0 ? MessageIcon::Exclamation
                                                                 : MessageIcon::Information);
        break;
    }
    // Cleared only after the closing message, so no new import starts while that is open, and
    // before the signal, so that receivers already find isRunning() false.
    m_running = false;
    emit runningChanged(false);
    if (result != ImportRun::Result::NoDatabase && result != ImportRun::Result::NoGroup)
        ImportDone = true;
}

void RecipientImport::askToCancel()
{
    if (!m_running)
        return;
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("Are you sure you want to cancel the import process?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::Yes);
    // m_run is null while the closing message is shown, although m_running is still true; a Yes
    // given then has nothing left to stop.
    if (answer == MessageAnswer::Yes && m_run)
        m_run->requestCancel();
}

void RecipientImport::showReport()
{
    if (!ImportReport::exists()) {
        warn(QStringLiteral("Report is not available for this session."));
        return;
    }
    // A desktop with no program for text files must not leave the button doing nothing.
    OpenWithDefaultProgram(ImportReport::fileName());
}

QStringList RecipientImport::mappingEntries(const QString &fileName,
                                            const QString &delimiterName, bool quoted)
{
    QStringList entries{Ignore};
    const ImportFirstLine first =
        ReadImportFirstLine(fileName, ImportDelimiter(delimiterName), quoted);
    // Field numbers start at 1 and list positions at 0. A first line of three fields gives four
    // entries, "Ignore" included; fields beyond MaxImportFields are not offered.
    for (int j = 1; j <= MaxImportFields && j <= first.fields.size(); ++j)
        entries << ImportFieldEntry(j, first.fields.at(j - 1));
    return entries;
}
