/*
 * Builds mail messages with SmtpComponent from awkward input, writes them to files in a temporary
 * folder and compares what an independent reader, Python's email package, finds in them with what
 * was put in. A typical test sets up a component, calls save(), which runs SaveMessage and the
 * reader, and then checks the JSON summary's headers, parts and boundaries. The data functions
 * supply rows to the test function of the same name, and the two files written by initTestCase
 * serve many tests as attachments. Three tests call HtmlBodyImport or CharsetCodec directly, and
 * the merge tests compare a reused component with a fresh one. Within a message the order of calls
 * matters: tokens are replaced after the bodies they stand in are set.
 */
#include "support/FullDisk.h"
#include "components/smtp/SmtpComponent.h"

#include "SavedMessage.h"

#include "components/smtp/CharsetCodec.h"
#include "components/smtp/HtmlBodyImport.h"

#include <iconv.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text that the given charset can hold, used as subject, sender name and body in messages(). The
// keys match by exact spelling, so a charset added to messages_data() needs an entry here too.
QString sampleFor(const QString &charset)
{
    // The entry with the empty key is the row without a charset. Its text mixes scripts because
    // such a message is expected to go out in UTF-8.
    static const QHash<QString, QString> samples = {
        {QStringLiteral("Windows-1252"), QStringLiteral("Grüße, café – naïve €")},
        {QStringLiteral("utf-8"), QStringLiteral("Grüße ☃ 日本語 Ελληνικά")},
        {QStringLiteral("iso-8859-2"), QStringLiteral("Zażółć gęślą jaźń, Příliš")},
        {QStringLiteral("iso-2022-jp"), QStringLiteral("日本語のテキスト、カタカナ")},
        {QString(), QStringLiteral("Grüße ☃ 中文")},
    };
    // A charset without an entry gives an empty string, and checks such as contains(sample) would
    // then pass without testing anything.
    return samples.value(charset);
}

// Attachment content that shows up a transfer encoding which alters bytes. It gives the same 3008
// bytes on each call, so tests call it again for the expected value instead of reading the file.
QByteArray binaryData()
{
    QByteArray data;
    // The low eight bits of a sum that steps by 7, with one more added after each 13 bytes: index
    // 1 gives 7, index 13 gives 91 + 1 = 92, and index 37 gives 261, which becomes 5. High bytes
    // and control characters are therefore among the data.
    for (int i = 0; i < 3000; ++i)
        data.append(char((i * 7 + i / 13) & 0xFF));
    // The length is given because the literal holds a zero byte, at which a length-less append
    // would stop. The mix of CR LF, a lone LF and a lone CR would show any line end conversion of
    // the attachment.
    data.append("\r\n\n\r\0end", 8);
    return data;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and calls a slot with
// the ending _data to fill the rows for the slot it is named after. A renamed test needs its data
// slot renamed with it. The tests share the temporary folder, so a file name used twice is
// overwritten by the later test or row.
class TestSmtpComponent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messages_data();
    void messages();
    void allCharsets_data();
    void allCharsets();
    void encodeHeader_data();
    void encodeHeader();
    void noHeaderInjection();
    void pictures();
    void picturesAsABrowserReadsThem_data();
    void picturesAsABrowserReadsThem();
    void pipesAndDevicesAreNotRead();
    void picturesThatCannotGoOutAreLeftOut_data();
    void picturesThatCannotGoOutAreLeftOut();
    void boundaryPrefix();
    void resetAndHeaders();
    void attachmentErrors();
    void attachmentTypesByOwnName();
    void wrapLength();
    void headerCharsets();
    void textBeyondCharset();
    void plainMessages_data();
    void plainMessages();
    void plainAttachments_data();
    void plainAttachments();
    void wrapKeepsCharactersWhole_data();
    void wrapKeepsCharactersWhole();
    void charsetRoundTrip_data();
    void charsetRoundTrip();
    void linkTargets_data();
    void linkTargets();
    void textPartOfTheParsedDocument_data();
    void textPartOfTheParsedDocument();
    void readOnlyFileKept();
    void fullDiskKeepsTheOldFile();
    void longNamesFold();
    void laterMessagesOfARun();
    void mergedRunsAsFreshMessages_data();
    void mergedRunsAsFreshMessages();
    void eachMessageItsOwnBoundaries_data();
    void eachMessageItsOwnBoundaries();
    void replaceToken_data();
    void replaceToken();
    void declaredCharset_data();
    void declaredCharset();
    void htmlPartBytes_data();
    void htmlPartBytes();
    void tokensOneAtATime_data();
    void tokensOneAtATime();
    void singleByteCharsets_data();
    void singleByteCharsets();

private:
    // Saves under the given name in the temporary folder and returns the reader's summary, which
    // is empty when saving or reading failed.
    QJsonObject save(SmtpComponent &smtp, const QString &name);
    // Holds the files the tests write and is deleted with its content when the test object goes.
    QTemporaryDir m_dir;
    // Path of data.bin, which holds binaryData(). Tests attach it and compare the decoded part
    // with a new call of that function, so its content must not be changed.
    QString m_binary;
    // Path of notes.txt, two lines with CR LF ends.
    QString m_textFile;
};

// A failed check here makes Qt Test skip the other test functions, which rely on the folder and on
// both files.
void TestSmtpComponent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // writeFile returns the path, or an empty string when the file could not be opened, which the
    // last check of this function looks for.
    m_binary = writeFile(m_dir.filePath(QStringLiteral("data.bin")), binaryData());
    m_textFile = writeFile(m_dir.filePath(QStringLiteral("notes.txt")),
                           "line one\r\nline two\r\n");
    QVERIFY(!m_binary.isEmpty() && !m_textFile.isEmpty());
}

// saveAndRead also compares the file with messageBytes(), but a difference there gives only a
// warning. A test that depends on the two being equal compares them itself, as resetAndHeaders()
// does.
QJsonObject TestSmtpComponent::save(SmtpComponent &smtp, const QString &name)
{
    return saveAndRead(smtp, m_dir.filePath(name));
}

// Crosses format, encoding, text part, charset and attachment flags, without the combinations that
// would repeat a row: 90 rows for HTML (3 x 2 x 5 x 3), 45 for Text and 15 for Plain, 150 in all.
void TestSmtpComponent::messages_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("textPart");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("attachFlags");

    const QStringList formats = {QStringLiteral("HTML"), QStringLiteral("Text"), QStringLiteral("Plain")};
    const QStringList charsets = {QStringLiteral("Windows-1252"), QStringLiteral("utf-8"),
                                  QStringLiteral("iso-8859-2"), QStringLiteral("iso-2022-jp"), QString()};
    const QList<int> flags = {0, 64, 512};
    for (const QString &format : formats) {
        for (int encoding = 0; encoding <= 2; ++encoding) {
            for (bool textPart : {false, true}) {
                // A separate text part is a choice made at the HTML import. For the other formats
                // a second value would run the same message twice.
                if (format != QLatin1String("HTML") && textPart)
                    continue;
                for (const QString &charset : charsets) {
                    for (int flag : flags) {
                        // Plain messages take their file through AddPlainAttachment with a fixed
                        // 0, so the flag column has no effect on them.
                        if (format == QLatin1String("Plain") && flag != 0)
                            continue;
                        // Gives names such as "HTML enc0 text utf-8 att64". The name is also what
                        // selects a single row on the command line, so each combination needs one
                        // of its own.
                        const QString name = QStringLiteral("%1 enc%2 %3 %4 att%5")
                            .arg(format).arg(encoding).arg(textPart ? "text" : "notext")
                            .arg(charset.isEmpty() ? QStringLiteral("(empty)") : charset).arg(flag);
                        QTest::newRow(name.toLatin1().constData())
                            << format << encoding << textPart << charset << flag;
                    }
                }
            }
        }
    }
}

// Takes one message through the whole path: fields, body, attachments, merge, save and reading
// back. The token stands in the body from the start and is replaced last, so the checks see merged
// text in whichever body parts the row has.
void TestSmtpComponent::messages()
{
    QFETCH(QString, format);
    QFETCH(int, encoding);
    QFETCH(bool, textPart);
    QFETCH(QString, charset);
    QFETCH(int, attachFlags);

    const QString sample = sampleFor(charset);
    const QString token = QStringLiteral("$*MergeFirstName*$");
    // One long line: unencoded it would break the 998-byte limit.
    const QString longLine = QString(1200, u'x');
    // The body has a token, text beyond ASCII, an empty line, a line too long to go as it is and a
    // last line without a line end.
    const QString bodyText = QStringLiteral("Dear ") + token + QStringLiteral(",\r\n") + sample
        + QStringLiteral("\r\n\r\n") + longLine + QStringLiteral("\r\nBye.");

    SmtpComponent smtp;
    // Eight characters are enough to need encoding in the name. For Windows-1252 they are "Grüße,
    // c", whose comma would split the address in two if it went out bare.
    smtp.setFromName(sample.left(8));
    smtp.setFromAddress(QStringLiteral("sender@example.org"));
    smtp.AddRecipient(QStringLiteral("Ann Reader"), QStringLiteral("ann@example.org"), 1);
    // The subject is set in encoded form, as EncodeHeader returns it. The reader must decode it
    // back to the sample, so setSubject must not encode it a second time.
    smtp.setSubject(smtp.EncodeHeader(sample, charset, 1, 0));
    smtp.setContentEncoding(encoding);
    smtp.setContentEncoding2(encoding);
    smtp.setCharSet(charset);
    smtp.AddHeader(QStringLiteral("X-Mailer"), QStringLiteral("Brisvane Postrider Lindel 9.9"));

    if (format == QLatin1String("HTML")) {
        // The file declares utf-8 and is written in UTF-8, whatever charset the row sends in. The
        // declaration in the message is checked further down against the row's charset.
        const QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=utf-8\"><title>t</title></head><body><p>Dear ")
            + token + QStringLiteral(",</p><p>") + sample + QStringLiteral("</p><p>") + longLine
            + QStringLiteral("</p></body></html>");
        const QString doc = writeFile(m_dir.filePath(QStringLiteral("doc.htm")), html.toUtf8());
        smtp.setBodyFormat(1);
        // With 6 the message is expected to carry a text part made from the HTML, with 2 only the
        // HTML part.
        QCOMPARE(smtp.ImportHtmlBody(doc, textPart ? 6 : 2), 0);
    } else {
        smtp.setBodyFormat(0);
        smtp.setBodyText(bodyText);
    }
    // A plain attachment travels uuencoded inside the text, so there is no attachment part to look
    // for later. The other formats get two files, one binary and one text.
    if (format == QLatin1String("Plain")) {
        QCOMPARE(smtp.AddPlainAttachment(m_binary, 0), 0);
    } else {
        QCOMPARE(smtp.AddAttachment(m_binary, QString(), attachFlags), 0);
        QCOMPARE(smtp.AddAttachment(m_textFile, QString(), attachFlags), 0);
    }
    // This comes after the body is set and the document imported, because replacing a token works
    // on the bodies present at the time of the call. The last argument is 1 throughout these
    // tests, and 0 is the result for success.
    QCOMPARE(smtp.ReplaceToken(token, QStringLiteral("Ann"), 1), 0);

    const QJsonObject m = save(smtp, QStringLiteral("message.eml"));
    // The checks that follow read missing values as zero or false, so many of them would pass on
    // an empty summary. This line is what catches a failed save or reader.
    QVERIFY(!m.isEmpty());
    QCOMPARE(m.value("defects").toArray().size(), 0);
    QVERIFY(!m.value("bare_lf").toBool());
    // 998 is the limit of RFC 5322 for a line without its CR LF. The 1200 characters of longLine
    // pass it unless the part is encoded.
    QVERIFY(m.value("longest_line").toInt() <= 998);
    QCOMPARE(m.value("subject").toString(), sample);
    // Only the display name is looked for, since the decoded field also holds the address.
    QCOMPARE(headerValues(m, "From").value(0).contains(sample.left(8)), true);
    QCOMPARE(headerValues(m, "X-Mailer"), QStringList{"Brisvane Postrider Lindel 9.9"});
    QCOMPARE(headerValues(m, "Message-ID").size(), 1);
    QCOMPARE(headerValues(m, "Date").size(), 1);

    // Defects are reported for the message and for each part separately, so both need a look. On
    // failure the part's whole JSON is printed.
    for (const QJsonValue &p : messageParts(m))
        QVERIFY2(p.toObject().value("defects").toArray().isEmpty(),
                 qPrintable(QJsonDocument(p.toObject()).toJson()));

    // The reader's charset is compared in lower case, while the row may spell it "Windows-1252".
    // An empty charset stands for UTF-8.
    const QString wantCharset = charset.isEmpty() ? QStringLiteral("utf-8") : charset.toLower();
    if (format == QLatin1String("HTML")) {
        const QJsonObject html = partOfType(m, "text/html");
        QCOMPARE(html.value("charset").toString(), wantCharset);
        const QString htmlText = html.value("text").toString();
        QVERIFY(htmlText.contains(sample));
        QVERIFY(htmlText.contains(QStringLiteral("Dear Ann,")));
        QVERIFY(htmlText.contains(longLine));
        // Inside the HTML the declaration must name the charset as the caller spelled it, so here
        // the comparison keeps the case.
        QVERIFY(htmlText.contains(QStringLiteral("charset=") + (charset.isEmpty() ? "utf-8" : charset)));
        const QJsonObject text = partOfType(m, "text/plain");
        // partOfType returns an empty object when it finds no such part. It passes over
        // attachments, so notes.txt, which is text/plain as well, is not taken for the text part.
        QCOMPARE(text.isEmpty(), !textPart);
        if (textPart) {
            QVERIFY(text.value("text").toString().contains(sample));
            QVERIFY(text.value("text").toString().contains(QStringLiteral("Dear Ann,")));
        }
    } else {
        const QJsonObject text = partOfType(m, "text/plain");
        QCOMPARE(text.value("charset").toString(), wantCharset);
        QString got = plainLines(text.value("text").toString());
        // Line ends are normalised and those at the end dropped on both sides, since the message
        // may end its text with a line end the body did not have.
        QString want = plainLines(QString(bodyText).replace(token, QStringLiteral("Ann")));
        // The uuencoded file follows the text in the same part, so the text is compared as a
        // beginning only. The reader delivers the decoded file as base64 under another key, and
        // wrapping it in an object lets partBytes decode it.
        if (format == QLatin1String("Plain")) {
            QVERIFY(got.startsWith(want));
            QCOMPARE(partBytes(QJsonObject{{"base64", text.value("uudecoded")}}), binaryData());
        } else {
            QCOMPARE(got, want);
        }
        // Encoding 0 asks for unencoded text, but the body holds a line of 1200 characters. The
        // component is expected to fall back to quoted-printable, which can break the line and
        // join it again.
        if (encoding == 0)
            QCOMPARE(text.value("cte").toString(), QStringLiteral("quoted-printable"));
    }

    if (format != QLatin1String("Plain")) {
        // Counting the attachments shows a lost or doubled one, which the comparison of each part
        // alone would miss.
        int attachments = 0;
        for (const QJsonValue &v : messageParts(m)) {
            const QJsonObject p = v.toObject();
            if (p.value("disposition").toString() != QLatin1String("attachment"))
                continue;
            ++attachments;
            if (p.value("filename").toString() == QLatin1String("data.bin")) {
                QCOMPARE(partBytes(p), binaryData());
            } else {
                QCOMPARE(p.value("filename").toString(), QStringLiteral("notes.txt"));
                QCOMPARE(p.value("type").toString(), QStringLiteral("text/plain"));
                // The text file must keep its CR LF line ends and the one at its end, whichever
                // flags encoded it.
                QCOMPARE(partBytes(p), QByteArray("line one\r\nline two\r\n"));
            }
        }
        QCOMPARE(attachments, 2);
    }
}

