/*
 * Checks that SmtpComponent decodes an imported HTML file in the right charset and carries its
 * text unharmed into the message's HTML part and the plain-text part made from it. Both tests
 * write a document into one temporary directory, hand its path to sendBody(), and look for the
 * original text in what the saved message reads back as. One test takes documents that declare a
 * charset, saved by a shared HtmlEditor; the other takes raw bytes without a declaration, where
 * the bytes themselves must decide.
 */
#include "SavedMessage.h"

#include "components/htmledit/HtmlEditor.h"
#include "components/smtp/SmtpComponent.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

// An HTML body is read in the charset its document declares, as the editor saves
// it: checked with documents the real editor saved, and read back from the
// message by Python's email package.
class HtmlCharsetsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Stays null if initTestCase() fails its check before creating the editor, so that the delete
    // in cleanupTestCase() then does nothing.
    HtmlEditor *m_editor = nullptr;

    // The message's HTML part and generated text part, as the reader decoded them.
    QPair<QString, QString> sendBody(const QString &path, const QString &messageCharset)
    {
        SmtpComponent smtp;
        smtp.setCharSet(messageCharset);
        smtp.setFromAddress(QStringLiteral("news@example.org"));
        smtp.AddRecipient(QString(), QStringLiteral("reader@example.org"), 1);
        smtp.setBodyFormat(1);
        // A failed import gives two empty strings, so the callers' contains() checks fail instead
        // of reading a message.eml left by an earlier row.
        if (smtp.ImportHtmlBody(path, 6) != 0)
            return {};
        const QJsonObject m = saveAndRead(smtp, m_dir.filePath(QStringLiteral("message.eml")));
        return {partOfType(m, QStringLiteral("text/html")).value("text").toString(),
                partOfType(m, QStringLiteral("text/plain")).value("text").toString()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_editor = new HtmlEditor;
    }

    void cleanupTestCase()
    {
        delete m_editor;
    }

    void savedByTheEditor_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("messageCharset");
        const QString russian = QStringLiteral("Здравствуйте, дорогие читатели!");
        // The euro sign, the dash and the curly quotes have no code in ISO 8859-1 but do in
        // windows-1252, so the iso-8859-1 row comes back whole only if the wider charset is used.
        const QString western = QStringLiteral("Price € 10 – “quoted” café");
        QTest::newRow("windows-1251, sent as windows-1251") << "windows-1251" << russian << "windows-1251";
        QTest::newRow("windows-1251, sent as UTF-8") << "windows-1251" << russian << "utf-8";
        QTest::newRow("windows-1252, sent as windows-1252") << "windows-1252" << western << "Windows-1252";
        QTest::newRow("iso-8859-1 (read as windows-1252)") << "iso-8859-1" << western << "utf-8";
        QTest::newRow("koi8-r") << "koi8-r" << russian << "utf-8";
    }

    void savedByTheEditor()
    {
        QFETCH(QString, declared);
        QFETCH(QString, text);
        QFETCH(QString, messageCharset);
        // The two-argument arg() fills both places in one pass, so a percent sign in the text
        // would not be taken for a placeholder.
        m_editor->setDocumentHTML(QStringLiteral(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">"
            "<title>News</title></head><body><p>%2</p></body></html>").arg(declared, text));
        const QString path = m_dir.filePath(QStringLiteral("letter-%1.htm").arg(declared));
        QVERIFY(m_editor->SaveDocument(path));
        // The editor really wrote the declared charset: no UTF-8, no references.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("&#"));
        QVERIFY(!bytes.contains(text.toUtf8()));

        const auto [html, plain] = sendBody(path, messageCharset);
        QVERIFY2(html.contains(text), qPrintable(html));
        QVERIFY2(plain.contains(text), qPrintable(plain));
    }

    void undeclaredDocuments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString text = QStringLiteral("Grüße – “zitiert” €");
        QTest::newRow("valid UTF-8") << ("<p>" + text.toUtf8() + "</p>") << text;
        QTest::newRow("UTF-8 with a byte-order mark")
            << ("\xEF\xBB\xBF<p>" + text.toUtf8() + "</p>") << text;
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with a byte-order mark")
            << QByteArray(utf16(QStringLiteral("<p>") + text + QStringLiteral("</p>"))) << text;
        // In windows-1252 the ü is the single byte FC, which UTF-8 does not use, so these bytes
        // cannot pass as UTF-8 and must be read the other way.
        QStringEncoder cp1252("windows-1252");
        QTest::newRow("not UTF-8: windows-1252")
            << QByteArray("<p>" + QByteArray(cp1252(text)) + "</p>") << text;
    }

    void undeclaredDocuments()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString path = writeFile(m_dir.filePath(QStringLiteral("undeclared.htm")), bytes);
        const auto [html, plain] = sendBody(path, QStringLiteral("utf-8"));
        QVERIFY2(html.contains(text), qPrintable(html));
        QVERIFY2(plain.contains(text), qPrintable(plain));
    }
};

QTEST_MAIN(HtmlCharsetsTest)
#include "tst_html_charsets.moc"
