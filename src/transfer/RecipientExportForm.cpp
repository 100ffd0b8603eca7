/*
 * Builds the export dialog at fixed pixel positions and runs one export at a time from what the
 * user chose in it. The field list keeps its state in m_fields: a click changes that object first,
 * and showFieldList then copies texts, marks, selection and move buttons back to the widgets. On
 * Export the widgets are read into an ExportChoice, a refusal stops it with a message, and
 * otherwise the controls stay disabled until the run has returned and its outcome is reported.
 * Cancel stays enabled throughout, because reject turns into a request to stop while the run is
 * going.
 */
#include "transfer/RecipientExportForm.h"

#include "platform/DialogFrame.h"
#include "platform/HelpWindow.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"
#include "recipients/GroupDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <climits>

namespace {

// The window was laid out in twips, fifteen to the pixel.
QRect twips(int left, int top, int width, int height)
{
    // Each value is divided on its own and the fraction dropped: 195 twips are 13 pixels, 2620 are
    // 174. Twips must not go straight into setGeometry.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The rows are as high as the check boxes that lie over them, so that all eighteen
// fit without scrolling and each box stays over its row.
constexpr int RowHeight = 13;

// A caption may use the room up to the control beside it (`nextLeft`, twips): the
// fonts here are a little wider than the ones the window was drawn with.
template<typename Widget>
Widget *captioned(Widget *widget, const char *name, const QRect &designed, int nextLeft)
{
    widget->setObjectName(QString::fromLatin1(name));
    QRect r = designed;
    // Label1 starts at pixel 8 and its neighbour at 94, which leaves 94 - 8 - 1 = 85 pixels; its
    // designed 80 may grow to that and no further. The designed width must not exceed the room,
    // since qBound needs its lower bound to be the smaller one.
    const int room = nextLeft / 15 - r.x() - 1;
    r.setWidth(qBound(r.width(), widget->sizeHint().width(), room));
    r.setHeight(qMax(r.height(), widget->sizeHint().height()));
    widget->setGeometry(r);
    return widget;
}

// Returns the widget as its own type, so creating, placing and storing it is one expression.
// Unlike captioned, it keeps the geometry exactly as given.
template<typename Widget>
Widget *placed(Widget *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QRect &geometry)
{
    auto *b = placed(new QPushButton(caption, parent), name, geometry);
    // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
    // then take the Enter key from Export, the default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

RecipientExportForm::RecipientExportForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "RecipientExportForm", QStringLiteral("Export Recipients"),
                     QStringLiteral("Group Manager 3.htm"));
    setFixedSize(twips(0, 0, 4680, 6780).size());
    // The layout was drawn for a small dialog font.
    QFont small(QStringLiteral("Liberation Sans"));
    // Set before any child is made: the children inherit this font, and captioned measures their
    // size hints with it.
    small.setPixelSize(11);
    setFont(small);

    m_label1 = captioned(new QLabel(QStringLiteral("Group to Export :"), this), "Label1",
                         twips(120, 135, 1200, 195), 1410);
    m_groups = placed(new QComboBox(this), "GroupComboBox", twips(1410, 60, 3135, 315));
    m_label2 = captioned(new QLabel(QStringLiteral("Export the data to file :"), this),
                         "Label2", twips(120, 480, 1590, 195), 4680);
    m_path = placed(new QLineEdit(this), "BrowseTextBox", twips(120, 780, 3075, 315));
    // The path can only come from browse, so a typed one cannot go round the
    // ConfirmUnlockOutputFile check there.
    m_path->setReadOnly(true);
    m_browseButton = button(this, "BrowseButton", QStringLiteral("Browse"),
                            twips(3285, 780, 1260, 315));
    m_label3 = captioned(new QLabel(QStringLiteral("Field(s) to Export :"), this), "Label3",
                         twips(120, 1200, 1260, 195), 1530);
    m_onlyEmail = captioned(new QRadioButton(QStringLiteral("Only Email Address"), this),
                            "RadioButton1", twips(1530, 1200, 1590, 195), 3300);
    // The two radio buttons exclude each other because they share a parent. Checking one in code
    // emits no clicked signal, so load calls onlyEmailAddress itself to bring the other controls
    // into line.
    m_onlyEmail->setChecked(true);
    m_selectFields = captioned(new QRadioButton(QStringLiteral("Select Fields"), this),
                               "RadioButton2", twips(3300, 1200, 1140, 195), 4680);

    m_list = placed(new QListWidget(this), "ListFields", twips(120, 1500, 2620, 3570));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The check boxes are not children of the list and would not scroll with it, so the rows have
    // to fit: 238 pixels less a 2-pixel frame above and below leaves 234, which is 18 rows of 13.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_list->setLineWidth(2);
    for (int row = 0; row < ExportFieldList::RowCount; ++row) {
        auto *item = new QListWidgetItem(m_fields.text(row), m_list);
        item->setSizeHint(QSize(0, RowHeight));
    }
    for (int row = 0; row < ExportFieldList::RowCount; ++row) {
        // Made after the list with the same parent, so it is stacked above it. The list's top at
        // pixel 100 plus its 2-pixel frame gives 102, the 1530 twips at which the first box
        // starts.
        auto *mark = new QCheckBox(this);
        mark->setObjectName(QStringLiteral("CheckBox%1").arg(row));
        mark->setGeometry(twips(150, 1530 + 195 * row, 195, 195));
        // The style's own indicator is a little larger than the 13-pixel rows: drawn at
        // that size it lost its right and bottom edges, so it is drawn to fit.
        mark->setStyleSheet(QStringLiteral("QCheckBox { spacing: 0px; }"
                                           "QCheckBox::indicator { width: %1px; height: %1px; }")
                                .arg(RowHeight - 2));
        QPalette white = mark->palette();
        white.setColor(QPalette::Window, Qt::white);
        mark->setPalette(white);
        mark->setAutoFillBackground(true);
        m_marks[size_t(row)] = mark;
        // The box belongs to a row position, not to a field. The clicked signal comes from the
        // user alone, so the setChecked calls in showFieldList do not write back into m_fields.
        connect(mark, &QCheckBox::clicked, this, [this, row](bool checked) {
            m_fields.setMarked(row, checked);
        });
    }
    m_up = button(this, "UpButton", QStringLiteral("Move Row Up"), twips(2850, 1500, 1700, 1700));
    m_down = button(this, "DownButton", QStringLiteral("Move Row Down"),
                    twips(2850, 3375, 1700, 1700));
    m_label4 = captioned(new QLabel(QStringLiteral("Data Delimiter :"), this), "Label4",
                         twips(120, 5235, 1080, 195), 1275);
    m_delimiters = placed(new QComboBox(this), "DelimitComboBox", twips(1275, 5160, 1485, 315));

    m_frame = placed(new QGroupBox(QStringLiteral("Export Progress"), this), "Frame",
                     twips(128, 5580, 4425, 645));
    m_progress = placed(new QProgressBar(m_frame), "ProgressBar", twips(120, 240, 4185, 285));
    m_progress->setTextVisible(false);
    // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would show the busy animation.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    m_exportButton = button(this, "ExportButton", QStringLiteral("Export"),
                            twips(1020, 6330, 1260, 345));
    m_exportButton->setDefault(true);
    m_cancelButton = button(this, "CancelButton", QStringLiteral("Cancel"),
                            twips(2400, 6330, 1260, 345));

