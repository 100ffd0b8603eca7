#include "components/htmledit/HtmlEditor.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Printing the document on a printer set up by the caller; the PDF it writes is
// read back with poppler's pdftotext, a reader independent of the engine.
class PrintTest : public QObject
{
    Q_OBJECT

private:
    static QString pdfText(const QString &path)
    {
        QProcess reader;
        reader.start("pdftotext", {"-layout", path, "-"});
        if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
            return QString();
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

private slots:
    void printsToPdfWithText()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        HtmlEditor editor;
        editor.setDocumentHTML("<html><head><title>Offer</title></head><body>"
                               "<p>Spring newsletter</p><table border=\"1\"><tbody>"
                               "<tr><th>Item</th><td>Garden chairs</td></tr></tbody></table>"
                               "</body></html>");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        QVERIFY(editor.PrintDocument(&printer));

        QFile pdf(printer.outputFileName());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        const QString text = pdfText(printer.outputFileName());
        QVERIFY2(text.contains("Spring newsletter"), qPrintable(text));
        QVERIFY2(text.contains("Garden chairs"), qPrintable(text));
        // Printing is no edit.
        QVERIFY(!editor.IsDirty());
    }

    // What is wider than the page is laid out at its width and printed smaller:
    // every column of a wide table and the whole of a long word are on the page.
    void wideContentIsPrintedSmaller_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("printed");
        QString row;
        QStringList columns;
        for (int c = 1; c <= 16; ++c) {
            columns << QString("Col%1end").arg(c, 2, 10, QChar('0'));
            row += "<td width=\"100\">" + columns.last() + "</td>";
        }
        QTest::newRow("table of 1,600 pixels")
            << "<table width=\"1600\" border=\"1\"><tbody><tr>" + row + "</tr></tbody></table>"
            << columns;
        const QString word = "Start" + QString(160, 'w') + "Finish";
        QTest::newRow("long word") << "<p>" + word + "</p>" << QStringList{word};
        QTest::newRow("line that must not wrap")
            << "<pre>" + QString("words ").repeated(40) + "LastWords</pre>"
            << QStringList{"LastWords"};
    }

    void wideContentIsPrintedSmaller()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, printed);
        QTemporaryDir dir;
        HtmlEditor editor;
        editor.setDocumentHTML("<html><head><title></title></head><body>" + body
                               + "</body></html>");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(editor.PrintDocument(&printer));
        // Only what lies on the page counts: pdftotext reads inside its crop box.
        const QString text = pdfText(printer.outputFileName()).remove(QRegularExpression("\\s"));
        for (const QString &part : printed)
            QVERIFY2(text.contains(part), qPrintable(part + " missing in: " + text));
    }

    void noPrinterPrintsNothing()
    {
        HtmlEditor editor;
        QVERIFY(!editor.PrintDocument(nullptr));
    }
};

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
