/*
 * Puts merge values in place of a text's tokens, but only where one pass gives the same result as
 * replacing token after token. merge() first turns down values that could begin a token, then asks
 * Places for the positions, which findPlaces() computes and Places keeps for the next call with
 * the same text and tokens. The result holds the text and its edits, and text() joins them on
 * demand.
 */
#include "components/smtp/MergedText.h"

namespace {

// Scans left to right, so the places come out in ascending order. An empty list means that no
// token occurs, std::nullopt that the text must not be merged in one pass. Needs at least one
// token and no empty one, since front() is read unchecked.
std::optional<QList<MergedText::Places::Place>> findPlaces(const QString &text,
                                                           const QStringList &tokens)
{
    QString firsts;
    QString tokenChars;
    for (const QString &token : tokens) {
        if (!firsts.contains(token.front()))
            firsts.append(token.front());
        for (const QChar c : token) {
            if (!tokenChars.contains(c))
                tokenChars.append(c);
        }
    }
    // The start all tokens share ("$*Merge" for the merge tokens).
    QStringView shared = tokens.front();
    for (const QString &token : tokens) {
        qsizetype n = 0;
        while (n < shared.size() && n < token.size() && shared[n] == token[n])
            ++n;
        shared = shared.first(n);
    }

    QList<MergedText::Places::Place> places;
    const QStringView view(text);
    qsizetype end = 0;   // of the last occurrence found
    for (qsizetype at = 0; at < view.size(); ++at) {
        if (firsts.size() == 1) {
            at = view.indexOf(firsts.front(), at);
            if (at < 0)
                break;
        } else if (!firsts.contains(view[at])) {
            continue;
        }
        // Most places fail on the part all tokens share, and the rest on the
        // character after it, before a whole token is compared.
        const QStringView rest = view.sliced(at);
        if (!rest.startsWith(shared))
            continue;
        const QChar next = rest.size() > shared.size() ? rest[shared.size()] : QChar();
        for (qsizetype r = 0; r < tokens.size(); ++r) {
            const QString &token = tokens[r];
            if ((token.size() > shared.size() && token[shared.size()] != next)
                || !rest.startsWith(token))
                continue;
            // The first test also catches two tokens matching at one place, as "$*A" and "$*AB" do
            // on "$*AB". By the second, the token "$*Name" is refused in "a$*Name", because "a" is
            // one of its characters; two tokens side by side are refused likewise.
            if (at < end || (at > 0 && tokenChars.contains(view[at - 1])))
                return std::nullopt;
            places.append({at, token.size(), r});
            end = at + token.size();
        }
    }
    return places;
}

} // namespace

QString MergedText::text() const
{
    if (edits.isEmpty())
        return base;
    qsizetype size = base.size();
    for (const Edit &e : edits)
        size += e.value.size() - e.length;
    QString out;
    out.reserve(size);
    const QStringView view(base);
    qsizetype last = 0;
    for (const Edit &e : edits) {
        // Relies on ascending edits that do not overlap, or the length would go negative. "Hi T!"
        // with "Bob" for the one character at 3 becomes "Hi ", "Bob" and "!".
        out += view.sliced(last, e.at - last);
        out += e.value;
        last = e.at + e.length;
    }
    out += view.sliced(last);
    return out;
}

const std::optional<QList<MergedText::Places::Place>> &
MergedText::Places::of(const QString &text, const QStringList &tokens)
{
    // The same text is most often the same shared data, and then no comparison
    // of the whole is needed.
    const bool same = m_known && m_tokens == tokens && m_text.size() == text.size()
        && (m_text.constData() == text.constData() || m_text == text);
    if (!same) {
        m_text = text;
        m_tokens = tokens;
        m_places = findPlaces(text, tokens);
        // Set for a refusal too, so that a search that ended in std::nullopt is not made again.
        m_known = true;
    }
    return m_places;
}

std::optional<MergedText> MergedText::merge(const QString &text,
                                            const QList<std::pair<QString, QString>> &replacements,
                                            Places &places)
{
    QStringList tokens;
    for (const auto &[token, value] : replacements)
        tokens.append(token);
    for (const auto &[token, value] : replacements) {
        for (const QString &t : std::as_const(tokens)) {
            if (value.contains(t.front()))
                return std::nullopt;
        }
    }
    const std::optional<QList<Places::Place>> &found = places.of(text, tokens);
    if (!found)
        return std::nullopt;
    MergedText merged;
    merged.base = text;
    merged.edits.reserve(found->size());
    // The index fits `replacements` because `tokens` was filled in the same order.
    for (const Places::Place &p : *found)
        merged.edits.append({p.at, p.length, replacements[p.replacement].second});
    return merged;
}
