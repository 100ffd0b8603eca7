/*
 * Checks what the editor holds, reads and writes, using real files in one temporary folder. A
 * typical test puts in or loads a document, edits it with pasteHTML at the selection, then
 * compares text, markup, path and dirty state. The editor and the folder are shared by the tests,
 * so a test begins with its own document and file names must not clash. Results that the engine
 * delivers later, such as picture sizes, are polled. Tests that kill the page process or need a
 * window of their own make a separate editor.
 */
#include "InspectableEditor.h"

#include <csignal>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Notes whether the editor's view was on screen at its window's first paint.
class FirstPaintWatch : public QObject
{
public:
    // Keeps plain pointers and owns neither widget, so both must outlive the time the filter is
    // installed.
    FirstPaintWatch(QWidget *window, QWidget *view) : m_window(window), m_view(view) {}
    bool painted = false;
    bool viewVisibleAtFirstPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application, so it sees events of objects that are no widgets
        // too; isWidgetType makes the cast valid. A paint of any widget in the window counts, not
        // just of the window itself.
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            painted = true;
            viewVisibleAtFirstPaint = m_view->isVisible();
        }
        // Returning false lets the event go on to its receiver.
        return false;
    }

private:
    QWidget *m_window;
    QWidget *m_view;
};

} // namespace

// The document side of the editor: files, the whole HTML, the body text, page
// colours and insertion at the caret, on the real engine.
class DocumentTest : public QObject
{
    Q_OBJECT

private:
    InspectableEditor *m_editor = nullptr;
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;

    // Replaces a file of the same name and returns its full path, or an empty string if it cannot
    // be opened. The content is on disk on return, because the QFile closes as it goes out of
    // scope.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

