#include "../components/htmledit/InspectableEditor.h"
#include "EditorComposer.h"
#include "RunFixture.h"

#include "sending/MessageAssembly.h"

#include <QApplication>
#include <QtTest>

namespace {

const QString Unread = QStringLiteral("The message could not be built.\r\n"
                                      "The editor did not hand over the document.");

} // namespace

// A message whose document the editor does not hand over is not sent, in either
// format and whether the document has a file or not: no empty body, no older file
// in its place. The real editor with its reads made to fail, the real test server.
class TestUnreadDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(TestSmtpServer().isRunning(), "the SMTP test server fixture is not running");
    }

    void runStopsUnsent_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("ownFile");
        QTest::newRow("HTML, no file") << "HTML" << false;
        QTest::newRow("HTML, its own file") << "HTML" << true;
        QTest::newRow("Text") << "Text" << false;
    }

    void runStopsUnsent()
    {
        QFETCH(QString, format);
        QFETCH(bool, ownFile);
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   {{QStringLiteral("ann@example.org")}, {QStringLiteral("bob@example.org")}});
        InspectableEditor editor;
        const QByteArray onDisk = "<html><body><p>The older letter</p></body></html>";
        const QString file = f.dir.filePath(QStringLiteral("letter.htm"));
        if (ownFile) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(onDisk) == onDisk.size());
            out.close();
            QVERIFY(editor.LoadDocument(file));
        }
        editor.evaluate(QStringLiteral(
            "postrider.html = postrider.bodyText = function () { throw new Error('gone'); }"));
        EditorComposer composer(editor);
        composer.formatText = format;
        SendingRun run(composer);
        run.setComponentFactory(f.factory());

        QCOMPARE(run.Send(), SendingRun::End::Stopped);
        QCOMPARE(run.sentCount(), 0);
        QVERIFY(f.server.messageFiles(f.ehloName).isEmpty());
        const QString report = run.report();
        QVERIFY2(report.contains(QStringLiteral("The process was stopped: the message could not "
                                                "be built.\r\nThe editor did not hand over the "
                                                "document.\r\n")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("2 messages not sent: the process was stopped.")),
                 qPrintable(report));
        if (ownFile) {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), onDisk);
        }
    }

    // The preview and the message export build by the same step, and say it.
    void buildSaysUnread()
    {
        RunFixture f;
        InspectableEditor editor;
        editor.evaluate(QStringLiteral("postrider.html = function () { return null; }"));
        EditorComposer composer(editor);
        SmtpComponent smtp;
        QCOMPARE(MessageAssembly::SetComposerBody(smtp, composer),
                 std::optional<int>(MessageAssembly::DocumentUnread));
        QCOMPARE(MessageAssembly::UnreadText(editor), Unread);
    }
};

int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    TestUnreadDocument test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unreaddocument.moc"