    QWidget *order[] = {m_exportButton, m_cancelButton, m_groups, m_path, m_browseButton,
                        m_onlyEmail, m_selectFields, m_list};
    QWidget *previous = nullptr;
    // setTabOrder only puts its second widget right after its first, so the chain has to be built
    // in sequence, each link starting from the one before.
    for (QWidget *w : order) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    for (QCheckBox *mark : m_marks) {
        setTabOrder(previous, mark);
        previous = mark;
    }
    setTabOrder(previous, m_up);
    setTabOrder(m_up, m_down);
    setTabOrder(m_down, m_delimiters);

    connect(m_browseButton, &QPushButton::clicked, this, &RecipientExportForm::browse);
    connect(m_onlyEmail, &QRadioButton::clicked, this, &RecipientExportForm::onlyEmailAddress);
    connect(m_selectFields, &QRadioButton::clicked, this, &RecipientExportForm::selectFields);
    // The selection, not the current row: the list makes a row current when it only
    // takes the focus.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        // With nothing selected the row is -1, the same value showFieldList treats as no
        // selection.
        m_fields.select(selected.isEmpty() ? -1 : m_list->row(selected.constFirst()));
        showFieldList();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        // The first click of the pair has already selected the row through the handler above, so
        // the selected mark is the one under the pointer.
        m_fields.toggleSelectedMark();
        showFieldList();
    });
    connect(m_up, &QPushButton::clicked, this, [this] {
        m_fields.moveUp();
        showFieldList();
    });
    connect(m_down, &QPushButton::clicked, this, [this] {
        m_fields.moveDown();
        showFieldList();
    });
    connect(m_exportButton, &QPushButton::clicked, this, &RecipientExportForm::exportRecipients);
    // Escape and the window's close button also end in reject, so they too cancel a running export
    // instead of closing the dialog.
    connect(m_cancelButton, &QPushButton::clicked, this, &RecipientExportForm::reject);
    connect(&m_run, &ExportRun::progressChanged, this, &RecipientExportForm::showProgress);

    load();
}

