/*
 * Takes mail built from a fixture through the import, the composer and a sending run, then checks
 * the messages that reach the test server part by part. Two of the tests splice references to
 * local files into the fixture's HTML, import the saved mail and send the result; the third skips
 * the import and fills the composer's document directly. Each test builds a RunFixture of its own,
 * which supplies the directory, the composer, the component factory and the server access. Local
 * files are written first, then the document is loaded, the run is sent, and only then are
 * arrivals read.
 */
#include "components/message/MessageFixtures.h"
#include "components/smtp/MessageReader.h"
#include "messages/MessageImport.h"
#include "sending/RunFixture.h"

#include <QImage>
#include <QJsonArray>
#include <QtTest>

// A message from outside, imported into the composer and sent to a group through
// the real SMTP test server: what arrives is read back with Python's email package.
class ImportAndSendTest : public QObject
{
    Q_OBJECT

private:
    // An empty result stands for an empty file as well as one that cannot be opened. The tests
    // call it only on a picture whose save they have already verified.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The parts of every message that arrived.
    static QJsonArray arrivedParts(RunFixture &f, int expected)
    {
        const QStringList received = f.server.messageFiles(f.ehloName);
        // A wrong number of messages is reported as an empty array, because Qt Test's checking
        // macros return without a value and so do not fit a function with a result. The callers'
        // comparisons of part counts or types then fail.
        if (received.size() != expected)
            return {};
        QJsonArray parts;
        // Parts are joined into one flat list, message after message. With two messages of three
        // parts, indexes 0 to 2 belong to the first file and 3 to 5 to the second.
        for (const QString &file : received) {
            for (const QJsonValue &part : messageParts(readMessage(file)))
                parts.append(part);
        }
        return parts;
    }

private slots:
    void initTestCase()
    {
        // When initTestCase fails, Qt Test runs none of the test functions, so an absent server
        // gives this one message instead of a series of failed sends.
        QVERIFY2(TestSmtpServer().isRunning(), "the SMTP test server fixture is not running");
    }

