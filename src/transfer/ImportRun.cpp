#include "transfer/ImportRun.h"

#include "recipients/AddressScanner.h"
#include "recipients/CheckEmail.h"
#include "recipients/EmailAddress.h"
#include "recipients/RecipientInserter.h"
#include "transfer/ImportFields.h"
#include "transfer/ImportTextFile.h"
#include "transfer/WalCheckpointer.h"

#include <QFile>

#include <array>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

// Why a record read by fields is not one to store, for its report line.
QString flawReason(const ImportRecordReader &reader)
{
    const qint64 first = reader.lineNumber();
    const qint64 last = reader.lastLineNumber();
    switch (reader.flaw()) {
    case ImportRecordReader::Flaw::Overlong:
        if (last == first)
            return QStringLiteral(" (line %1 is longer than 1 MiB)").arg(first);
        return QStringLiteral(" (lines %1 to %2: line %3 is longer than 1 MiB)")
            .arg(first)
            .arg(last)
            .arg(reader.stopLineNumber());
    case ImportRecordReader::Flaw::TooLong:
        return QStringLiteral(" (lines %1 to %2: longer than 4 MiB from line %3 on)")
            .arg(first)
            .arg(last)
            .arg(reader.stopLineNumber());
    default:
        return QStringLiteral(" (line %1: a quotation mark is never closed)").arg(first);
    }
}

// One record's report line, "Email Added : j@x.com" and its line end, added to `lines`.
void appendLine(std::string *lines, int outcome, std::string_view value)
{
    static constexpr std::string_view prefixes[] = {"Email Added : ", "Email Duplicated : ",
                                                     "Email Ignored : ", "Email Not Added : "};
    lines->append(prefixes[outcome]);
    const size_t start = lines->size();
    lines->append(value);
    // A quoted field may hold line breaks; the report keeps one line per record.
    for (size_t i = start; i < lines->size(); ++i)
        if ((*lines)[i] == '\r' || (*lines)[i] == '\n')
            (*lines)[i] = ' ';
    lines->append("\r\n");
}

} // namespace

ImportRun::ImportRun(ImportRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request))
{
}

ImportRun::~ImportRun() = default;

