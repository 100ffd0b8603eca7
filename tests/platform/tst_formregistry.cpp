#include "platform/FormRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class FormRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void standInsOpenWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("account") << "EmailManagerForm" << "Email Manager";
        QTest::newRow("sending") << "SendMailForm1" << "Personal Email Sending";
        QTest::newRow("import") << "RecipientImportForm" << "Import Recipients";
        QTest::newRow("server") << "ExtraForm5" << "SMTP Server Information";
        QTest::newRow("updates") << "UpdateMainForm" << "Check for Updates";
        // No dialog is expected here: seenCaption keeps its initial empty text, which equals the
        // expected caption.
        QTest::newRow("unknown") << "NoSuchForm" << "";
    }

    void standInsOpenWithTheirCaptions()
    {
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QString seenCaption;
        // Run modally for real: the Close button ends it.
        QTimer::singleShot(0, [&] {
            // The timer is queued before showModal blocks, so this runs inside the dialog's own
            // event loop.
            if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                seenCaption = w->windowTitle();
                // The button is found by its object name. Without this click the modal loop would
                // go on and showModal would not return.
                w->findChild<QPushButton *>(QStringLiteral("CloseButton"))->click();
            }
        });
        FormRegistry::showModal(form);
        QCOMPARE(seenCaption, caption);
    }

    void aRegisteredWindowReplacesItsStandIn()
    {
        // The registration stays in place afterwards, so this uses a name that the caption table
        // does not contain.
        FormRegistry::registerForm(QStringLiteral("HistoryManagerForm"), [](QWidget *owner) {
            auto *d = new QDialog(owner);
            d->setWindowTitle(QStringLiteral("the real one"));
            return d;
        });
        QString title;
        QPointer<QDialog> built;
        // The runner takes the place of the modal loop, and the number it returns becomes the
        // result of showModal, here 7. The QPointer turns null by itself when the dialog is
        // destroyed, which shows below that the window does not outlive the call.
        FormRegistry::setRunner([&](const QString &, QDialog *w) {
            title = w->windowTitle();
            built = w;
            return 7;
        });
        QCOMPARE(FormRegistry::showModal(QStringLiteral("HistoryManagerForm")), 7);
        // The runner refers to local variables, so it has to be removed before this function
        // returns.
        FormRegistry::setRunner({});
        QCOMPARE(title, QStringLiteral("the real one"));
        // Each opening builds the window afresh.
        QVERIFY(built.isNull());
    }

};

QTEST_MAIN(FormRegistryTest)
#include "tst_formregistry.moc"
