// Imports a stored message of many attachments into the composer the way Extras →
// Import Mail Message does, once with every attachment named alike ("f.txt") and
// once with every name different, each into an empty import folder, and the one-name
// message again into the folder that already holds its files. Prints the seconds of
// each import beside the machine's load. Run by hand:
//     postrider_bench_message_import [parts, e.g. 3000,10000] [rounds]
#include "BenchSupport.h"

#include "messages/MessageImport.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "sending/FixtureComposer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Place
{
    QTemporaryDir dir;
    MemorySettingsStore settings;
    ScriptedPrompts prompts;

    Place()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QDir().mkpath(dir.filePath(QStringLiteral("temp")));
        Folders::setDataFolder(dir.filePath(QStringLiteral("data/")));
        Folders::setTempFolder(dir.filePath(QStringLiteral("temp/")));
        Platform::setSettings(&settings);
        Platform::setPrompts(&prompts);
    }
};

double import(const QString &file, int parts)
{
    FixtureComposer composer;
    MessageImport run(composer);
    QElapsedTimer clock;
    clock.start();
    const MessageImport::Outcome outcome = run.run(file);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (outcome != MessageImport::Outcome::Imported || composer.files.size() != parts)
        std::printf("  (outcome %d, %lld files listed)\n", int(outcome),
                    qint64(composer.files.size()));
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QByteArray &size : QByteArray(argc > 1 ? argv[1] : "3000,10000").split(','))
        sizes.append(std::max(1, size.toInt()));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir messages;
    for (const int parts : sizes) {
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(messages.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
            return file.fileName();
        };
        const char *type = "application/octet-stream";
        const QString same =
            write(QStringLiteral("same-%1.eml").arg(parts),
                  manyPartsMessage(parts, type, [](int) { return QByteArray("f.txt"); }));
        const QString distinct =
            write(QStringLiteral("distinct-%1.eml").arg(parts),
                  manyPartsMessage(parts, type,
                                   [](int i) { return "f" + QByteArray::number(i) + ".txt"; }));
        Samples distinctTimes, sameTimes, againTimes;
        for (int round = 0; round < rounds; ++round) {
            {
                Place place;
                distinctTimes.add(import(distinct, parts));
            }
            Place place;
            sameTimes.add(import(same, parts));
            againTimes.add(import(same, parts));
        }
        std::printf("%d attachments, %d rounds, median seconds (min-max), load %.1f\n", parts,
                    rounds, loadAverage());
        std::printf("  distinct names, empty folder: %.2f (%.2f-%.2f)\n", distinctTimes.median(),
                    distinctTimes.min(), distinctTimes.max());
        std::printf("  one name, empty folder:       %.2f (%.2f-%.2f)\n", sameTimes.median(),
                    sameTimes.min(), sameTimes.max());
        std::printf("  one name, folder holds them:  %.2f (%.2f-%.2f)\n", againTimes.median(),
                    againTimes.min(), againTimes.max());
        std::fflush(stdout);
    }
    return 0;
}
