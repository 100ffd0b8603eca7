#include "MessageFixtures.h"
#include "components/message/MailMessage.h"
#include "components/smtp/DocumentReferences.h"
#include "components/smtp/HtmlBodyImport.h"
#include "components/smtp/HtmlTree.h"
#include "platform/FileRead.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace MessageFixtures;

// Whatever the import of a stored message lets through, the message assembly reads
// with the same reader: no form of reference a browser accepts may carry a file
// from outside the message's own folder into the mail.
class ImportedReferencesTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

    static bool inside(const QString &folder, const QString &path)
    {
        return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("photos")));
        m_photo = m_dir.filePath(QStringLiteral("photos/private_photo.png"));
        QImage picture(23, 17, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(m_photo));
    }

    // PHOTO stands for the picture's absolute name, UP for the way up to it from
    // the folder the import writes the body into.
    void outsidePicturesNeverReachTheAssembly_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<bool>("readAsWritten");   // the reader sees it in the source itself
        QTest::newRow("blank left out") << QByteArray("<img/src=file://PHOTO>") << true;
        QTest::newRow("glued to the quote") << QByteArray("<img alt=\"x\"src=file://PHOTO>") << true;
        QTest::newRow("padded hexadecimal")
            << QByteArray("<img src=\"&#x00000066;ile://PHOTO\">") << true;
        QTest::newRow("padded decimal") << QByteArray("<img src=\"&#00000000047;PHOTO\">") << true;
        QTest::newRow("data-src") << QByteArray("<img data-src=\"file://PHOTO\">") << true;
        QTest::newRow("data-background")
            << QByteArray("<table data-background=\"PHOTO\"><tr><td>x</td></tr></table>") << true;
        QTest::newRow("quoted url in a style")
            << QByteArray("<div style=\"background:url(&quot;file://PHOTO&quot;)\">x</div>") << true;
        QTest::newRow("tab in the scheme") << QByteArray("<img src=\"fil&Tab;e://PHOTO\">") << true;
        QTest::newRow("CSS escape")
            << QByteArray("<style>p{background:url(fil\\65://PHOTO)}</style>") << true;
        QTest::newRow("escaped url function")
            << QByteArray("<p style=\"background:u\\72l(PHOTO)\">x</p>") << true;
        QTest::newRow("srcset") << QByteArray("<img srcset=\"dot.gif 1x, file://PHOTO 2x\">") << true;
        QTest::newRow("import") << QByteArray("<style>@import \"file://PHOTO\";</style>") << true;
        QTest::newRow("way up") << QByteArray("<img src=\"UP\"><table background=UP></table>") << true;
        QTest::newRow("encoded slashes") << QByteArray("<img src=\"%2FPHOTO\">") << true;
        QTest::newRow("control character") << QByteArray("<img src=\" \x01PHOTO\">") << true;
        QTest::newRow("background upper case") << QByteArray("<P BACKGROUND=FILE://PHOTO>x</P>")
                                               << true;
        QTest::newRow("base") << QByteArray("<base href=\"file://PHOTOS/\"><img src=private_photo.png>")
                              << true;
        // Text that only a declared charset turns into markup, when the body is read again.
        QTest::newRow("UTF-7 markup")
            << QByteArray("<meta charset=\"utf-7\">+ADw-img src+AD0-PHOTO+AD4-") << false;
        QTest::newRow("ISO-2022-JP comment end")
            << QByteArray("<meta charset=\"iso-2022-jp\"><!-- -\x1b$B\x1b(B-><img src=PHOTO> -->")
            << false;
    }

    void outsidePicturesNeverReachTheAssembly()
    {
        QFETCH(QByteArray, fragment);
        QFETCH(bool, readAsWritten);
        const QString work = m_dir.filePath(QStringLiteral("work"));
        const QByteArray photo = QFile::encodeName(m_photo);
        fragment.replace("PHOTOS", QFile::encodeName(QFileInfo(m_photo).absolutePath()));
        fragment.replace("PHOTO", photo);
        fragment.replace("UP", "../../photos/private_photo.png");

        if (readAsWritten) {
            bool seen = false;
            for (const DocumentReferences::Reference &r :
                 DocumentReferences::read(QString::fromLatin1(fragment)))
                seen = seen || DocumentReferences::reachesOutside(r);
            QVERIFY2(seen, fragment.constData());
        }

        QByteArray bytes = related();
        if (fragment.startsWith("<meta")) {
            // A charset is declared in the head.
            const qsizetype end = fragment.indexOf('>') + 1;
            bytes.replace("<html><body>", "<html><head>" + fragment.left(end) + "</head><body>");
            fragment = fragment.mid(end);
        }
        bytes.replace("<p>Look:</p>", "<p>Look:</p>" + fragment);
        MailMessage message;
        message.setTempFolder(work);
        QCOMPARE(message.LoadData(bytes, MailMessage::Html, MailMessage::DecodeHtmlBody), 0);
        const QString folder = message.HtmlBodyFolder();
        QVERIFY(!folder.isEmpty());

        const HtmlBodyImport sent =
            HtmlBodyImport::read(folder + QStringLiteral("/index.htm"), 2, folder);
        QCOMPARE(sent.status, 0);
        for (const HtmlBodyImport::FileState &file : sent.referencedFiles)
            QVERIFY2(inside(folder, file.path), qPrintable(file.path + u' ' + sent.html));
        // The message's own picture still goes out, and only it.
        QCOMPARE(sent.pictures.size(), 1);
        QCOMPARE(sent.pictures.first().data, QByteArray::fromBase64(gifBase64()));
        for (const DocumentReferences::Reference &r : DocumentReferences::read(sent.html))
            QVERIFY2(!r.value.contains(QLatin1String("photos")), qPrintable(sent.html));
        QVERIFY(QDir(work).removeRecursively());
    }

    // An address that is only a query or a fragment names the document itself, for
    // the filter and for the picture reader alike: no file, even where a folder of
    // that name lies beside the document.
    void aFragmentNamesNoFile_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file");   // relative to the document's folder
        QTest::newRow("fragment with a way up") << "#/../../photos/private_photo.png" << "";
        QTest::newRow("query with a way up") << "?/../../photos/private_photo.png" << "";
        QTest::newRow("file with a fragment") << "dot.gif#/../../x.png" << "dot.gif";
        QTest::newRow("file with a query") << "dot.gif?x=/../../y" << "dot.gif";
    }

    void aFragmentNamesNoFile()
    {
        QFETCH(QString, address);
        QFETCH(QString, file);
        const QString folder = m_dir.filePath(QStringLiteral("doc/inner"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/#")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/?")));
        const QString local = DocumentReferences::localPath(address, folder);
        QCOMPARE(local, file.isEmpty() ? QString() : QDir(folder).filePath(file));
        QVERIFY(!DocumentReferences::reachesOutside(address));

        // Where the way up leads from inside the folder named "#".
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("doc/photos")));
        const QString target = m_dir.filePath(QStringLiteral("doc/photos/private_photo.png"));
        QVERIFY(QFile::exists(target) || QFile::copy(m_photo, target));
        const QString index = QDir(folder).filePath(QStringLiteral("index.htm"));
        QVERIFY(save(index, "<img src=\"" + address.toUtf8() + "\">"));
        const HtmlBodyImport sent = HtmlBodyImport::read(index, 2, folder);
        QCOMPARE(sent.status, 0);
        QCOMPARE(sent.pictures.size(), 0);
    }

    // The build of a document from outside reads a picture only from its own
    // folder (a link judged by where it leads) or one the user chose, whatever
    // the text names; the user's own document reads any.
    void aConfinedBuildReadsOnlyWhatItMay_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("confined");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("own folder") << "inside.png" << true << true;
        QTest::newRow("absolute, outside") << "PHOTO" << true << false;
        QTest::newRow("file address, outside") << "file://PHOTO" << true << false;
        QTest::newRow("link inside to outside") << "link.png" << true << false;
        QTest::newRow("chosen by the user") << "CHOSEN" << true << true;
        QTest::newRow("the user's own document") << "PHOTO" << false << true;
        QTest::newRow("own document, link") << "link.png" << false << true;
    }

    void aConfinedBuildReadsOnlyWhatItMay()
    {
        QFETCH(QString, source);
        QFETCH(bool, confined);
        QFETCH(bool, embedded);
        const QString folder = m_dir.filePath(QStringLiteral("confined"));
        QVERIFY(QDir().mkpath(folder));
        const QString inside = QDir(folder).filePath(QStringLiteral("inside.png"));
        QVERIFY(QFile::exists(inside) || QFile::copy(m_photo, inside));
        const QString link = QDir(folder).filePath(QStringLiteral("link.png"));
        QVERIFY(QFile::exists(link) || QFile::link(m_photo, link));
        const QString chosen = m_dir.filePath(QStringLiteral("chosen.png"));
        QVERIFY(QFile::exists(chosen) || QFile::copy(m_photo, chosen));
        source.replace(QLatin1String("PHOTO"), m_photo).replace(QLatin1String("CHOSEN"), chosen);
        const QString index = QDir(folder).filePath(QStringLiteral("index.htm"));
        QVERIFY(save(index, "<p>x</p><img src=\"" + source.toUtf8() + "\">"));

        FileConfinement files;
        if (confined) {
            files = FileConfinement::toFolder(folder);
            files.allow(chosen);
        }
        const HtmlBodyImport sent = HtmlBodyImport::read(index, 2, folder, files);
        QCOMPARE(sent.status, 0);
        QCOMPARE(sent.pictures.size(), embedded ? 1 : 0);
    }

    // What the engine would follow to a file, read as the engine reads it, is taken
    // out; what names no file stays as it was. PHOTO stands for the picture's
    // absolute name.
    void whatTheEngineWouldFollowIsTakenOut_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("kept");
        const QString svg = QStringLiteral("<svg><image href=\"dot.gif\">%1</image></svg>");
        QTest::newRow("set href") << svg.arg("<set attributeName=\"href\" to=\"file://PHOTO\"/>")
                                  << false;
        QTest::newRow("set xlink:href")
            << svg.arg("<set attributeName=\"xlink:href\" to=\" file://PHOTO\"/>") << false;
        QTest::newRow("href by a prefix of its own")
            << svg.arg("<set xmlns:l=\"http://www.w3.org/1999/xlink\" attributeName=\"l:href\" "
                       "to=\"PHOTO\"/>")
            << false;
        QTest::newRow("animate values")
            << svg.arg("<animate attributeName=\"href\" values=\"dot.gif;file://PHOTO\" "
                       "dur=\"1s\"/>")
            << false;
        QTest::newRow("animate from") << svg.arg("<animate attributeName=\"href\" "
                                                 "from=\"file://PHOTO\" to=\"dot.gif\"/>")
                                      << false;
        QTest::newRow("animate by")
            << svg.arg("<animate attributeName=\"href\" by=\"file://PHOTO\"/>") << false;
        QTest::newRow("animated opacity") << svg.arg("<animate attributeName=\"opacity\" "
                                                     "values=\"0;1\" dur=\"2s\"/>")
                                          << true;
        QTest::newRow("animated fill through a paint")
            << svg.arg("<set attributeName=\"fill\" to=\"url(file://PHOTO)\"/>") << false;
        QTest::newRow("style sheet importing a file") << QStringLiteral(
            "<link rel=\"stylesheet\" href=\"data:text/css,@import 'file://PHOTO';\">")
                                                      << false;
        QTest::newRow("style sheet as a picture type") << QStringLiteral(
            "<style>@import url(\"data:image/png,@import url(file://PHOTO);\");</style>") << false;
        QTest::newRow("SVG picture") << QStringLiteral(
            "<img src=\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'><image "
            "href='file://PHOTO'/></svg>\">") << false;
        QTest::newRow("HTML frame") << QStringLiteral(
            "<iframe src=\"data:text/html,<img src=file://PHOTO>\"></iframe>") << false;
        QTest::newRow("plain picture") << QStringLiteral(
            "<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"PHOTO\">") << true;
        QTest::newRow("plain picture in a style") << QStringLiteral(
            "<p style=\"background:url(data:image/gif;base64,R0lGODlh)\">x</p>") << true;
        // "<![CDATA[" right inside SVG is a section of text; the picture after its
        // end is one, out of the textarea the section hid.
        QTest::newRow("section in SVG") << QStringLiteral(
            "<svg><![CDATA[ x > <p><textarea> ]]> <img src=\"PHOTO.png\"> </textarea></svg>")
                                        << false;
        QTest::newRow("section in an SVG style") << QStringLiteral(
            "<svg><style><![CDATA[ a > b { fill: red } ]]></style></svg><p>PHOTO</p>") << true;
        QTest::newRow("section hiding a picture") << QStringLiteral(
            "<svg><![CDATA[ <img src=\"PHOTO\"> ]]></svg>") << true;
        QTest::newRow("section in MathML") << QStringLiteral(
            "<math><mrow><![CDATA[ x > <p><textarea> ]]> <img src=\"PHOTO\"> </textarea>"
            "</mrow></math>") << false;
        QTest::newRow("comment where SVG gives way") << QStringLiteral(
            "<svg><foreignObject><![CDATA[ ><img src=\"PHOTO\"> ]]></foreignObject></svg>")
                                                     << false;
        QTest::newRow("comment in annotation-xml") << QStringLiteral(
            "<math><annotation-xml encoding=\"TEXT/HTML\"><![CDATA[ ><img src=\"PHOTO\"> ]]>"
            "</annotation-xml></math>") << false;
        QTest::newRow("section in annotation-xml") << QStringLiteral(
            "<math><annotation-xml><![CDATA[ <img src=\"PHOTO\"> ]]></annotation-xml></math>")
                                                   << true;
    }

    void whatTheEngineWouldFollowIsTakenOut()
    {
        QFETCH(QString, html);
        QFETCH(bool, kept);
        html.replace(QLatin1String("PHOTO"), m_photo);
        const QString out = DocumentReferences::withoutOutsideReferences(html);
        if (kept)
            QCOMPARE(out, html);
        else
            QVERIFY2(!out.contains(m_photo), qPrintable(out));
    }

    // Past the bound of sections read as the engine reads them, "<![CDATA[" goes
    // out of the text, so that no reader takes it for a section.
    void sectionsPastTheBoundAreTakenOut()
    {
        const QString section = QStringLiteral("<svg><![CDATA[ x ]]></svg>");
        const QString html = section.repeated(HtmlTree::MaxSections + 2);
        const QString out = DocumentReferences::withoutOutsideReferences(html);
        QCOMPARE(out.count(QLatin1String("<![CDATA[")), HtmlTree::MaxSections);
        QCOMPARE(out.count(QLatin1String("<! CDATA[")), 2);
        QCOMPARE(DocumentReferences::withoutOutsideReferences(out), out);
    }

    // The build judges the picture file it opened, not the name it checked before:
    // a picture of the folder swapped for a link to a file of the user's in
    // between (here, just before it is opened) is not read.
    void aPictureSwappedAfterItsCheckIsNotRead()
    {
        const QString folder = m_dir.filePath(QStringLiteral("swapped"));
        QVERIFY(QDir().mkpath(folder));
        const QString inside = QDir(folder).filePath(QStringLiteral("inside.png"));
        QVERIFY(QFile::copy(m_photo, inside));
        const QString index = QDir(folder).filePath(QStringLiteral("index.htm"));
        QVERIFY(save(index, "<p>x</p><img src=\"inside.png\">"));

        bool swapped = false;
        FileRead::setBeforeOpen([&](const QString &path) {
            if (swapped || QFileInfo(path).fileName() != QLatin1String("inside.png"))
                return;
            swapped = QFile::remove(inside) && QFile::link(m_photo, inside);
        });
        const HtmlBodyImport sent =
            HtmlBodyImport::read(index, 2, folder, FileConfinement::toFolder(folder));
        FileRead::setBeforeOpen({});
        QVERIFY(swapped);
        QCOMPARE(sent.status, 0);
        QCOMPARE(sent.pictures.size(), 0);
        QVERIFY2(!sent.html.contains(QLatin1String("inside.png")), qPrintable(sent.html));
    }

    // A CDATA section inside a table made the tokenizer fail an assertion that
    // ended the program in the import's filter.
    void aCdataSectionInATableIsRead()
    {
        QByteArray bytes = related();
        bytes.replace("<html><body><p>Look:</p>", "<table><svg><desc><![CDATA[s]]>\"");
        MailMessage message;
        message.setTempFolder(m_dir.filePath(QStringLiteral("cdata")));
        QCOMPARE(message.LoadData(bytes, MailMessage::Html, MailMessage::DecodeHtmlBody), 0);
        QVERIFY(!message.HtmlBodyFolder().isEmpty());
    }

    // What a browser never reads as markup stays as it was, character for character.
    void theRestOfTheBodyStaysAsItWas()
    {
        const QString html = QStringLiteral(
            "<html><head><style>p { background: url(dot.gif) }</style></head>\n<body "
            "background=\"dot.gif\"><p title='Größe: \"/\"'>Text with src=file:///x and "
            "url(/etc/passwd) in it</p><img  src = \"cid:a@b\" alt=x><a href=\"https://example.org/\">"
            "link</a><!-- <img src=/etc/passwd> --></body></html>\n");
        QCOMPARE(DocumentReferences::withoutOutsideReferences(html), html);
        const QString outside = QStringLiteral(
            "<p>x</p><img alt=\"é\" src=\"/etc/passwd\" width=1><style>a{b:url( /x )}</style>");
        QCOMPARE(DocumentReferences::withoutOutsideReferences(outside),
                 QStringLiteral("<p>x</p><img alt=\"é\"   width=1><style>a{b: none }</style>"));
    }
};

QTEST_MAIN(ImportedReferencesTest)
#include "tst_references.moc"
