// Loads a stored message of many attachments the way the import, the extraction and
// printing load one, once with every part named alike ("f.txt", which the load
// names "f (2).txt", "f (3).txt", ...) and once with every name different, and prints
// the seconds each load takes. Run by hand: postrider_bench_message_names [parts]
#include "BenchSupport.h"

#include "components/message/MailMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double load(const QString &file, const QString &work)
{
    QElapsedTimer clock;
    clock.start();
    MailMessage loaded;
    loaded.setTempFolder(work);
    const int status = loaded.LoadFile(file, MailMessage::Html, MailMessage::DecodeHtmlBody);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (status != MailMessage::Ok)
        std::printf("  load status %d\n", status);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int parts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
        return file.fileName();
    };
    const QString same = write(QStringLiteral("same.eml"), manyPartsMessage(parts, "text/plain", [](int) {
                                   return QByteArray("f.txt");
                               }));
    const QString distinct =
        write(QStringLiteral("distinct.eml"), manyPartsMessage(parts, "text/plain", [](int i) {
                  return "f" + QByteArray::number(i) + ".txt";
              }));
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);

    std::printf("%d parts, one load each (seconds)\n", parts);
    // Distinct first: the file cache is warm for both.
    std::printf("  distinct names: %.3f\n", load(distinct, work));
    std::fflush(stdout);
    std::printf("  one name:       %.3f\n", load(same, work));
    return 0;
}
