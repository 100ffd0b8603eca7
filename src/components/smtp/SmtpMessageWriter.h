#pragma once

#include "components/smtp/MergedText.h"
#include "components/smtp/QuotedPrintable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class SmtpComponent;

// Turns the component's message model into the bytes that are saved and sent:
// our own top-level headers, then the MIME tree with CR LF line ends and
// boundaries that carry the component's boundary prefix, laid out as GMime
// writes it, with each part's header block written by GMime.
class SmtpMessageWriter
{
public:
    // Attachments and pictures in their transfer encoding, kept by their bytes
    // from one message to the next: a run sends the same files in every message,
    // and encoding them again for each costs about as much as sending them.
    class EncodedParts
    {
    public:
        // `data` in `encoding` (a GMime content encoding) as it goes out, with
        // the CR LF line ends GMime gives it.
        QByteArray encoded(const QByteArray &data, int encoding);
        // A part's header block kept by what shaped it (`key`).
        const QByteArray *findHead(const QByteArray &key);
        const QByteArray &keepHead(const QByteArray &key, QByteArray head);
        // A body part's text as the part carries it: the charset it declares
        // and its bytes with CR LF line ends, kept by the text and what shaped it
        // (a run's body is often the same for every message). Null when unknown.
        struct Text
        {
            QString text;
            QString charset;    // the charset asked for
            int kind = 0;       // 0 plain text, 1 HTML
            int wrap = 0;
            QString partCharset;
            QByteArray bytes;
            bool used = true;
            QString unwrapped = {};  // what followed the wrapped text as it was
            // An HTML text without CR in UTF-8 or a charset of one byte a
            // character: where its body starts in `text` and in `bytes`, and
            // where each line of the body starts, in characters from there and
            // in bytes from there, with the ends last. The next message's text
            // takes the bytes of every line it shares with this one.
            qsizetype headChars = 0;
            qsizetype headBytes = 0;
            std::vector<qsizetype> lineStarts = {};
            std::vector<qsizetype> byteStarts = {};
        };
        const Text *findText(const QString &text, const QString &charset, int kind, int wrap,
                             const QString &unwrapped);
        // The last text kept of that kind and charset with its lines, or null.
        const Text *linedText(int kind, const QString &charset) const;
        const Text &keepText(Text text);
        // A body text before its merge, with its encoding line by line: a run's
        // merged part takes every line no value stands in from here. Made when a
        // second message brings the same text; the first is noted only.
        struct MergeBase
        {
            QString base;
            QString charset;
            int kind = 0;       // 0 plain text, 1 HTML
            int wrap = 0;
            bool made = false;
            bool lineByLine = false;            // its lines encode alone as in the whole
            QByteArray encoded;                 // the whole text's quoted-printable content
            std::vector<qsizetype> lineStarts;  // each line's start in `base`, then its size
            std::vector<qsizetype> outStarts;   // each line's start in `encoded`, then its size
            qsizetype firstLine = 0;            // lines before it go as one (the HTML head)
            qsizetype headEnd = 0;              // no value may stand before it
            bool used = true;
            // The last merge made from it and its content, the lines encoded anew
            // and the pieces (from the kept encoding or not, where, how long):
            // the same message saved and then sent, or sent again, is not
            // encoded again.
            QList<MergedText::Edit> lastEdits = {};
            QByteArray lastContent = {};
            std::vector<qsizetype> lastPieces = {};
        };
        MergeBase *findMergeBase(const QString &base, const QString &charset, int kind, int wrap);
        MergeBase &keepMergeBase(MergeBase base);
        // Forgets what the last message did not use.
        void startMessage();
        void dropUnused();

    private:
        struct Entry
        {
            QByteArray data;
            int encoding = 0;
            QByteArray encoded;
            bool used = true;
            // A quoted-printable text with its lines, for the next message's text
            // to take those its merge left as they were.
            QuotedPrintable::Lines lines;
        };
        struct Head
        {
            QByteArray key;
            QByteArray head;
            bool used = true;
        };
        QList<Entry> m_entries;
        QList<Text> m_texts;
        QList<Head> m_heads;
        QList<MergeBase> m_mergeBases;
    };

    // With `eightBitAllowed` false (a server without 8BITMIME) no part goes out
    // 8-bit: unencoded text that is not ASCII goes quoted-printable.
    // `reuse`, when given and not shared, is written into in place: its memory is
    // already the process's, and a fresh buffer for every message of a run costs
    // as much in page faults as writing the message does.
    static QByteArray write(const SmtpComponent &component, int *status,
                            bool eightBitAllowed = true, QByteArray *reuse = nullptr);

    // True for a boundary prefix made of boundary characters (RFC 2046) alone,
    // short enough that the whole boundary stays within its 70 characters.
    static bool isValidBoundaryPrefix(const QString &prefix);

    // A file's bytes as uuencoded lines ("begin 644 name" ... "end"), LF line ends;
    // the name as text, for the charset of the text it goes into.
    static QString uuencode(const QByteArray &data, const QString &fileName);
};