// One row for each charset with a short text in it. The same text serves as subject and as body.
void TestSmtpComponent::allCharsets_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    // Some texts hold a character the encoding itself uses: "~" starts an escape in HZ and "+"
    // starts a shifted run in UTF-7. In x-user-defined, U+F7E4 stands for the byte 0xE4, since
    // U+F780 to U+F7FF map to 0x80 to 0xFF.
    const QList<QPair<QString, QString>> rows = {
        {"iso-8859-6", "مرحبا"}, {"windows-1256", "مرحبا"}, {"iso-8859-4", "Ąčęė"},
        {"windows-1257", "Ąčęė"}, {"iso-8859-2", "Zażółć"}, {"windows-1250", "Zażółć"},
        {"gb2312", "中文"}, {"hz-gb-2312", "中文 a~b"}, {"big5", "中文"}, {"iso-8859-5", "Привет"},
        {"koi8-r", "Привет"}, {"koi8-u", "Привіт"}, {"windows-1251", "Привет"},
        {"iso-8859-7", "Γειά"}, {"windows-1253", "Γειά"}, {"iso-8859-8-i", "שלום"},
        {"iso-8859-8", "שלום"}, {"windows-1255", "שלום"}, {"euc-jp", "日本語"},
        {"iso-2022-jp", "日本語"}, {"shift-jis", "日本語"}, {"iso-ir-149", "한국어"},
        {"euc-kr", "한국어"}, {"iso-2022-kr", "한국어"}, {"iso-8859-3", "Ħĉ"},
        {"iso-8859-15", "€œ"}, {"iso-8859-11", "ภาษาไทย"}, {"windows-874", "ภาษาไทย"},
        {"iso-8859-9", "Türkçe ğış"}, {"windows-1254", "Türkçe ğış"}, {"utf-7", "Grüße ☃ a+b"},
        {"utf-8", "Grüße ☃"}, {"us-ascii", "plain"}, {"x-user-defined", "x\uF7E4y"},
        {"windows-1258", "Đông"}, {"iso-8859-1", "café"}, {"Windows-1252", "café €"},
    };
    // Makes a row dropped or added by accident fail at once. The number changes together with the
    // table.
    QCOMPARE(rows.size(), 37);
    for (const auto &row : rows)
        QTest::newRow(row.first.toLatin1().constData()) << row.first << row.second;
}

void TestSmtpComponent::allCharsets()
{
    QFETCH(QString, charset);
    QFETCH(QString, text);
    // The same number selects the form of the encoded words, Q for 1 and B for 2, and the encoding
    // of the body, so each charset passes through both.
    for (int method : {1, 2}) {
        SmtpComponent smtp;
        smtp.setFromAddress(QStringLiteral("a@example.org"));
        smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
        const QString encoded = smtp.EncodeHeader(text, charset, method, 0);
        // EncodeHeader reports a failure in its return value, as text that starts with "ERR:". Set
        // as a subject unchecked, that text would go out as the subject.
        QVERIFY2(!encoded.startsWith(QLatin1String("ERR:")), qPrintable(encoded));
        // The encoded word must name the charset exactly as it was passed in, followed by the
        // letter of the method.
        QVERIFY(encoded.contains(QStringLiteral("=?") + charset + (method == 1 ? "?Q?" : "?B?")));
        smtp.setSubject(encoded);
        smtp.setCharSet(charset);
        smtp.setContentEncoding(method);
        smtp.setBodyText(text + QStringLiteral("\r\nsecond line"));
        const QJsonObject m = save(smtp, QStringLiteral("charset.eml"));
        QCOMPARE(m.value("subject").toString(), text);
        const QJsonObject part = partOfType(m, "text/plain");
        QCOMPARE(part.value("charset").toString(), charset.toLower());
        QCOMPARE(plainLines(part.value("text").toString()), text + QStringLiteral("\nsecond line"));
    }
}

// Each row says whether the encoding must fail. The failing rows cover a name iconv does not know,
// names with something behind the charset, text the charset cannot hold and a method other than 1
// and 2.
void TestSmtpComponent::encodeHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("fails");
    QTest::newRow("Q windows-1252") << "Prix: 10 € – été" << "Windows-1252" << 1 << false;
    QTest::newRow("B utf-8") << "Grüße ☃" << "utf-8" << 2 << false;
    // An empty name is no error: it counts as UTF-8, as an empty message charset does.
    QTest::newRow("empty charset is UTF-8") << "日本語" << "" << 2 << false;
    // 150 characters without a blank, so the text has to be cut inside a word. In Q encoding each
    // "ä" and "é" takes three characters, "=E4" and "=E9", and a cut must not fall within them.
    QTest::newRow("long text folds into words")
        << QString(20, u'ä') + QString(100, u'z') + QString(30, u'é') << "iso-8859-1" << 1 << false;
    // In ISO-2022-JP escape sequences switch between ASCII and kanji. RFC 2047 wants each encoded
    // word to start and end in ASCII, so every piece needs its own pair of escapes.
    QTest::newRow("long CJK in stateful charset") << QString(40, u'語') << "iso-2022-jp" << 2 << false;
    QTest::newRow("unknown charset") << "Hello" << "no-such-charset" << 1 << true;
    // iconv reads what follows "//" as options and ignores the rest of the name.
    QTest::newRow("charset name carrying a header")
        << "Hello" << "iso-8859-1//\r\nBcc: evil@x.test" << 1 << true;
    QTest::newRow("charset name with iconv options") << "Hello" << "utf-8//TRANSLIT" << 1 << true;
    QTest::newRow("text beyond the charset") << "日本語" << "iso-8859-1" << 2 << true;
    QTest::newRow("unknown method") << "Hello" << "utf-8" << 3 << true;
}

void TestSmtpComponent::encodeHeader()
{
    QFETCH(QString, text);
    QFETCH(QString, charset);
    QFETCH(int, method);
    QFETCH(bool, fails);
    SmtpComponent smtp;
    const QString encoded = smtp.EncodeHeader(text, charset, method, 0);
    // Compares in both directions: a row that must fail may not give an encoded text, and one that
    // must work may not give an error.
    QCOMPARE(encoded.startsWith(QLatin1String("ERR:")), fails);
    if (fails)
        return;
    // RFC 2047 limits an encoded word to 75 characters, delimiters and charset name included. The
    // words are separated by blanks, so the split gives one word at a time.
    for (const QString &w : encoded.split(u' '))
        QVERIFY2(w.size() <= 75, qPrintable(w));
    smtp.setSubject(encoded);
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    const QJsonObject m = save(smtp, QStringLiteral("encoded.eml"));
    QCOMPARE(m.value("subject").toString(), text);
    // The folded Subject field keeps to 78 characters a line.
    const QList<QByteArray> lines = smtp.messageBytes().split('\n');
    // Follows the Subject field through its folded lines: it begins at "Subject:", goes on while
    // lines start with a blank and ends at the first line that does not.
    bool inSubject = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Subject:"))
            inSubject = true;
        else if (!line.startsWith(' '))
            inSubject = false;
        // trimmed() drops the CR left by the split and the blank that marks a continuation line.
        // With 76 characters left, such a line has at most 77 with its blank, within the 78 RFC
        // 5322 recommends.
        if (inSubject)
            QVERIFY2(line.trimmed().size() <= 76, line.constData());
    }
}

// Names, addresses, subject, header values and header names here contain line breaks followed by
// what looks like another header. The text may stay in the field it was given for, but must not
// become a field of its own.
void TestSmtpComponent::noHeaderInjection()
{
    SmtpComponent smtp;
    smtp.setFromName(QStringLiteral("Eve\r\nX-Injected-From: 1"));
    smtp.setFromAddress(QStringLiteral("eve@example.org\r\nX-Injected-Address: 1"));
    // A lone LF, unlike the CR LF of the other values, since a reader may take either for the end
    // of a line.
    smtp.AddRecipient(QStringLiteral("Bob\nX-Injected-Name: 1"), QStringLiteral("bob@example.org"), 1);
    smtp.setSubject(QStringLiteral("Hello\r\nBcc: victim@example.org"));
    smtp.AddHeader(QStringLiteral("X-Custom"), QStringLiteral("v\r\nX-Injected-Value: 1"));
    // Here the name itself holds the line break, and a blank as well, which no header name may
    // contain.
    smtp.AddHeader(QStringLiteral("Bad Name\r\nX-Injected-Header"), QStringLiteral("v"));
    smtp.setBodyText(QStringLiteral("body"));
    const QJsonObject m = save(smtp, QStringLiteral("injection.eml"));
    QVERIFY(!m.isEmpty());
    // Looks at the names of the headers as the reader splits them, which shows whether any value
    // has broken out of its field.
    for (const QJsonValue &h : m.value("headers").toArray()) {
        const QString name = h.toArray().at(0).toString();
        QVERIFY2(!name.startsWith(QLatin1String("X-Injected")) && name != QLatin1String("Bcc"),
                 qPrintable(name));
    }
    // The CR LF has become a single blank and the rest is kept, so the text after the break is now
    // part of the subject.
    QCOMPARE(m.value("subject").toString(), QStringLiteral("Hello Bcc: victim@example.org"));
    QCOMPARE(headerValues(m, "X-Custom"), QStringList{"v X-Injected-Value: 1"});
    QVERIFY(!m.value("bare_lf").toBool());

    // A charset name is written into the headers: one that is no charset name is
    // an unknown name, and the message goes in UTF-8.
    SmtpComponent named;
    named.setCharSet(QStringLiteral("iso-8859-1//\r\nBcc: evil@x.test"));
    named.AddRecipient(QString(), QStringLiteral("bob@example.org"), 1);
    // Set without EncodeHeader, so the component has to encode it. With the charset name refused,
    // it must come back whole from UTF-8.
    named.setSubject(QStringLiteral("Gr\u00fc\u00dfe"));
    named.setBodyText(QStringLiteral("K\u00f6ln"));
    const QJsonObject n = save(named, QStringLiteral("charset-injection.eml"));
    QVERIFY(!n.isEmpty());
    QVERIFY(headerValues(n, "Bcc").isEmpty());
    // Searches the raw bytes, since the refused name must not turn up anywhere in the message, not
    // even in a parameter the reader ignores.
    QVERIFY(!named.messageBytes().contains("evil"));
    QCOMPARE(partOfType(n, "text/plain").value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(n.value("subject").toString(), QStringLiteral("Gr\u00fc\u00dfe"));
}

// Follows local pictures from the HTML into the message: which references are resolved, how often
// a file is attached and what remains of its address. The return codes of ImportHtmlBody for
// documents it refuses are checked at the end.
void TestSmtpComponent::pictures()
{
    // The user edits doc/letter.htm; it is saved to a temporary copy elsewhere, so
    // relative references must resolve against the document's own folder.
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("doc/img"));
    root.mkpath(QStringLiteral("tmp"));
    root.mkpath(QStringLiteral("abs"));
    const QString relative = writeFile(root.filePath("doc/img/logo.png"), pngBytes());
    // One more byte than the logo, so that the two pictures can be told apart in the message.
    const QString absolute = writeFile(root.filePath("abs/photo.png"), pngBytes() + "x");
    const QString secret = writeFile(root.filePath("abs/secret.png"), "secret");
    QVERIFY(!relative.isEmpty() && !absolute.isEmpty() && !secret.isEmpty());

    // Four references lead to two files: the logo by a relative path in an img and in an unquoted
    // background, the photo by its bare path and as a file URL. The remote picture and the token
    // take no part in this.
    const QString html = QStringLiteral(
        "<html><body><img src=\"img/logo.png\"><img src='%1'>"
        "<img src=\"file://%1\"><img src=\"http://example.org/remote.png\">"
        "<table background=img/logo.png><tr><td>$*MergeAdd1*$</td></tr></table>"
        "</body></html>").arg(absolute);
    // The copy lies in tmp, where there is no img folder. If references were resolved from there,
    // the logo would not be found.
    const QString copy = writeFile(root.filePath("tmp/Preview.htm"), html.toUtf8());

    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyFormat(1);
    // The third argument is the folder that relative references are resolved against, in place of
    // the folder of the imported file.
    QCOMPARE(smtp.ImportHtmlBody(copy, 6, root.filePath("doc")), 0);
    // A merge value that names a local picture is text, never a part.
    smtp.ReplaceToken(QStringLiteral("$*MergeAdd1*$"),
                      QStringLiteral("<img src=\"%1\">").arg(secret), 1);
    // The merge comes after the import, when the pictures have already been collected. The path
    // from the merge value must therefore appear in the HTML as text, while its file adds no part.
    const QJsonObject m = save(smtp, QStringLiteral("pictures.eml"));
    QCOMPARE(m.value("type").toString(), QStringLiteral("multipart/alternative"));

    const QString sent = partOfType(m, "text/html").value("text").toString();
    QStringList cids;
    QByteArrayList images;
    for (const QJsonValue &v : messageParts(m)) {
        const QJsonObject p = v.toObject();
        if (p.value("type").toString() != QLatin1String("image/png"))
            continue;
        cids << p.value("cid").toString();
        images << partBytes(p);
        // Each picture part must be referred to by its content id, otherwise a mail program would
        // show it as a stray attachment.
        QVERIFY(sent.contains(QStringLiteral("cid:") + p.value("cid").toString()));
    }
    QCOMPARE(cids.size(), 2);   // one part per picture, however often it is named
    QVERIFY(images.contains(pngBytes()));
    QVERIFY(images.contains(pngBytes() + "x"));
    QVERIFY(sent.contains(QStringLiteral("http://example.org/remote.png")));
    QVERIFY(sent.contains(secret));
    QVERIFY(!sent.contains(QStringLiteral("img/logo.png")));
    // Two nested multiparts: the alternative of text and HTML, and within it the one that holds
    // the HTML with its pictures.
    QCOMPARE(m.value("boundaries").toArray().size(), 2);

    // 1 is expected when the document cannot be read as a file, be it missing, a folder or a pipe.
    // An empty path and an unknown mode give 3, and a PNG given as the document gives 101.
    QCOMPARE(smtp.ImportHtmlBody(root.filePath("missing.htm"), 6), 1);
    QCOMPARE(smtp.ImportHtmlBody(root.filePath("doc"), 6), 1);
    // A named pipe is no document: refused at once, not waited on for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("pipe.htm")).constData(), 0600), 0);
    QCOMPARE(smtp.ImportHtmlBody(root.filePath("pipe.htm"), 6), 1);
    QCOMPARE(smtp.ImportHtmlBody(QString(), 6), 3);
    QCOMPARE(smtp.ImportHtmlBody(copy, 9), 3);
    QCOMPARE(smtp.ImportHtmlBody(root.filePath("doc/img/logo.png"), 6), 101);
}