    // Its HTML names the user's own files in every way it can; none of them may go
    // to the recipients. Only the message's own picture does.
    void localFilesNamedByAForeignMessageStayHome()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   {{QStringLiteral("ann@example.org")}, {QStringLiteral("bob@example.org")}});
        const QString photo = f.dir.filePath(QStringLiteral("private_photo.png"));
        QImage picture(23, 17, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(photo));
        const QString secret = f.dir.filePath(QStringLiteral("secret.txt"));
        QFile text(secret);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("TOP SECRET: the user's own notes\n");
        text.close();
        // The link has a picture's name but leads to the text file. Anything that follows it would
        // pick up the "TOP SECRET" line, which the loop at the end searches for.
        const QString link = f.dir.filePath(QStringLiteral("link.png"));
        QVERIFY(QFile::link(secret, link));

        // The import folder is inside the data folder, two steps below these files.
        const QByteArray photoPath = QFile::encodeName(photo);
        const QByteArray linkPath = QFile::encodeName(link);
        QByteArray foreign = MessageFixtures::related();
        // The same two files are named with double, single and no quotes, by URL, by bare path and
        // by relative path, and from img, table, style and iframe. In "fi&#108;e:" the number 108
        // is the letter "l", so the scheme reads "file:" only once character references are
        // resolved.
        foreign.replace("<p>Look:</p>",
                        "<p>Look:</p><img src=\"file://" + photoPath + "\"><img src=\"" + photoPath
                            + "\"><img src='file://" + linkPath + "'><img src=" + linkPath
                            + "><img src=\"../../link.png\"><img src=\"fi&#108;e:" + photoPath
                            + "\"><table background=\"file://" + photoPath
                            + "\"><tr><td style=\"background: url(file://" + linkPath
                            + ")\">x</td></tr></table><iframe src=\"file://" + linkPath
                            + "\"></iframe>");
        const QString eml = f.dir.filePath(QStringLiteral("foreign.eml"));
        QVERIFY(MessageFixtures::save(eml, foreign));

        MessageImport import(f.composer);
        QCOMPARE(import.run(eml), MessageImport::Outcome::Imported);
        const QString html = f.composer.document.html;
        QVERIFY2(!html.contains(QLatin1String("private_photo")) && !html.contains("link.png")
                     && !html.contains(QLatin1String("file:")),
                 qPrintable(html));
        // The message's own picture must survive: an import that simply dropped all pictures would
        // pass the check above.
        QVERIFY(html.contains(QLatin1String("<img src=\"dot.gif\">")));

        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        const QJsonArray parts = arrivedParts(f, 2);
        QCOMPARE(parts.size(), 2 * 3);   // the text, the HTML and the picture, twice
        const QByteArray gif = QByteArray::fromBase64(MessageFixtures::gifBase64());
        // Comparing with the photo's bytes finds only an exact copy. Requiring each image part to
        // equal the fixture's GIF also rules out a converted copy of the photo.
        for (const QJsonValue &value : parts) {
            const QJsonObject part = value.toObject();
            const QByteArray bytes = partBytes(part);
            QVERIFY(bytes != read(photo));
            QVERIFY(!bytes.contains("TOP SECRET"));
            if (part.value("type").toString().startsWith(QLatin1String("image/")))
                QCOMPARE(bytes, gif);
        }
    }

    // Every form of reference a browser reads, each in a message of its own through
    // the real import and the real assembly: only the message's own parts arrive.
    // PHOTO stands for the picture's absolute name, UP for the way up to it.
    void bypassFormsSendOnlyTheMessagesOwnParts_data()
    {
        // Qt Test runs the function of the same name without "_data" once for each row; the column
        // name has to match the one given to QFETCH there.
        QTest::addColumn<QByteArray>("fragment");
        QTest::newRow("blank left out") << QByteArray("<img/src=file://PHOTO>");
        QTest::newRow("glued to the quote") << QByteArray("<img alt=\"x\"src=file://PHOTO>");
        QTest::newRow("padded hexadecimal") << QByteArray("<img src=\"&#x00000066;ile://PHOTO\">");
        QTest::newRow("padded decimal") << QByteArray("<img src=\"&#00000000047;PHOTO\">");
        // A browser does not load data-src by itself, but a search for "src=" that ignores the
        // start of the attribute's name would take it for a reference. The data-background row
        // does the same for "background=".
        QTest::newRow("data-src") << QByteArray("<img data-src=\"file://PHOTO\">");
        QTest::newRow("data-background")
            << QByteArray("<table data-background=\"PHOTO\"><tr><td>x</td></tr></table>");
        // The &quot; references become quotes when the attribute is read, before the style is
        // parsed as CSS.
        QTest::newRow("quoted url in a style")
            << QByteArray("<table><tr><td style=\"background:url(&quot;file://PHOTO&quot;)\">x"
                          "</td></tr></table>");
        // &Tab; becomes a tab character, and URL parsing removes tabs, so "fil", tab, "e" ends up
        // as "file".
        QTest::newRow("tab in the scheme") << QByteArray("<img src=\"fil&Tab;e://PHOTO\">");
        // The doubled backslash is C++ escaping; the CSS holds \65, hexadecimal for "e", and the
        // colon ends the escape, giving "file:".
        QTest::newRow("CSS escape") << QByteArray("<style>p{background:url(fil\\65://PHOTO)}</style>");
        // The first candidate names dot.gif and only the second the photo, so looking at the start
        // of the value is not enough.
        QTest::newRow("srcset") << QByteArray("<img srcset=\"dot.gif 1x, file://PHOTO 2x\">");
        QTest::newRow("way up") << QByteArray("<img src=\"UP\"><table background=UP></table>");
        // In UTF-7 +ADw- is "<", +AD0- is "=" and +AD4- is ">", so the text becomes an img tag
        // only when decoded under the declared charset.
        QTest::newRow("UTF-7 markup")
            << QByteArray("<meta charset=\"utf-7\">+ADw-img src+AD0-PHOTO+AD4-");
    }

    void bypassFormsSendOnlyTheMessagesOwnParts()
    {
        QFETCH(QByteArray, fragment);
        // A new fixture for each row keeps its files and its single expected message apart from
        // those of other rows.
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), {{QStringLiteral("ann@example.org")}});
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("photos")));
        const QString photo = f.dir.filePath(QStringLiteral("photos/private_photo.png"));
        QImage picture(23, 17, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(photo));
        fragment.replace("PHOTO", QFile::encodeName(photo));
        fragment.replace("UP", "../../photos/private_photo.png");
        QByteArray foreign = MessageFixtures::related();
        foreign.replace("<p>Look:</p>", "<p>Look:</p>" + fragment);
        const QString eml = f.dir.filePath(QStringLiteral("foreign.eml"));
        QVERIFY(MessageFixtures::save(eml, foreign));

        MessageImport import(f.composer);
        QCOMPARE(import.run(eml), MessageImport::Outcome::Imported);
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        const QJsonArray parts = arrivedParts(f, 1);
        QStringList types;
        for (const QJsonValue &value : parts) {
            const QJsonObject part = value.toObject();
            QVERIFY(partBytes(part) != read(photo));
            types << part.value("type").toString();
        }
        // The whole list is compared, so an extra part of whatever type fails, and so does the
        // empty array from arrivedParts. This check must come before parts.at(2), which needs
        // three parts.
        QCOMPARE(types, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                                     QStringLiteral("image/gif")}));
        QCOMPARE(partBytes(parts.at(2).toObject()),
                 QByteArray::fromBase64(MessageFixtures::gifBase64()));
    }

    // What the user's document names by itself goes out as a picture only when the
    // file holds one: a name ending in ".png" proves nothing.
    void picturesAreJudgedByTheirContent()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), {{QStringLiteral("ann@example.org")}});
        const QString secret = f.dir.filePath(QStringLiteral("secret.txt"));
        QFile text(secret);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("TOP SECRET: the user's own notes\n");
        text.close();
        QVERIFY(QFile::link(secret, f.dir.filePath(QStringLiteral("link.png"))));
        QImage picture(5, 3, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // A real picture under a name that says otherwise still goes out as a picture.
        QVERIFY(picture.save(f.dir.filePath(QStringLiteral("logo.dat")), "PNG"));
        const QString own = f.dir.filePath(QStringLiteral("letter.htm"));
        // Both picture names in the HTML are relative, and this path places the document in the
        // folder that holds them. The file letter.htm itself is never written.
        f.composer.document.path = own;
        f.composer.document.html = QStringLiteral(
            "<html><body><p>Hi</p><img src=\"link.png\"><img src=\"logo.dat\"></body></html>");

        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        const QJsonArray parts = arrivedParts(f, 1);
        QStringList types;
        for (const QJsonValue &value : parts) {
            const QJsonObject part = value.toObject();
            // partBytes gives the decoded content, so the text would be found even in a part sent
            // as base64.
            QVERIFY(!partBytes(part).contains("TOP SECRET"));
            types << part.value("type").toString();
        }
        // One image/png shows that logo.dat was recognised despite its suffix; one image part in
        // total shows that link.png did not go out under another image type.
        QCOMPARE(types.count(QStringLiteral("image/png")), 1);
        QCOMPARE(types.filter(QStringLiteral("image/")).size(), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
QTEST_MAIN(ImportAndSendTest)
#include "tst_import_send.moc"
