#include "RunFixture.h"

#include "sending/ReportView.h"
#include "sending/SendMailForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

namespace {

QList<QVariantList> recipients(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("r%1@example.org").arg(i), QString(), QStringLiteral("First")});
    return rows;
}

QString numbered(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    return text;
}

// The middle of a row of the view, in its viewport.
QPoint rowPoint(const ReportView &view, int row)
{
    const int height = view.fontMetrics().lineSpacing();
    return QPoint(20, 4 + row * height + height / 2);
}

} // namespace

// The sending window's report box: what a user does with it during and after a
// run.
class TestReportView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(TestSmtpServer().isRunning(), "the SMTP test server fixture is not running");
    }

    // Every change of the report brings its end into view and collapses a
    // selection, as a text box whose caret goes to the end; between changes (and
    // after the run) the view stays where the user scrolled it.
    void followsTheEndAtEveryChange()
    {
        ReportView view;
        view.resize(400, 200);
        view.show();
        view.append(numbered(1, 100));
        const qint64 shownAtEnd = view.firstVisibleLine();
        QVERIFY(shownAtEnd > 50);
        view.append(numbered(101, 110));
        QCOMPARE(view.firstVisibleLine(), shownAtEnd + 10);

        view.setFocus();
        QTest::keyClick(&view, Qt::Key_PageUp);
        const qint64 scrolledTo = view.firstVisibleLine();
        QVERIFY(scrolledTo < shownAtEnd + 10);
        view.selectAll();
        QTest::qWait(50);
        QCOMPARE(view.firstVisibleLine(), scrolledTo);
        QVERIFY(view.hasSelection());

        view.append(numbered(111, 120));
        QCOMPARE(view.firstVisibleLine(), shownAtEnd + 20);
        QVERIFY(!view.hasSelection());

        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view.firstVisibleLine(), 0);
        view.append(QStringLiteral("line 121"));
        QCOMPARE(view.firstVisibleLine(), shownAtEnd + 20);
        QCOMPARE(view.lines().line(view.lines().lineCount() - 1), QStringLiteral("line 121"));
    }

    // After a run whose report went mostly out of memory, the box still holds it
    // whole: it scrolls to its first line, and lines selected with the mouse copy
    // exactly as the run wrote them.
    void wholeReportAfterARun()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients(12));
        SendMailForm1 window(f.composer);
        window.run().setComponentFactory(f.factory());
        ReportView &view = *window.Report();
        view.setLimits({4, 128, 256, 1 << 20});
        window.show();
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        QCOMPARE(window.run().sentCount(), 12);

        const QString report = window.run().report();
        QVERIFY2(report.size() > 8 * 256, qPrintable(QString::number(report.size())));
        const QStringList lines = QString(report).remove(u'\r').split(u'\n');
        QCOMPARE(view.lines().lineCount(), lines.size());
        QCOMPARE(view.toPlainText(), lines.join(u'\n'));
        QVERIFY(view.firstVisibleLine() > 0);

        view.setFocus();
        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view.firstVisibleLine(), 0);
        QCOMPARE(view.lines().line(0),
                 QStringLiteral("Personal Sending process has been started."));
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));
        QTest::mouseMove(view.viewport(), rowPoint(view, 4));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 4));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), lines.mid(1, 4).join(u'\n'));

        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
        QVERIFY(f.prompts.messages().isEmpty());
    }

    // A selection too large to hold is not copied in part: the clipboard keeps
    // what it had and the user is told where the whole report is.
    void tooLargeACopyIsSaid()
    {
        ScriptedPrompts prompts;
        Platform::setPrompts(&prompts);
        ReportView view(nullptr, {512, 64 * 1024, 1 << 20, 1000});
        view.setFile(QStringLiteral("/history/report.txt"));
        view.append(numbered(1, 500));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        view.selectAll();
        view.copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(prompts.messages(),
                 QStringList{QString::fromLatin1(ReportView::TooLargeToCopy)
                                 .arg(QStringLiteral("/history/report.txt"))});
        Platform::setPrompts(nullptr);
    }
};

QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
