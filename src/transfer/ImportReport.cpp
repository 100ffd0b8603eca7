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
    if (!info.isFile() || info.isSymLink())
        return;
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

void ImportReport::recordLine(const QString &line)
{
    write(line + QLatin1String("\r\n"));
}

void ImportReport::finish(qint64 processedBytes, const ImportCounts &counts, bool withIgnored)
{
    // "#,##0": grouped by the user's locale, no decimals; the C locale groups as well.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString end = QStringLiteral("\r\nProcessed : ") + locale.toString(processedBytes)
                  + QStringLiteral(" Bytes\r\n\r\nAdded : ") + QString::number(counts.added)
                  + QStringLiteral("\r\n");
    if (withIgnored)
        end += QStringLiteral("Ignored : ") + QString::number(counts.ignored)
               + QStringLiteral("\r\n");
    end += QStringLiteral("Duplicates : ") + QString::number(counts.duplicates)
           + QStringLiteral("\r\n");
    if (counts.notAdded > 0)
        end += QStringLiteral("Not Added : ") + QString::number(counts.notAdded)
               + QStringLiteral("\r\n");
    end += QStringLiteral("\r\n----------------\r\nImport Completed");
    write(end);
    m_file.close();
}

void ImportReport::write(const QString &text)
{
    if (m_file.isOpen())
        m_file.write(text.toUtf8());
}
