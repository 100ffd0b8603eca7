/*
 * Runs mail print jobs into PDF files and checks both the text on the page and the exact prompts
 * shown. Each test gets a new fixture with the message files, the output paths and the scripted
 * prompts. A test fills in its choices, names an output file, queues the answer for the print
 * dialog and then calls run(); the answer has to be queued first, because run() asks for it before
 * it returns. The PDF is turned back into text with pdftotext, which must be installed. The last
 * test goes the same way through the window's buttons.
 */
#include "messages/ExtraForm1.h"
#include "messages/MessagePrint.h"
#include "MessageToolsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include <sys/stat.h>

using namespace MessageFixtures;

class MessagePrintTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageToolsFixture> m_f;

    // Choices that pass the checks, so a test changes only what it is about. Margins are text, as
    // typed; "10" lies inside the accepted range, where "0" and "100" are refused.
    MessagePrint::Choices choices()
    {
        MessagePrint::Choices c;
        c.messagePath = m_f->message(alternative());
        c.leftMargin = c.topMargin = c.rightMargin = QStringLiteral("10");
        return c;
    }

    // The options go before the file name, and the closing "-" sends the text to standard output.
    // waitForFinished() is also false when the program cannot be started, so a missing pdftotext
    // ends the whole run through qFatal.
    static QString pdfText(const QString &pdf, const QStringList &options = {})
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
        if (!text.waitForFinished(60000))
            qFatal("pdftotext did not finish");
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    // Where the first word of the page starts, in points from the left edge.
    static double firstWordLeft(const QString &pdf)
    {
        // match() stops at the first word element of the -bbox output. Without one, captured(1) is
        // empty and the result is 0.
        static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\""));
        return word.match(pdfText(pdf, {QStringLiteral("-bbox")})).captured(1).toDouble();
    }

