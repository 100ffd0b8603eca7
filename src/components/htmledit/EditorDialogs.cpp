/*
 * Each choose method builds a dialog on the stack, fills it from the caller's value, runs it to
 * the end and writes the entries back only after OK, so Cancel leaves the caller's value as it
 * was. These three share one path: `prepare` sets up the window, `execForm` lays it out and
 * blocks. Find takes nothing back; it hands every search to a callback while its dialog stays
 * open. The widgets are made without a parent and pass to the dialog through its layouts, so they
 * go when it does.
 */
#include "components/htmledit/EditorDialogs.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Setup common to every dialog here; it runs before the widgets are added. Clearing the hint takes
// the "?" button off the title bar.
void prepare(QDialog &dialog, const QString &caption)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setModal(true);
    ApplyDialogStyle(&dialog);
    // The editor's dialogs belong to composing the message.
    InstallHelpKey(&dialog, QStringLiteral("Message Options.htm"));
}

// Lays the form out above OK and Cancel and runs the dialog; `width`, when given,
// makes room for a long entry. True when the user chose OK.
bool execForm(QDialog &dialog, QFormLayout *form, int width = 0)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Installing the layout on the dialog gives it all the form's widgets, including those in
    // nested rows. They outlive `exec`, so callers can still read them until their own `dialog`
    // goes out of scope.
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (width > 0)
        dialog.resize(width, dialog.sizeHint().height());
    return dialog.exec() == QDialog::Accepted;
}

// Tries below the editor, then above it, then to its right, and takes the left when none of these
// fits. Without an editor or a screen the dialog is left where the platform puts it.
void placeBesideEditor(QDialog &dialog, QWidget *editor)
{
    if (!editor || !editor->screen())
        return;
    // The dialog has not been shown yet, so its size has to be worked out from the finished
    // layout; call this only after the layout is installed.
    dialog.adjustSize();
    const QSize size = dialog.frameSize().expandedTo(dialog.sizeHint());
    const QRect room = editor->screen()->availableGeometry();
    const QRect area(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    // A margin for the frame the window manager adds.
    constexpr int Gap = 8;
    const int frame = 32;
    QPoint place;
    // With the editor's bottom at 599, a dialog 150 high and the room's bottom at 1079, 599 + 8 +
    // 150 + 32 = 789 fits, and the dialog goes to y = 639. With the editor's bottom at 999 the sum
    // is 1189, so the space above is tried.
    if (area.bottom() + Gap + size.height() + frame <= room.bottom())
        place = QPoint(area.right() - size.width(), area.bottom() + Gap + frame);
    else if (area.top() - Gap - size.height() - frame >= room.top())
        place = QPoint(area.right() - size.width(), area.top() - Gap - size.height() - frame);
    else if (area.right() + Gap + size.width() <= room.right())
        place = QPoint(area.right() + Gap, area.top());
    else
        place = QPoint(area.left() - Gap - size.width(), area.top());
    // The last choice is made without a test for room, so the result is pulled back inside the
    // screen's usable area.
    place.setX(qBound(room.left(), place.x(), room.right() - size.width()));
    place.setY(qBound(room.top(), place.y(), room.bottom() - size.height()));
    dialog.move(place);
}

// The button's text may be the translated "(unchanged)", so the value itself is kept in the
// "colour" property, where empty means no colour chosen. `chooseFont` reads the property, not the
// text.
void showColour(QPushButton *button, const QString &colour)
{
    button->setText(colour.isEmpty() ? QObject::tr("(unchanged)") : colour);
    button->setProperty("colour", colour);
}

} // namespace

