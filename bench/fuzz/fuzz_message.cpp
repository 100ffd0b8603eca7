// Feeds arbitrary bytes to the message object's load, with the work folder on, and
// checks that every name it hands out stays a plain name inside its folder.
#include "FuzzCheck.h"
#include "components/message/MailMessage.h"
#include "components/message/SafeFileName.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool plainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1String(".."));
}

// One scratch folder per process: libFuzzer's -jobs workers share FUZZ_WORK, and a
// shared folder let one worker delete the files another was checking.
QString workRoot()
{
    static const QString root = [] {
        const char *env = getenv("FUZZ_WORK");
        const QString base = env ? QString::fromLocal8Bit(env) : QDir::tempPath();
        const QString folder = base + QStringLiteral("/postrider-fuzz-%1")
                                          .arg(QCoreApplication::applicationPid());
        QDir().mkpath(folder);
        return QDir(folder).absolutePath();
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int format = data[0] & 3;
    const int flags = ((data[0] & 4) ? MailMessage::DecodeHtmlBody : 0)
        | ((data[0] & 8) ? MailMessage::LenientHeaders : 0);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString work = workRoot() + QStringLiteral("/work");
    MailMessage message;
    message.setTempFolder(work);
    const int status = message.LoadData(bytes, format, flags);
    if (MailMessage::LoadFailureText(status).isEmpty()) {
        require(message.Handle() != 0);
        require(MailMessage::fromHandle(message.Handle()) == &message);
        QStringList names;
        for (const MessageAttachment &part : message.Attachments()) {
            require(plainName(part.FileName));
            require(!names.contains(part.FileName, Qt::CaseInsensitive));
            names.append(part.FileName);
        }
        if (!message.HtmlBodyFolder().isEmpty()) {
            require(QFileInfo(message.HtmlBodyFolder()).absolutePath() == work);
            require(QFileInfo::exists(message.HtmlBodyFolder() + QStringLiteral("/index.htm")));
        }
        // Nothing but files and folders of plain names inside the work folder.
        QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            require(plainName(it.fileName()) || it.fileName() == QLatin1String("index.htm"));
            require(!it.fileInfo().isSymLink());
        }
        (void)message.Body().size();
        (void)message.Subject().size();
    } else {
        require(message.Handle() == 0);
    }
    QDir(work).removeRecursively();

    // The name cleaner on the raw input as a name, too.
    const QString name = SafeFileName::plain(QString::fromUtf8(bytes.left(300)),
                                             QStringLiteral("Attachment"));
    require(plainName(name));
    return 0;
}