void RecipientExportForm::load()
{
    HookTextBox(m_path);
    m_delimiters->addItems(ExportRun::delimiterNames());
    m_delimiters->setCurrentIndex(0);
    onlyEmailAddress();
    // No group is chosen for the user, also when the group manager shows one.
    GroupDatabase db = OpenGroupDatabase();
    // Remembered before Close, because the choice of message comes after it.
    const bool opened = db.isOpen();
    QString failure;
    m_groups->addItems(db.GroupNames(&failure));
    db.Close();
    // A combo box makes its first item current when items are added to an empty one, so the choice
    // is taken back here.
    m_groups->setCurrentIndex(-1);
    // At most one message is shown, and a failed open goes before a failed read. Names returned
    // before a read failure stay in the list.
    if (!opened)
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The groups cannot be listed.")),
            MessageIcon::Exclamation);
    else if (!failure.isEmpty())
        Platform::prompts().messageBox(
            db.ReadFailureMessage(failure, QStringLiteral("Not every group can be listed.")),
            MessageIcon::Exclamation);
}

void RecipientExportForm::browse()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Export Recipients");
    request.filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
    const QString path = Platform::prompts().saveFileName(request);
    // A cancelled dialog gives an empty path; then, as when the confirmation fails, the earlier
    // path stays.
    if (path.isEmpty() || !ConfirmUnlockOutputFile(path))
        return;
    m_path->setText(path);
}

// Clears the marks and the selection for good: going back to Select Fields does not restore them.
// The state in m_fields changes before showFieldList, which reads it to set the boxes and the move
// buttons.
void RecipientExportForm::onlyEmailAddress()
{
    m_fields.clearMarks();
    m_fields.clearSelection();
    m_fields.setMovesEnabled(false);
    showFieldList();
    for (QCheckBox *mark : m_marks)
        mark->setEnabled(false);
    m_list->setEnabled(false);
    m_label4->setEnabled(false);
    m_delimiters->setCurrentIndex(0);
    m_delimiters->setEnabled(false);
}

// Must leave marks and selection alone, because EnableExportControls also calls it to bring the
// controls back after a run.
void RecipientExportForm::selectFields()
{
    m_fields.setMovesEnabled(true);
    showFieldList();
    for (QCheckBox *mark : m_marks)
        mark->setEnabled(true);
    m_list->setEnabled(true);
    m_label4->setEnabled(true);
    m_delimiters->setEnabled(true);
}

