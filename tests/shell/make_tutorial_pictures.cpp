// Draws the tutorial's eight pictures from the program's own main window, offscreen,
// into the folder given on the command line (resources/tutorial). Run by hand when
// the main window's look changes; its output is kept in the source tree.

#include "ShellFixture.h"

#include "components/htmledit/HtmlEditor.h"
#include "platform/DialogStyle.h"
#include "platform/Composer.h"
#include "shell/HtmlEditorSlot.h"
#include "shell/TutorialPages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

// The window with one of its menus open and an entry highlighted.
QImage withMenu(MainForm &form, const QString &menuTitle, const QString &entry)
{
    // RGB32 drops the alpha channel, so the popup is painted onto an opaque picture.
    QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QAction *top : form.menuBar()->actions()) {
        if (top->text() != menuTitle)
            continue;
        QMenu *menu = top->menu();
        const QPoint at = form.menuBar()->actionGeometry(top).bottomLeft();
        // The popup is a window of its own and does not appear in the form's grab. It is opened
        // where it belongs, grabbed separately and painted in at the same place.
        menu->popup(form.mapToGlobal(at));
        // The waits let the menu, and then its highlighted entry, be drawn before the grab.
        QTest::qWait(200);
        for (QAction *a : menu->actions())
            if (a->text() == entry)
                menu->setActiveAction(a);
        QTest::qWait(100);
        const QImage popup = menu->grab().toImage();
        menu->hide();
        QPainter painter(&image);
        painter.drawImage(at + QPoint(0, 1), popup);
    }
    return image;
}

// A part of the window with one control ringed.
QImage ringed(MainForm &form, const QRect &part, QWidget *control)
{
    QImage image = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (control) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(220, 40, 40), 3));
        // The control may sit inside nested containers, so its corner is mapped to the form's
        // coordinates, which are those of the grab. The ring lies 3 pixels outside the control.
        const QRect r(control->mapTo(&form, QPoint(0, 0)), control->size());
        painter.drawRoundedRect(r.adjusted(-3, -3, 3, 3), 6, 6);
    }
    // Cut out last, because the ring was placed in coordinates of the whole window.
    return image.copy(part);
}

// The picture at the tutorial's size: scaled to fit, on the window colour.
QImage fitted(const QImage &source, int height)
{
    QImage picture(320, height, QImage::Format_RGB32);
    picture.fill(WindowBackground);
    // A part of 330 x 259 for a picture 300 high becomes 320 x 251: the width is the tighter
    // limit. The 49 rows left over are shared out below, with the image starting at row 24.
    const QImage scaled = source.scaled(320, height, Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation);
    QPainter painter(&picture);
    painter.drawImage((320 - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    // Exit code 2 means no folder was given; 1 means the window did not appear or a picture was
    // not saved.
    if (argc < 2)
        return 2;
    const QString out = Folders::withSlash(QString::fromLocal8Bit(argv[1]));

    // Created before the form, so it outlives it, and filled before load(), so that the sender and
    // the groups are there to be shown.
    ShellFixture f;
    f.saveSender(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
    f.installDatabase({QStringLiteral("Customers"), QStringLiteral("Friends")});

    MainForm form(HtmlEditorSlot::make);
    form.load();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(800);

    // The order of this list is the order of the tutorial pages: the loop below takes entry page -
    // 1 for each page. Moving a line here swaps pictures between pages.
    QList<QImage> pictures;
    pictures << form.grab().toImage();
    pictures << withMenu(form, QStringLiteral("&Setup"), QStringLiteral("&Email Manager"));
    pictures << withMenu(form, QStringLiteral("&Setup"), QStringLiteral("&Group Manager"));
    pictures << ringed(form, QRect(0, 28, 400, 441), form.ToComboBox());

    // The first four pictures show an empty message; the last four are taken after the subject and
    // the text are filled in.
    form.composer().setSubject(QStringLiteral("Spring newsletter"));
    form.editorDocument().setDocumentHTML(QStringLiteral(
        "<html><body><p>Dear $*MergeFirstName*$,</p><p>Our spring newsletter is out: "
        "new courses, new dates and a summer offer.</p><p>Regards,<br><b>Ann Lee</b></p>"
        "</body></html>"));
    QTest::qWait(800);
    pictures << form.grab().toImage();
    pictures << withMenu(form, QStringLiteral("Messa&ge"), QStringLiteral("&Preview"));
    pictures << ringed(form, QRect(302, 210, 330, 259), form.button(QStringLiteral("SendButton")));
    pictures << ringed(form, QRect(150, 210, 330, 259),
                       form.button(QStringLiteral("HistoryButton")));

    bool ok = true;
    for (int page = 1; page <= TutorialPages::PageCount; ++page) {
        const QImage picture = fitted(pictures.at(page - 1), TutorialPages::pictureHeight(page));
        // save() stands before `&& ok`, so one failed picture does not keep the later ones from
        // being written, yet the exit code still reports it.
        ok = picture.save(out + TutorialPages::pictureName(page), "BMP") && ok;
    }
    return ok ? 0 : 1;
}
