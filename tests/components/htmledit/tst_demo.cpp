/*
 * Takes the demo window through one full session on real files and checks the saved bytes. File
 * names reach the Open and Save buttons through scripted prompts, so an answer is set before its
 * click. The status text is compared after each stage, first as the bare path, then with the
 * changed mark, then as the new path.
 */
#include "components/htmledit/HtmlEditDemo.h"
#include "components/htmledit/HtmlEditor.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The demo window's buttons drive the editor: open, bold, merge token, save.
class DemoTest : public QObject
{
    Q_OBJECT

private slots:
    void openEditSave()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath("in.htm");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Demo</title></head><body><p>Hello reader</p></body></html>");
        file.close();

        ScriptedPrompts prompts;
        Platform::setPrompts(&prompts);
        HtmlEditDemo demo;
        prompts.answerFile(source);
        demo.button("Open")->click();
        QCOMPARE(demo.editor()->CurrentDocumentPath(), source);
        QCOMPARE(demo.statusText(), source);

        // The find leaves "Hello" selected, so Bold wraps that word and Merge replaces it inside
        // the new <b>.
        QVERIFY(demo.editor()->ExecCommand(DECMD_FINDTEXT, OLECMDEXECOPT_DONTPROMPTUSER, "Hello"));
        demo.button("Bold")->click();
        demo.button("Merge")->click();
        demo.updateStatus();
        QCOMPARE(demo.statusText(), source + " - changed");

        const QString target = dir.filePath("out.htm");
        prompts.answerFile(target);
        demo.button("Save")->click();
        QCOMPARE(demo.statusText(), target);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY2(bytes.contains("<title>Demo</title>"), bytes.constData());
        QVERIFY2(bytes.contains("<p><b>$*MergeFirstName*$</b> reader</p>"), bytes.constData());
        // The prompts object is local, so the platform's pointer to it is cleared before it dies.
        Platform::setPrompts(nullptr);
    }
};

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
