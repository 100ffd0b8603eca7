#pragma once

#include <QString>
#include <QStringList>

// The five newsletter pages of the template dialog, built into the program, and
// the filling of their placeholders. The stored pages never change: every use
// starts from the page as shipped.
class TemplatePages
{
public:
    struct Inputs
    {
        QString company;
        QString webSite;
        QString email;
        QString subject;
    };

    // "Government", "Health", "Legal", "Sports", "Travel".
    static QStringList names();
    // The page at a list position (0 to 4) with CR LF line ends; empty outside.
    static QString page(int index);
    // "Template1.jpg" to "Template5.jpg": the page's one picture, in the program folder.
    static QString pictureName(int index);

    // The page with its picture pointed at `programFolder` (ending in "/") and the
    // four typed texts put in, each replacement on the result of the one before.
    // Each text reads as typed where it stands: as the page's text, and in the
    // "Click Here" mail link as its address or subject.
    static QString fill(int index, const Inputs &inputs, const QString &programFolder);

    static constexpr char CompanyPlaceholder[] = "BrisvaneCo";
    static constexpr char WebSitePlaceholder[] = "www.example.com";
    static constexpr char AddressPlaceholder[] = "unsubscribe@example.net";
    static constexpr char SubjectPlaceholder[] = "UnsubscribeNow";
};
