#pragma once

#include <QString>

// The tutorial's eight pages and the state of its buttons.
class TutorialPages
{
public:
    static constexpr int PageCount = 8;

    // Page k's HTML (1 to 8), its picture's name replaced by the full path in
    // `pictureFolder` (a file URL, so that blanks in the path do no harm).
    static QString pageHtml(int page, const QString &pictureFolder);
    // Where the pictures ship: "tutorial/" in the program folder.
    static QString pictureFolder();
    // The picture's file name, "Tutorial1.bmp" ... "Tutorial8.bmp".
    static QString pictureName(int page);
    static int pictureHeight(int page);

    // CurrentPage and the button states that go with it.
    int currentPage() const { return m_page; }
    bool homeEnabled() const { return m_homeEnabled; }
    bool previousEnabled() const { return m_previousEnabled; }
    bool nextEnabled() const { return m_nextEnabled; }

    void home();
    void next();
    void previous();

private:
    int m_page = 1;
    bool m_homeEnabled = false;
    bool m_previousEnabled = false;
    bool m_nextEnabled = true;
};
