#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstddef>
#include <functional>
#include <string>

// Finds the e-mail addresses in a text, left to right and none overlapping, the way
// the address-only import takes them: a local part of letters, digits and "_ . - + %"
// (an apostrophe too where a letter stands on each side of it), "@", a domain of
// letters, digits and "_ . -" that ends in a dot and at least two letters. The text
// around an address is not part of it: "email=j@x.com" and "<j@x.com>" give "j@x.com".
//
// The text may come in pieces of any size, and a file of any length is scanned in
// linear time: only the stretch before each "@" back to the last separator is read
// closely, the rest is skipped. Nothing is kept but the word being read. Bytes beyond
// ASCII are read as UTF-8 where they form it and as Windows-1252 where they do not. A
// letter, digit or mark beyond ASCII belongs to the word it stands in, so an address
// written with one ("björn@x.de", "j@münchen.de") is found whole, never cut to
// "rn@x.de"; whether it is one to store is the e-mail check's to say. Any other
// character (a blank, "«", a no-break space) only separates addresses.
class AddressScanner
{
public:
    // An address in UTF-8; the view holds only for the call.
    using Found = std::function<void(QByteArrayView address)>;

    // The next piece of the text; `found` is called for each address it completes.
    void feed(QByteArrayView piece, const Found &found);
    // The end of the text: completes an address that ends with it.
    void finish(const Found &found);
    // Forgets what was read, for a new text.
    void reset();

    // The addresses of one whole text.
    static QList<QByteArray> scan(QByteArrayView text);

private:
    // One byte by the full rules: UTF-8 sequences, Windows-1252, apostrophes.
    void take(unsigned char byte, const Found &found);
    // One character: an ASCII byte, or `WideLetter` for a letter beyond ASCII.
    void step(char c, const Found &found);
    void endDomain(const Found &found);
    void wideCharacter(char32_t character, const Found &found);
    void flushPending(const Found &found);
    void clearWord();
    void append(char c);

    // The local part that an "@" here would get; while `m_inDomain`, the one it got,
    // then the "@" (at `m_at`) and the characters after it that a domain may be made of.
    std::string m_word;
    // The characters that the `WideLetter`s of `m_word` stand for, in order.
    std::u32string m_wide;
    char32_t m_wideCharacter = 0;
    size_t m_at = 0;
    bool m_inDomain = false;
    // An apostrophe after a letter of the local part: it belongs to the local part
    // only if a letter follows.
    bool m_apostrophe = false;
    // The bytes of a UTF-8 sequence not yet complete, and how many it needs.
    unsigned char m_pending[4] = {};
    int m_pendingSize = 0;
    int m_pendingNeed = 0;
};
