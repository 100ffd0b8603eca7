/*
 * Holds the tutorial's built-in text and turns a page number into a complete HTML document with
 * one picture and its paragraphs. Text and picture heights come from one table, reached through
 * page(), which forces the number into range. Separately, home(), next() and previous() move the
 * current page and keep the three button states in step with it; they produce no HTML, so the
 * caller asks for pageHtml() after a move.
 */
#include "shell/TutorialPages.h"

#include "platform/Folders.h"

#include <QStringList>
#include <QUrl>

namespace {

// The height is that of the picture in pixels, used with the fixed width of 320 in pageHtml();
// each paragraph becomes one HTML paragraph below the picture.
struct Page
{
    int height;
    QStringList paragraphs;
};

// Page numbers start at 1 and are clamped, so 0 gives the first entry and 9 the eighth. The table
// is built once, which keeps the returned reference valid. Its order is the order of the tour and
// must match the numbers in the picture file names.
const Page &page(int k)
{
    static const Page pages[TutorialPages::PageCount] = {
        {251, {QStringLiteral("Welcome to Brisvane Postrider Tutorial. Press the next button to "
                              "start the tour, or press the close button to quit.")}},
        {308, {QStringLiteral("First of all, choose Email Manager from the Setup menu. Now enter "
                              "your email account information. Contact your hosting provider if "
                              "you need more details.")}},
        {237, {QStringLiteral("Choose Group Manager from the Setup menu, and then click on the New "
                              "Group button. Now enter a name for your group.")}},
        {353, {QStringLiteral("Press the Add Recipient button and enter your contact details. "
                              "Repeat this process as many as you wish.")}},
        {251, {QStringLiteral("Enter a subject for your outgoing email and create a message for "
                              "your recipients."),
               QStringLiteral("Postrider provides a variety of features that help you create and "
                              "edit messages more easily."),
               QStringLiteral("You can either save your message to a local directory or folder on "
                              "your hard disk or network, or send it to your desired group of "
                              "recipients.")}},
        {251, {QStringLiteral("As a rule of thumb you should always preview the message you are "
                              "about to send. Choose Preview from the Message menu.")}},
        {251, {QStringLiteral("When everything is all right, click on the Send button found at the "
                              "bottom right hand side of the main window. In the Send Email "
                              "window, press the Send button again.")}},
        {251, {QStringLiteral("When you send a message it will automatically be saved to the "
                              "History Manager area. It contains all of the information that has "
                              "been sent to and received from the mail server.")}},
    };
    return pages[qBound(1, k, TutorialPages::PageCount) - 1];
}

} // namespace

// Clamps just as page() does, so an out-of-range number still pairs a picture with its own text:
// 12 gives Tutorial8.bmp and the eighth page's paragraphs.
QString TutorialPages::pictureName(int k)
{
    return QStringLiteral("Tutorial%1.bmp").arg(qBound(1, k, PageCount));
}

int TutorialPages::pictureHeight(int k)
{
    return page(k).height;
}

QString TutorialPages::pictureFolder()
{
    return Folders::programFolder() + QStringLiteral("tutorial/");
}

QString TutorialPages::pageHtml(int k, const QString &pictureFolder)
{
    const Page &p = page(k);
    QStringList lines;
    lines << QStringLiteral("<html>") << QStringLiteral("<head>")
          << QStringLiteral("<meta http-equiv=\"Content-Language\" content=\"en-us\">")
          << QStringLiteral(
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
          // The reader may neither select the text nor open the browser's menu.
          << QStringLiteral("<script>")
          << QStringLiteral("document.onselectstart = function () { return false; };")
          << QStringLiteral("document.oncontextmenu = function (e) { e.stopPropagation(); "
                            "e.preventDefault(); return false; };")
          << QStringLiteral("</script>")
          << QStringLiteral("<style>body { -webkit-user-select: none; user-select: none; }")
          // Verdana is seldom installed here; its look-alike beats the serif fallback.
          << QStringLiteral("font[face=\"Verdana\"] { font-family: Verdana, \"DejaVu Sans\", "
                            "sans-serif; }</style>")
          << QStringLiteral("</head>") << QStringLiteral("<body>");
    const QString picture =
        QUrl::fromLocalFile(Folders::withSlash(pictureFolder) + pictureName(k)).toString(
            QUrl::FullyEncoded);
    // The URL is escaped for HTML because it sits inside an attribute, where an ampersand in the
    // folder's path could be read as the start of an entity.
    lines << QStringLiteral("<p align=\"center\"><img border=\"0\" src=\"%1\" width=\"320\" "
                            "height=\"%2\"></p>")
                 .arg(picture.toHtmlEscaped())
                 .arg(p.height);
    // The paragraphs go in unescaped, so a less-than sign or an ampersand in the table's text has
    // to be written there as an HTML entity.
    for (const QString &text : p.paragraphs)
        lines << QStringLiteral("<p><font face=\"Verdana\" size=\"2\">%1</font></p>").arg(text);
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines.join(QStringLiteral("\r\n"));
}

void TutorialPages::home()
{
    m_page = 1;
    m_homeEnabled = false;
    m_previousEnabled = false;
    m_nextEnabled = true;
}

// From page 7 this goes to 8 and switches Next off; on page 8 the number stays. The limits 7 and 8
// are written out here and in previous(), so they must change together with PageCount.
void TutorialPages::next()
{
    if (m_page >= 1 && m_page <= 7) {
        ++m_page;
        if (m_page == 8)
            m_nextEnabled = false;
    }
    m_homeEnabled = true;
    m_previousEnabled = true;
}

// From page 2 this goes to 1 and switches Home and Previous off. Next is switched on in every
// case, since after a step back there is a page ahead.
void TutorialPages::previous()
{
    if (m_page >= 2 && m_page <= 8) {
        --m_page;
        if (m_page == 1) {
            m_homeEnabled = false;
            m_previousEnabled = false;
        }
    }
    m_nextEnabled = true;
}
