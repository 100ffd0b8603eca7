#pragma once

#include <QString>

#include <functional>

// What the editor's font dialog offers and returns. `size` is the HTML font size
// 1 to 7, 0 when the selection has mixed sizes or the user keeps them.
struct FontChoice
{
    QString face;
    int size = 0;
    QString color;   // "#rrggbb"; empty keeps the colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ImageChoice
{
    QString source;  // a file path or an address
    QString alternateText;
};

struct FindChoice
{
    QString text;
    bool matchCase = false;
    bool backwards = false;
};

// The questions the editor's prompting commands ask: the font, picture, hyperlink
// and find dialogs. `HtmlEditor` uses `EditorDialogs` unless a caller (a test)
// installs another answerer. Each returns false when the user cancels.
class EditorPrompts
{
public:
    virtual ~EditorPrompts() = default;

    virtual bool chooseFont(FontChoice &choice) = 0;
    virtual bool chooseImage(ImageChoice &choice) = 0;
    virtual bool chooseHyperlink(QString &address) = 0;
    // The find dialog: each "Find Next" calls `findNext`, which selects the next
    // match and tells whether there was one. Returns when the user closes it.
    virtual void runFind(const std::function<bool(const FindChoice &)> &findNext) = 0;
};
