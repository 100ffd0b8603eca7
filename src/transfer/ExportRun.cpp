#include "transfer/ExportRun.h"

#include "platform/FileSave.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"
#include "transfer/DelimitedValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>


namespace {

struct Delimiter
{
    const char *name;
    char16_t character;
};

constexpr Delimiter Delimiters[] = {
    {"Tab", u'\t'}, {"Colon", u':'}, {"Space", u' '}, {"Comma", u','}, {"Semicolon", u';'}};

// Lines are gathered and handed to the file in blocks of this size.
constexpr qsizetype BlockSize = 64 * 1024;

} // namespace

ExportRun::ExportRun(QObject *parent)
    : QObject(parent)
{
}

QStringList ExportRun::delimiterNames()
{
    QStringList names;
    for (const Delimiter &d : Delimiters)
        names << QString::fromLatin1(d.name);
    return names;
}

QChar ExportRun::delimiterCharacter(const QString &name)
{
    for (const Delimiter &d : Delimiters) {
        if (name == QLatin1String(d.name))
            return QChar(d.character);
    }
    return QChar(u'\t');
}

QString ExportRun::refusal(const ExportChoice &choice)
{
    if (choice.groupEntries == 0)
        return QStringLiteral("There is no group to export.");
    if (choice.groupName.isEmpty())
        return QStringLiteral("Please select a group.");
    if (choice.outputPath.isEmpty())
        return QStringLiteral("Please specify a file.");
    if (choice.selectFields && choice.columns.isEmpty())
        return QStringLiteral("Please select at least one field to export.");
    return QString();
}

ExportOutcome ExportRun::run(const ExportChoice &choice)
{
    m_cancelRequested = false;
    m_running = true;
    const ExportOutcome outcome = write(choice);
    m_running = false;
    return outcome;
}