void RecipientExportForm::showFieldList()
{
    // Changing the selection below would emit itemSelectionChanged, whose handler calls this
    // method again.
    const QSignalBlocker quiet(m_list);
    for (int row = 0; row < ExportFieldList::RowCount; ++row) {
        m_list->item(row)->setText(m_fields.text(row));
        m_marks[size_t(row)]->setChecked(m_fields.marked(row));
    }
    if (m_fields.selectedRow() < 0) {
        m_list->clearSelection();
        // The current row is separate from the selection, so both are cleared.
        m_list->setCurrentRow(-1);
    } else {
        m_list->setCurrentRow(m_fields.selectedRow());
    }
    m_up->setEnabled(m_fields.upEnabled());
    m_down->setEnabled(m_fields.downEnabled());
}

// A copy of the widgets' state for one run. With no group chosen the name is empty, and in the
// email-only case the columns are left unset.
ExportChoice RecipientExportForm::choice() const
{
    ExportChoice c;
    c.groupEntries = m_groups->count();
    c.groupName = m_groups->currentText();
    c.outputPath = m_path->text();
    c.selectFields = m_selectFields->isChecked();
    c.delimiter = ExportRun::delimiterCharacter(m_delimiters->currentText());
    if (c.selectFields)
        c.columns = m_fields.markedColumns();
    return c;
}

void RecipientExportForm::exportRecipients()
{
    // The run reports progress and can be cancelled before it returns, so this slot could be
    // entered again in the meantime.
    if (m_run.isRunning())
        return;
    const ExportChoice c = choice();
    if (const QString refusal = ExportRun::refusal(c); !refusal.isEmpty()) {
        Platform::prompts().messageBox(refusal, MessageIcon::Exclamation);
        return;
    }
    DisableExportControls();
    const ExportOutcome outcome = m_run.run(c);
    ExportRun::reportOutcome(outcome);
    EnableExportControls();
}

// While a run is going this only asks it to stop. The dialog stays open, since exportRecipients is
// still using m_run and the widgets; closing takes another call once the run has returned.
void RecipientExportForm::reject()
{
    if (m_run.isRunning()) {
        m_run.askToCancel();
        return;
    }
    UnhookTextBox(m_path);
    QDialog::reject();
}

// Leaves out the Cancel button, the user's way to stop the run.
void RecipientExportForm::DisableExportControls()
{
    QWidget *controls[] = {m_label1,       m_groups,    m_label2,       m_path,
                           m_browseButton, m_label3,    m_onlyEmail,    m_selectFields,
                           m_list};
    for (QWidget *w : controls)
        w->setEnabled(false);
    for (QCheckBox *mark : m_marks)
        mark->setEnabled(false);
    // The casts give the braced list one element type, without which the loop would not compile.
    for (QWidget *w : {static_cast<QWidget *>(m_up), static_cast<QWidget *>(m_down),
                       static_cast<QWidget *>(m_label4), static_cast<QWidget *>(m_delimiters),
                       static_cast<QWidget *>(m_exportButton)})
        w->setEnabled(false);
}

void RecipientExportForm::EnableExportControls()
{
    QWidget *controls[] = {m_label1,       m_groups, m_label2,    m_path,
                           m_browseButton, m_label3, m_onlyEmail, m_selectFields};
    for (QWidget *w : controls)
        w->setEnabled(true);
    // The list, check boxes, delimiter and move buttons come back only in this case; with Only
    // Email Address they were disabled before the run and stay so.
    if (m_selectFields->isChecked())
        selectFields();
    m_exportButton->setEnabled(true);
}

void RecipientExportForm::showProgress(qint64 value, qint64 maximum)
{
    if (maximum <= 0) {
        m_progress->setRange(0, 0);  // busy: the group is being counted
        return;
    }
    // The bar counts in int; a larger group is shown in proportion.
    const qint64 scale = maximum / INT_MAX + 1;
    // A maximum of 5,000 gives scale 1 and is shown as it is; 5,000,000,000 gives 2 + 1 = 3 and a
    // range up to 1,666,666,666, which fits an int.
    m_progress->setRange(0, int(maximum / scale));
    // QProgressBar ignores a value outside its range, so one past the maximum is held at the
    // maximum and the bar still fills.
    m_progress->setValue(int(qMin(value, maximum) / scale));
}
