#include "components/htmledit/InspectableEditor.h"
#include "components/message/MessageFixtures.h"
#include "components/smtp/MessageReader.h"
#include "components/smtp/SmtpComponent.h"
#include "messages/ConfinedDocumentSave.h"
#include "messages/MessageImport.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "sending/FixtureComposer.h"
#include "sending/MessageAssembly.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The main window's controls with the real editor in them.
class EngineComposer : public FixtureComposer
{
public:
    InspectableEditor editorWidget;
    EditorDocument &editor() override { return editorWidget; }
};

// Every file opened in a folder, by any process, while it watches.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }

    QStringList opened()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                names << (event->len ? QString::fromLocal8Bit(event->name) : QStringLiteral("."));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

} // namespace

// A stored message from outside goes through the import, the real editor's engine
// and the message build, as Send and Preview take it: whatever the engine's
// parser makes of its HTML, no file of the user's outside the message's folder
// goes out, and the engine opens none of them while it shows the message.
class ImportThroughEngineTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_home;      // the user's own files
    QString m_photo;
    QString m_logo;      // a picture the user inserts himself
    MemorySettingsStore m_settings;
    ScriptedPrompts m_prompts;
    EngineComposer *m_composer = nullptr;

    // The built message, read back by Python's email package.
    QJsonArray builtParts(const QString &name)
    {
        SmtpComponent smtp;
        smtp.setFromAddress(QStringLiteral("sender@example.org"));
        smtp.AddRecipient(QStringLiteral("ann@example.org"), QStringLiteral("ann@example.org"), 1);
        const std::optional<int> status = MessageAssembly::SetComposerBody(smtp, *m_composer);
        if (!status || *status != 0)
            return {};
        const QString file = m_dir.filePath(name + QStringLiteral(".eml"));
        if (smtp.SaveMessage(file) != 0)
            return {};
        return messageParts(readMessage(file));
    }

    MessageImport::Outcome import(const QByteArray &message)
    {
        const QString eml = m_dir.filePath(QStringLiteral("foreign.eml"));
        if (!MessageFixtures::save(eml, message))
            return MessageImport::Outcome::NoFile;
        // Each case starts from a clean document: a changed one would be offered
        // to be saved first.
        m_composer->editorWidget.NewDocument();
        MessageImport import(*m_composer);
        return import.run(eml);
    }

    static QByteArray pngOf(QSize size, Qt::GlobalColor colour)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }

    // A message with two pictures of its own: "logo.png", 3 by 2, and "dot.gif" as
    // a table's background.
    static QByteArray twoPictureMessage()
    {
        QByteArray message =
            "From: ann@example.org\nSubject: Pictures\nMIME-Version: 1.0\n"
            "Content-Type: multipart/related; boundary=\"REL\"; type=\"text/html\"\n\n"
            "--REL\nContent-Type: text/html; charset=us-ascii\n\n"
            "<html><body><p>Look:</p><img src=\"cid:logo@example.org\">"
            "<table background=\"cid:dot@example.org\"><tr><td>x</td></tr></table>"
            "</body></html>\n"
            "--REL\nContent-Type: image/png; name=\"logo.png\"\n"
            "Content-ID: <logo@example.org>\nContent-Transfer-Encoding: base64\n\n"
            + pngOf(QSize(3, 2), Qt::red).toBase64()
            + "\n--REL\nContent-Type: image/gif; name=\"dot.gif\"\n"
              "Content-ID: <dot@example.org>\nContent-Transfer-Encoding: base64\n\n"
            + MessageFixtures::gifBase64() + "\n--REL--\n";
        return message.replace("\n", "\r\n");
    }

    static QByteArray htmlMessage(const QByteArray &body)
    {
        QByteArray message = MessageFixtures::related();
        message.replace("<html><body><p>Look:</p>", body);
        return message;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Platform::setSettings(&m_settings);
        Platform::setPrompts(&m_prompts);
        Folders::setDataFolder(m_dir.filePath(QStringLiteral("data")));
        Folders::setTempFolder(m_dir.filePath(QStringLiteral("temp")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("data")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("temp")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home")));
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_photo = m_dir.filePath(QStringLiteral("home/private.png"));
        QImage picture(23, 17, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(m_photo));
        QFile css(m_dir.filePath(QStringLiteral("home/style.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("body { background: url(private.png) }\n");
        css.close();
        // A huge file that starts like a picture: the engine would wait on it.
        QFile huge(m_dir.filePath(QStringLiteral("home/huge.png")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write("\x89PNG\r\n\x1a\n", 8) == 8);
        QVERIFY(huge.resize(qint64(3) << 30));
        huge.close();
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("mine")));
        m_logo = m_dir.filePath(QStringLiteral("mine/logo.png"));
        QImage logo(7, 5, QImage::Format_RGB32);
        logo.fill(Qt::green);
        QVERIFY(logo.save(m_logo));
        m_composer = new EngineComposer;
        m_composer->editorWidget.resize(640, 480);
    }

    void cleanupTestCase()
    {
        delete m_composer;
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
        Folders::setDataFolder(QString());
    }

    // PHOTO stands for the absolute name of a picture of the user's, HOME for his
    // folder, HUGE for a 3 GB file that starts like a picture.
    void noFileOfTheUsersGoesOutOrIsOpened_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Where foreign content gives way to HTML, the engine reads "<![CDATA[" as a
        // comment that ends at the first ">"; the filter's parser reads text.
        const QByteArray cdata = "<![CDATA[><img src=\"PHOTO\">]]>";
        QTest::newRow("svg desc") << "<p>Hello</p><svg><desc>" + cdata + "</desc></svg>";
        QTest::newRow("svg title") << "<p>Hello</p><svg><title>" + cdata + "</title></svg>";
        QTest::newRow("svg foreignObject")
            << "<p>Hello</p><svg><foreignObject>" + cdata + "</foreignObject></svg>";
        QTest::newRow("math mtext") << "<p>Hello</p><math><mtext>" + cdata + "</mtext></math>";
        QTest::newRow("math mi") << "<p>Hello</p><math><mi>" + cdata + "</mi></math>";
        QTest::newRow("math annotation-xml")
            << "<p>Hello</p><math><annotation-xml encoding=\"text/html\">" + cdata
                   + "</annotation-xml></math>";
        QTest::newRow("image") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><image src=\"PHOTO\">]]></desc></svg>");
        QTest::newRow("input type=image") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><input type=\"image\" src=\"PHOTO\">]]></desc></svg>");
        QTest::newRow("background") << QByteArray(
            "<p>Hello</p><math><mtext><![CDATA[><table background=\"PHOTO\"><tr><td>x</td></tr>"
            "</table>]]></mtext></math>");
        QTest::newRow("unknown element") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><foo src=\"PHOTO\"></foo>]]></desc></svg>");
        QTest::newRow("srcset") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><img srcset=\"PHOTO 1x\">]]></desc></svg>");
        QTest::newRow("style sheet link") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><link rel=\"stylesheet\" href=\"HOME/style.css\">]]>"
            "</desc></svg>");
        QTest::newRow("base") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><base href=\"file://HOME/\">]]></desc></svg>"
            "<img src=\"private.png\">");
        QTest::newRow("select") << QByteArray("<p>Hello</p><select><img src=\"PHOTO\"></select>");
        QTest::newRow("math mo in svg foreignObject")
            << "<p>Hello</p><svg><foreignObject><math><mo>" + cdata + "</mo></math></foreignObject></svg>";
        // Other places where one parser reads text and another markup.
        QTest::newRow("noscript") << QByteArray("<p>Hello</p><noscript><img src=\"PHOTO\"></noscript>");
        QTest::newRow("svg style") << QByteArray(
            "<p>Hello</p><svg><style><img src=\"PHOTO\"></style></svg>");
        QTest::newRow("template") << QByteArray("<p>Hello</p><template><img src=\"PHOTO\"></template>");
        QTest::newRow("comment in foreign content") << QByteArray(
            "<p>Hello</p><svg><desc><!--><img src=\"PHOTO\">--></desc></svg>");
        QTest::newRow("huge file") << QByteArray(
            "<p>Hello</p><svg><desc><![CDATA[><img src=\"HUGE\">]]></desc></svg>");
        // A label the engine does not know: it keeps the text, and re-quotes it.
        QTest::newRow("UTF7 label") << QByteArray(
            "<html><head><meta charset=\"UTF7\"></head><body><p>Hello</p>"
            "<img alt='+ACI- src=+ACI-PHOTO'>");
        QTest::newRow("utf-7 label") << QByteArray(
            "<html><head><meta charset=\"utf-7\"></head><body><p>Hello</p>"
            "<img alt='+ACI- src=+ACI-PHOTO'>");
        QTest::newRow("unicode-1-1-utf-7 label") << QByteArray(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=unicode-1-1-utf-7\"></head><body><p>Hello</p><img alt='+ACI- src=+ACI-PHOTO'>");
    }

    void noFileOfTheUsersGoesOutOrIsOpened()
    {
        QFETCH(QByteArray, body);
        body.replace("PHOTO", QFile::encodeName(m_photo));
        body.replace("HOME", QFile::encodeName(m_home));
        body.replace("HUGE", QFile::encodeName(m_dir.filePath(QStringLiteral("home/huge.png"))));
        OpenWatch watch(m_home);
        QVERIFY(watch.isValid());
        // The engine that waited on a file gave up after this and dropped the body.
        m_composer->editorWidget.setDocumentLoadWait(20000);
        QCOMPARE(import(htmlMessage(body)), MessageImport::Outcome::Imported);
        QVERIFY(m_composer->editorWidget.outerText().value().contains(QLatin1String("Hello")));

        const QJsonArray parts = builtParts(QString::fromLatin1(QTest::currentDataTag()));
        QStringList types;
        for (const QJsonValue &value : parts)
            types << value.toObject().value(QStringLiteral("type")).toString();
        // The text, the HTML and the message's own picture.
        QCOMPARE(types, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                                     QStringLiteral("image/gif")}));
        QCOMPARE(partBytes(parts.at(2).toObject()),
                 QByteArray::fromBase64(MessageFixtures::gifBase64()));
        // Nor does the message name them, for the recipients' programs to look for
        // (text that only mentions a name, an "alt", may stay).
        const QString html = QString::fromUtf8(partBytes(parts.at(1).toObject()));
        const QRegularExpression named(
            QStringLiteral("\\s(src|srcset|background|href)=\"[^\"]*%1")
                .arg(QRegularExpression::escape(m_home)));
        QVERIFY2(!html.contains(named), qPrintable(html));
        QCOMPARE(watch.opened(), QStringList());
    }

    // Saved (File → Save As) and opened again (File → Open), an imported message is
    // the user's own and no longer confined: what the import let through holds
    // nothing the engine follows to a file of the user's, and the message built
    // from it names none. PHOTO and HOME as above; the message's own picture is
    // shown through SVG.
    void aSavedCopyOpenedAgainReadsNoOutsideFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        const auto animated = [](const QByteArray &animation) {
            return "<p>Hello</p><svg width=\"20\" height=\"20\"><image width=\"20\" "
                   "height=\"20\" href=\"cid:pic1@example.org\">"
                + animation + "</image></svg>";
        };
        QTest::newRow("set href") << animated("<set attributeName=\"href\" to=\"file://PHOTO\"/>");
        QTest::newRow("set xlink:href")
            << animated("<set attributeName=\"xlink:href\" to=\"file://PHOTO\"/>");
        QTest::newRow("animate values") << animated(
            "<animate attributeName=\"href\" values=\"file://PHOTO;file://PHOTO\" dur=\"1s\" "
            "repeatCount=\"indefinite\"/>");
        QTest::newRow("animate from") << animated(
            "<animate attributeName=\"href\" from=\"file://PHOTO\" to=\"file://PHOTO\" "
            "dur=\"10s\"/>");
        QTest::newRow("animate by")
            << animated("<animate attributeName=\"href\" by=\"file://PHOTO\" dur=\"10s\"/>");
        QTest::newRow("style sheet importing a file") << QByteArray(
            "<p>Hello</p><link rel=\"stylesheet\" "
            "href=\"data:text/css,@import 'file://HOME/style.css';\">");
        QTest::newRow("SVG frame") << QByteArray(
            "<p>Hello</p><iframe src=\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' "
            "xmlns:l='http://www.w3.org/1999/xlink'><image width='9' height='9' "
            "l:href='file://PHOTO'/></svg>\"></iframe>");
        QTest::newRow("HTML frame") << QByteArray(
            "<p>Hello</p><iframe src=\"data:text/html,<img src='file://PHOTO'>\"></iframe>");
        // The engine's own text of its tree, which the saved copy holds, makes a
        // picture of text in an attribute: out of a MathML comment, out of an SVG
        // style the engine leaves at "</p>".
        QTest::newRow("mglyph style") << QByteArray(
            "<p>Hello</p><math><mtext><table><mglyph><style><!--</style><img title=\"--&gt;"
            "&lt;/mglyph&gt;&lt;img src=PHOTO&gt;\">");
        QTest::newRow("p end tag in svg") << QByteArray(
            "<p>Hello</p><svg></p><style><a id=\"</style><img src=PHOTO>\"></a></style></svg>");
        QTest::newRow("section in SVG") << QByteArray(
            "<p>Hello</p><svg><![CDATA[ x > <p><textarea> ]]> <img src=\"PHOTO\"> </textarea>"
            "</svg>");
    }

    void aSavedCopyOpenedAgainReadsNoOutsideFile()
    {
        QFETCH(QByteArray, body);
        body.replace("PHOTO", QFile::encodeName(m_photo));
        body.replace("HOME", QFile::encodeName(m_home));
        OpenWatch watch(m_home);
        QVERIFY(watch.isValid());
        QCOMPARE(import(htmlMessage(body)), MessageImport::Outcome::Imported);
        InspectableEditor &editor = m_composer->editorWidget;
        const QString saved = m_dir.filePath(QStringLiteral("mine/saved.htm"));
        QVERIFY2(editor.SaveDocument(saved), qPrintable(editor.saveError()));
        QVERIFY(editor.LoadDocument(saved));
        QVERIFY(!editor.confinement().isBound());
        QVERIFY(editor.outerText().value().contains(QLatin1String("Hello")));
        // The engine's animations and frames run after the load.
        QTest::qWait(500);
        QCOMPARE(watch.opened(), QStringList());

        const QJsonArray parts = builtParts(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!parts.isEmpty());
        for (const QJsonValue &part : parts) {
            const QByteArray bytes = partBytes(part.toObject());
            QVERIFY2(!bytes.contains(QFile::encodeName(m_home)), bytes.constData());
        }
        QCOMPARE(watch.opened(), QStringList());
    }

    // What reaches the imported message after the import, past its filter (here
    // pasted), is read by the build: the engine shows none of the user's files in
    // it, and the message names none of them either.
    void aReferencePastedIntoTheImportDoesNotGoOut()
    {
        QCOMPARE(import(htmlMessage("<html><body><p>Look:</p>")),
                 MessageImport::Outcome::Imported);
        OpenWatch watch(m_home);
        QVERIFY(watch.isValid());
        InspectableEditor &editor = m_composer->editorWidget;
        QVERIFY(editor.caretAfter(QStringLiteral("Look:")));
        const QByteArray photo = QFile::encodeName(m_photo);
        editor.pasteHTML(QString::fromUtf8("<img src=\"" + photo + "\"><p style=\"background: "
                                           "url(file://" + photo + ")\">Pasted</p>"));
        QTRY_VERIFY(editor.outerText().value().contains(QLatin1String("Pasted")));

        const QJsonArray parts = builtParts(QStringLiteral("pasted"));
        QCOMPARE(parts.size(), 3);
        for (const QJsonValue &part : parts) {
            const QByteArray bytes = partBytes(part.toObject());
            QVERIFY2(!bytes.contains(QFile::encodeName(m_home)), bytes.constData());
        }
        QCOMPARE(watch.opened(), QStringList());
    }

    // Where foreign content gives way to HTML the engine reads "<![CDATA[" as a
    // comment that ends at the first ">": the filter reads it so too, and the
    // picture after it comes into the editor without its outside address.
    void aCdataSectionIsReadAsTheEngineReadsIt()
    {
        const QByteArray body = "<p>Hello</p><svg><desc><![CDATA[><img src=\""
            + QFile::encodeName(m_photo) + "\">]]></desc></svg>";
        QCOMPARE(import(htmlMessage(body)), MessageImport::Outcome::Imported);
        const QString html = m_composer->editorWidget.DocumentHTML().value();
        QVERIFY2(html.contains(QLatin1String("<!--[CDATA[--><img")), qPrintable(html));
        QVERIFY2(!html.contains(m_photo), qPrintable(html));
        QVERIFY(m_composer->editorWidget.confinement().isBound());
    }

    // The user's own picture, put into the imported message with the picture
    // command, shows in the editor and goes out beside the message's own.
    void theUsersInsertedPictureStillGoesOut()
    {
        QCOMPARE(import(htmlMessage("<html><body><p>Look:</p>")),
                 MessageImport::Outcome::Imported);
        InspectableEditor &editor = m_composer->editorWidget;
        QVERIFY(editor.caretAfter(QStringLiteral("Look:")));
        QVERIFY(editor.ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_DONTPROMPTUSER, m_logo));
        QTRY_COMPARE(editor.evaluate(QStringLiteral("Array.from(document.images).map("
                                                    "i => i.naturalWidth).join(',')"))
                         .toString(),
                     QStringLiteral("7,1"));

        const QJsonArray parts = builtParts(QStringLiteral("inserted"));
        QStringList types;
        for (const QJsonValue &value : parts)
            types << value.toObject().value(QStringLiteral("type")).toString();
        QCOMPARE(types, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                                     QStringLiteral("image/png"), QStringLiteral("image/gif")}));
        QImage sent;
        QVERIFY(sent.loadFromData(partBytes(parts.at(2).toObject())));
        QCOMPARE(sent.size(), QSize(7, 5));
    }

    // An imported message saved with File -> Save As into a folder of the user's
    // keeps its own pictures: they show and go out from copies beside the saved
    // file. Nothing else of the user's is read for it, not the picture of the same
    // name that lay in that folder before; the one the user inserted still goes out.
    void savedElsewhereItsOwnPicturesGoOut()
    {
        QCOMPARE(import(twoPictureMessage()), MessageImport::Outcome::Imported);
        InspectableEditor &editor = m_composer->editorWidget;
        QVERIFY(editor.caretAfter(QStringLiteral("Look:")));
        QVERIFY(editor.ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_DONTPROMPTUSER, m_logo));
        const QString folder = m_dir.filePath(QStringLiteral("saved"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray decoy = pngOf(QSize(9, 9), Qt::yellow);
        QVERIFY(MessageFixtures::save(QDir(folder).filePath(QStringLiteral("logo.png")), decoy));
        OpenWatch watch(folder);
        QVERIFY(watch.isValid());

        const QString saved = QDir(folder).filePath(QStringLiteral("news.htm"));
        const ConfinedDocumentSave::Result result = ConfinedDocumentSave::save(editor, saved);
        QVERIFY2(result, qPrintable(result.error));
        QCOMPARE(editor.CurrentDocumentPath(), saved);
        QVERIFY(!editor.IsDirty());
        QVERIFY(editor.confinement().isBound());
        QTRY_COMPARE(editor.evaluate(QStringLiteral("Array.from(document.images).map("
                                                    "i => i.naturalWidth).join(',')"))
                         .toString(),
                     QStringLiteral("7,3"));

        const QJsonArray parts = builtParts(QStringLiteral("saved"));
        QStringList types;
        QList<QSize> sizes;
        for (const QJsonValue &value : parts) {
            types << value.toObject().value(QStringLiteral("type")).toString();
            QImage sent;
            if (sent.loadFromData(partBytes(value.toObject())))
                sizes << sent.size();
        }
        QCOMPARE(types, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                                     QStringLiteral("image/png"), QStringLiteral("image/png"),
                                     QStringLiteral("image/gif")}));
        QCOMPARE(sizes, (QList<QSize>{QSize(7, 5), QSize(3, 2), QSize(1, 1)}));
        const QString html = QString::fromUtf8(partBytes(parts.at(1).toObject()));
        QVERIFY2(!html.contains(folder) && !html.contains(m_home), qPrintable(html));
        QVERIFY(!watch.opened().contains(QStringLiteral("logo.png")));
        QFile written(saved);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("src=\"news_files/logo.png\""));
    }

    // The user's own document, opened from the File menu after an import, names
    // his pictures anywhere: they show and go out as before.
    void theUsersOwnDocumentIsNotConfined()
    {
        QCOMPARE(import(htmlMessage("<html><body><p>Look:</p>")),
                 MessageImport::Outcome::Imported);
        const QString own = m_dir.filePath(QStringLiteral("mine/letter.htm"));
        QVERIFY(MessageFixtures::save(own, "<html><body><p>Mine</p><img src=\""
                                               + QFile::encodeName(m_photo) + "\"></body></html>"));
        InspectableEditor &editor = m_composer->editorWidget;
        QVERIFY(editor.LoadDocument(own));
        QVERIFY(!editor.confinement().isBound());
        QTRY_COMPARE(editor.evaluate(QStringLiteral("document.images[0].naturalWidth")).toInt(), 23);
        const QJsonArray parts = builtParts(QStringLiteral("own"));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(2).toObject().value(QStringLiteral("type")).toString(),
                 QStringLiteral("image/png"));
    }
};

QTEST_MAIN(ImportThroughEngineTest)
#include "tst_import_engine.moc"