// The second column repeats the address as it stands in the source, quotes included, so that the
// test can replace exactly that piece. Where it is empty the markup only resembles a picture.
void TestSmtpComponent::picturesAsABrowserReadsThem_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("value");   // the address as the source writes it; empty: none
    QTest::newRow("plain") << QStringLiteral("<img src=\"logo.png\">") << QStringLiteral("\"logo.png\"");
    QTest::newRow("slash before the name") << QStringLiteral("<img/src=logo.png>")
                                           << QStringLiteral("logo.png");
    QTest::newRow("glued to the quote") << QStringLiteral("<img alt=\"x\"src=logo.png>")
                                        << QStringLiteral("logo.png");
    // The reference pads its number with zeros: hexadecimal 6C is "l", so the address reads
    // logo.png.
    QTest::newRow("padded reference") << QStringLiteral("<img src=\"&#x0000006C;ogo.png\">")
                                      << QStringLiteral("\"&#x0000006C;ogo.png\"");
    // &Tab; stands for a tab character, and a browser drops tabs from an address, which leaves
    // logo.png.
    QTest::newRow("tab in the name") << QStringLiteral("<img src=\"lo&Tab;go.png\">")
                                     << QStringLiteral("\"lo&Tab;go.png\"");
    QTest::newRow("background") << QStringLiteral("<table background = 'logo.png'></table>")
                                << QStringLiteral("'logo.png'");
    QTest::newRow("data-src") << QStringLiteral("<img data-src=\"logo.png\">") << QString();
    QTest::newRow("text") << QStringLiteral("<p>src=\"logo.png\"</p>") << QString();
    QTest::newRow("comment") << QStringLiteral("<!-- <img src=\"logo.png\"> -->") << QString();
    // The img tag is part of a quoted title here. A search for "<img" without parsing the
    // attributes would wrongly find it.
    QTest::newRow("attribute value") << QStringLiteral("<p title='<img src=logo.png>'>x</p>")
                                     << QString();
}

void TestSmtpComponent::picturesAsABrowserReadsThem()
{
    // The user's own document: a picture goes in wherever a browser shows one, and
    // nowhere else; only the address changes.
    QFETCH(QString, html);
    QFETCH(QString, value);
    QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("own")));
    QVERIFY(!writeFile(root.filePath("own/logo.png"), pngBytes()).isEmpty());
    const QString document = QStringLiteral("<html><body>%1</body></html>").arg(html);
    // Calls the import directly, without a component. The second argument gives the document's own
    // path, and logo.png lies in the same folder.
    const HtmlBodyImport read = HtmlBodyImport::fromBytes(
        document.toUtf8(), root.filePath("own/letter.htm"), 2, QString());
    QCOMPARE(read.status, 0);
    if (value.isEmpty()) {
        QVERIFY(read.pictures.isEmpty());
        // Without a picture the HTML must come back character for character.
        QCOMPARE(read.html, document);
        return;
    }
    QCOMPARE(read.pictures.size(), 1);
    QCOMPARE(read.pictures.first().data, pngBytes());
    // The new address is always written in double quotes, whatever quotes the source had or if it
    // had none.
    const QString cid = QStringLiteral("\"cid:") + read.pictures.first().contentId + u'"';
    // Compares the whole document, so a change anywhere outside the address fails too.
    QCOMPARE(read.html, QString(document).replace(value, cid));
}

// A picture, a document or an attachment that names a pipe or a device is refused
// at once: a pipe would block the window for ever, a device never ends.
void TestSmtpComponent::pipesAndDevicesAreNotRead()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("devices"));
    const QString pipe = root.filePath(QStringLiteral("devices/picture.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString linked = root.filePath(QStringLiteral("devices/linked.png"));
    // A symbolic link to the pipe: judging the link itself instead of the file it leads to would
    // let it through.
    QVERIFY(QFile::link(pipe, linked));
    const QString real = writeFile(root.filePath(QStringLiteral("devices/real.png")), pngBytes());
    // Names the pipe by a relative path, an absolute one and the link, and two devices as a URL
    // and as a path. The last picture is a real file and shows that the ones before it do not stop
    // the import.
    const QString html = QStringLiteral(
        "<html><body><img src=\"picture.png\"><img src=\"%1\"><img src=\"linked.png\">"
        "<img src=\"file:///dev/zero\"><img src=\"/dev/urandom\"><img src=\"real.png\">"
        "</body></html>").arg(pipe);
    const QString document = writeFile(root.filePath(QStringLiteral("devices/letter.htm")),
                                       html.toUtf8());

    // Measures the refusals together. Opening a pipe for reading waits for a writer, and none
    // comes in this test.
    QElapsedTimer clock;
    clock.start();
    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyFormat(1);
    QCOMPARE(smtp.ImportHtmlBody(document, 2), 0);
    // 10 is the code AddAttachment also gives for a missing file, while ImportHtmlBody answers 1
    // for the same pipe.
    QCOMPARE(smtp.AddAttachment(pipe, QString(), 0), 10);
    QCOMPARE(smtp.AddAttachment(QStringLiteral("/dev/zero"), QString(), 0), 10);
    QCOMPARE(smtp.ImportHtmlBody(QStringLiteral("/dev/zero"), 2), 1);
    QCOMPARE(smtp.ImportHtmlBody(pipe, 2), 1);
    QVERIFY(clock.elapsed() < 10000);

    const QJsonObject m = save(smtp, QStringLiteral("devices.eml"));
    QByteArrayList images;
    for (const QJsonValue &v : messageParts(m)) {
        if (v.toObject().value("type").toString().startsWith(QLatin1String("image/")))
            images << partBytes(v.toObject());
    }
    // Accepts any image type in the search and expects exactly the real picture, so no empty part
    // is left behind for a refused one.
    QCOMPARE(images, QByteArrayList{pngBytes()});
}

// Each row is a way for a file to be unfit as a picture, with the reason the component must
// report. The text for the missing file is the system's own error message.
void TestSmtpComponent::picturesThatCannotGoOutAreLeftOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe") << QStringLiteral("pipe")
                          << QStringLiteral("It is a pipe or a device, not a file.");
    QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("It is empty.");
    QTest::newRow("not a picture") << QStringLiteral("text")
                                   << QStringLiteral("It is not a picture.");
    QTest::newRow("missing") << QStringLiteral("missing")
                             << QStringLiteral("No such file or directory");
}

// A picture that cannot be embedded is not named in the message either: its
// address would tell every recipient about the user's folders. The component
// says which picture it left out, and why.
void TestSmtpComponent::picturesThatCannotGoOutAreLeftOut()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QDir root(m_dir.path());
    // A folder for each row, because mkfifo fails on an existing name. Its path is also what the
    // sent HTML is searched for.
    const QString folder = root.filePath(QStringLiteral("unsendable-") + kind);
    QVERIFY(root.mkpath(folder));
    const QString picture = QDir(folder).filePath(QStringLiteral("photo.png"));
    // For "missing" nothing is created, which is the case itself.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    else if (kind == QLatin1String("empty"))
        QVERIFY(!writeFile(picture, QByteArray()).isEmpty());
    else if (kind == QLatin1String("text"))
        QVERIFY(!writeFile(picture, "Dear Ann, the prices.").isEmpty());
    const QString logo = writeFile(QDir(folder).filePath(QStringLiteral("logo.png")), pngBytes());
    // The unfit picture is named twice, in an img and as a table background, and the logo once.
    // Both places must lose the address, while the logo must still go out.
    const QString html = QStringLiteral(
        "<html><body><p>Hello</p><img alt=\"photo\" src=\"file://%1\"><img src=\"logo.png\">"
        "<table background=\"%1\"><tr><td>x</td></tr></table></body></html>").arg(picture);
    const QString document = writeFile(QDir(folder).filePath(QStringLiteral("letter.htm")),
                                       html.toUtf8());

    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyFormat(1);
    QCOMPARE(smtp.ImportHtmlBody(document, 6), 0);
    // One entry although two places name the file, with its full path and the reason.
    QCOMPARE(smtp.picturesLeftOut(), (QList<HtmlBodyImport::LeftOut>{{picture, reason}}));

    const QJsonObject m = save(smtp, QStringLiteral("unsendable-") + kind + ".eml");
    QStringList types;
    for (const QJsonValue &v : messageParts(m))
        types << v.toObject().value("type").toString();
    // The logo accounts for the single image part, and the order is text before HTML, as a
    // multipart/alternative goes from the simplest form to the richest.
    QCOMPARE(types, (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                                 QStringLiteral("image/png")}));
    const QString sent = partOfType(m, "text/html").value("text").toString();
    QVERIFY2(!sent.contains(folder), qPrintable(sent));
    // The img keeps its other attributes and loses src. Of the two blanks, one stood before the
    // attribute and the other takes its place.
    QVERIFY2(sent.contains(QStringLiteral("<img alt=\"photo\"  >")), qPrintable(sent));

    // The list belongs to the message, so a reset must clear it, or the next message would report
    // pictures it does not contain.
    smtp.ResetMessage(3);
    QVERIFY(smtp.picturesLeftOut().isEmpty());
}

// Checks the form of a boundary with a given prefix, with none, and with prefixes that cannot be
// used in a boundary.
void TestSmtpComponent::boundaryPrefix()
{
    SmtpComponent smtp;
    smtp.setBoundaryPrefix(QStringLiteral("K3M5Q7R2T9"));
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyText(QStringLiteral("body"));
    QCOMPARE(smtp.AddAttachment(m_textFile, QString(), 0), 0);
    QCOMPARE(smtp.AddAttachment(m_binary, QString(), 0), 0);
    const QJsonObject m = save(smtp, QStringLiteral("boundary.eml"));
    const QJsonArray boundaries = m.value("boundaries").toArray();
    QCOMPARE(boundaries.size(), 1);
    // The prefix is followed by a three-digit number and 16 random hexadecimal digits. The single
    // multipart of this message has the number 001.
    static const QRegularExpression shape(QStringLiteral("^----=_K3M5Q7R2T9_001_[0-9a-f]{16}$"));
    QVERIFY2(shape.match(boundaries.at(0).toString()).hasMatch(), qPrintable(boundaries.at(0).toString()));

    SmtpComponent plain;
    plain.setBodyFormat(1);
    const QString doc = writeFile(m_dir.filePath(QStringLiteral("b.htm")), "<p>x</p>");
    QCOMPARE(plain.ImportHtmlBody(doc, 6), 0);
    plain.AddAttachment(m_textFile, QString(), 0);
    const QJsonObject n = save(plain, QStringLiteral("boundary2.eml"));
    // HTML with a text part and an attachment make two multiparts, one inside the other, and both
    // must use the default prefix.
    QCOMPARE(n.value("boundaries").toArray().size(), 2);
    for (const QJsonValue &b : n.value("boundaries").toArray())
        QVERIFY(b.toString().startsWith(QLatin1String("----=_NextPart_")));

    // A prefix with anything but boundary characters, or too long for a
    // boundary, is not taken: the multipart stays whole with our own.
    for (const QString &bad : {QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("a b"),
                               QStringLiteral("x\"y"), QStringLiteral("semi;colon"),
                               QString(44, u'A')}) {
        // The last prefix is one character too long: "----=_", 44 characters, "_001_" and 16
        // digits make 71, where RFC 2046 allows 70. With 43 characters a prefix just fits.
        SmtpComponent odd;
        odd.setBoundaryPrefix(bad);
        odd.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
        odd.setBodyText(QStringLiteral("body"));
        QCOMPARE(odd.AddAttachment(m_binary, QString(), 0), 0);
        const QJsonObject o = save(odd, QStringLiteral("boundary-odd.eml"));
        // A boundary that is not quoted or not matched in the body shows up as a defect or as a
        // missing multipart, so both are checked along with the attachment's bytes.
        QCOMPARE(o.value("defects").toArray().size(), 0);
        QCOMPARE(o.value("boundaries").toArray().size(), 1);
        QVERIFY2(o.value("boundaries").toArray().at(0).toString().startsWith(
                     QLatin1String("----=_NextPart_")), qPrintable(bad));
        QCOMPARE(partBytes(attachmentNamed(o, QStringLiteral("data.bin"))), binaryData());
    }
}

