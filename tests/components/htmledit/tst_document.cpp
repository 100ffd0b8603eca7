#include "components/htmledit/HtmlEditor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class DocumentTest : public QObject
{
    Q_OBJECT

private:
    HtmlEditor *m_editor = nullptr;
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_editor = new HtmlEditor;
        m_editor->resize(640, 480);
    }

    void cleanupTestCase()
    {
        delete m_editor;
    }

    void newDocumentIsEmptyAndClean()
    {
        m_editor->NewDocument();
        QCOMPARE(m_editor->CurrentDocumentPath(), QString());
        QVERIFY(!m_editor->IsDirty());
        QCOMPARE(m_editor->outerText(), QString());
        QVERIFY(m_editor->DocumentHTML().contains("<body>", Qt::CaseInsensitive));
    }

    void loadAndSave()
    {
        const QString path = write("load.htm",
                                   "<html><head><title>Spring news</title></head>"
                                   "<body><p>Hello</p></body></html>");
        QVERIFY(m_editor->LoadDocument(path));
        QCOMPARE(m_editor->CurrentDocumentPath(), path);
        QCOMPARE(m_editor->title(), QString("Spring news"));
        QCOMPARE(m_editor->outerText(), QString("Hello"));
        QVERIFY(!m_editor->IsDirty());

        m_editor->ExecCommand(DECMD_SELECTALL);
        m_editor->pasteHTML("<b>Bye</b>");
        QVERIFY(m_editor->IsDirty());

        const QString saved = m_dir.filePath("saved.htm");
        QVERIFY(m_editor->SaveDocument(saved));
        QCOMPARE(m_editor->CurrentDocumentPath(), saved);
        QVERIFY(!m_editor->IsDirty());
        const QByteArray bytes = read(saved);
        QVERIFY2(bytes.contains("<title>Spring news</title>"), bytes.constData());
        QVERIFY2(bytes.contains("<b>Bye</b>"), bytes.constData());
    }
};

QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
