/*
 * Loads stored messages, checks what is read from them, and tests the naming of files and the
 * printing to PDF. A typical test writes fixture bytes into a temporary folder with write(), loads
 * the file into a MailMessage, compares the status and then looks at the subject, body,
 * attachments or trace. Some results are also held against independent readers: Python's email
 * package for content, poppler's tools for the PDF. For a print, the answer to the prompt is set
 * first, then the message's handle goes to a MessagePrinter. A function ending in _data supplies
 * the rows for the test of the same name.
 */
#include "components/message/MailMessage.h"
#include "components/message/MessagePrinter.h"
#include "components/message/SafeFileName.h"
#include "components/message/MessageFixtures.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QMap>
#include <QtTest>

#include <sys/stat.h>

using namespace MessageFixtures;

// m_dir and m_prompts are the state the tests share, both put back to a fresh start by init(). The
// helpers return values, where QVERIFY with its bare return can't be used, so a failed step in
// them ends the whole program through qFatal().
class MessageObjectTest : public QObject
{
    Q_OBJECT

private:
    // Gives the path of the file written. With the default name a later call in the same test
    // replaces the earlier file, so two messages needed on disk at once must have different names.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("message.eml"))
    {
        const QString path = m_dir->filePath(name);
        if (!save(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }

    // The parts as Python's email package decodes them: file name and bytes.
    QList<std::pair<QString, QByteArray>> pythonParts(const QString &path)
    {
        // walk() also visits the multipart containers, which have no content of their own and are
        // passed over, so the list has the leaf parts in the order of the file.
        // get_payload(decode=True) undoes the transfer encoding, and Base64 carries the bytes
        // through JSON.
        const char *script =
            "import sys, json, base64, email, email.policy\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
            "out = []\n"
            "for p in m.walk():\n"
            "    if p.is_multipart(): continue\n"
            "    out.append([p.get_filename() or '', base64.b64encode(p.get_payload(decode=True)).decode()])\n"
            "print(json.dumps(out))\n";
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(script), path});
        // Stops only for a timeout or a failed start. A script that fails prints nothing and gives
        // an empty list, which the caller notices when it compares the sizes.
        if (!python.waitForFinished(60000))
            qFatal("python did not finish");
        QList<std::pair<QString, QByteArray>> parts;
        const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        for (const QJsonValue &value : array)
            parts.append({value[0].toString(), QByteArray::fromBase64(value[1].toString().toLatin1())});
        return parts;
    }

    // Subject, plain body and the names of the attached files as Python's email
    // package reads the message.
    QJsonObject pythonReading(const QString &path)
    {
        // get_body() gives None when there is no plain text part, turned into an empty body here.
        // iter_attachments() leaves out the part that serves as body, so the names are those of
        // the attached files.
        const char *script =
            "import sys, json, email, email.policy\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
            "b = m.get_body(preferencelist=('plain',))\n"
            "print(json.dumps({'subject': str(m['subject'] or ''),\n"
            "                  'body': b.get_content() if b is not None else '',\n"
            "                  'files': [p.get_filename() or '' for p in m.iter_attachments()]}))\n";
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(script), path});
        if (!python.waitForFinished(60000))
            qFatal("python did not finish");
        // Empty after a failed script. No row expects an empty subject, so readAsPythonReadsIt()
        // then fails at its first comparison.
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // Owns the folder: replacing or dropping the object deletes the folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Platform is given its address, so it is a member that lives through all tests and is
    // cleared, not replaced.
    ScriptedPrompts m_prompts;

