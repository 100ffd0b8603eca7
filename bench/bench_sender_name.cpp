// Writes one message whose sender's name is 1 MB and 10 MB long, as a settings
// file can hold it, and prints the seconds the writer takes for it and for the
// name's header words alone, with the machine's load. Two kinds of name: words
// beyond ASCII ("Jürgen Müller ...", encoded words throughout) and one ASCII
// word without a blank (too long to stay as it is, so encoded words too).
// Run by hand: postrider_bench_sender_name [rounds] [megabytes...]
#include "BenchSupport.h"

#include "components/smtp/HeaderEncoder.h"
#include "components/smtp/SmtpComponent.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

QString nameOf(bool words, qsizetype characters)
{
    if (!words)
        return QString(characters, u'N');
    const QString part = QStringLiteral("Jürgen Müller-Lüdenscheidt ");
    return part.repeated(characters / part.size() + 1).left(characters);
}

double seconds(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes << std::max(1, std::atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {1, 10};
    std::printf("load %.2f, %d rounds\n", loadAverage(), rounds);
    for (int megabytes : sizes) {
        for (bool words : {true, false}) {
            const QString name = nameOf(words, qsizetype(megabytes) * 1000 * 1000);
            Samples header;
            Samples message;
            qsizetype headerBytes = 0;
            qsizetype messageBytes = 0;
            for (int round = 0; round < rounds; ++round) {
                QElapsedTimer clock;
                clock.start();
                headerBytes = HeaderEncoder::phrase(name, QStringLiteral("Windows-1252")).size();
                header.add(seconds(clock));

                SmtpComponent smtp;
                smtp.setCharSet(QStringLiteral("Windows-1252"));
                smtp.setFromName(name);
                smtp.setFromAddress(QStringLiteral("sender@example.org"));
                smtp.AddRecipient(QStringLiteral("Ann"), QStringLiteral("ann@example.org"), 1);
                smtp.setSubject(QStringLiteral("Hello"));
                smtp.setBodyText(QStringLiteral("Dear Ann,\r\nthe news.\r\n"));
                clock.restart();
                messageBytes = smtp.messageBytes().size();
                message.add(seconds(clock));
            }
            std::printf("%2d MB name, %-13s: header words %8.3f s (min %.3f, max %.3f, spread %.0f %%, "
                        "%lld bytes); whole message %8.3f s (min %.3f, max %.3f, %lld bytes)\n",
                        megabytes, words ? "words" : "one ASCII word", header.median(), header.min(),
                        header.max(), header.spread() * 100, static_cast<long long>(headerBytes),
                        message.median(), message.min(), message.max(),
                        static_cast<long long>(messageBytes));
            std::fflush(stdout);
        }
    }
    std::printf("load %.2f\n", loadAverage());
    return 0;
}
