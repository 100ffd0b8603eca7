#include "RunFixture.h"
#include "components/smtp/MessageReader.h"

#include "components/htmledit/HtmlEditor.h"
#include "sending/MessageAssembly.h"

#include <QApplication>
#include <QtTest>

namespace {

const QString Text = QStringLiteral("Café Résumé – €5");

// The main window's controls with the real editor in them.
class EditorComposer : public FixtureComposer
{
public:
    explicit EditorComposer(HtmlEditor &editor) : m_editor(editor) {}
    EditorDocument &editor() override { return m_editor; }

private:
    HtmlEditor &m_editor;
};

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

} // namespace

// A document without a file of its own goes out in the charset it declares, as
// the editor's own save writes it: the real editor with a shipped windows-1252
// template, through a run into the test server, read back by Python's email.
class TestDocumentCharset : public QObject
{
    Q_OBJECT

    HtmlEditor *m_editor = nullptr;

    void putTemplate()
    {
        const QString html = templateWithText();
        QVERIFY(html.contains(QLatin1String("charset=windows-1252")));
        m_editor->NewDocument();
        m_editor->setDocumentHTML(html);
        QVERIFY(m_editor->DocumentHTML().contains(Text));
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
        m_editor = new HtmlEditor;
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