// Sends two messages from one component and shows what ResetMessage(3) clears and what it keeps.
void TestSmtpComponent::resetAndHeaders()
{
    SmtpComponent smtp;
    smtp.setFromAddress(QStringLiteral("me@example.org"));
    smtp.setPriority(QStringLiteral("1"));
    smtp.AddHeader(QStringLiteral("Disposition-Notification-To"), QStringLiteral("me@example.org"));
    smtp.AddRecipient(QStringLiteral("One"), QStringLiteral("one@example.org"), 1);
    smtp.setSubject(QStringLiteral("First"));
    smtp.setBodyText(QStringLiteral("first body"));
    smtp.AddAttachment(m_textFile, QString(), 0);
    QJsonObject m = save(smtp, QStringLiteral("first.eml"));
    // The one priority value becomes two headers, since mail programs differ in which one they
    // read.
    QCOMPARE(headerValues(m, "X-Priority"), QStringList{"1"});
    QCOMPARE(headerValues(m, "Importance"), QStringList{"High"});
    // X-Sender and X-Receiver carry the envelope addresses without display names. They are written
    // unless the option flag set for the second message turns them off.
    QCOMPARE(headerValues(m, "X-Sender"), QStringList{"me@example.org"});
    QCOMPARE(headerValues(m, "X-Receiver"), QStringList{"one@example.org"});
    QCOMPARE(smtp.envelopeRecipients(), QStringList{"one@example.org"});
    const QString firstId = headerValues(m, "Message-ID").value(0);

    // Recipients, subject, body and attachments go with the reset, while the sender address and
    // the headers from AddHeader stay.
    smtp.ResetMessage(3);
    smtp.AddRecipient(QStringLiteral("Two"), QStringLiteral("two@example.org"), 1);
    smtp.setOptionFlags(SmtpComponent::NoSenderReceiverHeaders);
    smtp.setBodyText(QStringLiteral("second body"));
    m = save(smtp, QStringLiteral("second.eml"));
    // The reader gives null for a header that is not there. An empty subject field would be an
    // empty string and fail this check.
    QVERIFY(m.value("subject").isNull());
    // A single text part at the top level also shows that the first message's attachment is gone.
    QCOMPARE(m.value("type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(headerValues(m, "To"), QStringList{"Two <two@example.org>"});
    QCOMPARE(headerValues(m, "Disposition-Notification-To"), QStringList{"me@example.org"});
    QVERIFY(headerValues(m, "X-Sender").isEmpty());
    QVERIFY(headerValues(m, "X-Receiver").isEmpty());
    // Each message needs an id of its own, or a mail server may take the second for a copy of the
    // first and drop it.
    QVERIFY(headerValues(m, "Message-ID").value(0) != firstId);
    QCOMPARE(smtp.envelopeFrom(), QStringLiteral("me@example.org"));
    QCOMPARE(smtp.envelopeRecipients(), QStringList{"two@example.org"});

    // What is saved is byte for byte what goes out.
    QFile file(m_dir.filePath(QStringLiteral("second.eml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), smtp.messageBytes());
}

// A missing file, an empty path and a folder all give 10. The message built afterwards shows that
// a refused attachment leaves the component usable.
void TestSmtpComponent::attachmentErrors()
{
    SmtpComponent smtp;
    QCOMPARE(smtp.AddAttachment(m_dir.filePath(QStringLiteral("none.bin")), QString(), 0), 10);
    QCOMPARE(smtp.AddAttachment(QString(), QString(), 0), 10);
    QCOMPARE(smtp.AddPlainAttachment(m_dir.path(), 0), 10);
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyText(QStringLiteral("still usable"));
    const QJsonObject m = save(smtp, QStringLiteral("errors.eml"));
    QCOMPARE(plainLines(partOfType(m, "text/plain").value("text").toString()),
             QStringLiteral("still usable"));
    // SaveMessage does not create folders, and reports a path it cannot open with the same number,
    // 10.
    QCOMPARE(smtp.SaveMessage(m_dir.filePath(QStringLiteral("no/such/folder/x.eml"))), 10);
}

// Wraps at 40 characters and checks that the words and the body's own line break survive.
void TestSmtpComponent::wrapLength()
{
    // The sentence has 61 characters with its blank, so six of them make 366 and need at least ten
    // lines of 40. The check for more than 8 lines shows that wrapping took place at all.
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog again and again. ").repeated(6);
    // Quoted-printable may add soft line breaks of its own, which vanish on decoding. Running both
    // encodings shows that the wrap itself is a real line break in each.
    for (int encoding : {0, 1}) {
        SmtpComponent smtp;
        smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
        smtp.setContentEncoding(encoding);
        smtp.setWrapLength(40);
        smtp.setBodyText(words + QStringLiteral("\r\nshort line"));
        const QJsonObject m = save(smtp, QStringLiteral("wrap.eml"));
        const QStringList lines = plainLines(partOfType(m, "text/plain").value("text").toString()).split(u'\n');
        QVERIFY(lines.size() > 8);
        for (const QString &line : lines)
            QVERIFY2(line.size() <= 40, qPrintable(line));
        // The short line stands alone: the rest of the paragraph before it must not be joined to
        // it.
        QCOMPARE(lines.last(), QStringLiteral("short line"));
        // simplified() turns each run of white space into one blank, so this compares the words
        // and their order but not where the lines break.
        QCOMPARE(lines.join(u' ').simplified(), (words + QStringLiteral("short line")).simplified());
    }
}

void TestSmtpComponent::headerCharsets()
{
    // Display names and attachment file names are encoded by the component: in the
    // message charset, or in UTF-8 with the extended-charsets flag or where the
    // message charset cannot hold them.
    const QString file = writeFile(m_dir.filePath(QStringLiteral("Prüfung été.txt")), "x\r\n");
    // Runs the same message without and with the flag. The sender's name fits iso-8859-1 and shows
    // the difference, while the Cyrillic recipient does not fit and needs UTF-8 both times.
    for (int flags : {0, 0x10}) {
        SmtpComponent smtp;
        smtp.setCharSet(QStringLiteral("iso-8859-1"));
        if (flags)
            smtp.setOptionFlags(flags);
        smtp.setFromName(QStringLiteral("José Núñez"));
        smtp.setFromAddress(QStringLiteral("jose@example.org"));
        smtp.AddRecipient(QStringLiteral("Влад"), QStringLiteral("vlad@example.org"), 1);
        smtp.setBodyText(QStringLiteral("body"));
        QCOMPARE(smtp.AddAttachment(file, QString(), 0), 0);
        // The charset of an encoded word is gone once the reader has decoded it, so it is looked
        // up in the raw bytes.
        const QByteArray bytes = smtp.messageBytes();
        QCOMPARE(bytes.contains("From: =?iso-8859-1?"), flags == 0);
        QCOMPARE(bytes.contains("From: =?utf-8?"), flags != 0);
        QVERIFY(bytes.contains("To: =?utf-8?"));
        const QJsonObject m = save(smtp, QStringLiteral("names.eml"));
        QCOMPARE(headerValues(m, "From"), QStringList{"José Núñez <jose@example.org>"});
        QCOMPARE(headerValues(m, "To"), QStringList{"Влад <vlad@example.org>"});
        // The part is found by its decoded file name, so a name encoded wrongly gives an empty
        // object and fails here.
        QCOMPARE(attachmentNamed(m, QStringLiteral("Prüfung été.txt")).value("base64").toString(),
                 QString::fromLatin1(QByteArray("x\r\n").toBase64()));
    }
}

void TestSmtpComponent::textBeyondCharset()
{
    // Text the charset cannot hold keeps its characters: plain text goes in UTF-8,
    // HTML keeps the charset and writes character references.
    SmtpComponent text;
    // "café" fits the charset but the two kanji do not. The charset changes for the whole part, as
    // a text part can have only one.
    text.setCharSet(QStringLiteral("iso-8859-1"));
    text.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    text.setBodyText(QStringLiteral("café 日本"));
    QJsonObject m = save(text, QStringLiteral("beyond-text.eml"));
    QCOMPARE(partOfType(m, "text/plain").value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(plainLines(partOfType(m, "text/plain").value("text").toString()), QStringLiteral("café 日本"));

    SmtpComponent html;
    html.setCharSet(QStringLiteral("iso-8859-1"));
    html.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    const QString doc = writeFile(m_dir.filePath(QStringLiteral("beyond.htm")),
                                  QStringLiteral("<p>café 日本 😀</p>").toUtf8());
    // Importing alone makes this an HTML message, without a call of setBodyFormat.
    QCOMPARE(html.ImportHtmlBody(doc, 2), 0);
    m = save(html, QStringLiteral("beyond-html.eml"));
    const QJsonObject part = partOfType(m, "text/html");
    QCOMPARE(part.value("charset").toString(), QStringLiteral("iso-8859-1"));
    // "é" is in iso-8859-1 and stays a character. The others become decimal references by code
    // point, U+65E5 as 26085, and the emoji as the single number 128512 and not as two surrogate
    // halves.
    QVERIFY(part.value("text").toString().contains(QStringLiteral("café &#26085;&#26412; &#128512;")));
}

// The last column says whether MIME headers are expected. Text beyond ASCII in the subject alone
// is enough for them, although the body could do without.
void TestSmtpComponent::plainMessages_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("mimeHeaders");
    QTest::newRow("ASCII") << "Spring news" << "Dear reader,\r\nthe news.\r\n" << false;
    QTest::newRow("text beyond ASCII in the body")
        << "Spring news" << "Gr\u00fc\u00dfe aus K\u00f6ln\r\n" << true;
    QTest::newRow("text beyond ASCII in the subject")
        << "Fr\u00fchling" << "Dear reader,\r\n" << true;
}

// Advanced\Encoding "Plain": a non-MIME message, its attachment uuencoded in the
// text. MIME headers only where other text would be unreadable without them.
void TestSmtpComponent::plainMessages()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(bool, mimeHeaders);
    SmtpComponent smtp;
    // Makes the message a non-MIME one. The encoding set further down is 2, yet the ASCII row must
    // still go out without any content headers.
    smtp.setPlainMessage(true);
    smtp.setFromName(QStringLiteral("Sender"));
    smtp.setFromAddress(QStringLiteral("sender@example.org"));
    smtp.AddRecipient(QStringLiteral("Ann"), QStringLiteral("ann@example.org"), 1);
    smtp.setCharSet(QStringLiteral("Windows-1252"));
    smtp.setContentEncoding(2);
    smtp.setSubject(subject);
    smtp.setBodyFormat(0);
    smtp.setBodyText(body);
    QCOMPARE(smtp.AddPlainAttachment(m_binary, 0), 0);
    const QJsonObject m = save(smtp, QStringLiteral("plain.eml"));
    QVERIFY(!m.isEmpty());
    QCOMPARE(m.value("defects").toArray().size(), 0);
    QVERIFY(m.value("longest_line").toInt() <= 998);
    QCOMPARE(m.value("subject").toString(), subject);

    // Collects the names of the MIME headers in lower case and sorts them, so neither their order
    // nor their spelling in the message matters.
    QStringList mime;
    for (const QJsonValue &h : m.value("headers").toArray()) {
        const QString name = h.toArray().at(0).toString().toLower();
        if (name == QLatin1String("mime-version") || name.startsWith(QLatin1String("content-")))
            mime << name;
    }
    mime.sort();
    if (mimeHeaders) {
        // Either all three headers are there or none. A charset without the version header, for
        // one, would leave a reader guessing.
        QCOMPARE(mime, (QStringList{"content-transfer-encoding", "content-type", "mime-version"}));
        QCOMPARE(partOfType(m, "text/plain").value("charset").toString(),
                 QStringLiteral("windows-1252"));
    } else {
        QCOMPARE(mime, QStringList());
    }
    const QJsonObject text = partOfType(m, "text/plain");
    // The uuencoded block follows the body in the same text, so the body is compared as its
    // beginning.
    QVERIFY(plainLines(text.value("text").toString()).startsWith(plainLines(body)));
    QCOMPARE(partBytes(QJsonObject{{"base64", text.value("uudecoded")}}), binaryData());
}

// Crosses seven wrap lengths with five file names into 35 rows. An empty charset means the row
// does not check it.
void TestSmtpComponent::plainAttachments_data()
{
    QTest::addColumn<int>("wrap");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("charset");     // of the text part
    // A full uuencoded line has 61 characters, one for the length and 60 for 45 bytes. Wraps of 60
    // and 61 stand on either side of that, the shorter ones would cut the block and 0 means no
    // wrapping.
    const QList<int> wraps = {0, 20, 32, 60, 61, 128, 200};
    // Long names, names with blanks and names beyond ASCII all stand on the "begin" line. The last
    // one does not fit Windows-1252 and takes the whole text to UTF-8 with it.
    const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("Prüfbericht €.txt"), QStringLiteral("windows-1252")},
        {QStringLiteral("report.bin"), QString()},
        {QStringLiteral("Quarterly figures and the notes that go with them, "
                        "for the board meeting of the spring.csv"), QString()},
        {QStringLiteral("Größe ") + QString(90, u'é') + QStringLiteral(".txt"),
         QStringLiteral("windows-1252")},
        {QStringLiteral("報告 😀.txt"), QStringLiteral("utf-8")},
    };
    // Unencoded and quoted-printable text in turn.
    int encoding = 0;
    for (int wrap : wraps) {
        for (const auto &[name, charset] : names) {
            QTest::addRow("wrap %d, enc %d, %s", wrap, encoding, qPrintable(name.left(24)))
                << wrap << name << encoding << charset;
            // The names are odd in number, so one that goes unencoded at one wrap length goes
            // quoted-printable at the next. Each name is therefore tried in both encodings.
            encoding = 1 - encoding;
        }
    }
}

// Attachments the plain (uuencoded) way, as the support request and the "Plain"
// mode send them: whatever the wrap length, Python's binascii reads back every
// byte and the name, and the name goes in the text's own charset.
void TestSmtpComponent::plainAttachments()
{
    QFETCH(int, wrap);
    QFETCH(QString, fileName);
    QFETCH(int, encoding);
    QFETCH(QString, charset);
    QByteArray data = binaryData();
    // Adds runs of one byte value, the highest and a letter. The total of 3269 bytes is 72 lines
    // of 45 and a rest of 29, so the last line is a short one whose final group has to be padded.
    data += QByteArray(200, '\xff') + QByteArray(61, 'a');
    const QString path = writeFile(m_dir.filePath(fileName), data);
    QVERIFY(!path.isEmpty());
    const QString second = writeFile(m_dir.filePath(QStringLiteral("b.txt")), "second\n");
    const QString words = QStringLiteral("Dear reader, the figures of the spring are attached. ")
                              .repeated(5);

    SmtpComponent smtp;
    smtp.setPlainMessage(true);
    smtp.setFromName(QStringLiteral("Sender"));
    smtp.setFromAddress(QStringLiteral("sender@example.org"));
    smtp.AddRecipient(QStringLiteral("Ann"), QStringLiteral("ann@example.org"), 1);
    smtp.setCharSet(QStringLiteral("Windows-1252"));
    smtp.setContentEncoding(encoding);
    // For 0 the setter is not called, which leaves the component at its default and the text
    // unwrapped.
    if (wrap)
        smtp.setWrapLength(wrap);
    smtp.setSubject(QStringLiteral("Report"));
    smtp.setBodyFormat(0);
    smtp.setBodyText(words);
    QCOMPARE(smtp.AddPlainAttachment(path, 0), 0);
    QCOMPARE(smtp.AddPlainAttachment(second, 0), 0);
    const QJsonObject m = save(smtp, QStringLiteral("plain-attachment.eml"));
    QVERIFY(!m.isEmpty());
    QCOMPARE(m.value("defects").toArray().size(), 0);
    QVERIFY(m.value("longest_line").toInt() <= 998);
    const QJsonObject text = partOfType(m, "text/plain");
    if (!charset.isEmpty())
        QCOMPARE(text.value("charset").toString(), charset);
    const QJsonArray blocks = text.value("uublocks").toArray();
    // Two files make two blocks one after the other. The second must start on a line of its own
    // after the first one's end line.
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0).toObject().value("error").toString(), QString());
    QCOMPARE(blocks.at(0).toObject().value("name").toString(), fileName);
    QCOMPARE(partBytes(blocks.at(0).toObject()), data);
    QCOMPARE(blocks.at(1).toObject().value("name").toString(), QStringLiteral("b.txt"));
    QCOMPARE(partBytes(blocks.at(1).toObject()), QByteArray("second\n"));

    // The text before the blocks is wrapped, and only it.
    const QString body = plainLines(text.value("text").toString());
    // Takes the text before the first "begin" line. The two blocks have been found by now, so that
    // line is known to exist.
    const QStringList lines = body.left(body.indexOf(QLatin1String("\nbegin 644 "))).split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(wrap == 0 || line.size() <= wrap, qPrintable(line));
    // The wrap may turn blanks into line breaks but must not lose or double a word.
    QCOMPARE(lines.join(u' ').simplified(), words.simplified());
}

