#include "components/message/SafeFileName.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <functional>

namespace {

QString numbered(const QString &stem, const QString &suffix, int number)
{
    // Joined, not arg()-filled: a "%1" in a sender's name is text, not a place marker.
    if (number < 2)
        return stem + suffix;
    return stem + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + suffix;
}

// Where the numbering of a taken name starts: "name (2).txt" goes on as
// "name (3).txt", not "name (2) (2).txt".
struct Numbering
{
    QString stem;
    QString suffix;
    int first = 2;
};

Numbering numberingOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    Numbering n;
    n.stem = dot > 0 ? name.left(dot) : name;
    n.suffix = dot > 0 ? name.mid(dot) : QString();
    static const QRegularExpression counted(QStringLiteral("^(.*\\S) \\((\\d{1,6})\\)$"));
    if (const QRegularExpressionMatch m = counted.match(n.stem); m.hasMatch()) {
        n.stem = m.captured(1);
        n.first = m.captured(2).toInt() + 1;
    }
    return n;
}

QString firstFree(const QString &name, const std::function<bool(const QString &)> &taken)
{
    if (!taken(name))
        return name;
    const Numbering n = numberingOf(name);
    for (int number = n.first;; ++number) {
        const QString candidate = numbered(n.stem, n.suffix, number);
        if (!taken(candidate))
            return candidate;
    }
}

// Equal exactly when QString::compare(Qt::CaseInsensitive) finds the names equal:
// each character folded on its own.
QString folded(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(c, name.at(i + 1)));
            out += QChar(QChar::highSurrogate(f));
            out += QChar(QChar::lowSurrogate(f));
            ++i;
        } else {
            out += c.toCaseFolded();
        }
    }
    return out;
}

// The longest start of `text` that takes at most `bytes` in UTF-8 and ends between
// two characters as the user sees them: no half of a surrogate pair, no accent torn
// from its letter, no emoji sequence broken up.
QString leftByUtf8(const QString &text, qsizetype bytes)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
        used += QStringView(text).mid(kept, at - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = at;
    }
    return text.left(kept);
}

} // namespace

QString SafeFileName::plain(const QString &name, const QString &fallback)
{
    QString last = name;
    const qsizetype cut = std::max(last.lastIndexOf(QLatin1Char('/')),
                                   last.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        last = last.mid(cut + 1);

    QString clean;
    clean.reserve(last.size());
    for (const QChar c : std::as_const(last)) {
        // Windows' reserved characters go too, so the name survives a copy to
        // any disk; a colon would also make a drive or a stream of it there.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || QStringLiteral(":*?\"<>|").contains(c))
            continue;
        clean += c;
    }
    if (clean.toUtf8().size() > SafeFileName::MaxNameBytes) {
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        const QString stem = suffix.isEmpty() ? clean : clean.left(dot);
        clean = leftByUtf8(stem, SafeFileName::MaxNameBytes - suffix.toUtf8().size()) + suffix;
    }
    // A run of dots shrinks to one dot or none; no new run can come of it.
    clean.replace(QLatin1String(".."), QLatin1String(""));
    while (clean.startsWith(QLatin1Char('.')) || clean.startsWith(QLatin1Char(' ')))
        clean.remove(0, 1);
    while (clean.endsWith(QLatin1Char('.')) || clean.endsWith(QLatin1Char(' ')))
        clean.chop(1);
    return clean.isEmpty() ? fallback : clean;
}

QString SafeFileName::unique(const QString &name, const QStringList &taken)
{
    Taken names;
    for (const QString &each : taken)
        names.add(each);
    return names.contains(name) ? names.take(name) : name;
}

QString SafeFileName::Taken::take(const QString &name)
{
    QString key = folded(name);
    if (!m_names.contains(key)) {
        m_names.insert(key);
        return name;
    }
    const Numbering n = numberingOf(name);
    const QString stem = folded(n.stem);
    const QString suffix = folded(n.suffix);
    // The length keeps "a" + "b.c" apart from "ab" + ".c".
    const QString series = QString::number(stem.size()) + QLatin1Char(':') + stem + suffix;
    // A numbering that starts inside the run known to be taken goes on past its end:
    // "f (2).txt" after a folder's "f.txt" to "f (3000).txt" is one look, not 3000.
    const std::pair<int, int> run = m_taken.value(series, {0, 0});
    int number = n.first;
    if (number >= run.first && number < run.second)
        number = run.second;
    const int start = number;
    for (;; ++number) {
        key = folded(numbered(n.stem, n.suffix, number));
        if (!m_names.contains(key))
            break;
    }
    m_names.insert(key);
    // Every number from `start` to `number` is taken now.
    if (start <= run.second && run.first <= number + 1 && run.second > run.first)
        m_taken.insert(series, {std::min(run.first, start), std::max(run.second, number + 1)});
    else
        m_taken.insert(series, {start, number + 1});
    return numbered(n.stem, n.suffix, number);
}

SafeFileName::Taken SafeFileName::Taken::inFolder(const QString &folder)
{
    Taken names;
    // System takes in sockets, pipes and links that lead nowhere.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System
                                | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.add(it.fileName());
    }
    return names;
}

void SafeFileName::Taken::add(const QString &name)
{
    m_names.insert(folded(name));
}

bool SafeFileName::Taken::contains(const QString &name) const
{
    return m_names.contains(folded(name));
}

QString SafeFileName::freeIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    return firstFree(name, [&](const QString &candidate) {
        const QFileInfo info(dir.filePath(candidate));
        return info.exists() || info.isSymLink();
    });
}