private slots:
    // A new fixture starts with an empty list of prompts, which lets a test compare the whole
    // list. It is constructed before the old one is destroyed.
    void init() { m_f = std::make_unique<MessageToolsFixture>(); }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("margins");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        using O = MessagePrint::Outcome;
        // Everything is empty here, yet only the file is complained of: the file is checked before
        // the margins.
        QTest::newRow("no file") << "" << QStringList{"", "", ""} << int(O::NoFile)
                                 << "Please specify a file.";
        QTest::newRow("start values") << "x" << QStringList{"0", "0", "0"} << int(O::LeftMargin)
                                      << "Please enter a valid margin.";
        QTest::newRow("empty left") << "x" << QStringList{"", "5", "5"} << int(O::LeftMargin)
                                    << "Please enter your margin.";
        // "05" counts as 5 and passes, so the first refusal is the top margin's "00", which counts
        // as 0.
        QTest::newRow("double zero top") << "x" << QStringList{"05", "00", "5"} << int(O::TopMargin)
                                         << "Please enter a valid margin.";
        QTest::newRow("too wide right") << "x" << QStringList{"5", "5", "100"} << int(O::RightMargin)
                                        << "Please enter a valid margin.";
        QTest::newRow("no number") << "x" << QStringList{"5", "a", "5"} << int(O::TopMargin)
                                   << "Please enter a valid margin.";
    }

    void checksInOrder()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, margins);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        MessagePrint::Choices c;
        c.messagePath = file;
        c.leftMargin = margins.at(0);
        c.topMargin = margins.at(1);
        c.rightMargin = margins.at(2);
        MessagePrint print;
        QCOMPARE(int(print.run(c)), outcome);
        QCOMPARE(m_f->prompts.messages(), QStringList{text});
        // Nothing was asked of the printer.
        for (const ScriptedPrompts::Asked &asked : m_f->prompts.asked())
            QVERIFY(asked.kind != ScriptedPrompts::Asked::Kind::Print);
    }

    void printsHeaderAndBody()
    {
        MessagePrint::Choices c = choices();
        c.format = MailMessage::Html;
        c.headerText = QStringLiteral("Quarterly Header");
        c.headerStyle = MessagePrinter::Bold | MessagePrinter::Underlined;
        c.leftMargin = QStringLiteral("05");
        MessagePrint print;
        const QString pdf = m_f->path(QStringLiteral("narrow.pdf"));
        print.setOutputFileName(pdf);
        m_f->prompts.answerPrint(true);
        QCOMPARE(print.run(c), MessagePrint::Outcome::Printed);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Print process has been completed.")});
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Quarterly Header")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Grüße HTML")));

        // A wider left margin moves the page's text to the right: 45 mm more is
        // about 128 points.
        c.leftMargin = QStringLiteral("50");
        const QString wide = m_f->path(QStringLiteral("wide.pdf"));
        print.setOutputFileName(wide);
        // The second run asks again and needs its own queued answer.
        m_f->prompts.answerPrint(true);
        QCOMPARE(print.run(c), MessagePrint::Outcome::Printed);
        // From "05" to "50" is 45 mm, and 45 / 25.4 * 72 is 127.6 points. The range of 120 to 135
        // allows about 42 to 48 mm. Taking the difference of two pages cancels an offset that both
        // share.
        const double shift = firstWordLeft(wide) - firstWordLeft(pdf);
        QVERIFY2(shift > 120 && shift < 135, qPrintable(QString::number(shift)));
    }

    void failures()
    {
        MessagePrint print;
        print.setOutputFileName(m_f->path(QStringLiteral("x.pdf")));
        MessagePrint::Choices c = choices();
        QCOMPARE(print.run(c), MessagePrint::Outcome::Failed);   // the print dialog is cancelled
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Error 255: Cancelled by user."));

        c.messagePath = m_f->message(unknownEncoding());
        // No print answer is queued here either, so error 275 in place of 255 shows that the
        // message is read before the dialog is asked.
        QCOMPARE(print.run(c), MessagePrint::Outcome::Failed);
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Error 275: Encoding method unknown."));
        QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("x.pdf"))));

        // A pipe or a device as the message file is refused at once, with the reason.
        const QString pipe = m_f->path(QStringLiteral("pipe.eml"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Opening a pipe without a writer would block, and /dev/zero would never end, so both have
        // to be refused before any reading.
        for (const QString &path : {pipe, QStringLiteral("/dev/zero")}) {
            c.messagePath = path;
            QCOMPARE(print.run(c), MessagePrint::Outcome::Failed);
            QCOMPARE(m_f->prompts.messages().last(),
                     QStringLiteral("Error 258: File IO error.\r\n\r\n") + path
                         + QStringLiteral("\r\nIt is a pipe or a device, not a file."));
        }
        QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("x.pdf"))));
    }

    void windowStartsAsTheUserSeesIt()
    {
        ExtraForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Print Mail Message"));
        QCOMPARE(form.LeftMarginTextBox()->text(), QStringLiteral("0"));
        QCOMPARE(form.LeftMarginTextBox()->maximum(), 99);
        form.PrintButton()->click();
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Please specify a file."));

        m_f->prompts.answerFile(m_f->message(plainText()));
        form.ChooseFolderButton()->click();
        // The margins start at 0, which the check refuses.
        form.PrintButton()->click();
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Please enter a valid margin."));

        form.LeftMarginTextBox()->setValue(10);
        form.TopMarginTextBox()->setValue(10);
        form.RightMarginTextBox()->setValue(10);
        form.HeaderTextBox()->setText(QStringLiteral("Top line"));
        form.CenterCheckBox()->setChecked(true);
        const QString pdf = m_f->path(QStringLiteral("form.pdf"));
        // print() gives the window's own job, so the file name set here is the one the button
        // uses.
        form.print().setOutputFileName(pdf);
        m_f->prompts.answerPrint(true);
        form.PrintButton()->click();
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Print process has been completed."));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QLatin1String("Top line")));
        // The plain text body keeps its tags and ampersand as typed, which shows that it is not
        // taken for HTML.
        QVERIFY(text.contains(QLatin1String("b <b>bold</b> & more")));
    }
};

QTEST_MAIN(MessagePrintTest)
#include "tst_print.moc"