// Each character here is more than one UTF-16 unit and, except for the plain emoji, more than one
// code point. Cutting between units or between code points would both damage one of them.
void TestSmtpComponent::wrapKeepsCharactersWhole_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<QString>("charset");
    const QList<std::pair<const char *, QString>> characters = {
        {"emoji", QStringLiteral("😀")},
        {"letter and combining accent", QStringLiteral("e\u0301")},
        {"letter and two combining marks", QStringLiteral("a\u0308\u0323")},
        {"family of joined emoji", QStringLiteral("👩\u200d👩\u200d👧")},
        {"flag", QStringLiteral("🇩🇪")},
        {"Hangul syllable in parts", QStringLiteral("\u1100\u1161\u11a8")},
    };
    for (const auto &[label, character] : characters) {
        for (int wrap : {20, 40}) {
            // Windows-1252 cannot hold these characters, so that row takes the way by which the
            // text changes to UTF-8.
            for (const QString &charset : {QStringLiteral("utf-8"), QStringLiteral("Windows-1252")})
                QTest::addRow("%s, wrap %d, %s", label, wrap, qPrintable(charset))
                    << character << wrap << charset;
        }
    }
}

// A character as the user sees it is never cut by the wrap, at whatever place of
// the line it stands: it comes back whole on one line. One message holds a line
// for each place.
void TestSmtpComponent::wrapKeepsCharactersWhole()
{
    QFETCH(QString, character);
    QFETCH(int, wrap);
    QFETCH(QString, charset);
    QStringList body;
    // Moves the character from the first column to past the wrap, with three kinds of text after
    // it: a word, words with blanks and an unbroken run. For a wrap of 20 that makes 22 places and
    // 66 lines.
    for (int before = 0; before <= wrap + 1; ++before) {
        for (const QString &after : {QStringLiteral("end"), QStringLiteral(" end of it"),
                                     QString(wrap, u'y')})
            body << QString(before, u'x') + character + after;
    }
    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setCharSet(charset);
    smtp.setContentEncoding(1);
    smtp.setWrapLength(wrap);
    smtp.setBodyText(body.join(QLatin1String("\r\n")));
    const QJsonObject m = save(smtp, QStringLiteral("wrap-whole.eml"));
    const QString text = plainLines(partOfType(m, "text/plain").value("text").toString());
    // Half a surrogate pair would come back as a question mark or as U+FFFD, and the input holds
    // neither.
    QVERIFY(!text.contains(u'?') && !text.contains(QChar::ReplacementCharacter));
    // Each body line holds the character once, so the count must equal the number of lines before
    // wrapping.
    QCOMPARE(text.count(character), body.size());
    for (const QString &line : text.split(u'\n')) {
        // The character counts as one; no piece of it stands apart.
        const qsizetype length = line.size() - line.count(character) * (character.size() - 1);
        QVERIFY2(length <= wrap, qPrintable(line));
        QString rest = line;
        rest.remove(character);
        // Once the whole characters are removed only ASCII may remain. A mark, joiner or half flag
        // cut off from its character would be left over here.
        for (const QChar c : std::as_const(rest))
            QVERIFY2(c.unicode() < 0x80, qPrintable(line));
    }
    // Lines without a blank are cut, not shortened.
    QString joined = text;
    // Blanks go from both sides, since a wrap at a blank may replace it with the line break.
    joined.remove(u'\n').remove(u' ');
    QString whole = body.join(QString());
    QCOMPARE(joined, whole.remove(u' '));
}

// The last column says whether the character fits. Some of the rows that do not are ones for which
// converters disagree, so a conversion that succeeds is not enough of a test.
void TestSmtpComponent::charsetRoundTrip_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("fits");
    QTest::newRow("euro in Big5") << "big5" << "€" << false;
    QTest::newRow("C1 control in EUC-JP") << "euc-jp" << "\u0085" << false;
    QTest::newRow("C1 control in EUC-KR") << "euc-kr" << "\u0085" << false;
    QTest::newRow("yen sign in EUC-JP") << "euc-jp" << "¥" << false;
    QTest::newRow("Han in Big5") << "big5" << "中" << true;
    QTest::newRow("ETEN addition in Big5") << "big5" << "\u7881" << false;
    QTest::newRow("kanji in EUC-JP") << "euc-jp" << "語" << true;
    QTest::newRow("half-width katakana in EUC-JP") << "euc-jp" << "\uff76" << true;
    QTest::newRow("JIS X 0212 in EUC-JP") << "euc-jp" << "\u4e02" << true;
    QTest::newRow("Hangul in EUC-KR") << "euc-kr" << "한" << true;
    QTest::newRow("euro in Windows-1252") << "Windows-1252" << "€" << true;
    QTest::newRow("kanji in ISO-2022-JP") << "iso-2022-jp" << "語" << true;
}

// A character fits a charset only when its bytes read back as that character,
// by the charset's standard readers too (Python's codecs here): otherwise HTML
// writes a character reference and text goes in UTF-8.
void TestSmtpComponent::charsetRoundTrip()
{
    QFETCH(QString, charset);
    QFETCH(QString, character);
    QFETCH(bool, fits);
    const QString sample = QStringLiteral("A ") + character + QStringLiteral(" b");
    // Asks the codec directly first. The two messages that follow must reach the same decision for
    // the text part and for the HTML part.
    QCOMPARE(CharsetCodec::encode(sample, charset).has_value(), fits);

    SmtpComponent text;
    text.setCharSet(charset);
    text.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    text.setBodyText(sample);
    QJsonObject m = save(text, QStringLiteral("round-trip.eml"));
    QJsonObject part = partOfType(m, "text/plain");
    // When the character does not fit, the text part gives up the charset to keep the character,
    // whereas the HTML part below keeps the charset in both cases.
    QCOMPARE(part.value("charset").toString(), fits ? charset.toLower() : QStringLiteral("utf-8"));
    QCOMPARE(plainLines(part.value("text").toString()), sample);
    QCOMPARE(part.value("defects").toArray().size(), 0);

    SmtpComponent html;
    html.setCharSet(charset);
    html.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    const QString doc = writeFile(m_dir.filePath(QStringLiteral("round-trip.htm")),
                                  (QStringLiteral("<p>") + sample + QStringLiteral("</p>")).toUtf8());
    QCOMPARE(html.ImportHtmlBody(doc, 2), 0);
    m = save(html, QStringLiteral("round-trip-html.eml"));
    part = partOfType(m, "text/html");
    QCOMPARE(part.value("charset").toString(), charset.toLower());
    QCOMPARE(part.value("defects").toArray().size(), 0);
    // The number is the code point in decimal, so the euro sign gives "&#8364;".
    const QString reference = QStringLiteral("&#%1;").arg(character.toUcs4().value(0));
    // Without a fit only "A " and the reference are looked for, which is enough to show that the
    // character was not replaced by something else.
    QVERIFY2(part.value("text").toString().contains(fits ? sample : QStringLiteral("A ") + reference),
             qPrintable(part.value("text").toString()));
}

// The expected text ends with a line end because toText is called directly, without the trimming
// that plainLines does elsewhere.
void TestSmtpComponent::linkTargets_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("target beside the text")
        << "<p>See our <a href=\"https://example.org/x\">offer</a>.</p>"
        << "See our offer <https://example.org/x>.\n";
    // The target is not repeated when the link's text already shows it, and the same holds for a
    // mail address.
    QTest::newRow("text that is the target")
        << "<a href='https://example.org/x'>https://example.org/x</a>" << "https://example.org/x\n";
    // A mailto link gives the bare address: the scheme and the subject behind the question mark
    // are left out.
    QTest::newRow("mailto with a text")
        << "<a href=\"mailto:news@example.org?subject=Stop\">Unsubscribe</a>"
        << "Unsubscribe <news@example.org>\n";
    QTest::newRow("mailto that is the address")
        << "<a href=\"mailto:news@example.org\">news@example.org</a>" << "news@example.org\n";
    // The &amp; of the attribute is decoded, so the target in the text is one that can be opened
    // as it stands.
    QTest::newRow("entities in the target and markup in the text")
        << "<a class=x href=\"https://example.org/?a=1&amp;b=2\"><b>Buy</b> now</a>"
        << "Buy now <https://example.org/?a=1&b=2>\n";
    // A picture leaves no text for the link, so the target stands alone and without angle
    // brackets.
    QTest::newRow("a picture as the link")
        << "<a href=\"https://example.org/\"><img src=\"x.png\"></a>" << "https://example.org/\n";
    QTest::newRow("anchor within the page") << "<a href=\"#top\">Top</a>" << "Top\n";
    QTest::newRow("no target") << "<a name=\"top\">Top</a>" << "Top\n";
}

// The generated text part keeps each link's target, so that a reader of the text
// alone can still follow it.
void TestSmtpComponent::linkTargets()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(HtmlBodyImport::toText(html), text);
}

