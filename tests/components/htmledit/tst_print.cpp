#include "components/htmledit/HtmlEditor.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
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

    void noPrinterPrintsNothing()
    {
        HtmlEditor editor;
        QVERIFY(!editor.PrintDocument(nullptr));
    }
};

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
