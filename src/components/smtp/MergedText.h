#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A text with merge values in place of its tokens, kept as the text before the
// merge and where each value went. A run merges the same document for every
// recipient: the places of the tokens are found once, and the writer encodes
// only the lines a value stands in.
class MergedText
{
public:
    struct Edit
    {
        qsizetype at = 0;       // where the token stands in `base`
        qsizetype length = 0;   // the token's
        QString value;
    };

    QString base;
    QList<Edit> edits;          // in the order of the text, none overlapping

    // The merged text itself.
    QString text() const;

    // Where the tokens stand in a text, found once for the same text and tokens.
    // Empty when replacing them one after the other could give another result
    // than replacing each occurrence by its value (see merge()).
    class Places
    {
    public:
        struct Place
        {
            qsizetype at;
            qsizetype length;
            qsizetype replacement;
        };
        const std::optional<QList<Place>> &of(const QString &text, const QStringList &tokens);

    private:
        QString m_text;         // shared with the text looked at, so that its data stays
        QStringList m_tokens;
        std::optional<QList<Place>> m_places;
        bool m_known = false;
    };

    // Every replacement in turn, as replacing all occurrences of each token one
    // after the other would make them, where that is the same as each occurrence
    // giving way to its value: no two occurrences overlap, no value holds the
    // first character of a token, and no occurrence follows a character of a
    // token. Then no value and no join of a value with its neighbours can make a
    // token a later replacement would find. Nothing where that does not hold.
    static std::optional<MergedText> merge(const QString &text,
                                           const QList<std::pair<QString, QString>> &replacements,
                                           Places &places);
};