// Documents for which cutting out everything between "<" and ">" gives the wrong text. No row
// expects a line end at the end, since the test trims it.
void TestSmtpComponent::textPartOfTheParsedDocument_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("alternate text with >")
        << "<p>Our offer</p><img src=\"x.png\" alt=\"Prices > 5 EUR\"><p>Bye</p>"
        << "Our offer\n\nBye";
    QTest::newRow("link title with >")
        << "<a title=\"a > b\" href=\"https://example.org/\">Shop</a> now"
        << "Shop <https://example.org/> now";
    QTest::newRow("comment with >") << "<p>One<!-- x > y --> two</p>" << "One two";
    QTest::newRow("named references")
        << "<p>Caf&eacute; &hearts; &lt;b&gt;&nbsp;&amp;</p>" << "Caf\u00e9 \u2665 <b> &";
    // The li, td and tr elements have no end tags, so the parser has to close them. Items become
    // lines with a star, and cells are separated by a tab.
    QTest::newRow("list and table")
        << "<ul><li>one<li>two</ul><table><tr><td>a<td>b</table>" << "* one\n* two\n\na\tb";
}

// The text part is the text a reader sees of the parsed document: a tag ends
// where the parser says, not at the first ">" of a quoted attribute.
void TestSmtpComponent::textPartOfTheParsedDocument()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    // The declaration in front names the charset of the file's bytes. It must leave no trace in
    // the text.
    const QString doc = writeFile(m_dir.filePath(QStringLiteral("text-part.htm")),
                                  "<meta charset=\"utf-8\">" + html.toUtf8());
    QCOMPARE(smtp.ImportHtmlBody(doc, 6), 0);
    const QJsonObject m = save(smtp, QStringLiteral("text-part.eml"));
    QCOMPARE(plainLines(partOfType(m, "text/plain").value("text").toString()), text);
}

// A file its owner made read-only stays as it is, even for root, as with the editor.
void TestSmtpComponent::readOnlyFileKept()
{
    const QString path = writeFile(m_dir.filePath(QStringLiteral("locked.eml")), "keep me");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyText(QStringLiteral("body"));
    // Refused because of the permission bits. A check that only tried to open the file would
    // succeed for root and overwrite it.
    QCOMPARE(smtp.SaveMessage(path), int(SmtpComponent::FileOpenError));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    // With the owner's write bit back the same save succeeds, which shows that the permission was
    // the reason for the refusal.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(smtp.SaveMessage(path), 0);
}

// On a full disk the save fails and the message saved before stays whole.
void TestSmtpComponent::fullDiskKeepsTheOldFile()
{
    FullDisk disk;
    // Where the small disk cannot be mounted the test is skipped with the reason given and does
    // not count as failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString path = disk.filePath(QStringLiteral("first.eml"));
    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyText(QStringLiteral("The first message."));
    QCOMPARE(smtp.SaveMessage(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first message is kept as read from the file, which is what has to be found there again
    // after the failed save.
    const QByteArray first = file.readAll();
    // Closed so that the same object can be opened again. The later read then sees the file that
    // stands under the name after the failed save.
    file.close();

    QVERIFY(disk.fill());
    smtp.setBodyText(QStringLiteral("A second message, which does not fit."));
    // The failure must be reported as well, or the user would take the new message for saved.
    QCOMPARE(smtp.SaveMessage(path), int(SmtpComponent::FileOpenError));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), first);
    disk.empty();
}

// No header line passes the 998 characters of RFC 5322, whatever the lengths
// of a display name or an address.
void TestSmtpComponent::longNamesFold()
{
    // Longer than a whole line may be and without a blank to fold at, so the name can only go in
    // several encoded words.
    const QString name = QString(1200, u'N');
    // 600 + 1 + 600 characters and "@example.org" make 1213, so the address alone is too long for
    // a line. It is no encoded text, and what comes back of it is not checked here.
    const QString address = QString(600, u'a') + u'.' + QString(600, u'b') + QStringLiteral("@example.org");
    SmtpComponent smtp;
    smtp.setFromName(name);
    smtp.setFromAddress(QStringLiteral("sender@example.org"));
    smtp.AddRecipient(name + QStringLiteral(" Reader"), address, 1);
    smtp.setBodyText(QStringLiteral("body"));
    const QJsonObject m = save(smtp, QStringLiteral("long-names.eml"));
    QVERIFY(!m.isEmpty());
    QVERIFY2(m.value("longest_line").toInt() <= 998,
             qPrintable(QString::number(m.value("longest_line").toInt())));
    // The name goes as encoded words, between which RFC 2047 ignores the blanks;
    // Python's reader of address headers keeps them, so they are left out here.
    QVERIFY(headerValues(m, "From").value(0).remove(u' ').startsWith(name));
    // The blank before "Reader" is removed together with those between the encoded words, so the
    // expected name is written without it.
    QVERIFY(headerValues(m, "To").value(0).remove(u' ').startsWith(name + QStringLiteral("Reader")));
}


namespace {

// A message with what differs from one writing to the next made alike: its
// Message-ID and Date, its boundaries' random part, and its content ids (numbered
// in order of appearance).
QByteArray comparable(QByteArray message)
{
    // Three alternatives: a whole Message-ID or Date line, the random end of a boundary, and a
    // content id. The boundary pattern knows only the prefix "Run", so messages compared through
    // this function must set it. The multiline option lets "^" match at each line's start.
    static const QRegularExpression varying(QStringLiteral(
        "^(Message-ID|Date): [^\\r]*\\r\\n|(_Run_\\d{3}_)[0-9a-f]{16}"
        "|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}@postrider"),
        QRegularExpression::MultilineOption);
    // Latin-1 gives one character for each byte and back, so bytes of any charset pass through
    // unchanged.
    QString text = QString::fromLatin1(message);
    QString out;
    QStringList ids;
    qsizetype last = 0;
    auto it = varying.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // Group 2 is filled only for a boundary, whose fixed part is kept so that its number still
        // counts in the comparison.
        if (!m.captured(2).isEmpty()) {
            out += m.captured(2) + QStringLiteral("RANDOM");
        } else if (m.captured(0).endsWith(QLatin1String("@postrider"))) {
            // An id gets the number of its first appearance and keeps it. The HTML and the header
            // of the picture part must therefore still agree: two swapped pictures would give
            // different numbers.
            if (!ids.contains(m.captured(0)))
                ids.append(m.captured(0));
            // A Message-ID line does not reach this branch, as its match ends with the CR LF.
            // Nothing is written for it or for Date, so both lines drop out.
            out += QStringLiteral("ID%1").arg(ids.indexOf(m.captured(0)));
        }
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out.toLatin1();
}

} // namespace

void TestSmtpComponent::laterMessagesOfARun()
{
    // One component sends a run's messages one after another and keeps what
    // does not change between them; each message must still be the one a fresh
    // component builds from the same files and values, whatever changed.
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("run/img"));
    const QString logo = writeFile(root.filePath("run/img/logo.png"), pngBytes());
    // Only the path: the file is written later in the test, so the first two messages name a
    // picture that does not exist.
    const QString later = root.filePath("run/img/later.png");
    const QString binary = writeFile(root.filePath("run/data.bin"), binaryData());
    const QString notes = writeFile(root.filePath("run/notes.txt"), "Line one\r\nLine two\r\n");
    const QString document = root.filePath("run/letter.htm");
    // The paragraph that shows src="img/logo.png" as text must stay as it is, although the same
    // characters are an address in the img tag.
    const QString letter = QStringLiteral(
        "<html><body><p>Dear $*Name*$,</p><img src=\"img/logo.png\"><img src=img/later.png>"
        "<p>See src=\"img/logo.png\"</p><p><a href=\"https://example.org/\">Our offer</a> in "
        "$*City*$.</p></body></html>");
    QVERIFY(!writeFile(document, letter.toUtf8()).isEmpty());
    QVERIFY(!logo.isEmpty() && !binary.isEmpty() && !notes.isEmpty());

    // Writes one message the same way for the reused and the fresh component, starting with a
    // reset. An empty result means that the document could not be imported.
    auto build = [&](SmtpComponent &smtp, const QString &name, const QString &city) {
        smtp.ResetMessage(3);
        smtp.setBoundaryPrefix(QStringLiteral("Run"));
        // Unencoded, so that no soft line break cuts a content id.
        smtp.setContentEncoding(0);
        smtp.setContentEncoding2(0);
        smtp.setFromAddress(QStringLiteral("a@example.org"));
        smtp.AddRecipient(name, QStringLiteral("b@example.org"), 1);
        smtp.setSubject(QStringLiteral("Offer for ") + name);
        smtp.AddAttachment(binary, QString(), SmtpComponent::AttachBase64);
        smtp.AddAttachment(notes, QString(), SmtpComponent::AttachQuotedPrintable);
        smtp.setBodyFormat(1);
        if (smtp.ImportHtmlBody(document, 6) != 0)
            return QByteArray();
        smtp.ReplaceToken(QStringLiteral("$*Name*$"), name, 1);
        // Replaced one call at a time, where mergedRunsAsFreshMessages() hands over both tokens at
        // once.
        smtp.ReplaceToken(QStringLiteral("$*City*$"), city, 1);
        return smtp.messageBytes();
    };
    // The component lives for this one message only, so nothing from an earlier message can
    // influence the result.
    auto fresh = [&](const QString &name, const QString &city) {
        SmtpComponent smtp;
        return build(smtp, name, city);
    };

    SmtpComponent run;
    const QByteArray first = build(run, QStringLiteral("Ann"), QStringLiteral("Oslo"));
    QVERIFY(!first.isEmpty());
    // Checks the first message too, so that a difference in a later one can be put down to what
    // the component kept.
    QCOMPARE(comparable(first), comparable(fresh(QStringLiteral("Ann"), QStringLiteral("Oslo"))));

    // Other values in the same document.
    const QByteArray second = build(run, QStringLiteral("Bo <Ek> & Co"), QStringLiteral("Köln"));
    QCOMPARE(comparable(second),
             comparable(fresh(QStringLiteral("Bo <Ek> & Co"), QStringLiteral("Köln"))));
    // Shows that comparable() leaves the merged values in place. If it removed too much, the other
    // comparisons would prove nothing.
    QVERIFY(comparable(second) != comparable(first));
    // Each message names its pictures by ids of its own.
    static const QRegularExpression id(QStringLiteral("[0-9a-f-]{36}@postrider"));
    // Takes the first content id of each message from the raw bytes, as comparable() hides this
    // very difference.
    QVERIFY(id.match(QString::fromLatin1(first)).captured()
            != id.match(QString::fromLatin1(second)).captured());

    // A picture the document names appears; the document itself is unchanged.
    QVERIFY(!writeFile(later, pngBytes() + "later").isEmpty());
    // What was kept from the first two messages has no later.png, so the component has to notice
    // that a file it could not find now exists.
    const QByteArray third = build(run, QStringLiteral("Cy"), QStringLiteral("Rome"));
    QCOMPARE(comparable(third), comparable(fresh(QStringLiteral("Cy"), QStringLiteral("Rome"))));

    // The document, a picture and both attachments change.
    QVERIFY(!writeFile(document, letter.toUtf8().replace("Dear", "Hello dear")).isEmpty());
    QVERIFY(!writeFile(logo, pngBytes() + "new logo").isEmpty());
    QVERIFY(!writeFile(binary, binaryData() + "more").isEmpty());
    QVERIFY(!writeFile(notes, "Line one\r\nLine two, changed\r\n").isEmpty());
    const QByteArray fourth = build(run, QStringLiteral("Di"), QStringLiteral("Nice"));
    QCOMPARE(comparable(fourth), comparable(fresh(QStringLiteral("Di"), QStringLiteral("Nice"))));

    // And as a reader sees it.
    const QJsonObject m = save(run, QStringLiteral("run-fourth.eml"));
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains(
        QStringLiteral("Hello dear Di,")));
    QVERIFY(partOfType(m, "text/plain").value("text").toString().contains(
        QStringLiteral("Hello dear Di,")));
    // Compares the decoded content of all the parts, so the checks do not depend on the order of
    // the attachments and pictures.
    QByteArrayList bytes;
    for (const QJsonValue &v : messageParts(m))
        bytes << partBytes(v.toObject());
    QVERIFY(bytes.contains(pngBytes() + "new logo"));
    QVERIFY(bytes.contains(pngBytes() + "later"));
    QVERIFY(bytes.contains(binaryData() + "more"));
    // The old content must be gone, and not merely joined by the new.
    QVERIFY(!bytes.contains(binaryData()));
}

