/*
 * Checks the report on a document's location, title, direction, language and encoding. The first
 * three data-driven tests give HTML fragments straight to the PropertiesLoad searches, which look
 * for known pieces of text and do not parse the page. The last two go through whole documents: one
 * collects the report with LoadProperties, the other opens PropertiesForm on an empty document and
 * reads its text boxes.
 */
#include "../sending/FixtureEditorDocument.h"
#include "content/PropertiesForm.h"
#include "content/PropertiesLoad.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// The fixture document with a title that a test can set; it starts empty.
class TitledDocument : public FixtureEditorDocument
{
public:
    QString titleText;
    QString title() const override { return titleText; }
};

} // namespace

// The Properties report over the language, encoding and direction searches.
class TestProperties : public QObject
{
    Q_OBJECT

private slots:
    void direction_data();
    void direction();
    void language_data();
    void language();
    void encoding_data();
    void encoding();
    void locationAndTitle();
    void emptyDocumentInTheWindow();
};

void TestProperties::direction_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ltr") << R"(<html dir="ltr">)" << "Left to Right";
    QTest::newRow("rtl in capitals") << R"(<HTML DIR="RTL">)" << "Right to Left";
    // The first tag says ltr, yet rtl further down decides, so the order in the page does not
    // matter.
    QTest::newRow("both: rtl wins") << R"(<html dir="ltr"><p dir="rtl">)" << "Right to Left";
    // This row and the next two show that the attribute must be written exactly as dir="..." with
    // double quotes and no blank; only the case of the letters is free.
    QTest::newRow("unquoted") << "<html dir=rtl>" << "None";
    QTest::newRow("single quotes") << "<html dir='rtl'>" << "None";
    QTest::newRow("blank before =") << R"(<html dir ="rtl">)" << "None";
}

void TestProperties::direction()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QCOMPARE(PropertiesLoad::FindPageDirection(html), shown);
}

void TestProperties::language_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    // The quoted code counts wherever it stands, here in a meta tag's content and not in a lang
    // attribute.
    QTest::newRow("en-us") << R"(<meta content="en-us">)" << "English (United States)";
    QTest::newRow("EN-US in capitals") << R"(<html LANG="EN-US">)" << "English (United States)";
    // A language without a region has no row of its own here, and it does not fall back to English
    // (United States).
    QTest::newRow("bare en") << R"(<html lang="en">)" << "None";
    QTest::newRow("unquoted") << "<html lang=en-us>" << "None";
    // The class name "as" is taken for a language code. Its row comes before the one for "en-us",
    // so it wins although it stands later in the page.
    QTest::newRow("table order beats page order")
        << R"(<html lang="en-us"><p class="as">)" << "Assamese";
    QTest::newRow("first row") << R"(x="sq")" << "Albanian";
    QTest::newRow("last row") << R"(x="zu")" << "Zulu";
    // Both codes have a row, and the one for "fr-ch" is reached first.
    QTest::newRow("FYRO after French (Swiss)") << R"("fr-ch" "mk")" << "French (Swiss)";
    QTest::newRow("Norwegian") << R"(lang="no-nyn")" << "Norwegian (Nynorsk)";
    QTest::newRow("nothing") << "<p>hello</p>" << "None";
}

void TestProperties::language()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QCOMPARE(PropertiesLoad::FindPageLanguage(html), shown);
}

void TestProperties::encoding_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    // The word in the running text is enough to match, and it goes ahead of the utf-8 in the
    // charset.
    QTest::newRow("utf-8 and the word unicode") << "charset=utf-8 <p>Unicode text" << "Unicode";
    // This name also contains "unicode", so its row must be tried before the plain one, or the
    // result would be just Unicode.
    QTest::newRow("unicodefffe") << "charset=unicodeFFFE" << "Unicode (Big-Endian)";
    QTest::newRow("ISO-8859-2 in capitals") << "charset=ISO-8859-2"
                                            << "Central European (ISO 8859-2)";
    QTest::newRow("iso-8859-1: no row") << "charset=iso-8859-1" << "None";
    QTest::newRow("windows-1252 and utf-8") << "windows-1252 utf-8" << "Unicode (UTF-8)";
    QTest::newRow("shift_jis") << "charset=Shift_JIS" << "Japanese (Shift-JIS)";
    QTest::newRow("windows-1258") << "charset=windows-1258" << "Vietnamese";
}

void TestProperties::encoding()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QCOMPARE(PropertiesLoad::FindHtmlEncoding(html), shown);
}

void TestProperties::locationAndTitle()
{
    TitledDocument document;
    document.path = QStringLiteral("/home/me/Letters/Spring letter.htm");
    document.titleText = QStringLiteral("Spring Letter");
    // One page with a match for each search: "de-at" for the language, windows-1250 for the
    // encoding, and a dir attribute on the body instead of on the html tag.
    document.html = QStringLiteral(
        "<html lang=\"de-at\"><head><meta charset=\"windows-1250\"></head>"
        "<body dir=\"ltr\">x</body></html>");
    const DocumentProperties p = PropertiesLoad::LoadProperties(document);
    QCOMPARE(p.location, document.path);
    QCOMPARE(p.title, QStringLiteral("Spring Letter"));
    QCOMPARE(p.direction, QStringLiteral("Left to Right"));
    QCOMPARE(p.language, QStringLiteral("German (Austrian)"));
    QCOMPARE(p.encoding, QStringLiteral("Central European"));
}

void TestProperties::emptyDocumentInTheWindow()
{
    TitledDocument document;
    document.html.clear();
    PropertiesForm form(document);
    QCOMPARE(form.windowTitle(), QStringLiteral("Properties"));
    // The two lists run in parallel: boxes[i] must show shown[i], so a change in one needs the
    // same change in the other.
    const QStringList boxes = {"LocationTextBox", "TitleTextBox", "DirectionTextBox",
                               "PageTextBox", "HTMLTextBox"};
    const QStringList shown = {"Unsaved", "Not Available", "None", "None", "None"};
    for (int i = 0; i < boxes.size(); ++i) {
        auto *box = form.findChild<QLineEdit *>(boxes[i]);
        // Leaves the test when no box has this name, before the pointer is used, and prints the
        // name that was looked for.
        QVERIFY2(box, qPrintable(boxes[i]));
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->text(), shown[i]);
    }
}

QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