private slots:
    // Qt Test calls this before each test function and each data row, so a row finds an empty
    // folder and no answers left from the row before.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts.clear();
        Platform::setPrompts(&m_prompts);
    }

    void statuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << plainText() << 0 << QString();
        QTest::newRow("no boundary") << missingBoundary() << 259
                                     << QStringLiteral("Error 259: Could not find boundry mark.");
        QTest::newRow("unknown encoding") << unknownEncoding() << 275
                                          << QStringLiteral("Error 275: Encoding method unknown.");
        // The boundary is named but never comes.
        QByteArray lost = related();
        // Changes the boundary lines in the body, which start with dashes. The header names REL
        // without dashes and stays as it is, so it announces a boundary that never appears.
        lost.replace("--REL", "--OTHER");
        QTest::newRow("boundary never found") << lost << 259
                                              << QStringLiteral("Error 259: Could not find boundry mark.");
    }

    void statuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, text);
        MailMessage message;
        QCOMPARE(message.LoadFile(write(bytes), MailMessage::Text, 0), status);
        QCOMPARE(MailMessage::LoadFailureText(status), text);
        QCOMPARE(message.Handle() != 0, status == 0);
    }

    void readAsPythonReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("plain") << plainText() << "Plain hello" << "a\nb <b>bold</b> & more\n"
                               << QStringList();
        // A type without its subtype isn't valid. The message is then read as plain text and still
        // shows its body.
        QTest::newRow("type without subtype")
            << crlf("Subject: bare type\nContent-Type: text; charset=utf-8\n\nhello\n")
            << "bare type" << "hello\n" << QStringList();
        // A file name alone makes no attachment: marked inline, the only part stays the body and
        // the list of files is empty.
        QTest::newRow("named text shown inline")
            << crlf("Subject: note\nContent-Type: text/plain; charset=utf-8\n"
                    "Content-Disposition: inline; filename=note.txt\n\nhello\n")
            << "note" << "hello\n" << QStringList();
        QTest::newRow("forwarded message named by its disposition")
            << crlf("Subject: fwd\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n\n"
                    "--B\nContent-Type: text/plain\n\nSee below.\n"
                    "--B\nContent-Type: message/rfc822\n"
                    "Content-Disposition: attachment; filename=\"fwd.eml\"\n\n"
                    "Subject: inner\n\ninner text\n--B--\n")
            << "fwd" << "See below." << QStringList{QStringLiteral("fwd.eml")};
        // No space stands between the two encoded words, and the letters for the encoding are in
        // lower case. One word is in Base64 and gives ü, the other in quoted form and gives ä.
        QTest::newRow("glued encoded words")
            << crlf("Subject: =?utf-8?b?w7w=?==?utf-8?q?=C3=A4?=\n\nx\n")
            << "üä" << "x\n" << QStringList();
        // The sections come as 2, 1, 0 and must be joined by number: 0 gives ä, 1 gives A from
        // %41, and 2 gives .txt unchanged, since without a star at its end it isn't
        // percent-encoded.
        QTest::newRow("name sections out of order")
            << crlf("Subject: sections\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n\n"
                    "--B\nContent-Type: text/plain\n\nbody\n"
                    "--B\nContent-Type: application/octet-stream\nContent-Disposition: attachment;"
                    " filename*2=.txt; filename*1*=%41; filename*0*=UTF-8''%C3%A4\n\nx\n--B--\n")
            << "sections" << "body" << QStringList{QStringLiteral("äA.txt")};
        // The header ends at the first line that can't be a field, even with no empty line before
        // it. The To line behind it is body text, not a recipient.
        QTest::newRow("line without a colon starts the body")
            << crlf("Subject: stray\nFrom: b@example.org\nthis line has no colon\n"
                    "To: d@example.org\n\nbody\n")
            << "stray" << "this line has no colon\nTo: d@example.org\n\nbody\n" << QStringList();
    }

    void readAsPythonReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, files);
        const QString path = write(bytes);
        const QJsonObject python = pythonReading(path);
        // Python is held to the expected values first, so a wrong expectation fails here, before
        // MailMessage is asked.
        QCOMPARE(python.value("subject").toString(), subject);
        // The rows have bare LF. Python's text is brought down to LF for the comparison, and the
        // expected text is brought up to CR LF for Body() further down.
        QCOMPARE(python.value("body").toString().replace(QLatin1String("\r\n"), QLatin1String("\n")), body);
        QStringList pythonFiles;
        for (const QJsonValue &name : python.value("files").toArray())
            pythonFiles << name.toString();
        QCOMPARE(pythonFiles, files);

        MailMessage message;
        QCOMPARE(message.LoadFile(path, MailMessage::Text, 0), 0);
        QCOMPARE(message.Subject(), subject);
        QCOMPARE(message.Body(), QString(body).replace(QLatin1String("\n"), QLatin1String("\r\n")));
        QStringList ours;
        for (const MessageAttachment &part : message.Attachments()) {
            // Attachments() lists body parts too. Without this condition the plain text part would
            // appear among the files.
            if (part.Kind == MessageAttachment::FileAttachment)
                ours << part.FileName;
        }
        QCOMPARE(ours, files);
    }

    void missingFileIsAnIoError()
    {
        MailMessage message;
        QCOMPARE(message.LoadFile(m_dir->filePath(QStringLiteral("none.eml")), 0, 0), 258);
        QCOMPARE(MailMessage::LoadFailureText(258), QStringLiteral("Error 258: File IO error."));
    }

    void pipesAndDevicesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "pipe" << 258 << "It is a pipe or a device, not a file.";
        QTest::newRow("/dev/zero") << "/dev/zero" << 258 << "It is a pipe or a device, not a file.";
        QTest::newRow("folder") << "folder" << 258 << "It is a folder, not a file.";
    }

    // A pipe blocked the window's thread for ever and /dev/zero grew to 2 GB: the
    // message file is a regular file, or it is refused at once with its reason.
    void pipesAndDevicesAreRefused()
    {
        // The row's kind serves as the path itself for /dev/zero. For the pipe and the folder it
        // is replaced by a path in the temporary folder.
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QString path = kind;
        if (kind == QLatin1String("pipe")) {
            path = m_dir->filePath(QStringLiteral("pipe.eml"));
            // A FIFO that nobody writes to: an ordinary open for reading would wait without end,
            // so the kind of file has to be known before that.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = m_dir->path();
        }
        MailMessage message;
        QCOMPARE(message.LoadFile(path, MailMessage::Text, 0), status);
        // The object's own message is longer than the static text: the general line, an empty
        // line, the path and the reason, parted by CR LF.
        QCOMPARE(message.LoadFailureMessage(status),
                 QStringLiteral("Error 258: File IO error.\r\n\r\n") + path
                     + QStringLiteral("\r\n") + reason);
        QCOMPARE(message.Handle(), 0u);

        // The next load of a good file says nothing more.
        QCOMPARE(message.LoadFile(write(plainText()), MailMessage::Text, 0), 0);
        QCOMPARE(message.LoadFailureMessage(258), QStringLiteral("Error 258: File IO error."));
    }

    void plainTextInEveryFormat()
    {
        // One object takes three loads in a row, so a load must not show anything left from the
        // one before.
        MailMessage message;
        QCOMPARE(message.LoadFile(write(plainText()), MailMessage::Text, 0), 0);
        QCOMPARE(message.Subject(), QStringLiteral("Plain hello"));
        QCOMPARE(message.Body(), QStringLiteral("a\r\nb <b>bold</b> & more\r\n"));

        // HTML asked of a text message: its text, and no HTML body folder.
        message.setTempFolder(m_dir->filePath(QStringLiteral("work")));
        QCOMPARE(message.LoadFile(write(plainText()), MailMessage::Html, 2), 0);
        QCOMPARE(message.Body(), QStringLiteral("a\r\nb <b>bold</b> & more\r\n"));
        QVERIFY(message.HtmlBodyFolder().isEmpty());
        QVERIFY(!message.bodyIsHtml());

        QCOMPARE(message.LoadFile(write(plainText()), MailMessage::Rtf, 0), 0);
        QVERIFY(message.Body().startsWith(QLatin1String("{\\rtf1")));
        // In RTF a line end becomes \par. The angle brackets and the ampersand mean nothing there
        // and stay as they are.
        QVERIFY(message.Body().contains(QLatin1String("a\\par\r\nb <b>bold</b> & more\\par")));
    }

    void alternativeGivesEachBody()
    {
        const QString path = write(alternative());
        MailMessage message;
        QCOMPARE(message.LoadFile(path, MailMessage::Text, 0), 0);
        QCOMPARE(message.Subject(), QStringLiteral("Grüße from café"));
        QCOMPARE(message.Body(), QStringLiteral("Grüße\r\nline two"));

        const QString work = m_dir->filePath(QStringLiteral("work"));
        message.setTempFolder(work);
        QCOMPARE(message.LoadFile(path, MailMessage::Html, MailMessage::DecodeHtmlBody), 0);
        QVERIFY(message.Body().contains(QStringLiteral("<p>Grüße <b>HTML</b></p>")));
        // absolutePath() of a folder gives the folder it lies in, so this checks that the body got
        // a folder of its own directly inside the work folder.
        QCOMPARE(QFileInfo(message.HtmlBodyFolder()).absolutePath(), QDir(work).absolutePath());
        QFile index(message.HtmlBodyFolder() + QStringLiteral("/index.htm"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        // No charset declared: what is not ASCII is written as character references.
        QVERIFY(index.readAll().contains("Gr&#252;&#223;e <b>HTML</b>"));

        // A second load into the same work folder keeps the first body.
        const QString first = message.HtmlBodyFolder();
        MailMessage again;
        again.setTempFolder(work);
        QCOMPARE(again.LoadFile(path, MailMessage::Html, MailMessage::DecodeHtmlBody), 0);
        QVERIFY(again.HtmlBodyFolder() != first);
        QVERIFY(QFileInfo::exists(first + QStringLiteral("/index.htm")));

        QCOMPARE(message.LoadFile(path, MailMessage::Rtf, 0), 0);
        // 252 and 223 are the code points of ü and ß. The question mark after each number is what
        // an RTF reader without Unicode shows instead.
        QVERIFY(message.Body().contains(QLatin1String("Gr\\u252?\\u223?e\\par")));

        QCOMPARE(message.LoadFile(path, MailMessage::Xml, 0), 0);
        QXmlStreamReader xml(message.Body());
        QStringList texts;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()
                && (xml.name() == QLatin1String("subject") || xml.name() == QLatin1String("body")))
                texts << xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The XML reader hands over line ends as a bare LF, so this body has no CR, unlike the one
        // loaded as text.
        QCOMPARE(texts, QStringList({QStringLiteral("Grüße from café"),
                                     QStringLiteral("Grüße\nline two")}));
    }

    void embeddedPictureIsWrittenBesideTheBody_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("inline") << related();
        // Some programs mark the pictures of the body as attachments too.
        QByteArray marked = related();
        // The bytes already have CR LF, so the added line brings its own. Content-ID occurs once,
        // in the picture's part, and the HTML part stays unchanged.
        marked.replace("Content-ID:", "Content-Disposition: attachment; filename=\"dot.gif\"\r\nContent-ID:");
        QTest::newRow("marked as attachment") << marked;
    }

    void embeddedPictureIsWrittenBesideTheBody()
    {
        QFETCH(QByteArray, bytes);
        MailMessage message;
        message.setTempFolder(m_dir->filePath(QStringLiteral("work")));
        QCOMPARE(message.LoadFile(write(bytes), MailMessage::Html, MailMessage::DecodeHtmlBody), 0);
        // The HTML and the picture both count as body parts, also in the row where the picture is
        // marked as an attachment, because the body shows it.
        QCOMPARE(message.Attachments().size(), 2);
        for (const MessageAttachment &part : message.Attachments())
            QCOMPARE(part.Kind, int(MessageAttachment::BodyPart));
        // The message's own body keeps its reference; the written file points at the picture.
        QVERIFY(message.Body().contains(QLatin1String("cid:pic1@example.org")));
        const QDir folder(message.HtmlBodyFolder());
        QFile index(folder.filePath(QStringLiteral("index.htm")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray html = index.readAll();
        QVERIFY2(html.contains("<img src=\"dot.gif\">"), html.constData());
        QFile picture(folder.filePath(QStringLiteral("dot.gif")));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.readAll(), QByteArray::fromBase64(gifBase64()));
    }

    void attachmentsKeepPlainUniqueNames()
    {
        const QString path = write(attachments());
        MailMessage message;
        QCOMPARE(message.LoadFile(path, MailMessage::Text, 0), 0);
        QCOMPARE(message.Body(), QStringLiteral("See the files."));
        QStringList names;
        QList<int> kinds;
        for (const MessageAttachment &part : message.Attachments()) {
            names << part.FileName;
            kinds << part.Kind;
        }
        // The body text has no name in the message and is listed as Part1.txt. The second same.txt
        // gets its number in front of the extension, and ../../evil is reduced to its last piece.
        QCOMPARE(names, QStringList({QStringLiteral("Part1.txt"), QStringLiteral("same.txt"),
                                     QStringLiteral("same (2).txt"), QStringLiteral("evil"),
                                     QStringLiteral("€ rates.txt")}));
        QCOMPARE(kinds, QList<int>({256, 2, 2, 2, 2}));

        // The decoded content is what an independent reader finds in the same file.
        const auto expected = pythonParts(path);
        // Both lists have the leaf parts in message order, so they can be compared by index. Equal
        // sizes keep at(i) in range.
        QCOMPARE(expected.size(), message.Attachments().size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(message.Attachments().at(i).content(), expected.at(i).second);
        // Makes sure the stored message really has the climbing name, so that the plain evil above
        // comes from the loading and not from the fixture.
        QCOMPARE(expected.at(3).first, QStringLiteral("../../evil"));

        // Saved where it is told, and nowhere else.
        const QString out = m_dir->filePath(QStringLiteral("out"));
        // The folder has to exist first: SaveAs() makes none and gives 258 for a path whose folder
        // isn't there, as the end of this test shows.
        QVERIFY(QDir().mkpath(out));
        const MessageAttachment &evil = message.Attachments().at(3);
        QCOMPARE(evil.SaveAs(QDir(out).filePath(evil.FileName)), 0);
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("evil")});
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("evil"))));
        QCOMPARE(evil.SaveAs(m_dir->filePath(QStringLiteral("missing/folder/x"))), 258);
    }

    void recipientsOfEachKind()
    {
        MailMessage message;
        QCOMPARE(message.LoadFile(write(recipients()), 0, 0), 0);
        const QList<MessageRecipient> &r = message.Recipients();
        // Two from To, one from Cc and one from Bcc, in that order in one list, told apart by the
        // types 1, 2 and 3. The comma inside the quotes makes no fifth recipient.
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.at(0).Type, 1);
        QCOMPARE(r.at(0).Name, QStringLiteral("Bob Baker"));
        QCOMPARE(r.at(0).Address, QStringLiteral("bob@example.org"));
        QCOMPARE(r.at(1).Name, QStringLiteral("Quoted, Name"));
        QCOMPARE(r.at(2).Type, 2);
        QCOMPARE(r.at(2).Name, QStringLiteral("Carl Müller"));
        QCOMPARE(r.at(3).Type, 3);
        QCOMPARE(r.at(3).Name, QString());
        QCOMPARE(r.at(3).Address, QStringLiteral("dora@example.org"));
    }

    void traceEntries()
    {
        MailMessage message;
        QCOMPARE(message.LoadFile(write(received()), 0, 0), 0);
        const QList<TimeStamp> &t = message.TimeStamps();
        QCOMPARE(t.size(), 3);
        // The clause runs on to the next keyword, so the comment in parentheses stays part of it.
        QCOMPARE(t.at(0).From, QStringLiteral("mail.example.com (mail.example.com [192.0.2.1])"));
        QCOMPARE(t.at(0).By, QStringLiteral("mx.example.org (Postfix)"));
        QCOMPARE(t.at(0).Protocol, QStringLiteral("ESMTPS"));
        QCOMPARE(t.at(0).ID, QStringLiteral("ABC123"));
        QCOMPARE(t.at(0).For, QStringLiteral("<bob@example.org>"));
        QCOMPARE(t.at(0).Via, QString());
        // Date and time are kept as written, not moved to UTC or to the machine's own zone:
        // 10:11:12 +0100 stays 10:11:12.
        QCOMPARE(t.at(0).DateTime.date(), QDate(2026, 12, 15));
        QCOMPARE(t.at(0).DateTime.time(), QTime(10, 11, 12));
        // The minutes to add to the written time to reach UTC: +0100 gives -60, and -0500 in the
        // next entry gives 300.
        QCOMPARE(t.at(0).TimeZoneBias, -60);
        QCOMPARE(t.at(1).Via, QStringLiteral("HTTP"));
        QCOMPARE(t.at(1).From, QStringLiteral("[10.0.0.2]"));
        QCOMPARE(t.at(1).TimeZoneBias, 300);
        QCOMPARE(t.at(1).DateTime.time(), QTime(9, 0));
        QCOMPARE(t.at(2).By, QStringLiteral("local.example"));
        QCOMPARE(t.at(2).Protocol, QStringLiteral("local"));
        QCOMPARE(t.at(2).TimeZoneBias, 0);
    }

    void receivedClauses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("by");
        QTest::addColumn<bool>("dated");
        // Words in parentheses are comment, so the by in (by b) starts no clause and the real one
        // gives c.
        QTest::newRow("keyword in a comment") << QStringLiteral("from a (by b) by c; 1 Jan 2026 00:00 +0000")
                                              << QStringLiteral("a (by b)") << QStringLiteral("c") << true;
        QTest::newRow("no date") << QStringLiteral("from a by b") << QStringLiteral("a")
                                 << QStringLiteral("b") << false;
        // February has no 31st day. The by clause is kept and only the date is invalid.
        QTest::newRow("bad date") << QStringLiteral("by b; 31 Feb 2026 10:00 +0000") << QString()
                                  << QStringLiteral("b") << false;
        // The parenthesis is never closed, so the rest of the line counts as comment: by b stays
        // in the from clause and no by is found.
        QTest::newRow("unbalanced") << QStringLiteral("from a (open by b") << QStringLiteral("a (open by b")
                                    << QString() << false;
    }

    void receivedClauses()
    {
        QFETCH(QString, value);
        QFETCH(QString, from);
        QFETCH(QString, by);
        QFETCH(bool, dated);
        const TimeStamp stamp = ReceivedHeader::parse(value);
        QCOMPARE(stamp.From, from);
        QCOMPARE(stamp.By, by);
        QCOMPARE(stamp.DateTime.isValid(), dated);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Only the piece after the last slash or backslash is kept. folder/ has nothing there and
        // gets the fallback name, as do an empty name and one of dots alone.
        QTest::newRow("climbs") << QStringLiteral("../../evil") << QStringLiteral("evil");
        QTest::newRow("backslashes") << QStringLiteral("..\\..\\x.txt") << QStringLiteral("x.txt");
        QTest::newRow("hidden") << QStringLiteral(".profile") << QStringLiteral("profile");
        QTest::newRow("control") << QStringLiteral("a\x01\nb.txt") << QStringLiteral("ab.txt");
        QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("Fallback");
        QTest::newRow("empty") << QString() << QStringLiteral("Fallback");
        QTest::newRow("ends in slash") << QStringLiteral("folder/") << QStringLiteral("Fallback");
        QTest::newRow("drive") << QStringLiteral("C:evil.txt") << QStringLiteral("Cevil.txt");
        // Two dots side by side are removed as a pair: a..b becomes ab, and of the three dots
        // before c one is left.
        QTest::newRow("inner dots") << QStringLiteral("a..b...c") << QStringLiteral("ab.c");
        // Found by the fuzz target: cutting a long name joined two dots.
        QTest::newRow("cut joins dots")
            << QString(QString(235, QLatin1Char('a')) + QStringLiteral(".") + QString(30, QLatin1Char('b'))
                       + QStringLiteral(".txt"))
            << QString(QString(235, QLatin1Char('a')) + QStringLiteral("txt"));
        // Names are cut by their UTF-8 bytes (three for each of these characters),
        // between two characters, keeping the extension.
        QTest::newRow("CJK") << cjkName() + QStringLiteral(".txt")
                             << cjkName().left(78) + QStringLiteral(".txt");
        // At three bytes each, 80 characters make 240 bytes, which the next row shows to fit. With
        // .txt in the row above, 78 characters make 234 + 4 = 238, and a 79th would give 241.
        QTest::newRow("CJK without extension") << cjkName() << cjkName().left(80);
        QTest::newRow("short CJK stays") << cjkName().left(80) << cjkName().left(80);
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");   // one surrogate pair
        // With one emoji the name has 232 + 4 + 4 = 240 bytes, with two 244. The second goes as a
        // whole, since half a surrogate pair is no valid text.
        QTest::newRow("emoji at the cut")
            << QString(232, QLatin1Char('a')) + face + face + QStringLiteral(".txt")
            << QString(232, QLatin1Char('a')) + face + QStringLiteral(".txt");
        // The accent is a code point of its own that belongs to the e before it. 235 + 1 + 4 = 240
        // would leave room for the bare e, but the two are cut together.
        QTest::newRow("accent at the cut")
            << QString(235, QLatin1Char('a')) + QStringLiteral("e\u0301.txt")
            << QString(235, QLatin1Char('a')) + QStringLiteral(".txt");
    }

    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString plain = SafeFileName::plain(name, QStringLiteral("Fallback"));
        QCOMPARE(plain, expected);
        QVERIFY(plain.toUtf8().size() <= SafeFileName::MaxNameBytes);
        // Room is left for the number that makes a name unique.
        QVERIFY(SafeFileName::unique(plain, {plain}).toUtf8().size() <= 255);
    }

    void uniqueNames()
    {
        const QStringList taken = {QStringLiteral("same.txt"), QStringLiteral("SAME (2).txt")};
        // SAME (2).txt takes the number 2, since letter case is ignored, so the count goes on to
        // 3.
        QCOMPARE(SafeFileName::unique(QStringLiteral("same.txt"), taken), QStringLiteral("same (3).txt"));
        QCOMPARE(SafeFileName::unique(QStringLiteral("new"), taken), QStringLiteral("new"));
        QVERIFY(save(m_dir->filePath(QStringLiteral("README")), "x"));
        // freeIn() goes by the files in the folder instead of a list. README has no extension, so
        // the number stands at the end.
        QCOMPARE(SafeFileName::freeIn(m_dir->path(), QStringLiteral("README")),
                 QStringLiteral("README (2)"));
    }

    void takenNamesGoOnFromTheNextFreeNumber()
    {
        // Each name is compared with every one taken before it, letter case ignored
        // (also beyond plain ASCII), whatever order they come in.
        const QStringList names = {
            "f.txt", "F.TXT", "f (2).txt", "f.txt", "f (5).txt", "f (5).txt", "f.txt",
            "f (1).txt", "f (0).txt", "f (0).txt", "Émile", "émile", "\U00010400.gif",
            "\U00010428.gif", "a%1", "a%1"};
        // A number already in the name is counted on, not doubled: the third name, f (2).txt,
        // meets F (2).TXT and becomes f (3).txt. A free number is kept even out of order, as in f
        // (1).txt, while the second f (0).txt goes to 8, the lowest one still free. U+10400 and
        // U+10428 are one letter in two cases, each a surrogate pair. The %1 in a%1 is part of the
        // name and must not be filled in like a placeholder of arg().
        const QStringList expected = {
            "f.txt", "F (2).TXT", "f (3).txt", "f (4).txt", "f (5).txt", "f (6).txt", "f (7).txt",
            "f (1).txt", "f (0).txt", "f (8).txt", "Émile", "émile (2)", "\U00010400.gif",
            "\U00010428 (2).gif", "a%1", "a%1 (2)"};
        SafeFileName::Taken taken;
        QStringList given;
        // take() gives the name to use and records it, so the order of the calls decides which
        // name gets which number.
        for (const QString &name : names)
            given << taken.take(name);
        QCOMPARE(given, expected);
        QVERIFY(taken.contains(QStringLiteral("F (8).TXT")));
        QVERIFY(!taken.contains(QStringLiteral("f (9).txt")));
    }

    void manyPartsOfOneName()
    {
        QByteArray bytes = "From: ann@example.org\r\nSubject: Many\r\nMIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=\"M\"\r\n\r\n";
        // Part n gets the number n, so the last name is f (2000).txt. A search starting at 2 again
        // for each part would need about two million tries.
        constexpr int count = 2000;
        for (int i = 0; i < count; ++i)
            bytes += "--M\r\nContent-Type: text/plain\r\n"
                     "Content-Disposition: attachment; filename=\"f.txt\"\r\n\r\nx\r\n";
        bytes += "--M--\r\n";
        MailMessage message;
        // Read from memory, with no file. No part serves as body text, so the list has exactly as
        // many entries as the loop wrote.
        QCOMPARE(message.LoadData(bytes, MailMessage::Text, 0), 0);
        QCOMPARE(message.Attachments().size(), count);
        QCOMPARE(message.Attachments().at(0).FileName, QStringLiteral("f.txt"));
        QCOMPARE(message.Attachments().at(1).FileName, QStringLiteral("f (2).txt"));
        QCOMPARE(message.Attachments().last().FileName, QStringLiteral("f (%1).txt").arg(count));
    }

    void longNamesLoadAndPrint()
    {
        const QString path = write(longNames());
        MailMessage message;
        message.setTempFolder(m_dir->filePath(QStringLiteral("work")));
        QCOMPARE(message.LoadFile(path, MailMessage::Html, MailMessage::DecodeHtmlBody), 0);
        // 78 characters of three bytes and the extension make 238 bytes. The attachment's name is
        // cut at the same place.
        const QString picture = japaneseName().left(78) + QStringLiteral(".gif");
        const QString attached = cjkName().left(78) + QStringLiteral(".txt");
        QStringList names;
        for (const MessageAttachment &part : message.Attachments())
            names << part.FileName;
        QVERIFY2(names.contains(picture), qPrintable(names.join(u'|')));
        QVERIFY2(names.contains(attached), qPrintable(names.join(u'|')));

        // The picture lies beside the body under its shortened name, and the body
        // points at it.
        const QDir folder(message.HtmlBodyFolder());
        QFile file(folder.filePath(picture));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray::fromBase64(gifBase64()));
        QFile index(folder.filePath(QStringLiteral("index.htm")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        // In the HTML the file name is an address, so its characters outside ASCII are
        // percent-encoded, three groups for each.
        QVERIFY(index.readAll().contains(QUrl::toPercentEncoding(picture)));

        const auto it = std::find_if(message.Attachments().cbegin(), message.Attachments().cend(),
                                     [&](const MessageAttachment &p) { return p.FileName == attached; });
        const QString out = m_dir->filePath(attached);
        // The iterator can't be the end of the list, because names.contains(attached) was checked
        // above.
        QCOMPARE(it->SaveAs(out), 0);
        QCOMPARE(QDir(m_dir->path()).entryList({attached}, QDir::Files), QStringList{attached});

        // A second object without a work folder, so the print can't lean on the body files written
        // above.
        MailMessage printed;
        QCOMPARE(printed.LoadFile(path, MailMessage::Html, 0), 0);
        MessagePrinter printer;
        const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
        printer.setOutputFileName(pdf);
        // Print() takes this answer when it asks, so it has to be set before the call.
        m_prompts.answerPrint(true);
        QCOMPARE(printer.Print(printed.Handle(), MessagePrinter::Everything), 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void printsToPdf()
    {
        MailMessage message;
        QCOMPARE(message.LoadFile(write(alternative()), MailMessage::Html, 0), 0);
        MessagePrinter printer;
        printer.HeaderText = QStringLiteral("Quarterly Header");
        printer.HeaderStyle = MessagePrinter::Centered | MessagePrinter::Bold | MessagePrinter::Underlined;
        printer.LeftMargin = 20;
        printer.TopMargin = 15;
        printer.RightMargin = 20;
        const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
        // With a file name the print goes into a PDF, which pdftotext then reads from outside the
        // program.
        printer.setOutputFileName(pdf);
        m_prompts.answerPrint(true);
        QCOMPARE(printer.Print(message.Handle(), MessagePrinter::Everything), 0);

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QLatin1String("Quarterly Header")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Grüße HTML")));
        // Everything includes the header lines of the message, so the subject stands behind its
        // field name, already decoded.
        QVERIFY(printed.contains(QStringLiteral("Subject: Grüße from café")));
    }

    void printFitsThePageWidth_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("smaller");   // the print is made smaller to fit
        QByteArray table = "<table border=\"1\" width=\"1600\"><tr>";
        for (int c = 1; c <= 6; ++c)
            table += "<td nowrap>Column" + QByteArray::number(c) + " figures</td>";
        table += "<td nowrap>Lastcolumnmark</td></tr></table>";
        // The cells may not wrap and the table asks for 1600 pixels, so it can't be made narrow
        // enough by breaking lines. The last column fits only when the whole print gets smaller.
        QTest::newRow("table wider than the page") << table << true;
        QTest::newRow("long address") << QByteArray("<p>See https://shop.example/"
                                                    + QByteArray(160, 'x') + "Lastcolumnmark</p>")
                                      << false;
        QTest::newRow("text wraps") << QByteArray("<p>" + QByteArray("Newsletter words wrap here. ")
                                                      .repeated(60) + "Lastcolumnmark</p>")
                                    << false;
    }

    // What is wider than the printable width is printed smaller, whole; text wraps
    // at the page width (a long word where it must) and keeps its size.
    void printFitsThePageWidth()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, smaller);
        const QByteArray bytes = "From: a@example.org\r\nTo: b@example.org\r\nSubject: Wide\r\n"
                                 "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                                 "<html><body><p>Headline</p>" + body + "</body></html>\r\n";
        MailMessage message;
        QCOMPARE(message.LoadFile(write(bytes), MailMessage::Html, 0), 0);
        MessagePrinter printer;
        printer.LeftMargin = 15;
        printer.TopMargin = 15;
        printer.RightMargin = 15;
        const QString pdf = m_dir->filePath(QStringLiteral("wide.pdf"));
        printer.setOutputFileName(pdf);
        m_prompts.answerPrint(true);
        QCOMPARE(printer.Print(message.Handle(), MessagePrinter::Everything), 0);

        // Every word with its box on the page, as poppler reads the PDF.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString boxes = QString::fromUtf8(text.readAllStandardOutput());
        const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\""));
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        const double pageWidth = page.match(boxes).captured(1).toDouble();
        // Without this check, output with no page in it would give a width of 0, and with no words
        // the loop below would pass.
        QVERIFY2(pageWidth > 0, qPrintable(boxes));
        // 15 mm of right margin.
        const double printableRight = pageWidth - 15 / 25.4 * 72 + 1;
        QMap<QString, QRectF> words;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            // 25.4 mm are 72 points, so the 15 mm margin is about 42.5. On a page 595 points wide
            // a word may end at 595 - 42.5 + 1 = 553.5; the added point allows for rounding.
            QVERIFY2(box.right() <= printableRight,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(m.captured(5))
                                    .arg(box.right()).arg(printableRight)));
            // A repeated word keeps its last box. That does no harm, since only Headline is looked
            // up and it occurs once in the message.
            words.insert(m.captured(5), box);
        }
        // The last column whole, maybe broken over lines when it is one long word.
        QString all;
        for (auto it = word.globalMatch(boxes); it.hasNext();)
            all += it.next().captured(5);
        QVERIFY2(all.contains(QLatin1String("Lastcolumnmark")), qPrintable(boxes));
        // The headline's size tells whether the print was made smaller.
        QVERIFY(words.contains(QStringLiteral("Headline")));
        const double height = words.value(QStringLiteral("Headline")).height();
        // Heights are in points. The gap between 9 and 10 keeps the two cases apart: 9.5 would
        // fail in either.
        QVERIFY2(smaller ? height < 9 : height > 10, qPrintable(QString::number(height)));
    }

    void printReadsNothingBesideTheMessage()
    {
        // A local picture, a device without end and a FIFO without writer: reading any
        // of them puts a stranger's file into the print, or never ends.
        const QString local = m_dir->filePath(QStringLiteral("private_photo.png"));
        // 23 by 17 is a size no other picture here has, so the photo would stand out in the list
        // of sizes.
        QImage photo(23, 17, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QVERIFY(photo.save(local));
        const QString fifo = m_dir->filePath(QStringLiteral("pipe.png"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QByteArray bytes = related();
        // Tries file addresses, bare paths and a table background, since these may be fetched in
        // different ways. The message's own picture stays in the HTML behind them.
        bytes.replace("<p>Look:</p>",
                      "<p>Look:</p><img src=\"file:///dev/zero\"><img src=\"" + QFile::encodeName(fifo)
                          + "\"><img src=\"file://" + QFile::encodeName(local) + "\"><img src=\""
                          + QFile::encodeName(local) + "\"><table background=\"file:///dev/zero\">"
                          "<tr><td>x</td></tr></table>");
        MailMessage message;
        QCOMPARE(message.LoadFile(write(bytes), MailMessage::Html, 0), 0);
        MessagePrinter printer;
        const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
        printer.setOutputFileName(pdf);
        m_prompts.answerPrint(true);
        QCOMPARE(printer.Print(message.Handle(), MessagePrinter::Everything), 0);

        // Only the message's own picture (1 by 1) and empty stand-ins are in the print.
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(images.waitForFinished(60000));
        const QList<QByteArray> rows = images.readAllStandardOutput().split('\n');
        QStringList sizes;
        // The first two lines are the column titles and a rule. Width and height are the fourth
        // and fifth columns, and the empty piece after the last line break has too few columns to
        // count.
        for (const QByteArray &row : rows.mid(2)) {
            const QList<QByteArray> columns = row.simplified().split(' ');
            if (columns.size() > 4)
                sizes << QString::fromLatin1(columns.at(3) + 'x' + columns.at(4));
        }
        QVERIFY2(!sizes.isEmpty(), "the message's own picture is missing");
        for (const QString &size : sizes)
            QCOMPARE(size, QStringLiteral("1x1"));
    }

    void printFailures()
    {
        MailMessage message;
        QCOMPARE(message.LoadFile(write(plainText()), 0, 0), 0);
        MessagePrinter printer;
        printer.setOutputFileName(m_dir->filePath(QStringLiteral("x.pdf")));
        // The message is loaded and has a handle, so the refusal alone leads to 255.
        m_prompts.answerPrint(false);
        QCOMPARE(printer.Print(message.Handle()), 255);
        QCOMPARE(MessagePrinter::PrintFailureText(255), QStringLiteral("Error 255: Cancelled by user."));
        m_prompts.answerPrint(true);
        // No message was given this number, so there is nothing to print and the status is 203,
        // although the prompt is set to agree.
        QCOMPARE(printer.Print(message.Handle() + 1000), 203);
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x.pdf"))));
    }

    void handlesFollowTheObject()
    {
        auto message = std::make_unique<MailMessage>();
        QCOMPARE(message->Handle(), 0u);
        QCOMPARE(message->LoadFile(write(plainText()), 0, 0), 0);
        // Kept apart, because the next load fails and sets Handle() back to 0. The old number must
        // then lead to no object, though the object itself still exists.
        const quint32 handle = message->Handle();
        QCOMPARE(MailMessage::fromHandle(handle), message.get());
        QCOMPARE(message->LoadFile(write(missingBoundary(), QStringLiteral("b.eml")), 0, 0), 259);
        QCOMPARE(message->Handle(), 0u);
        QCOMPARE(MailMessage::fromHandle(handle), nullptr);
        message.reset();
    }
};

// Provides the application object that Qt's printing needs and runs the private slots in the order
// they are declared.
QTEST_MAIN(MessageObjectTest)
#include "tst_message.moc"
