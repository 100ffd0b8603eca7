#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <string>

// Finds the e-mail addresses in a text, left to right and none overlapping, the way
// the address-only import takes them: a local part of letters, digits and "_ . - +"
// (an apostrophe too where a letter stands on each side of it), "@", a domain of
// letters, digits and "_ . -" that ends in a dot and at least two letters. The text
// around an address is not part of it: "email=j@x.com" and "<j@x.com>" give "j@x.com".
//
// The text may come in pieces of any size: each byte is looked at once and nothing is
// kept but the address being read, so a file of any length is scanned in linear time
// and constant memory. Addresses are ASCII; every other byte (UTF-8 or Windows-1252
// alike) only separates them.
class AddressScanner
{
public:
    using Found = std::function<void(const QByteArray &address)>;

    // The next piece of the text; `found` is called for each address it completes.
    void feed(QByteArrayView piece, const Found &found);
    // The end of the text: completes an address that ends with it.
    void finish(const Found &found);
    // Forgets what was read, for a new text.
    void reset();

    // The addresses of one whole text.
    static QList<QByteArray> scan(QByteArrayView text);

private:
    void endDomain(const Found &found);

    // The local part that an "@" here would get; while `m_inDomain`, the one it got.
    std::string m_local;
    // The characters after the "@" that a domain may be made of.
    std::string m_domain;
    bool m_inDomain = false;
    // An apostrophe after a letter of the local part: it belongs to the local part
    // only if a letter follows.
    bool m_apostrophe = false;
};