    // A file that cannot be read gives an empty array, which fails a check for expected content.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_editor = new InspectableEditor;
        m_editor->resize(640, 480);
    }

    void cleanupTestCase()
    {
        delete m_editor;
    }

    void newDocumentIsEmptyAndClean()
    {
        // Old content goes in first, so that the new document has something to clear.
        m_editor->setDocumentHTML("<p>old</p>");
        m_editor->NewDocument();
        QCOMPARE(m_editor->CurrentDocumentPath(), QString());
        QVERIFY(!m_editor->IsDirty());
        QCOMPARE(m_editor->outerText().value(), QString());
        QCOMPARE(m_editor->title(), QString());
        QVERIFY(m_editor->DocumentHTML().value().contains("<body>", Qt::CaseInsensitive));
    }

    void loadEditSave()
    {
        const QString path = write("load.htm",
                                   "<html><head><title>Spring news</title></head>"
                                   "<body><p>Hello</p></body></html>");
        QVERIFY(m_editor->LoadDocument(path));
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
        QCOMPARE(m_editor->title(), QString("Spring news"));
        QCOMPARE(m_editor->outerText().value(), QString("Hello"));
        QVERIFY(!m_editor->IsDirty());

        QVERIFY(m_editor->select("Hello"));
        QVERIFY(!m_editor->IsDirty());   // selecting changes nothing
        // Goes in where "Hello" is selected, so the paragraph keeps its tags and holds just the
        // bold word.
        m_editor->pasteHTML("<b>Bye</b>");
        QVERIFY(m_editor->IsDirty());

        const QString saved = m_dir.filePath("saved.htm");
        QVERIFY(m_editor->SaveDocument(saved));
        // A successful save moves the document to the new path, as a later save without a new name
        // would expect.
        QCOMPARE(m_editor->CurrentDocumentPath(), saved);
        QVERIFY(!m_editor->IsDirty());
        const QByteArray bytes = read(saved);
        QVERIFY2(bytes.contains("<title>Spring news</title>"), bytes.constData());
        QVERIFY2(bytes.contains("<p><b>Bye</b></p>"), bytes.constData());

        // An edit after the save makes the document dirty again; a load cleans it.
        QVERIFY(m_editor->ExecCommand(DECMD_SELECTALL));
        QVERIFY(m_editor->ExecCommand(DECMD_BOLD));
        QVERIFY(m_editor->IsDirty());
        QVERIFY(m_editor->LoadDocument(saved));
        QVERIFY(!m_editor->IsDirty());
        QCOMPARE(m_editor->outerText().value(), QString("Bye"));
    }

    void failedLoadAndSaveChangeNothing()
    {
        const QString path = write("kept.htm", "<html><body><p>Kept</p></body></html>");
        QVERIFY(m_editor->LoadDocument(path));
        QVERIFY(!m_editor->LoadDocument(m_dir.filePath("missing.htm")));
        // A folder exists but is no document, so it has to fail as the missing file does.
        QVERIFY(!m_editor->LoadDocument(m_dir.path()));
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
        QCOMPARE(m_editor->outerText().value(), QString("Kept"));

        // Makes the document dirty first; a failed save must neither clear that nor take over the
        // new path.
        m_editor->pasteHTML("x");
        QVERIFY(!m_editor->SaveDocument(m_dir.filePath("no/such/folder/a.htm")));
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
        QVERIFY(m_editor->IsDirty());

        // A write-protected file is left alone.
        const QString locked = write("locked.htm", "<html><body>old</body></html>");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        QVERIFY(!m_editor->SaveDocument(locked));
        QCOMPARE(read(locked), QByteArray("<html><body>old</body></html>"));
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
        QVERIFY(m_editor->IsDirty());
    }

    // The rows are spelled the way the engine writes HTML out, with an explicit tbody and
    // noshade="", because the test looks for the same string after the round trip.
    void roundTripKeepsNewsletterMarkup_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("table with th") << "<table border=\"1\"><tbody><tr><th>Head</th></tr>"
                                          "<tr><td>Cell</td></tr></tbody></table>";
        QTest::newRow("hr size align noshade")
            << "<hr size=\"4\" align=\"left\" noshade=\"\" width=\"50%\">";
        QTest::newRow("link") << "<a href=\"http://example.com/offer\">Offer</a>";
        QTest::newRow("font size 1") << "<font size=\"1\">small</font>";
        QTest::newRow("font size 7") << "<font size=\"7\" face=\"Verdana\">large</font>";
        QTest::newRow("class") << "<p class=\"lead\">Lead</p>";
        QTest::newRow("css border") << "<div style=\"border: 2px solid red;\">Box</div>";
        QTest::newRow("alignment") << "<p align=\"center\">Centred</p>";
    }

    void roundTripKeepsNewsletterMarkup()
    {
        QFETCH(QString, markup);
        const QString page = "<html><head><title>T</title>"
                             "<style>a:hover { color: red }</style></head>"
                             "<body bgcolor=\"#ffffcc\" text=\"#000080\" link=\"#0000ff\" "
                             "vlink=\"#800080\" alink=\"#ff0000\">"
                             + markup + "</body></html>";
        m_editor->setDocumentHTML(page);
        const QString path = m_dir.filePath("roundtrip.htm");
        QVERIFY(m_editor->SaveDocument(path));
        // Empties the editor in between, so that what is checked next can come only from the saved
        // file.
        m_editor->NewDocument();
        QVERIFY(m_editor->LoadDocument(path));

        const QString html = m_editor->DocumentHTML().value();
        QVERIFY2(html.contains(markup), qPrintable(html));
        QVERIFY2(html.contains("<style>a:hover { color: red }</style>"), qPrintable(html));
        QCOMPARE(m_editor->pageColor("bgColor"), QString("#ffffcc"));
        QCOMPARE(m_editor->pageColor("fgColor"), QString("#000080"));
        QCOMPARE(m_editor->pageColor("linkColor"), QString("#0000ff"));
        QCOMPARE(m_editor->pageColor("vlinkColor"), QString("#800080"));
        QCOMPARE(m_editor->pageColor("alinkColor"), QString("#ff0000"));
    }

    void pageColours()
    {
        m_editor->setDocumentHTML("<html><body><p>x</p></body></html>");
        // A colour the page does not set reads as an empty string.
        QCOMPARE(m_editor->pageColor("bgColor"), QString());
        m_editor->setPageColor("bgColor", "#FFCC00");
        m_editor->setPageColor("linkColor", "red");
        QVERIFY(m_editor->IsDirty());
        // The getter gives lower-case #rrggbb whatever was put in: "#FFCC00" reads as "#ffcc00"
        // and "red" as "#ff0000". The attribute in the HTML keeps the spelling it was given.
        QCOMPARE(m_editor->pageColor("bgColor"), QString("#ffcc00"));
        QCOMPARE(m_editor->pageColor("linkColor"), QString("#ff0000"));
        QVERIFY(m_editor->DocumentHTML().value().contains("bgcolor=\"#FFCC00\""));

        // An empty colour takes the colour away rather than leaving an empty attribute.
        m_editor->setPageColor("bgColor", "");
        QCOMPARE(m_editor->pageColor("bgColor"), QString());
        QVERIFY(!m_editor->DocumentHTML().value().contains("bgcolor", Qt::CaseInsensitive));
        // The Body dialog cancelled puts back the colours the page has: no change.
        m_editor->setDocumentHTML("<html><body text=\"#000080\"><p>x</p></body></html>");
        // This page has no background colour, so taking it away changes nothing, and the text
        // colour is set to the value it already has.
        m_editor->setPageColor("bgColor", "");
        m_editor->setPageColor("fgColor", "#000080");
        QVERIFY(!m_editor->IsDirty());
        // An unknown name is ignored when set and reads back empty.
        m_editor->setPageColor("noSuchColor", "#000000");
        QCOMPARE(m_editor->pageColor("noSuchColor"), QString());
    }

    void pasteReplacesSelectionOrGoesToCaret()
    {
        m_editor->setDocumentHTML("<html><body><p>Dear NAME, welcome</p></body></html>");
        // Selecting "NAME" makes the paste a replacement; the comma and the words after it stay
        // where they are.
        QVERIFY(m_editor->select("NAME"));
        m_editor->pasteHTML("$*MergeFirstName*$");
        QCOMPARE(m_editor->outerText().value(), QString("Dear $*MergeFirstName*$, welcome"));
        // The caret stays after the inserted text.
        m_editor->pasteHTML("<i>!</i>");
        QCOMPARE(m_editor->bodyHtml(), QString("<p>Dear $*MergeFirstName*$<i>!</i>, welcome</p>"));

        QVERIFY(m_editor->caretAfter("welcome"));
        m_editor->pasteHTML("<hr size=\"2\" noshade=\"\">");
        // A rule cannot stand inside a paragraph (no parser would read it back so):
        // the engine ends the paragraph before it.
        QCOMPARE(m_editor->bodyHtml(),
                 QString("<p>Dear $*MergeFirstName*$<i>!</i>, welcome</p><hr size=\"2\" "
                         "noshade=\"\">"));
    }

    void pasteWithoutTextRangeDoesNothing()
    {
        m_editor->setDocumentHTML("<html><body><p>Body</p></body></html>");
        // With all ranges removed there is neither a selection nor a caret, so the paste has no
        // place to go. It must then leave the dirty state alone as well.
        m_editor->evaluate("window.getSelection().removeAllRanges()");
        m_editor->pasteHTML("<b>lost</b>");
        QCOMPARE(m_editor->bodyHtml(), QString("<p>Body</p>"));
        QVERIFY(!m_editor->IsDirty());
    }

    void newDocumentTakesPasteAtOnce()
    {
        // The main window inserts merge tokens without the user clicking first.
        m_editor->NewDocument();
        m_editor->pasteHTML("$*MergeEmail*$");
        QCOMPARE(m_editor->outerText().value(), QString("$*MergeEmail*$"));
    }

    // The plain text uses CR LF for line ends. A <br> gives one, so "a<br><br>c" has two, and so
    // does the gap between two paragraphs.
    void outerText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("line break") << "a<br>b" << "a\r\nb";
        QTest::newRow("blanks and breaks") << "a b<br><br>c" << "a b\r\n\r\nc";
        // The no-break space stays U+00A0 and is not turned into an ordinary blank.
        QTest::newRow("nbsp") << "<p>&nbsp;</p>" << QString(QChar(0xa0));
        // A picture adds no text, and its alt text does not stand in for it.
        QTest::newRow("picture only") << "<img src=\"missing.png\" alt=\"Logo\">" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("tab") << "<pre>a\tb</pre>" << "a\tb";
        QTest::newRow("paragraphs") << "<p>one</p><p>two</p>" << "one\r\n\r\ntwo";
    }

    void outerText()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        m_editor->setDocumentHTML("<html><body>" + body + "</body></html>");
        QCOMPARE(m_editor->outerText().value(), text);
    }

    // In each row a script or a redirect that ran would show as the title "ran". The page's own
    // title is "T", so the one comparison serves all the rows.
    void pageScriptsDoNotRun_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("inline script")
            << "<html><head><title>T</title><script>document.title = 'ran';"
               "document.write('ran');</script></head><body>x</body></html>";
        QTest::newRow("onload")
            << "<html><head><title>T</title></head>"
               "<body onload=\"document.title='ran'\">x</body></html>";
        QTest::newRow("image error handler")
            << "<html><head><title>T</title></head>"
               "<body>x<img src=\"nothing.png\" onerror=\"document.title='ran'\"></body></html>";
        // The target is a data URL with a page of its own, so a followed refresh would replace the
        // whole document.
        QTest::newRow("refresh")
            << "<html><head><title>T</title><meta http-equiv=\"refresh\" "
               "content=\"0; url=data:text/html,<title>ran</title>\"></head><body>x</body></html>";
        QTest::newRow("window open")
            << "<html><head><title>T</title></head>"
               "<body>x<script>window.open('about:blank'); document.title='ran'</script></body></html>";
    }

    void pageScriptsDoNotRun()
    {
        QFETCH(QString, html);
        // Just this row needs the wait of half a second; the others have had their chance by the
        // end of the load.
        const bool refresh = html.contains("refresh");
        const QString path = write("script.htm", html.toUtf8());
        QVERIFY(m_editor->LoadDocument(path));
        // A refresh is due only after the load; give it the moment it would take.
        if (refresh)
            QTest::qWait(500);
        QCOMPARE(m_editor->title(), QString("T"));
        QCOMPARE(m_editor->outerText().value(), QString("x"));
        // The path still names the loaded file, so the editor did not take another page for its
        // document.
        QCOMPARE(m_editor->CurrentDocumentPath(), path);

        // HTML put in as text takes another way in than a loaded file, so the same page is tried
        // again.
        m_editor->setDocumentHTML(html);
        if (refresh)
            QTest::qWait(500);
        QCOMPARE(m_editor->title(), QString("T"));
    }

    // A frame naming a file of the user's shows nothing of it: what the editor shows
    // of a foreign message must not be the user's own files.
    void fileFramesAreNotShown()
    {
        write("private.htm", "<html><body>PRIVATE NOTES</body></html>");
        // The same file is named twice, once by its absolute URL and once relative to the
        // document, since both lead to it.
        const QString frame = QUrl::fromLocalFile(m_dir.filePath("private.htm")).toString();
        const QString path = write("framed.htm",
                                   ("<html><body><p>x</p><iframe src=\"" + frame
                                    + "\"></iframe><iframe src=\"private.htm\"></iframe></body></html>")
                                       .toUtf8());
        QVERIFY(m_editor->LoadDocument(path));
        // A frame that loads does so right after the document; give it that moment.
        QTest::qWait(1000);
        // Gives the address and the text of each frame, or "opaque" where the frame's document
        // cannot be reached. Two frames that loaded nothing read "about:blank:" each, joined by a
        // bar; the text of the file would appear after the colon.
        const QString shown = m_editor->evaluate(QStringLiteral(
            "Array.from(document.querySelectorAll('iframe')).map(function (f) {"
            "  try { var d = f.contentDocument;"
            "        return d ? d.URL + ':' + (d.body ? d.body.innerText : '') : 'opaque'; }"
            "  catch (e) { return 'opaque'; } }).join('|')")).toString();
        QCOMPARE(shown, QStringLiteral("about:blank:|about:blank:"));
    }

    void relativePicturesResolveAgainstTheDocument()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("pics"));
        // The odd width of 7 serves as a signature: a picture that failed has a natural width of
        // 0.
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir.filePath("pics/logo.png")));
        const QString path = write("pictured.htm",
                                   "<html><body><img src=\"pics/logo.png\"></body></html>");
        QVERIFY(m_editor->LoadDocument(path));
        // Reads -1 while the picture is still loading, so that the polling below goes on until
        // there is a real width.
        const QString width = "document.images[0].complete ? document.images[0].naturalWidth : -1";
        QTRY_COMPARE(m_editor->evaluate(width).toInt(), 7);

        // Put as text, the same picture still resolves against the document's folder.
        m_editor->setDocumentHTML("<html><body><img src=\"pics/logo.png\"></body></html>");
        QTRY_COMPARE(m_editor->evaluate(width).toInt(), 7);
        // Replacing the HTML does not change the document's path, which is also what keeps the
        // folder for relative names.
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
    }

    void encodingSurvivesSaveAndLoad_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("savedPart");
        // Browsers read iso-8859-1 as windows-1252, so byte 0x80 is the euro sign and is written
        // back as that byte. The smiley U+263A has no byte there and is saved as its decimal
        // reference, 9786.
        QTest::newRow("latin-1 declared")
            << QByteArray("<html><head><meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=iso-8859-1\"></head>"
                          "<body>caf\xe9 \x80 &#x263A;</body></html>")
            << QByteArray("caf\xe9 \x80 &#9786;");
        QTest::newRow("utf-8 declared")
            << QByteArray("<html><head><meta charset=\"utf-8\"></head>"
                          "<body>caf\xc3\xa9 \xe2\x82\xac</body></html>")
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac");
        // With no charset declared the file stays plain ASCII: é is written as &#233; and the euro
        // sign as &#8364;.
        QTest::newRow("none declared")
            << QByteArray("<html><head></head><body>caf&eacute; &euro;</body></html>")
            << QByteArray("caf&#233; &#8364;");
    }

    void encodingSurvivesSaveAndLoad()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, savedPart);
        QVERIFY(m_editor->LoadDocument(write("encoded.htm", file)));
        const QString text = m_editor->outerText().value();
        // Checks that the bytes were decoded properly on the way in, before the saved form is
        // looked at.
        QVERIFY2(text.startsWith(QString::fromUtf8("caf\xc3\xa9 ")), qPrintable(text));
        const QString saved = m_dir.filePath("encoded-saved.htm");
        QVERIFY(m_editor->SaveDocument(saved));
        QVERIFY2(read(saved).contains(savedPart), read(saved).constData());
        m_editor->NewDocument();
        QVERIFY(m_editor->LoadDocument(saved));
        // The bytes may differ from the first file, but the text has to be the same after the
        // second load.
        QCOMPARE(m_editor->outerText().value(), text);
    }

    void largeDocumentPutAsText()
    {
        // 2,097,152 characters, which with the markup is more than the 2 MB that
        // QWebEnginePage::setHtml can take. Such a document needs another way into the page, and
        // its scripts must stay off there too.
        const QString filler(2 * 1024 * 1024, QChar('w'));
        m_editor->setDocumentHTML("<html><head><title>Big</title></head><body><p>start</p><p>"
                                  + filler + "</p><script>document.title='ran'</script></body></html>");
        QCOMPARE(m_editor->title(), QString("Big"));
        // The break between the two paragraphs is two CR LF pairs; after it the filler begins.
        QVERIFY(m_editor->outerText().value().startsWith("start\r\n\r\nwww"));
        QVERIFY(!m_editor->IsDirty());
        m_editor->pasteHTML("typed ");
        QVERIFY(m_editor->IsDirty());
    }

    // A kind that starts with "pipe" is created by the test, "folder" stands for the temporary
    // folder, and anything else is used as a path.
    void pipesAndDevicesAreNotDocuments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "pipe" << "It is a pipe or a device, not a file.";
        QTest::newRow("pipe named .txt") << "pipe.txt" << "It is a pipe or a device, not a file.";
        QTest::newRow("/dev/zero") << "/dev/zero" << "It is a pipe or a device, not a file.";
        QTest::newRow("folder") << "folder" << "It is a folder, not a file.";
    }

    // Open of a pipe or a device is refused at once with its reason, and the
    // document held before stays, with its path and its changes.
    void pipesAndDevicesAreNotDocuments()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = kind;
        if (kind.startsWith(QLatin1String("pipe"))) {
            path = m_dir.filePath(kind == QLatin1String("pipe") ? "pipe.htm" : "pipe.txt");
            // Opening a pipe for reading blocks until someone opens it for writing, and nobody
            // does here. The names differ between the rows because mkfifo fails if the name is
            // taken.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = m_dir.path();
        }
        const QString kept = write("before.htm", "<html><body><p>Before</p></body></html>");
        QVERIFY(m_editor->LoadDocument(kept));
        // Goes in at the start of the text, giving "typed Before", and makes the document dirty,
        // so both can be seen to survive the refusal.
        m_editor->pasteHTML("typed ");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_editor->LoadDocument(path));
        // A generous limit: it is there to catch a load that waits on the pipe, not to measure
        // speed.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(m_editor->loadError(), reason);
        QCOMPARE(m_editor->CurrentDocumentPath(), kept);
        QVERIFY(m_editor->IsDirty());
        QCOMPARE(m_editor->outerText().value(), QString("typed Before"));
    }

    // A picture naming a pipe or a device kept an engine thread in open() for
    // ever, and the program with it. Such a picture simply does not show.
    void picturesOfPipesAndDevicesDoNotLoad()
    {
        const QString pipe = m_dir.filePath("picture-pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(m_dir.filePath("real.png")));
        // Pictures 0 to 3 name the pipe, relative and as a URL, and two devices; picture 4 is a
        // real file. The background on the paragraph is not in document.images and is covered by
        // the load finishing.
        const QByteArray html = "<html><body><img src=\"picture-pipe.png\">"
                                "<img src=\"" + QUrl::fromLocalFile(pipe).toEncoded() + "\">"
                                "<img src=\"file:///dev/zero\"><img src=\"file:///dev/urandom\">"
                                "<p style=\"background: url(file:///dev/zero)\">text</p>"
                                "<img src=\"real.png\"></body></html>";
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_editor->LoadDocument(write("pictures.htm", html)));
        // The real picture comes last, so its width of 7 shows that the ones before it did not
        // hold up the loading.
        QTRY_COMPARE(m_editor->evaluate("document.images[4].complete ? "
                                        "document.images[4].naturalWidth : -1").toInt(), 7);
        // Complete with a width of 0 means that the picture failed, as opposed to one still
        // pending.
        QTRY_COMPARE(m_editor->evaluate("Array.from(document.images).slice(0, 4).every("
                                        "function (i) { return i.complete && i.naturalWidth === 0; })")
                         .toBool(), true);
        QVERIFY(clock.elapsed() < 20000);
        // The editor goes on answering, and a new document loads.
        m_editor->NewDocument();
        m_editor->pasteHTML("after");
        QCOMPARE(m_editor->outerText().value(), QString("after"));
    }

    // A document that does not load in time is never half shown: the editor keeps
    // the one it had, with its path, so that no save can write the part over the
    // whole file.
    void loadThatGivesUpKeepsTheDocumentItHad()
    {
        const QString kept = write("kept-before.htm", "<html><body><p>Before</p></body></html>");
        QVERIFY(m_editor->LoadDocument(kept));
        m_editor->pasteHTML("typed ");
        // Forty thousand paragraphs make a page that cannot be ready at the moment the load
        // begins.
        QByteArray big = "<html><body><p>start</p>";
        for (int i = 0; i < 40000; ++i)
            big += "<p>paragraph number " + QByteArray::number(i) + " of the large letter</p>";
        big += "<p>end</p></body></html>";
        const QString large = write("large.htm", big);

        // A wait of 0 makes the load give up at once, whatever the speed of the machine; -1 brings
        // back the usual wait.
        m_editor->setDocumentLoadWait(0);
        const bool loaded = m_editor->LoadDocument(large);
        // Reset before the first check, because a failed check leaves the function and the shared
        // editor would keep the zero wait for later tests.
        m_editor->setDocumentLoadWait(-1);
        QVERIFY(!loaded);
        QCOMPARE(m_editor->loadError(), QString("It did not load within a second."));
        QCOMPARE(m_editor->CurrentDocumentPath(), kept);
        QCOMPARE(m_editor->outerText().value(), QString("typed Before"));
        QVERIFY(m_editor->IsDirty());

        // Saving now writes the document it had to its own file; the large file
        // stays whole.
        QVERIFY(m_editor->SaveDocument(m_editor->CurrentDocumentPath()));
        QCOMPARE(read(large), big);
        QVERIFY(read(kept).contains("typed Before"));

        // With the usual wait it loads.
        QVERIFY(m_editor->LoadDocument(large));
        QCOMPARE(m_editor->CurrentDocumentPath(), large);
        QVERIFY(m_editor->outerText().value().endsWith("end"));
    }

    void lostPageProcessDoesNotHangTheCaller()
    {
        // An editor of its own, as its page process is about to be killed.
        InspectableEditor editor;
        editor.setDocumentHTML("<html><body>doomed</body></html>");
        const qint64 pid = editor.view()->page()->renderProcessPid();
        // Must be checked before the kill: a pid of 0 would send the signal to the test's own
        // process group.
        QVERIFY(pid > 0);
        QSignalSpy lost(editor.view()->page(), &QWebEnginePage::renderProcessTerminated);
        QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
        // The count covers a signal that came in before the wait began, when the wait itself would
        // time out.
        QVERIFY(lost.wait(30000) || lost.count() == 1);
        // Calls return at once with nothing, and nothing is inserted anywhere. What
        // the document held cannot be read: it is no empty text, and it counts as
        // changed, so that closing does not pass over it in silence.
        QVERIFY(editor.IsDirty());
        // No value at all, which callers can tell from the empty string of an empty document.
        QVERIFY(!editor.outerText());
        QVERIFY(!editor.DocumentHTML());
        QCOMPARE(editor.readError(), QString("The editor's page process has ended."));
        editor.pasteHTML("x");
        // A new document brings the engine back.
        editor.NewDocument();
        editor.pasteHTML("back");
        // Just "back": the "x" pasted while the process was gone was not kept for later.
        QCOMPARE(editor.outerText().value(), QString("back"));
        QVERIFY(editor.IsDirty());
    }

    // The window around the editor is painted before its page becomes visible (that
    // costs the engine a few dozen milliseconds); the view follows at once, also for
    // a call made right after the window came up, and stays through a hide and show.
    void viewFollowsTheWindowsFirstPaint()
    {
        QWidget window;
        // The layout makes the window its parent, so it is deleted with the window.
        auto *editor = new InspectableEditor;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        window.resize(400, 300);
        FirstPaintWatch watch(&window, editor->view());
        // Installed before show(), or the first paint could pass unseen. It goes on the
        // application because a child widget may get the first paint event.
        qApp->installEventFilter(&watch);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qApp->removeEventFilter(&watch);
        // Without a paint the flag below would still be false and prove nothing.
        QVERIFY(watch.painted);
        QVERIFY(!watch.viewVisibleAtFirstPaint);
        // Called right after the first paint; by the time it returns, the view has to be visible
        // and hold the text.
        editor->setDocumentHTML("<p>shown</p>");
        QVERIFY(editor->view()->isVisible());
        QCOMPARE(editor->outerText().value(), QString("shown"));

        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(editor->view()->isVisible());
    }

    // A document from outside has the engine open only its own folder's files
    // (a link there judged by where it leads) and the pictures the user inserts;
    // the same file opened as the user's own shows every picture it names.
    void anImportedDocumentOpensNoOutsideFile()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("imported"));
        // Nine pixels wide for the three pictures the page names, so that a shown one reads 9 and
        // a refused one 0.
        QImage picture(9, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString outside = m_dir.filePath("outside.png");
        QVERIFY(picture.save(outside));
        QVERIFY(picture.save(m_dir.filePath("imported/inside.png")));
        // The link lies in the document's folder but leads out of it, so it has to be refused like
        // the outside file itself.
        QVERIFY(QFile::link(outside, m_dir.filePath("imported/link.png")));
        const QString path = write("imported/index.htm",
                                   "<html><body><img src=\"inside.png\"><img src=\"link.png\">"
                                   "<img src=\"" + QFile::encodeName(outside) + "\"></body></html>");
        // Gives an empty string until all pictures are complete, so the polling compares finished
        // widths and not a half-loaded state.
        const QString widths = QStringLiteral(
            "Array.from(document.images).every(i => i.complete) ? "
            "Array.from(document.images).map(i => i.naturalWidth).join(',') : ''");

        QVERIFY(m_editor->LoadImportedDocument(path));
        QVERIFY(m_editor->confinement().isBound());
        // In page order: the inside picture shows, the link and the absolute path do not.
        QTRY_COMPARE(m_editor->evaluate(widths).toString(), QString("9,0,0"));
        // The user's own picture, put in with the picture command, shows.
        const QString mine = m_dir.filePath("mine.png");
        // Cut down to 5 pixels wide to tell it from the others. It also lies outside the imported
        // folder, so it shows only because the user inserted it.
        QVERIFY(picture.copy(0, 0, 5, 4).save(mine));
        QVERIFY(m_editor->ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_DONTPROMPTUSER, mine));
        // Looks for the 5 anywhere in the list, as the place of the caret decides the order.
        QTRY_VERIFY(m_editor->evaluate(widths).toString().split(',').contains("5"));

        QVERIFY(m_editor->LoadDocument(path));
        // An ordinary load lifts the confinement that the import set, and the same three pictures
        // then all show.
        QVERIFY(!m_editor->confinement().isBound());
        QTRY_COMPARE(m_editor->evaluate(widths).toString(), QString("9,9,9"));
    }

    // Both editors are filled before one is edited, so a title, text or dirty flag shared between
    // them would show up in the other.
    void instancesAreIndependent()
    {
        InspectableEditor second;
        second.setDocumentHTML("<html><head><title>Signature</title></head><body>sig</body></html>");
        m_editor->setDocumentHTML("<html><head><title>Message</title></head><body>msg</body></html>");
        second.pasteHTML("new ");
        QVERIFY(second.IsDirty());
        QVERIFY(!m_editor->IsDirty());
        QCOMPARE(second.title(), QString("Signature"));
        QCOMPARE(second.outerText().value(), QString("new sig"));
        QCOMPARE(m_editor->outerText().value(), QString("msg"));
    }
};

// Supplies the application object that widgets and the web engine need. The include after it
// brings in the moc code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