ImportRun::Result ImportRun::run()
{
    ImportReport::removePrevious();
    m_counts = {};
    m_cancelRequested = false;
    m_progressValue = 0;
    m_progressMaximum = 1;
    m_noAddressFound = false;
    m_bytesCounted = 0;
    m_bytesRead = 0;
    m_storeFailure.clear();
    emit progressChanged(m_progressValue, m_progressMaximum);

    if (!m_db.isOpen())
        m_db = OpenGroupDatabase();
    if (!m_db.isOpen()) {
        m_databaseFailure = m_db.OpenFailureMessage(QStringLiteral("No recipient was imported."));
        return Result::NoDatabase;
    }
    const GroupLookup group = m_db.FindGroupId(m_request.groupName);
    if (!group.failure.isEmpty()) {
        m_databaseFailure = m_db.ReadFailureMessage(group.failure,
                                                    QStringLiteral("No recipient was imported."));
        m_db.Close();
        return Result::NoDatabase;
    }
    m_groupId = group.id;
    m_databaseHeld = false;
    m_db.connection().renewBusyWait();
    if (m_groupId == 0) {
        m_db.Close();
        return Result::NoGroup;
    }
    m_report.create();
    m_slice.start();

    // The log is copied into the database file beside the run, not by its commits.
    sqlite3 *handle = m_db.connection().db();
    if (const char *file = sqlite3_db_filename(handle, "main");
        file && *file && m_db.connection().execute("PRAGMA wal_autocheckpoint=0")) {
        m_checkpointer = std::make_unique<WalCheckpointer>(QString::fromUtf8(file),
                                                           GroupDatabase::password());
        sqlite3_wal_hook(
            handle,
            [](void *frames, sqlite3 *, const char *, int logged) {
                *static_cast<int *>(frames) = logged;
                return SQLITE_OK;
            },
            &m_logFrames);
    }

    m_inserter = std::make_unique<RecipientInserter>(
        m_db, m_groupId, m_request.mode == ImportMode::SelectFields);
    beginBatch();
    const bool read = m_request.mode == ImportMode::SelectFields ? importFields()
                                                                  : importAddresses();
    commitBatch();
    m_inBatch = false;
    m_inserter.reset();
    if (m_cancelRequested || m_databaseHeld)
        m_bytesRead = m_bytesCounted;  // a cancel stops short on purpose, and so does a stop
    if (m_checkpointer) {
        m_checkpointer->stop();
        while (m_yield && !m_checkpointer->finished()) {
            m_yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_checkpointer.reset();
        // The connection may outlive this run: its log hook goes, the engine's own
        // copying comes back.
        sqlite3_wal_hook(handle, nullptr, nullptr);
        m_db.connection().execute("PRAGMA wal_autocheckpoint=1000");
    }

    // The bytes read (all of the file's, also after a cancel: the first reading took
    // them), not the size of whatever file has the name by now.
    m_report.finish(m_bytesRead, m_counts,
                    m_request.mode == ImportMode::SelectFields || m_counts.ignored > 0,
                    m_storeFailure);
    m_db.Close();
    emit progressChanged(m_progressValue, m_progressMaximum);
    if (m_cancelRequested)
        return Result::Cancelled;
    return read ? Result::Completed : Result::FileUnreadable;
}

bool ImportRun::importAddresses()
{
    // The first pass only counts, so the bar has its maximum before the first record.
    ImportByteSource file;
    if (!file.open(m_request.fileName))
        return false;
    AddressScanner scanner;
    qint64 matches = 0;
    const AddressScanner::Found count = [&](QByteArrayView) { ++matches; };
    QByteArray chunk;
    while (file.read(&chunk)) {
        scanner.feed(chunk, count);
        turn();
        if (m_cancelRequested) {
            m_bytesCounted = file.bytesRead();
            return true;
        }
    }
    scanner.finish(count);
    m_bytesCounted = file.bytesRead();
    if (file.failed()) {
        m_bytesRead = m_bytesCounted;
        return false;
    }
    if (matches == 0) {
        m_bytesRead = m_bytesCounted;
        m_noAddressFound = true;
        return true;
    }
    setMaximum(matches);

    if (!file.open(m_request.fileName))
        return false;
    // A piece's addresses lie side by side in one buffer that keeps its memory from
    // piece to piece; they are UTF-8, so each goes to the statement as it stands once
    // the e-mail check has taken it.
    std::string found;
    std::vector<size_t> ends;
    const AddressScanner::Found collect = [&](QByteArrayView address) {
        found.append(address.data(), size_t(address.size()));
        ends.push_back(found.size());
    };
    bool more = true;
    while (more) {
        more = file.read(&chunk);
        if (more)
            scanner.feed(chunk, collect);
        else
            scanner.finish(collect);
        size_t from = 0;
        for (const size_t to : ends) {
            const QByteArrayView address(found.data() + from, qsizetype(to - from));
            from = to;
            if (IsValidEmailBytes(address))
                recordStored(m_inserter->insertUtf8(&address, 1), address);
            else
                recordOutcome(Outcome::Ignored, address);
            if (!recordDone())
                return true;
        }
        found.clear();
        ends.clear();
    }
    m_bytesRead = file.bytesRead();
    return !file.failed();
}

bool ImportRun::importFields()
{
    const ImportFileSurvey survey =
        SurveyImportFile(m_request.fileName, m_request.delimiter, m_request.quoted, [this] {
            turn();
            return !m_cancelRequested;
        });
    m_bytesCounted = survey.bytes;
    if (m_cancelRequested)
        return true;
    if (!survey.readable) {
        m_bytesRead = survey.bytes;
        return false;
    }
    setMaximum(survey.lines);

    ImportRecordReader reader;
    if (!reader.open(m_request.fileName, m_request.delimiter, m_request.quoted))
        return false;
    // A record of one line in UTF-8 (or ASCII), the common case, goes from the file's
    // bytes to the statement without becoming text in between: only its address is
    // decoded.
    const bool byLine = !m_request.quoted && m_request.delimiter.unicode() < 0x80;
    const char delimiter = char(m_request.delimiter.unicode());
    QString record;
    QStringList values;
    values.reserve(RecipientColumnCount);
    for (;;) {
        if (byLine) {
            QByteArrayView line;
            if (!reader.readLineBytes(&line))
                break;
            if (reader.flaw() == ImportRecordReader::Flaw::None && IsValidUtf8(line)) {
                importUtf8Line(line, delimiter);
                if (!recordDone())
                    return true;
                continue;
            }
            record = DecodeImportLine(line);
        } else if (!reader.readRecord(&record)) {
            break;
        }
        const QStringList fields =
            SplitImportLine(record, m_request.delimiter, m_request.quoted);
        // No value carries over from the line before.
        values.clear();
        for (const int number : m_request.fieldNumbers)
            values.append(number >= 1 && number <= fields.size() ? fields.at(number - 1)
                                                                 : QString());
        const QString email = EmailFieldAddress(values.first());
        if (reader.flaw() != ImportRecordReader::Flaw::None) {
            // Never a record made of a piece of a line or of a file.
            recordOutcome(Outcome::Ignored, (values.first() + flawReason(reader)).toUtf8());
        } else if (email.isEmpty()) {
            recordOutcome(Outcome::Ignored, values.first().toUtf8());
        } else {
            values.first() = email;
            addRecipient(email, values);
        }
        if (!recordDone())
            return true;
    }
    m_bytesRead = reader.bytesRead();
    return !reader.failed();
}

void ImportRun::importUtf8Line(QByteArrayView line, char delimiter)
{
    // The fields as SplitImportLine cuts a line read without quotation.
    m_lineFields.clear();
    ForEachPlainImportField(line, delimiter,
                            [this](QByteArrayView field) { m_lineFields.push_back(field); });
    std::array<QByteArrayView, RecipientColumnCount> values{};
    for (size_t c = 0; c < values.size(); ++c) {
        const int number = m_request.fieldNumbers[c];
        if (number >= 1 && size_t(number) <= m_lineFields.size())
            values[c] = m_lineFields[size_t(number - 1)];
    }
    const QString emailField = Utf8Text(values[0]);
    const QString email = EmailFieldAddress(emailField);
    if (email.isEmpty()) {
        recordOutcome(Outcome::Ignored, emailField.toUtf8());
        return;
    }
    const QByteArray address = email.toUtf8();
    values[0] = address;
    recordStored(m_inserter->insertUtf8(values.data(), qsizetype(values.size())), address);
}

void ImportRun::addRecipient(const QString &email, const QStringList &fields)
{
    recordStored(m_inserter->insert(fields), email.toUtf8());
}

void ImportRun::recordStored(RecipientInserter::Result result, QByteArrayView email)
{
    if (result == RecipientInserter::Result::Duplicate) {
        recordOutcome(Outcome::Duplicated, email);
        return;
    }
    const bool stored = result == RecipientInserter::Result::Added;
    if (!stored) {
        const int code = sqlite3_extended_errcode(m_db.connection().db());
        if (m_storeFailure.isEmpty())
            m_storeFailure = SqlCipherConnection::statementFailure(m_db.connection().db(), code);
        // Another program holds the database and the wait for it ran out: every later
        // record would find it so too.
        if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
            m_databaseHeld = true;
    }
    recordOutcome(stored ? Outcome::Added : Outcome::NotAdded, email);
    // Some failures take the whole transaction with them.
    if (!stored && m_inBatch && !m_db.connection().inTransaction()) {
        batchLost();
        beginBatch();
    }
}

void ImportRun::recordOutcome(Outcome outcome, QByteArrayView value)
{
    switch (outcome) {
    case Outcome::Added: ++m_counts.added; break;
    case Outcome::Duplicated: ++m_counts.duplicates; break;
    case Outcome::Ignored: ++m_counts.ignored; break;
    case Outcome::NotAdded: ++m_counts.notAdded; break;
    }
    m_heldValues.append(value.data(), size_t(value.size()));
    m_held.push_back({outcome, m_heldValues.size()});
    if (!m_inBatch)
        writeHeldLines();
}

// After each record: its progress step, then the cancel test, then maybe a turn of
// the event loop. False when the run is to stop.
bool ImportRun::recordDone()
{
    ++m_progressValue;
    if (m_progressValue > m_progressMaximum)
        m_progressMaximum = m_progressValue;  // the file grew since it was counted
    if (m_inBatch && ++m_batchRecords >= m_recordsPerCommit) {
        commitBatch();
        beginBatch();
    }
    if (m_databaseHeld) {
        // The run stops; the records it did not come to are not stored either.
        m_counts.notAdded += qMax<qint64>(0, m_progressMaximum - m_progressValue);
        return false;
    }
    if (m_cancelRequested)
        return false;
    turn();
    return !m_cancelRequested;
}

void ImportRun::turn()
{
    if (!m_yield || m_slice.elapsed() < m_timeSliceMs)
        return;
    emit progressChanged(m_progressValue, m_progressMaximum);
    m_yield();
    m_slice.restart();
}

void ImportRun::setMaximum(qint64 maximum)
{
    m_progressMaximum = qMax<qint64>(1, maximum);
    emit progressChanged(m_progressValue, m_progressMaximum);
}

void ImportRun::beginBatch()
{
    m_batchRecords = 0;
    m_inBatch = m_db.BeginTransaction();
}

void ImportRun::commitBatch()
{
    if (m_inBatch && !m_db.CommitTransaction()) {
        if (m_storeFailure.isEmpty())
            m_storeFailure = m_db.connection().lastFailure();
        m_db.RollbackTransaction();
        batchLost();
    }
    m_inBatch = false;
    writeHeldLines();
    // A long log makes every page look-up slower: now and then the run waits, with
    // the window's turns going on, until the copy has caught up, so the next commit
    // starts the log afresh.
    if (m_checkpointer && m_logFrames >= m_maxLogFrames) {
        m_checkpointer->catchUp();
        while (!m_checkpointer->caughtUp() && !m_checkpointer->finished()) {
            if (m_yield)
                m_yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_logFrames = 0;
    }
}

void ImportRun::batchLost()
{
    for (HeldLine &held : m_held) {
        if (held.outcome == Outcome::Added) {
            held.outcome = Outcome::NotAdded;
            --m_counts.added;
            ++m_counts.notAdded;
        }
    }
    m_inBatch = false;
    writeHeldLines();
}

void ImportRun::writeHeldLines()
{
    size_t from = 0;
    for (const HeldLine &held : m_held) {
        appendLine(&m_lines, int(held.outcome),
                   std::string_view(m_heldValues).substr(from, held.end - from));
        from = held.end;
    }
    m_report.recordLines(m_lines);
    m_held.clear();
    m_heldValues.clear();
    m_lines.clear();
}
