/*
 * Builds an import run's report in one fixed file: create() empties it and writes the head,
 * recordLines() appends the records' lines, and finish() adds the totals and closes it. Text of
 * either kind ends in the byte overload of write(), which does nothing while the file is closed.
 * The first failed write sets m_writeFailed, which stops later writes and makes finish() delete
 * the file.
 */
#include "transfer/ImportReport.h"

#include "platform/Folders.h"

#include <QFileInfo>
#include <QLocale>

QString ImportReport::fileName()
{
    return Folders::withSlash(Folders::tempFolder()) + QStringLiteral("ReportButton.txt");
}

void ImportReport::removePrevious()
{
    const QString name = fileName();
    const QFileInfo info(name);
    // isFile() is also true for a link to a file, hence the second test.
    if (!info.isFile() || info.isSymLink())
        return;
    // Windows refuses to delete a read-only file.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(name);
}

bool ImportReport::exists()
{
    const QFileInfo info(fileName());
    return info.isFile() && !info.isSymLink();
}

bool ImportReport::create()
{
    m_file.setFileName(fileName());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    write(QStringLiteral("Import Started\r\n--------------\r\n\r\n"));
    return true;
}

void ImportReport::recordLines(std::string_view lines)
{
    write(lines);
}

void ImportReport::finish(qint64 processedBytes, const ImportCounts &counts, bool withIgnored,
                          const QString &notAddedReason)
{
    // "#,##0": grouped by the user's locale, no decimals; the C locale groups as well.
    QLocale locale;
    // The C locale omits separators by default; with the option cleared, 1234567 gives
    // "1,234,567".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString end = QStringLiteral("\r\nProcessed : ") + locale.toString(processedBytes)
                  + QStringLiteral(" Bytes\r\n\r\nAdded : ") + QString::number(counts.added)
                  + QStringLiteral("\r\n");
    if (withIgnored)
        end += QStringLiteral("Ignored : ") + QString::number(counts.ignored)
               + QStringLiteral("\r\n");
    end += QStringLiteral("Duplicates : ") + QString::number(counts.duplicates)
           + QStringLiteral("\r\n");
    // Three such records with the reason "disk full" give "Not Added : 3 (disk full)".
    if (counts.notAdded > 0)
        end += QStringLiteral("Not Added : ") + QString::number(counts.notAdded)
               + (notAddedReason.isEmpty() ? QString()
                                           : QStringLiteral(" (%1)").arg(notAddedReason))
               + QStringLiteral("\r\n");
    end += QStringLiteral("\r\n----------------\r\nImport Completed");
    write(end);
    if (!m_file.isOpen())
        return;
    // Buffered bytes may fail only here; flush() comes first so that it runs even after an earlier
    // failure.
    m_writeFailed = !m_file.flush() || m_writeFailed;
    m_file.close();
    // A report cut short by a full disk would read as the whole record of the run:
    // it goes, and the Report button then says there is none.
    if (m_writeFailed || m_file.error() != QFileDevice::NoError)
        QFile::remove(m_file.fileName());
}

void ImportReport::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    write(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void ImportReport::write(std::string_view bytes)
{
    if (!m_file.isOpen() || m_writeFailed || bytes.empty())
        return;
    // An error (-1) and a short count both differ from the size.
    m_writeFailed = m_file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size());
}