// Each row is a document with the values for a run of messages. The rows vary where tokens stand
// and what values contain, since both decide which lines change from one message to the next.
void TestSmtpComponent::mergedRunsAsFreshMessages_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<QList<QStringList>>("values");   // $*Name*$ and $*City*$, a message each

    // A letter of many lines, tokens in some, lines long enough for soft breaks
    // before and after a value, and a token on the last line with no line end.
    QByteArray letter = "<html><head><meta charset=\"utf-8\"><title>News</title></head>\n<body>\n"
                        "<p>Dear $*Name*$,</p>\n";
    // Most of the 60 paragraphs stay the same for every message. Eight further lines, after
    // paragraphs 7, 14 and so on to 56, hold tokens.
    for (int i = 1; i <= 60; ++i) {
        letter += "<p>Paragraph " + QByteArray::number(i)
            + ": our offer for the season, see <a href=\"https://example.org/offer\">it</a>.</p>\n";
        // The 70 letters on either side push the line past the 76 characters of quoted-printable,
        // so a soft break moves with the length of the value. The "=" next to a token has to be
        // escaped itself.
        if (i % 7 == 0)
            letter += "<p>" + QByteArray(70, 'x') + " $*City*$ " + QByteArray(70, 'y')
                + " =$*Name*$= and $*City*$</p>\n";
    }
    // A value's blank at a line's end is escaped.
    letter += "<p>Yours</p> $*City*$\n</body></html>\n$*Name*$";
    const QList<QStringList> plain = {{"Ann", "Oslo"}, {"Bo", "K\u00f6ln"}, {"Cy", "Rome"},
                                      {"Di", "Nice"}};
    QTest::newRow("many lines") << letter << "utf-8" << 0 << plain;
    QTest::newRow("wrapped text") << letter << "utf-8" << 12 << plain;
    QTest::newRow("single-byte charset") << letter << "iso-8859-1" << 0 << plain;
    // Line ends inside a value change the number of lines, and an empty one leaves a gap. Blanks
    // at the end of a value matter because quoted-printable must escape them before a line end.
    QTest::newRow("values with line ends and blanks")
        << letter << "utf-8" << 0
        << QList<QStringList>{{"Ann", "Oslo"}, {"Bo\nEk", "K\u00f6ln \r"}, {"Cy\r\n", " "},
                              {"Di ", "\r\nNice\r"}, {"", ""}};
    // Only the second message has a value iso-8859-1 cannot hold. The third must come out as if
    // that one had not gone before it.
    QTest::newRow("values beyond the charset")
        << letter << "iso-8859-1" << 0
        << QList<QStringList>{{"Ann", "Oslo"}, {"Bo", "\u6771\u4eac"}, {"Cy", "Rome"}};
    // 200 times "é" is 400 bytes in UTF-8 and 1200 characters in quoted-printable, so the value
    // alone spreads over many soft-broken lines.
    QTest::newRow("non-ASCII values and long ones")
        << letter << "utf-8" << 0
        << QList<QStringList>{{"Ann", "Oslo"}, {"Zo\u00eb \u2603", QString(200, u'\u00e9')},
                              {"Cy", QString(300, u'z')},
                              {"\U0001F600Di\U0001F600", "Ro\U0001F600me"}};
    // Half of a surrogate pair is U+FFFD in the lines a run encodes anew and in
    // the whole a fresh message encodes.
    const QString half = QStringLiteral("B") + QChar(0xD800) + QStringLiteral("o");
    QTest::newRow("half of a surrogate pair")
        << letter << "utf-8" << 0 << QList<QStringList>{{"Ann", "Oslo"}, {half, half}, {"Cy", "Rome"}};
    QTest::newRow("token in the head")
        << QByteArray("<html><head><title>For $*Name*$</title></head><body>\n<p>$*City*$</p>\n"
                      "</body></html>\n")
        << "utf-8" << 0 << plain;
    // Every message then goes whole, taking the lines the last one shares with it.
    QTest::newRow("token in the head, values with line ends and pairs")
        << QByteArray("<html><head><title>For $*Name*$</title></head><body>\n<p>$*City*$</p>\n"
                      "<p>x</p>\n<p>$*Name*$ y $*City*$</p>\n</body></html>\n$*City*$")
        << "utf-8" << 0
        << QList<QStringList>{{"Ann", "Oslo"}, {"Bo\nEk", "K\u00f6ln\n"}, {"Cy", ""},
                              {"\U0001F600", "Ro\U0001F600me\n\n"}, {"Di", "Nice"}};
    QTest::newRow("token right after the body tag")
        << QByteArray("<html><body>$*Name*$\n<p>$*City*$</p></body></html>") << "utf-8" << 0
        << plain;
    // The head's lines go as one with their declaration rewritten, also when a
    // value stands on the line that opens the body.
    const QByteArray headAndBody =
        "<html><head>\n<meta charset=\"utf-8\">\n<title>News</title></head><body><p>Dear "
        "$*Name*$ of $*City*$,</p>\n<p>In $*City*$</p>\n</body></html>\n";
    QTest::newRow("token on the body's line, declaration rewritten")
        << headAndBody << "iso-8859-1" << 0 << plain;
    QTest::newRow("token on the body's line, utf-8") << headAndBody << "utf-8" << 0
                                                      << QList<QStringList>{{"Ann", "Oslo"},
                                                                            {"Bo\nEk", "K\u00f6ln"},
                                                                            {"Cy", "Rome"}};
    QTest::newRow("no body tag")
        << QByteArray("<p>Dear $*Name*$,</p>\n<p>In $*City*$</p>\n") << "utf-8" << 0 << plain;
    // The same letter with CR LF, so lines must be divided in the same places whichever line end
    // the file uses.
    QTest::newRow("document with CR LF")
        << QByteArray(letter).replace("\n", "\r\n") << "utf-8" << 0 << plain;
}

void TestSmtpComponent::mergedRunsAsFreshMessages()
{
    // A run merges the same document for every recipient; from the second
    // message on the component encodes only the lines the values stand in. Every
    // message must still be the one a fresh component builds from the same values.
    QFETCH(QByteArray, document);
    QFETCH(QString, charset);
    QFETCH(int, wrap);
    QFETCH(QList<QStringList>, values);
    const QString path = writeFile(m_dir.filePath(QStringLiteral("merged.htm")), document);
    QVERIFY(!path.isEmpty());
    // Follows the same steps for both components. Both tokens go in one ReplaceTokens call, and
    // the result is empty when the import failed.
    auto build = [&](SmtpComponent &smtp, const QStringList &v) {
        smtp.ResetMessage(3);
        smtp.setBoundaryPrefix(QStringLiteral("Run"));
        smtp.setCharSet(charset);
        smtp.setWrapLength(wrap);
        smtp.setFromAddress(QStringLiteral("a@example.org"));
        smtp.AddRecipient(v[0], QStringLiteral("b@example.org"), 1);
        smtp.setSubject(QStringLiteral("News"));
        smtp.setBodyFormat(1);
        if (smtp.ImportHtmlBody(path, 4) != 0)
            return QByteArray();
        smtp.ReplaceTokens({{QStringLiteral("$*Name*$"), v[0]}, {QStringLiteral("$*City*$"), v[1]}});
        return smtp.messageBytes();
    };
    // Stays alive over the whole list of values, while the component it is compared with is made
    // anew for each.
    SmtpComponent run;
    for (const QStringList &v : values) {
        const QByteArray sent = build(run, v);
        QVERIFY(!sent.isEmpty());
        SmtpComponent fresh;
        QCOMPARE(comparable(sent), comparable(build(fresh, v)));
        // The same message written again, as a run saves and then sends it.
        QCOMPARE(run.messageBytes(), sent);
    }
    // The last message as a reader sees it: no token is left in either part.
    const QJsonObject m = save(run, QStringLiteral("merged.eml"));
    // The two checks after it look for something that must be absent and would pass on an empty
    // summary.
    QVERIFY(!m.isEmpty());
    QVERIFY(!partOfType(m, "text/html").value("text").toString().contains(QLatin1String("$*")));
    QVERIFY(!partOfType(m, "text/plain").value("text").toString().contains(QLatin1String("$*")));
}

void TestSmtpComponent::eachMessageItsOwnBoundaries_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("ours") << QString();
    QTest::newRow("short") << QStringLiteral("Run");
    // The longest a boundary may be: its parameter is folded onto a line of its own.
    QTest::newRow("longest") << QStringLiteral("p").repeated(43);
}

void TestSmtpComponent::eachMessageItsOwnBoundaries()
{
    // A run's messages have the same parts one after another, whose header
    // blocks are kept; each message must still carry boundaries of its own,
    // named in its headers and standing between its parts.
    QFETCH(QString, prefix);
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("bounds"));
    QVERIFY(!writeFile(root.filePath("bounds/logo.png"), pngBytes()).isEmpty());
    const QString document = writeFile(root.filePath("bounds/letter.htm"),
                                       "<html><body><p>Dear $*Name*$,</p><img src=\"logo.png\">"
                                       "</body></html>");
    QVERIFY(!document.isEmpty());

    SmtpComponent run;
    // Collects the boundaries over all three messages, so a repeat is found within a message as
    // well as between two of them.
    QSet<QString> seen;
    // The third message has the same name as the first, so even equal content must not bring back
    // an earlier boundary.
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("Zoë"), QStringLiteral("Ann")}) {
        run.ResetMessage(3);
        if (!prefix.isEmpty())
            run.setBoundaryPrefix(prefix);
        run.AddRecipient(name, QStringLiteral("b@example.org"), 1);
        QCOMPARE(run.AddAttachment(m_binary, QString(), SmtpComponent::AttachBase64), 0);
        run.setBodyFormat(1);
        QCOMPARE(run.ImportHtmlBody(document, 6), 0);
        run.ReplaceToken(QStringLiteral("$*Name*$"), name, 1);
        const QJsonObject m = save(run, QStringLiteral("bounds.eml"));
        QCOMPARE(m.value("defects").toArray().size(), 0);
        const QJsonArray boundaries = m.value("boundaries").toArray();
        // Three multiparts one within the other: the message with its attachment, the alternative
        // of text and HTML, and the HTML with its picture.
        QCOMPARE(boundaries.size(), 3);
        for (const QJsonValue &b : boundaries) {
            QVERIFY2(b.toString().startsWith(QStringLiteral("----=_%1_")
                                                 .arg(prefix.isEmpty() ? QStringLiteral("NextPart")
                                                                       : prefix)),
                     qPrintable(b.toString()));
            QVERIFY2(!seen.contains(b.toString()), qPrintable(b.toString()));
            seen.insert(b.toString());
        }
        const QJsonArray parts = messageParts(m);
        // The summary lists the parts without the multiparts around them: text, HTML, picture and
        // attachment, in this order. The attachment is read by its place, 3, further down.
        QCOMPARE(parts.size(), 4);
        for (const QJsonValue &p : parts)
            QCOMPARE(p.toObject().value("defects").toArray().size(), 0);
        QVERIFY(partOfType(m, "text/html").value("text").toString().contains(
            QStringLiteral("Dear %1,").arg(name)));
        QCOMPARE(partBytes(partOfType(m, "image/png")), pngBytes());
        QCOMPARE(partBytes(parts.at(3).toObject()), binaryData());
        QVERIFY(!m.value("bare_lf").toBool());
    }
}

void TestSmtpComponent::attachmentTypesByOwnName()
{
    // Each file gets the type its own name gives, whatever went before it: a
    // whole name, a double extension, letter case.
    const QStringList names = {"CMakeLists.txt", "notes.txt", "backup.tar.gz", "data.gz",
                               "prog.C", "prog.c", "Makefile", "data.bin"};
    QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("types"));
    SmtpComponent smtp;
    smtp.setFromAddress(QStringLiteral("a@example.org"));
    smtp.AddRecipient(QString(), QStringLiteral("b@example.org"), 1);
    smtp.setBodyText(QStringLiteral("Files"));
    for (const QString &name : names) {
        // All files have the same content, so a difference in type can come only from the name.
        const QString path = writeFile(dir.filePath(QStringLiteral("types/") + name), "x\n");
        QCOMPARE(smtp.AddAttachment(path, QString(), 0), 0);
    }
    const QJsonObject m = save(smtp, QStringLiteral("types.eml"));
    for (const QString &name : names) {
        // The expected type is looked up by the name alone. MatchExtension does not open the file,
        // so the bare name is enough.
        const QString alone =
            QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        QCOMPARE(attachmentNamed(m, name).value("type").toString(), alone);
    }
}

// The expected result is not in the table: the test computes it with QString::replace.
void TestSmtpComponent::replaceToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("value");
    QTest::newRow("every occurrence") << "$*A*$ and $*A*$, $*A*$" << "$*A*$" << "Ann";
    QTest::newRow("at both ends") << "$*A*$ mid $*A*$" << "$*A*$" << "";
    // "aaaaa" gives "bba": the search goes from the left and continues behind each match.
    QTest::newRow("overlapping, left first") << "aaaaa" << "aa" << "b";
    // The value is not searched again, so the result holds the token twice. Searching from the
    // start after each replacement would never end.
    QTest::newRow("value holds the token") << "x $*A*$ y" << "$*A*$" << "$*A*$$*A*$";
    QTest::newRow("partial at the end") << "x $*A*" << "$*A*$" << "Ann";
    QTest::newRow("case kept") << "$*a*$ $*A*$" << "$*A*$" << "Ann";
    // Many false starts: the result is "<<<a[][]c", and the "<" that breaks off one attempt may
    // itself begin the next match.
    QTest::newRow("first character frequent") << "<<<a<ab<abc" << "<ab" << "[]";
    // The token's second character is a surrogate pair. The leading emoji is no match without the
    // "$" and stays.
    QTest::newRow("surrogates") << "\U0001F600$\U0001F600" << "$\U0001F600" << "\u00E9";
}

void TestSmtpComponent::replaceToken()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(QString, value);
    SmtpComponent smtp;
    smtp.setBodyText(text);
    QCOMPARE(smtp.ReplaceToken(token, value, 1), 0);
    QCOMPARE(smtp.bodyText(), QString(text).replace(token, value));
}

