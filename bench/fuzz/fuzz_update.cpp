// Feeds arbitrary bytes to the update check's reading of the version file, and the
// version comparison with two versions cut from the same bytes; checks that an
// outcome only comes from a body the check may take and that it names what the body
// says.
#include "FuzzCheck.h"
#include "tools/UpdateCheck.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString mirrored(const QString &result)
{
    if (result == QLatin1String(UpdateCheck::SiteVersion))
        return QLatin1String(UpdateCheck::MyVersion);
    if (result == QLatin1String(UpdateCheck::MyVersion))
        return QLatin1String(UpdateCheck::SiteVersion);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString running = UpdateCheck::runningVersion();
    const auto outcome = UpdateCheck::interpret(body, running);
    require(!UpdateCheck::interpret(std::nullopt, running));
    if (outcome) {
        require(!body.isEmpty() && body.size() <= UpdateCheck::LargestBody);
        require(outcome->result == QLatin1String(UpdateCheck::SiteVersion)
                || outcome->result == QLatin1String(UpdateCheck::SameVersion)
                || outcome->result == QLatin1String(UpdateCheck::MyVersion));
        // Fields 1 and 2 exactly as received, one character per byte.
        const QString text = QString::fromLatin1(body);
        require(text.startsWith(outcome->published + QLatin1Char('+') + outcome->size));
        require(!outcome->published.contains(QLatin1Char('+')));
        require(!outcome->size.contains(QLatin1Char('+')));
        require(outcome->result == UpdateCheck::CompareVersions(running, outcome->published));
    } else if (!body.isEmpty() && body.size() <= UpdateCheck::LargestBody) {
        // A taken body fails only without "+" or with a first field that is no version.
        const QStringList fields = QString::fromLatin1(body).split(QLatin1Char('+'));
        bool dotted = fields.size() >= 2 && !fields.at(0).isEmpty();
        if (dotted) {
            for (const QString &number : fields.at(0).split(QLatin1Char('.')))
                dotted = dotted && !number.isEmpty() && number.size() <= 9
                         && std::all_of(number.begin(), number.end(), [](QChar c) {
                                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                            });
        }
        require(!dotted);
    }

    // The comparison is a order: swapping the two sides mirrors the result.
    const qsizetype cut = body.indexOf('\n');
    const QString a = QString::fromLatin1(cut < 0 ? body : body.left(cut));
    const QString b = QString::fromLatin1(cut < 0 ? QByteArray() : body.mid(cut + 1));
    const QString ab = UpdateCheck::CompareVersions(a, b);
    require(UpdateCheck::CompareVersions(b, a) == mirrored(ab));
    require(UpdateCheck::CompareVersions(a, a) == QLatin1String(UpdateCheck::SameVersion));
    return 0;
}