bool EditorDialogs::chooseFont(FontChoice &choice)
{
    QDialog dialog(m_parent);
    prepare(dialog, QObject::tr("Font"));
    auto *face = new QFontComboBox;
    face->setEditable(true);
    // Set as text, not picked from the list, so a face that is not installed here still shows and
    // survives OK.
    face->setEditText(choice.face);
    auto *size = new QComboBox;
    size->addItem(QObject::tr("(unchanged)"), 0);
    for (int i = 1; i <= 7; ++i)
        size->addItem(QString::number(i), i);
    // Entry i carries the value i, with 0 for "(unchanged)", so the size serves directly as the
    // index; a size of 9 would select 7.
    size->setCurrentIndex(qBound(0, choice.size, 7));
    auto *colour = new QPushButton;
    showColour(colour, choice.color);
    QObject::connect(colour, &QPushButton::clicked, &dialog, [&dialog, colour] {
        const QColor picked = QColorDialog::getColor(
            QColor::fromString(colour->property("colour").toString()), &dialog);
        // Cancelling the colour dialog returns an invalid colour, and the earlier choice then
        // stays.
        if (picked.isValid())
            showColour(colour, picked.name());
    });
    auto *bold = new QCheckBox(QObject::tr("Bold"));
    bold->setChecked(choice.bold);
    auto *italic = new QCheckBox(QObject::tr("Italic"));
    italic->setChecked(choice.italic);
    auto *underline = new QCheckBox(QObject::tr("Underline"));
    underline->setChecked(choice.underline);

    auto *form = new QFormLayout;
    form->addRow(QObject::tr("Font:"), face);
    form->addRow(QObject::tr("Size:"), size);
    form->addRow(QObject::tr("Colour:"), colour);
    auto *styles = new QHBoxLayout;
    styles->addWidget(bold);
    styles->addWidget(italic);
    styles->addWidget(underline);
    form->addRow(styles);
    if (!execForm(dialog, form))
        return false;
    choice.face = face->currentText().trimmed();
    choice.size = size->currentData().toInt();
    choice.color = colour->property("colour").toString();
    choice.bold = bold->isChecked();
    choice.italic = italic->isChecked();
    choice.underline = underline->isChecked();
    return true;
}

bool EditorDialogs::chooseImage(ImageChoice &choice)
{
    QDialog dialog(m_parent);
    prepare(dialog, QObject::tr("Picture"));
    auto *source = new QLineEdit(choice.source);
    auto *browse = new QPushButton(QObject::tr("Browse..."));
    QObject::connect(browse, &QPushButton::clicked, &dialog, [source] {
        FileDialogRequest request;
        request.title = QObject::tr("Picture");
        request.filter = QObject::tr("Pictures (*.gif *.jpg *.jpeg *.png *.bmp);;All Files (*)");
        const QString path = Platform::prompts().openFileName(request);
        // An empty path means the file dialog was cancelled; what was typed before is kept.
        if (!path.isEmpty())
            source->setText(path);
    });
    auto *alternate = new QLineEdit(choice.alternateText);
    auto *row = new QHBoxLayout;
    row->addWidget(source, 1);
    row->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(QObject::tr("Picture source:"), row);
    form->addRow(QObject::tr("Alternate text:"), alternate);
    if (!execForm(dialog, form, 420))
        return false;
    // Stray blanks around a pasted path or address are dropped, while the alternate text is taken
    // exactly as typed.
    choice.source = source->text().trimmed();
    choice.alternateText = alternate->text();
    return true;
}

bool EditorDialogs::chooseHyperlink(QString &address)
{
    QDialog dialog(m_parent);
    prepare(dialog, QObject::tr("Hyperlink"));
    auto *edit = new QLineEdit(address);
    // With the old address selected, typing replaces it at once.
    edit->selectAll();
    auto *form = new QFormLayout;
    form->addRow(QObject::tr("URL:"), edit);
    if (!execForm(dialog, form, 420))
        return false;
    address = edit->text().trimmed();
    return true;
}

void EditorDialogs::runFind(const std::function<bool(const FindChoice &)> &findNext)
{
    QDialog dialog(m_parent);
    prepare(dialog, QObject::tr("Find"));
    auto *text = new QLineEdit;
    auto *matchCase = new QCheckBox(QObject::tr("Match case"));
    auto *backwards = new QCheckBox(QObject::tr("Search up"));
    auto *status = new QLabel;
    auto *next = new QPushButton(QObject::tr("Find Next"));
    next->setDefault(true);
    auto *close = new QPushButton(QObject::tr("Close"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Captures by value: the widget pointers and a copy of `findNext`. Whatever the callback
    // itself refers to must stay alive until `runFind` returns.
    QObject::connect(next, &QPushButton::clicked, &dialog, [=] {
        FindChoice choice;
        choice.text = text->text();
        choice.matchCase = matchCase->isChecked();
        choice.backwards = backwards->isChecked();
        // A hit clears the message left by an earlier miss.
        status->setText(findNext(choice) ? QString()
                                         : QObject::tr("The text was not found."));
    });
    auto *form = new QFormLayout;
    form->addRow(QObject::tr("Find what:"), text);
    form->addRow(matchCase);
    form->addRow(backwards);
    form->addRow(status);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog stays open over the text it searches: set beside the editor, below
    // it or above it where the screen has room, it never covers a match.
    placeBesideEditor(dialog, m_parent);
    dialog.exec();
}
