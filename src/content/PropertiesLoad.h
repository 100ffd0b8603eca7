#pragma once

#include <QString>

class EditorDocument;

// The five values of the Properties window, worked out from what the editor
// reports. Language and encoding are found by searching the HTML text for fixed
// texts: the first row of the table that occurs anywhere wins, not the first
// occurrence in the page.
struct DocumentProperties
{
    QString location;
    QString title;
    QString direction;
    QString language;
    QString encoding;
};

class PropertiesLoad
{
public:
    static DocumentProperties LoadProperties(const EditorDocument &document);

    // The direction, language and encoding found in an HTML text.
    static QString FindPageDirection(const QString &html);
    static QString FindPageLanguage(const QString &html);
    static QString FindHtmlEncoding(const QString &html);
};