ExportOutcome ExportRun::write(const ExportChoice &choice)
{
    ExportOutcome outcome;
    QElapsedTimer slice;
    slice.start();
    const auto turn = [&] {
        if (m_yield)
            m_yield();
        else
            QCoreApplication::processEvents();
        slice.restart();
    };

    // The bar's length first. A large group takes seconds to count, so the window keeps
    // its turns meanwhile; a cancel confirmed before the first recipient leaves the file
    // alone.
    emit progressChanged(0, 0);
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        // The file is left alone: an export of no rows would read as an empty group.
        outcome.failure = ExportOutcome::Failure::Database;
        outcome.reason = db.OpenFailureMessage(QStringLiteral("No recipient was exported."));
        emit progressChanged(0, 1);
        return outcome;
    }
    // Rows that cannot be read fail the export: a file cut short would pass for the
    // whole group.
    const auto unreadable = [&](const QString &reason, const QString &consequence) {
        outcome.failure = ExportOutcome::Failure::Database;
        outcome.reason = db.ReadFailureMessage(reason, consequence);
    };
    const GroupLookup group = db.FindGroupId(choice.groupName);
    QString countFailure = group.failure;
    const qint64 maximum =
        1 + (countFailure.isEmpty() ? db.CountGroupRows(group.id, &countFailure, turn) : 0);
    if (!countFailure.isEmpty()) {
        unreadable(countFailure, QStringLiteral("No recipient was exported."));
        emit progressChanged(0, 1);
        return outcome;
    }
    if (slice.elapsed() >= m_timeSliceMs)
        turn();
    if (m_cancelRequested) {
        emit progressChanged(0, maximum);
        return outcome;
    }

    // A group with a stored order is sorted in the query's first step: the window
    // keeps its turns through that too, and a cancel confirmed meanwhile still
    // leaves the file alone.
    RecordSet rows = db.SelectGroupRecipients(group.id, group.sortSql, turn);
    outcome.droppedOrder = db.DroppedOrderMessage(choice.groupName);
    if (m_cancelRequested) {
        emit progressChanged(0, maximum);
        return outcome;
    }
    // The new file is written beside the old one and takes its name only when whole:
    // a failed export leaves the earlier file as it was. A cancel is no failure: the
    // file then holds the lines written before it.
    FileSave::Stream file(choice.outputPath);
    if (const FileSave::Result opened = file.open(); !opened) {
        outcome.failure = ExportOutcome::Failure::Open;
        outcome.reason = opened.error;
        emit progressChanged(0, maximum);
        return outcome;
    }
    emit progressChanged(1, maximum);

    // The stored text goes to the file as it is: both are UTF-8.
    QList<int> positions;
    if (choice.selectFields) {
        for (int column : choice.columns) {
            const char *name = RecipientColumns[size_t(column)].name;
            positions << rows.ColumnIndex(QString::fromLatin1(name));
        }
    } else {
        positions << rows.ColumnIndex(QStringLiteral("G-Email"));
    }
    // Every delimiter on offer is one ASCII byte.
    const char delimiter = char(choice.delimiter.unicode());
    QByteArray block;
    block.reserve(BlockSize + 4096);
    // Where each line of the block ends, so that a write cut short by a full disk still
    // tells how many recipients' lines were written.
    std::vector<qsizetype> lineEnds;
    const auto fail = [&](const QString &reason) {
        outcome.failure = ExportOutcome::Failure::Write;
        outcome.reason = reason;
    };
    const auto flush = [&] {
        if (block.isEmpty())
            return true;
        const qint64 done = file.write(block);
        if (done != block.size()) {
            for (const qsizetype end : lineEnds) {
                if (end > done)
                    break;
                ++outcome.count;
            }
            fail(file.error());
            return false;
        }
        outcome.count += qint64(lineEnds.size());
        lineEnds.clear();
        block.resize(0);  // keeps the block's memory for the next one
        return true;
    };

    for (; !rows.Eof(); rows.MoveNext()) {
        // A column without a value writes nothing, as the empty text does: a word in
        // its place would be read back as data.
        for (qsizetype i = 0; i < positions.size(); ++i) {
            if (i > 0)
                block += delimiter;
            AppendDelimitedValue(&block, rows.TextBytes(positions.at(i)), delimiter,
                                 choice.selectFields,
                                 i == 0 && outcome.count == 0 && lineEnds.empty());
        }
        block += "\r\n";
        lineEnds.push_back(block.size());
        if (block.size() >= BlockSize && !flush())
            break;
        if (m_cancelRequested)
            break;
        if (slice.elapsed() >= m_timeSliceMs) {
            emit progressChanged(1 + outcome.count + qint64(lineEnds.size()), maximum);
            turn();
        }
    }
    if (rows.failed() && outcome.failure == ExportOutcome::Failure::None) {
        outcome.count += qint64(lineEnds.size());
        unreadable(rows.failure(),
                   QStringLiteral("%1 recipients were read before the failure; the output file "
                                  "was left as it was before the export.")
                       .arg(outcome.count));
    }
    // The export is done when its lines are on the disk under the file's name.
    if (outcome.failure == ExportOutcome::Failure::None && flush()) {
        if (const FileSave::Result saved = file.commit(); !saved)
            fail(saved.error);
    }
    file.discard();
    rows.Close();
    db.Close();
    emit progressChanged(1 + outcome.count, qMax(maximum, 1 + outcome.count));
    return outcome;
}

void ExportRun::reportOutcome(const ExportOutcome &outcome)
{
    UserPrompts &prompts = Platform::prompts();
    switch (outcome.failure) {
    case ExportOutcome::Failure::None:
        // The file is in the database's order, which the box says beside the count.
        prompts.messageBox(QString::number(outcome.count)
                               + QStringLiteral(" recipients exported successfully.")
                               + (outcome.droppedOrder.isEmpty()
                                      ? QString()
                                      : QStringLiteral("\r\n\r\n") + outcome.droppedOrder),
                           MessageIcon::Information);
        break;
    case ExportOutcome::Failure::Open:
        prompts.messageBox(QStringLiteral("The output file could not be opened for writing (%1). "
                                          "No recipient was exported.")
                               .arg(outcome.reason),
                           MessageIcon::Exclamation);
        break;
    case ExportOutcome::Failure::Database:
        prompts.messageBox(outcome.reason, MessageIcon::Exclamation);
        break;
    case ExportOutcome::Failure::Write:
        prompts.messageBox(QStringLiteral("Writing the output file failed: %1. %2 recipients "
                                          "were written before the failure; the output file "
                                          "was left as it was before the export.")
                               .arg(outcome.reason)
                               .arg(outcome.count),
                           MessageIcon::Exclamation);
        break;
    }
}

void ExportRun::askToCancel()
{
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("Are you sure you want to cancel the export process?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::No);
    if (answer == MessageAnswer::Yes)
        m_cancelRequested = true;
}