namespace {

// The text in the charset as iconv converts it whole from UTF-8; nothing when
// it cannot.
std::optional<QByteArray> iconvBytes(const QString &text, const QByteArray &charset)
{
    // The arguments are target first, then source. An unknown charset gives the value -1 cast to
    // the handle type, not a null pointer.
    iconv_t cd = iconv_open(charset.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray in = text.toUtf8();
    // Four bytes for each UTF-8 byte and 16 more leave room for escape sequences, also when the
    // text is very short.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char *src = in.data();
    char *dst = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    // iconv moves both pointers and counts down both lengths. No closing call returns a stateful
    // charset to ASCII, so text passed here in such a charset must end in ASCII, as the document
    // in htmlPartBytes() does.
    const bool ok = iconv(cd, &src, &inLeft, &dst, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    // dst now points behind the last byte written, so the distance from the start is the length of
    // the result.
    out.truncate(dst - out.data());
    return out;
}

} // namespace

void TestSmtpComponent::singleByteCharsets_data()
{
    QTest::addColumn<QString>("charset");
    // One name is written with a capital, since the codec is given the name as it stands here
    // while iconv gets it in lower case.
    for (const char *name : {"windows-1252", "Windows-1251", "iso-8859-2", "iso-8859-15", "koi8-r"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSmtpComponent::singleByteCharsets()
{
    // Every character of the plane converts as iconv converts it, and one it
    // cannot convert fails the whole text.
    QFETCH(QString, charset);
    const QByteArray name = charset.toLower().toLatin1();
    // Gathers the characters iconv can convert, to be encoded once more as a single text at the
    // end.
    QString mappable;
    int unmappable = 0;
    for (uint u = 1; u < 0x10000; ++u) {
        // Surrogates are no characters on their own. Without them and the zero character, 63487
        // code points are tried.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString c{QChar(char16_t(u))};
        if (iconvBytes(c, name)) {
            mappable += c;
        } else {
            ++unmappable;
            // The two letters in front would convert by themselves, so this shows that one bad
            // character fails the text and is not dropped or replaced.
            QVERIFY2(!CharsetCodec::encode(QStringLiteral("ab") + c, charset),
                     qPrintable(QString::number(u, 16)));
        }
    }
    // Keeps the loop from passing with nothing tested: the ASCII characters from 1 to 127 alone
    // must convert, and something must not.
    QVERIFY(mappable.size() >= 127 && unmappable > 0);
    // Compares both the bytes and the success, as both sides are optional values.
    QCOMPARE(CharsetCodec::encode(mappable, charset), iconvBytes(mappable, name));
    // Beyond the plane: never in a single-byte charset.
    QVERIFY(!CharsetCodec::encode(QStringLiteral("a\U0001F600"), charset));
}


// Each row gives a document and the form in which it must go out in iso-8859-1. Where they differ,
// only the charset name has changed, with its quotes or the lack of them kept.
void TestSmtpComponent::declaredCharset_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("sent");

    // The declaration in the head names the charset that goes out; what stands in
    // the body is the body's text and is sent as written.
    QTest::newRow("head") << "<html><head><meta charset=\"utf-8\"></head><body>x</body></html>"
                          << "<html><head><meta charset=\"iso-8859-1\"></head><body>x</body></html>";
    QTest::newRow("http-equiv, capitals")
        << "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"
           "</HEAD><BODY>x</BODY></HTML>"
        << "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
           "charset=iso-8859-1\"></HEAD><BODY>x</BODY></HTML>";
    QTest::newRow("no body tag") << "<meta charset=koi8-r><p>x</p>"
                                 << "<meta charset=iso-8859-1><p>x</p>";
    // The declaration a reader finds, where it finds it: in the body too.
    QTest::newRow("in the body") << "<html><head></head><body><meta charset=koi8-r></body></html>"
                                 << "<html><head></head><body><meta charset=iso-8859-1></body></html>";
    // The element's name begins with "body" but is another one, so it must not be taken for the
    // place where the head ends.
    QTest::newRow("a tag that only starts like body")
        << "<html><bodyguard><meta charset=koi8-r></bodyguard><body>x</body></html>"
        << "<html><bodyguard><meta charset=iso-8859-1></bodyguard><body>x</body></html>";
    // Text that only looks like a declaration stays as it is.
    QTest::newRow("in a comment")
        << "<head><!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\"></head><body>x</body>"
        << "<head><!-- <meta charset=\"koi8-r\"> --><meta charset=\"iso-8859-1\"></head><body>x</body>";
    QTest::newRow("another attribute")
        << "<head><meta xcharset=\"koi8-r\"><meta charset=utf-8></head><body>x</body>"
        << "<head><meta xcharset=\"koi8-r\"><meta charset=iso-8859-1></head><body>x</body>";
    // Without http-equiv the content attribute declares nothing. It stays as it is, and no
    // declaration is added.
    QTest::newRow("content without http-equiv")
        << "<head><meta content=\"text/html; charset=koi8-r\"></head><body>x</body>"
        << "<head><meta content=\"text/html; charset=koi8-r\"></head><body>x</body>";
}

void TestSmtpComponent::declaredCharset()
{
    QFETCH(QString, document);
    QFETCH(QString, sent);
    const QString path = writeFile(m_dir.filePath(QStringLiteral("declared.htm")), document.toUtf8());
    SmtpComponent smtp;
    smtp.setFromAddress(QStringLiteral("a@example.org"));
    smtp.AddRecipient(QStringLiteral("b@example.org"), QStringLiteral("b@example.org"), 1);
    smtp.setCharSet(QStringLiteral("iso-8859-1"));
    // Sent unencoded here, although the reader would undo an encoding anyway. What is compared is
    // the decoded text.
    smtp.setContentEncoding(0);
    smtp.setBodyFormat(1);
    QCOMPARE(smtp.ImportHtmlBody(path, 2), 0);
    const QJsonObject m = save(smtp, QStringLiteral("declared.eml"));
    const QJsonObject html = partOfType(m, "text/html");
    QCOMPARE(html.value("charset").toString(), QStringLiteral("iso-8859-1"));
    // trimmed() removes the line end a part closes with. The rest must match exactly, including
    // the spelling of tags and attributes.
    QCOMPARE(html.value("text").toString().trimmed(), sent);
}

// The rows pair each charset with a transfer encoding and say whether the document declares its
// charset.
void TestSmtpComponent::htmlPartBytes_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("declared");
    QTest::addColumn<QString>("words");   // not ASCII, in the charset

    // Each charset's own way to bytes: UTF-8, one byte a character, and a
    // stateful charset that goes through iconv whole.
    const QString latin = QStringLiteral("caf\u00e9 na\u00efve");
    QTest::newRow("utf-8, declared") << "utf-8" << 1 << true << latin;
    QTest::newRow("utf-8, not declared") << "utf-8" << 1 << false << latin;
    QTest::newRow("utf-8, unencoded") << "utf-8" << 0 << true << QStringLiteral("\u65e5 \u2603");
    QTest::newRow("iso-8859-1, declared") << "iso-8859-1" << 1 << true << latin;
    QTest::newRow("windows-1252, base64") << "windows-1252" << 2 << true << latin;
    QTest::newRow("iso-2022-jp, declared") << "iso-2022-jp" << 1 << true
                                           << QStringLiteral("\u65e5\u672c\u8a9e");
}

void TestSmtpComponent::htmlPartBytes()
{
    // The HTML part's bytes, as a reader decodes them, are the document with its
    // declaration naming the charset sent, converted whole by iconv, with CR LF
    // line ends: for every message of a run, whether its merge went line by line
    // or (a value holding a token's first character) the whole way.
    QFETCH(QString, charset);
    QFETCH(int, encoding);
    QFETCH(bool, declared);
    QFETCH(QString, words);
    // Builds the head for the charset passed in, so the same function gives the file as written
    // and the head expected in the message. Without a declaration the argument has no effect, and
    // none is expected to be added.
    const auto head = [declared](const QString &cs) {
        return declared ? QStringLiteral("<html><head>\n<meta http-equiv=\"Content-Type\" "
                                         "content=\"text/html; charset=%1\">\n<title>News</title>"
                                         "</head>").arg(cs)
                        : QStringLiteral("<html><head><title>News</title></head>");
    };
    QString body = QStringLiteral("<body>\n<p>Dear $*Name*$,</p>\n");
    // 40 lines without a token, which are the same in each message, between two lines that hold
    // the name.
    for (int i = 1; i <= 40; ++i)
        body += QStringLiteral("<p>Line %1: %2, see <a href=\"https://example.org/%1\">it</a>.</p>\n")
                    .arg(i)
                    .arg(words);
    body += QStringLiteral("<p>$*Name*$</p>\n</body></html>\n");
    // The file is in UTF-8 and declares that in every row. The row's charset applies only to the
    // message.
    const QString path = writeFile(m_dir.filePath(QStringLiteral("bytes.htm")),
                                   (head(QStringLiteral("utf-8")) + body).toUtf8());
    QVERIFY(!path.isEmpty());
    SmtpComponent run;
    int n = 0;
    // "B$o" contains "$", with which the token begins. It comes second, so two ordinary names
    // follow and show that the run recovers from it.
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("B$o"), QStringLiteral("Cy"),
                                QStringLiteral("Di")}) {
        run.ResetMessage(3);
        run.setCharSet(charset);
        run.setContentEncoding(encoding);
        run.setFromAddress(QStringLiteral("a@example.org"));
        run.AddRecipient(name, QStringLiteral("b@example.org"), 1);
        run.setBodyFormat(1);
        QCOMPARE(run.ImportHtmlBody(path, 2), 0);
        QCOMPARE(run.ReplaceTokens({{QStringLiteral("$*Name*$"), name}}), 0);
        const QJsonObject m = save(run, QStringLiteral("bytes%1.eml").arg(++n));
        // Repeats the merge on plain strings, with the head naming the charset that is sent.
        QString document = head(charset) + body;
        document.replace(QStringLiteral("$*Name*$"), name);
        const std::optional<QByteArray> want = iconvBytes(document, charset.toLatin1());
        QVERIFY(want);
        const QJsonObject html = partOfType(m, "text/html");
        QCOMPARE(html.value("charset").toString(), charset);
        // The line ends are changed after the conversion, which the charsets used here allow, as
        // none of them uses the LF byte within a character.
        QCOMPARE(partBytes(html), QByteArray(*want).replace("\n", "\r\n"));
    }
}

void TestSmtpComponent::tokensOneAtATime_data()
{
    // A step that is none of the three words is read as a token and its value.
    QTest::addColumn<QStringList>("steps");   // "token=value", "read", "import", "text"

    const QStringList merge = {"$*A*$=Ann", "$*B*$=Oslo"};
    QTest::newRow("one after the other") << merge;
    QTest::newRow("a read between") << QStringList{"$*A*$=Ann", "read", "$*B*$=Oslo"};
    // The first value brings in the second token, which the next call must find, so "$*A*$" ends
    // as "[Oslo]". Handing over both tokens at once is not tested here.
    QTest::newRow("a later token in a value") << QStringList{"$*A*$=[$*B*$]", "$*B*$=Oslo"};
    // Behind "$*B*$" the document then reads "$5", so a "$" stands where no token starts. The
    // third step finds no "$*A*$" left and must change nothing.
    QTest::newRow("a value with a token's first character")
        << QStringList{"$*A*$=$5", "$*B*$=Oslo", "$*A*$=again"};
    // The second round finds no tokens and must leave the values of the first alone.
    QTest::newRow("a second merge of the same message") << merge + merge;
    // What was replaced before stays replaced; what comes after is not.
    QTest::newRow("imported after a token") << QStringList{"$*A*$=Ann", "import", "$*B*$=Oslo"};
    QTest::newRow("text set after a token") << QStringList{"$*A*$=Ann", "text", "$*B*$=Oslo"};
}

void TestSmtpComponent::tokensOneAtATime()
{
    // Tokens replaced one at a time give each body part what replacing every
    // occurrence of each token in turn gives, whatever comes between them.
    QFETCH(QStringList, steps);
    // The second paragraph has two tokens side by side, so the end of one and the start of the
    // next are both "$".
    const QString document =
        QStringLiteral("<html><body>\n<p>Dear $*A*$ of $*B*$,</p>\n<p>$*B*$$*A*$ $*A*$</p>\n"
                       "</body></html>\n");
    const QString text = QStringLiteral("Text for $*A*$ in $*B*$.");
    const QString path = writeFile(m_dir.filePath(QStringLiteral("tokens.htm")),
                                   document.toUtf8());
    QVERIFY(!path.isEmpty());
    SmtpComponent smtp;
    smtp.setFromAddress(QStringLiteral("a@example.org"));
    smtp.AddRecipient(QStringLiteral("b@example.org"), QStringLiteral("b@example.org"), 1);
    smtp.setBodyFormat(1);
    smtp.setBodyText(text);
    // The body text was set just before. The import with 6 must not replace it, since bodyText()
    // is compared with it later.
    QCOMPARE(smtp.ImportHtmlBody(path, 6), 0);
    QString wantHtml = document;
    QString wantText = text;
    // Keeps an expected HTML and an expected text beside the component and changes them by the
    // same steps.
    for (const QString &step : steps) {
        if (step == QLatin1String("read")) {
            // Reading between two tokens must show the first one replaced, and must not keep the
            // second from being replaced afterwards.
            QCOMPARE(smtp.bodyText(), wantText);
        } else if (step == QLatin1String("import")) {
            QCOMPARE(smtp.ImportHtmlBody(path, 6), 0);
            // A new import brings the tokens back into the HTML only, so the expected text keeps
            // what was replaced before. Setting the text does the reverse.
            wantHtml = document;
        } else if (step == QLatin1String("text")) {
            smtp.setBodyText(text);
            wantText = text;
        } else {
            // The token ends at the first "=", and the value is all that follows, even if it holds
            // another one.
            const QString token = step.section(u'=', 0, 0);
            const QString value = step.section(u'=', 1);
            QCOMPARE(smtp.ReplaceToken(token, value, 1), 0);
            wantHtml.replace(token, value);
            wantText.replace(token, value);
        }
    }
    QCOMPARE(smtp.bodyText(), wantText);
    // The text is compared through bodyText(), the HTML only after saving and reading, as the
    // component is asked for it in no other way here.
    const QJsonObject m = save(smtp, QStringLiteral("tokens.eml"));
    QCOMPARE(plainLines(partOfType(m, "text/html").value("text").toString()),
             plainLines(wantHtml));
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSmtpComponent)
#include "tst_component.moc"
