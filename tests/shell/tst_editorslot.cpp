#include "ShellFixture.h"

#include "components/htmledit/HtmlEditor.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

// The program's HTML editor in the main window's editor slot.
class EditorSlotTest : public QObject
{
    Q_OBJECT

private slots:
    void editingKeysStayWithTheEditor()
    {
        ShellFixture f;
        MainForm form([](QWidget *parent) {
            auto *editor = new HtmlEditor(parent);
            return MainForm::EditorParts{editor, editor};
        });
        form.load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy commands(&form, &MainForm::commandExecuted);
        form.editorDocument().setDocumentHTML(QStringLiteral("<p>hello world</p>"));
        QWebEngineView *view = static_cast<HtmlEditor &>(form.editorDocument()).view();
        view->setFocus();
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        QTRY_VERIFY(target->hasFocus());

        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Delete);
        QTRY_COMPARE(form.editorDocument().outerText().trimmed(), QString());
        QCOMPARE(commands.count(), 0);

        // Elsewhere in the window the same keys are the window's commands.
        QPushButton *send = form.button(QStringLiteral("SendButton"));
        send->setFocus();
        QTest::keyClick(send, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), 1033);
    }
};

int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    EditorSlotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editorslot.moc"
