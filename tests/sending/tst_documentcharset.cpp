#include "EditorComposer.h"
#include "RunFixture.h"
#include "components/smtp/MessageReader.h"

#include "components/htmledit/InspectableEditor.h"
#include "sending/CharacterSettings.h"
#include "sending/MessageAssembly.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString Text = QStringLiteral("Café Résumé – €5");

// A shipped template as the template window puts it into the editor, with the
// user's text at the top of its body.
QString templateWithText()
{
    QFile file(QStringLiteral(POSTRIDER_SOURCE_DIR "/resources/templates/Travel.htm"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString html = QString::fromLatin1(file.readAll());
    const qsizetype body = html.indexOf(QLatin1String("<body"));
    const qsizetype open = html.indexOf(QLatin1Char('>'), body);
    html.insert(open + 1, QStringLiteral("<p id=\"typed\">%1</p>").arg(Text));
    return html;
}

// A line of each charset's own characters, by script.
QString ownCharacters(const QString &charset)
{
    static const QList<QPair<QStringList, QString>> samples = {
        {{"iso-8859-6", "windows-1256"}, "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
        {{"iso-8859-4", "windows-1257"}, "\u0104\u017euolas \u0117jo \u012f mi\u0161k\u0105"},
        {{"iso-8859-2", "windows-1250"}, "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148"},
        {{"iso-8859-5", "koi8-r", "windows-1251"}, "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440"},
        {{"koi8-u"}, "\u041f\u0440\u0438\u0432\u0456\u0442, \u0441\u0432\u0456\u0442 \u0457"},
        {{"iso-8859-7", "windows-1253"}, "\u0393\u03b5\u03b9\u03ac \u03c3\u03bf\u03c5 \u03ba\u03cc\u03c3\u03bc\u03b5"},
        {{"iso-8859-8-i", "iso-8859-8", "windows-1255"}, "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"},
        {{"euc-jp", "iso-2022-jp", "shift-jis"}, "\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c"},
        {{"iso-ir-149", "euc-kr", "iso-2022-kr"}, "\uc548\ub155\ud558\uc138\uc694 \uc138\uacc4"},
        {{"gb2312", "hz-gb-2312", "big5"}, "\u4f60\u597d\uff0c\u4e16\u754c"},
        {{"iso-8859-3"}, "\u0108u vi \u015datas \u011din? \u0126"},
        {{"iso-8859-15"}, "\u0152uvre \u00e0 5 \u20ac, \u017e\u0161"},
        {{"iso-8859-11", "windows-874"}, "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e0a\u0e32\u0e27\u0e42\u0e25\u0e01"},
        {{"iso-8859-9", "windows-1254"}, "G\u00fcnayd\u0131n, \u0131\u015f\u0131k \u011f\u00fc\u015f\u00f6\u00e7 \u0130"},
        {{"windows-1258"}, "\u0110\u01a1n gi\u00e1 \u01b0u \u0111\u00e2u \u0103n"},
        {{"iso-8859-1", "windows-1252", "us-ascii"}, "Caf\u00e9 \u00e0 5 \u20ac \u2013 \u201cR\u00e9sum\u00e9\u201d"},
        {{"x-user-defined"}, "\uf7e9\uf7f0"},
        {{"utf-7", "utf-8"}, "Gr\u00fc\u00dfe, \u041f\u0440\u0438\u0432\u0435\u0442, \u65e5\u672c\u8a9e \U0001F600"},
    };
    for (const auto &sample : samples) {
        if (sample.first.contains(charset.toLower()))
            return sample.second;
    }
    return QString();
}

// Text as an HTML reader takes it: a numeric character reference is its character.
QString withReferencesRead(QString text)
{
    static const QRegularExpression reference(QStringLiteral("&#([0-9]+);"));
    for (QRegularExpressionMatch m; (m = reference.match(text)).hasMatch();) {
        const char32_t c = m.captured(1).toUInt();
        text.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(&c, 1));
    }
    return text;
}

} // namespace

// A document without a file of its own goes out in the charset it declares, as
// the editor's own save writes it: the real editor with a shipped windows-1252
// template, through a run into the test server, read back by Python's email.
class TestDocumentCharset : public QObject
{
    Q_OBJECT

    InspectableEditor *m_editor = nullptr;

    void putTemplate()
    {
        const QString html = templateWithText();
        QVERIFY(html.contains(QLatin1String("charset=windows-1252")));
        m_editor->NewDocument();
        m_editor->setDocumentHTML(html);
        QVERIFY(m_editor->DocumentHTML().value().contains(Text));
        QVERIFY(m_editor->CurrentDocumentPath().isEmpty());
    }

    static void verifyParts(const QJsonObject &m)
    {
        QVERIFY(!m.isEmpty());
        const QString html = partOfType(m, QStringLiteral("text/html")).value("text").toString();
        const QString plain = partOfType(m, QStringLiteral("text/plain")).value("text").toString();
        QVERIFY2(html.contains(Text), qPrintable(html.left(2000)));
        QVERIFY2(plain.contains(Text), qPrintable(plain.left(2000)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(TestSmtpServer().isRunning(), "the SMTP test server fixture is not running");
        m_editor = new InspectableEditor;
    }

    void cleanupTestCase() { delete m_editor; }

    void throughARun()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   {{QStringLiteral("ann@example.org"), QString(), QStringLiteral("Ann")},
                    {QStringLiteral("bob@example.org"), QString(), QStringLiteral("Bob")}});
        putTemplate();
        EditorComposer composer(*m_editor);
        composer.subjectText = QStringLiteral("Travel news");
        SendingRun run(composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        const QStringList received = f.server.messageFiles(f.ehloName);
        QCOMPARE(received.size(), 2);
        for (const QString &path : received) {
            QString error;
            const QJsonObject m = readMessage(path, &error);
            QVERIFY2(!m.isEmpty(), qPrintable(error));
            verifyParts(m);
        }
    }

    // A document in each charset the account offers, mixing ASCII and the
    // charset's own characters: saved by the editor, opened again, and sent in
    // that charset by a run, which saves it to its own file first. It reads the
    // same in the editor each time, in the file the run left, and in the sent
    // message by Python's email.
    void everyCharsetOffered_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("charset");
        for (const auto &row : CharacterSettings::charsets())
            QTest::newRow(qPrintable(row.first)) << row.first << row.second;
    }

    void everyCharsetOffered()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, charset);
        const QString text = ownCharacters(charset);
        QVERIFY2(!text.isEmpty(), "no sample for this charset");
        const QString line = QStringLiteral("Dear reader, ") + text + QStringLiteral(" & more.");
        RunFixture f;
        f.account(QStringLiteral("CharSet"), displayName);
        f.addGroup(QStringLiteral("Customers"),
                   {{QStringLiteral("ann@example.org"), QString(), QStringLiteral("Ann")}});
        m_editor->NewDocument();
        m_editor->setDocumentHTML(
            QStringLiteral("<html><head><meta charset=\"%1\"><title>Letter</title></head>"
                           "<body><p id=\"typed\">%2</p></body></html>")
                .arg(charset, line.toHtmlEscaped()));
        const auto typed = [this] {
            return m_editor->evaluate(QStringLiteral("document.getElementById('typed').textContent"))
                .toString();
        };
        QCOMPARE(typed(), line);
        const QString path = f.dir.filePath(QStringLiteral("letter.htm"));
        QVERIFY(m_editor->SaveDocument(path));
        QVERIFY(m_editor->LoadDocument(path));
        QCOMPARE(typed(), line);

        EditorComposer composer(*m_editor);
        composer.subjectText = QStringLiteral("Letter");
        SendingRun run(composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 1);
        const QStringList received = f.server.messageFiles(f.ehloName);
        QCOMPARE(received.size(), 1);
        QString error;
        const QJsonObject m = readMessage(received.first(), &error);
        QVERIFY2(!m.isEmpty(), qPrintable(error));
        const QString html = partOfType(m, QStringLiteral("text/html")).value("text").toString();
        QVERIFY2(withReferencesRead(html).contains(line.toHtmlEscaped()), qPrintable(html));

        // The run saved the document to the user's file before it built the
        // message: that file still reads the same.
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
        m_editor->NewDocument();
        QVERIFY(m_editor->LoadDocument(path));
        QCOMPARE(typed(), line);
    }

    // The preview and the message export build the message by the same step.
    void composedMessageSaved()
    {
        RunFixture f;
        putTemplate();
        EditorComposer composer(*m_editor);
        SmtpComponent smtp;
        smtp.setFromAddress(QStringLiteral("news@example.org"));
        smtp.AddRecipient(QString(), QStringLiteral("reader@example.org"), SmtpComponent::To);
        QCOMPARE(MessageAssembly::SetComposerBody(smtp, composer), std::optional<int>(0));
        const QString path = f.dir.filePath(QStringLiteral("composed.eml"));
        QCOMPARE(smtp.SaveMessage(path), int(SmtpComponent::Ok));
        verifyParts(readMessage(path));
    }
};

int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    TestDocumentCharset test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_documentcharset.moc"
