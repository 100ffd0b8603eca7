/*
 * Builds the import window by hand from twip coordinates and turns the state of its widgets into
 * the choices that RecipientImport works on. The constructor measures the scale first, since each
 * position passes through px, then creates the controls, connects them and loads the groups.
 * Pressing Import hands a snapshot from choices() to m_import, whose signals come back to
 * showRunning and showProgress while that call is still going on. The mapping group follows the
 * two radio buttons: it is enabled only for an import by fields, and its lists stay empty until
 * getData fills them from the file's first line.
 */
#include "transfer/RecipientImportForm.h"

#include "platform/DialogFrame.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"
#include "transfer/ImportFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

namespace {

// In record order, the same index as m_labels, m_lists and the arrays in ImportChoices; index 0
// must stay the email address, which refusal requires. layoutScale measures only two of these
// captions, so a longer one has to be added there as well.
constexpr const char *RowCaptions[RecipientColumnCount] = {
    "Email Address :", "Title :",     "First Name :", "Last Name :",    "Country :",
    "State :",         "City :",      "Address 1 :",  "Address 2 :",    "ZIP Code :",
    "Phone :",         "Fax :",       "Company :",    "Job Title :",    "Web Site :",
    "Additional 1 :",  "Additional 2 :", "Additional 3 :"};

// Has to agree with the height of the mapping box and scroll bar: twelve rows of 300 twips take
// 3600 of the bar's 3615.
constexpr int VisibleRows = 12;

// The window was laid out in twips for a small font; 15 of them make a pixel on a
// 96-dpi screen. Where the captions need more room in the font at hand, the whole
// layout grows by the same factor, so that no caption is cut and nothing overlaps.
double layoutScale(const QWidget *window)
{
    // The font and style are those of the window itself, so the result holds only as long as
    // neither changes; the layout is not computed again later.
    const QFontMetrics metrics = window->fontMetrics();
    const QStyle *style = window->style();
    const int radio = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                      + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    const int check = style->pixelMetric(QStyle::PM_IndicatorWidth)
                      + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // Each caption is paired with the width its control is given in the constructor or in
    // placeRow; change both together. Radio buttons and the check box also need room for their
    // indicator.
    const struct
    {
        const char *caption;
        int twips;
        int indicator;
    } captions[] = {{"File to Import :", 990, 0},
                    {"Import the data to group :", 1785, 0},
                    {"Field(s) to Import :", 1245, 0},
                    {"Only Email Address", 1590, radio},
                    {"Select Fields", 1140, radio},
                    {"Data Delimiter :", 1080, 0},
                    {"Input fields are enclosed in double quotation marks", 3825, check},
                    {"Email Address :", 1110, 0},
                    {"Additional 3 :", 1110, 0}};
    // Starting at 1.0 means the layout can grow but never shrink below its design.
    double scale = 1.0;
    for (const auto &c : captions) {
        const int needed = metrics.horizontalAdvance(QString::fromLatin1(c.caption))
                           + c.indicator + 4;
        // The factor that makes this caption fit. "Select Fields" has 1140 twips, or 76 pixels; if
        // it needs 95, the factor is 95 * 15 / 1140 = 1.25, and the largest factor found applies
        // to the whole window.
        scale = qMax(scale, needed * 15.0 / c.twips);
    }
    return scale;
}

QLabel *label(const char *name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// Converts a designed length to pixels: 4935 twips give 329 at scale 1.0 and 411 at 1.25.
// Meaningful only once m_scale has been set.
int RecipientImportForm::px(int twips) const
{
    return qRound(twips * m_scale / 15.0);
}

// A control of one text line, centred on its designed box when its font needs more
// height than the box has.
void RecipientImportForm::place(QWidget *w, int left, int top, int width, int height) const
{
    // At scale 1.0 a box of 195 twips is 13 pixels high. A control that needs 17 gets 17 and
    // starts 2 pixels higher, so its text stays level with its neighbours.
    const int needed = qMax(px(height), w->sizeHint().height());
    w->setGeometry(px(left), px(top) - (needed - px(height)) / 2, px(width), needed);
}

// Row k of the mapping panel in the place of row `shown`: rows are 300 twips apart,
// the label 45 twips below the top of its list.
void RecipientImportForm::placeRow(int k, int shown)
{
    QLabel *rowLabel = m_labels[size_t(k)];
    const int labelHeight = qMax(px(195), rowLabel->sizeHint().height());
    // The row step is rounded once and then multiplied, which keeps the distance between rows
    // equal at any scale. At scale 1.0 place 0 starts at pixel 178 and place 11 at 398.
    const int top = px(2670) + shown * px(300);
    rowLabel->setGeometry(px(180), top + px(45) - (labelHeight - px(195)) / 2, px(1110),
                          labelHeight);
    m_lists[size_t(k)]->setGeometry(px(1350), top, px(3150), px(315));
}

RecipientImportForm::RecipientImportForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "RecipientImportForm", QStringLiteral("Import Recipients"),
                     QStringLiteral("Group Manager 2.htm"));
    // Must precede every call of px, place and placeRow.
    m_scale = layoutScale(this);
    setFixedSize(px(4935), px(7650));

    m_fileLabel = label("Label1", QStringLiteral("File to Import :"), this);
    place(m_fileLabel, 120, 90, 990, 195);
    m_browseText = new QLineEdit(this);
    m_browseText->setObjectName(QStringLiteral("BrowseTextBox"));
    m_browseText->setReadOnly(true);
    place(m_browseText, 120, 390, 3330, 315);
    m_browseButton = DialogButton("BrowseButton", QStringLiteral("Browse"), this);
    place(m_browseButton, 3555, 390, 1260, 315);
    m_groupLabel = label("Label2", QStringLiteral("Import the data to group :"), this);
    place(m_groupLabel, 120, 855, 1785, 195);
    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("DataComboBox"));
    place(m_groups, 2010, 780, 2805, 315);
    m_modeLabel = label("Label3", QStringLiteral("Field(s) to Import :"), this);
    place(m_modeLabel, 120, 1200, 1245, 195);
    m_onlyEmail = new QRadioButton(QStringLiteral("Only Email Address"), this);
    m_onlyEmail->setObjectName(QStringLiteral("RadioButton1"));
    m_onlyEmail->setChecked(true);
    place(m_onlyEmail, 1530, 1200, 1590, 195);
    // Shares its parent with the other radio button, and that alone makes Qt treat the two as
    // exclusive.
    m_selectFields = new QRadioButton(QStringLiteral("Select Fields"), this);
    m_selectFields->setObjectName(QStringLiteral("RadioButton2"));
    place(m_selectFields, 3300, 1200, 1140, 195);
    m_delimiterLabel = label("Label4", QStringLiteral("Data Delimiter :"), this);
    place(m_delimiterLabel, 120, 1575, 1080, 195);
    m_delimiters = new QComboBox(this);
    m_delimiters->setObjectName(QStringLiteral("DelimitComboBox"));
    place(m_delimiters, 1275, 1500, 1200, 315);
    m_quotation = new QCheckBox(
        QStringLiteral("Input fields are enclosed in double quotation marks"), this);
    m_quotation->setObjectName(QStringLiteral("QuotationCheckBox"));
    place(m_quotation, 120, 1920, 3825, 195);
    m_getData = DialogButton("GetDataButton", QStringLiteral("Get Data"), this);
    place(m_getData, 120, 2220, 4695, 315);

    // The mapping panel: a white box behind eighteen rows, twelve in view.
    m_mappingBox = label("Label5", QString(), this);
    // Created before the rows because later siblings are drawn on top; made after them, the filled
    // box would cover them.
    m_mappingBox->setFrameShape(QFrame::Box);
    m_mappingBox->setGeometry(px(120), px(2640), px(4695), px(3675));
    QPalette white = m_mappingBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_mappingBox->setPalette(white);
    m_mappingBox->setAutoFillBackground(true);
    for (int k = 0; k < RecipientColumnCount; ++k) {
        auto *rowLabel = new QLabel(QString::fromLatin1(RowCaptions[k]), this);
        // The box is Label5, so the row labels go on from Label6, while the lists count from
        // ComboBox0.
        rowLabel->setObjectName(QStringLiteral("Label%1").arg(k + 6));
        rowLabel->setPalette(white);
        rowLabel->setAutoFillBackground(true);
        auto *list = new QComboBox(this);
        list->setObjectName(QStringLiteral("ComboBox%1").arg(k));
        m_labels[size_t(k)] = rowLabel;
        m_lists[size_t(k)] = list;
        placeRow(k, k);
        // Rows from the thirteenth on were placed below the panel, over other controls, and must
        // stay hidden until scrollMapping moves them into view.
        rowLabel->setVisible(k < VisibleRows);
        list->setVisible(k < VisibleRows);
    }
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("VScrollBar"));
    // The value is the index of the top row. With 18 rows and 12 in view it runs from 0 to 6, and
    // at 6 the last row shown is row 17.
    m_scrollBar->setRange(0, RecipientColumnCount - VisibleRows);
    m_scrollBar->setPageStep(VisibleRows / 2);
    m_scrollBar->setGeometry(px(4530), px(2670), px(255), px(3615));

    m_frame = new QGroupBox(QStringLiteral("Import Progress"), this);
    m_frame->setObjectName(QStringLiteral("Frame"));
    m_frame->setGeometry(px(120), px(6420), px(4695), px(645));
    m_progress = new QProgressBar(m_frame);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(false);
    // A range of 0 to 0 would make the bar show a busy animation, so an idle bar needs a maximum
    // of at least 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setGeometry(px(120), px(240), px(4455), px(285));

    m_importButton = DialogButton("ImportButton", QStringLiteral("Import"), this);
    m_importButton->setDefault(true);
    m_importButton->setGeometry(px(457), px(7170), px(1260), px(345));
    m_reportButton = DialogButton("ReportButton", QStringLiteral("Report"), this);
    m_reportButton->setGeometry(px(1837), px(7170), px(1260), px(345));
    // Enabled by showRunning when the first run of this window ends.
    m_reportButton->setEnabled(false);
    m_cancelButton = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    m_cancelButton->setGeometry(px(3217), px(7170), px(1260), px(345));

    QWidget *order[] = {m_importButton, m_reportButton, m_cancelButton, m_browseText,
                        m_browseButton, m_groups,       m_onlyEmail,    m_selectFields,
                        m_delimiters,   m_quotation,    m_getData};
    // Each call links just one pair, so the pairs must be set in sequence; the mapping lists are
    // then chained on behind Get Data.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(m_getData, m_lists[0]);
    for (int k = 1; k < RecipientColumnCount; ++k)
        setTabOrder(m_lists[size_t(k - 1)], m_lists[size_t(k)]);

    connect(m_browseButton, &QPushButton::clicked, this, &RecipientImportForm::browse);
    // clicked is emitted for the user's action and not for setChecked, so the initial state has to
    // be set by the explicit call of onlyEmailAddress below.
    connect(m_onlyEmail, &QRadioButton::clicked, this, &RecipientImportForm::onlyEmailAddress);
    connect(m_selectFields, &QRadioButton::clicked, this, &RecipientImportForm::selectFields);
    connect(m_getData, &QPushButton::clicked, this, &RecipientImportForm::getData);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &RecipientImportForm::scrollMapping);
    // The choices are read at the moment of the click and the run works on that copy, not on the
    // widgets.
    connect(m_importButton, &QPushButton::clicked, this, [this] { m_import.import(choices()); });
    connect(m_reportButton, &QPushButton::clicked, this, &RecipientImport::showReport);
    // Esc and the close request also end up in reject through QDialog, so the question about a
    // running import is asked in one place.
    connect(m_cancelButton, &QPushButton::clicked, this, &RecipientImportForm::reject);
    connect(&m_import, &RecipientImport::runningChanged, this, &RecipientImportForm::showRunning);
    connect(&m_import, &RecipientImport::progressChanged, this,
            &RecipientImportForm::showProgress);

    // Load.
    HookTextBox(m_browseText);
    m_delimiters->addItems(ImportDelimiterNames());
    m_delimiters->setCurrentIndex(0);
    onlyEmailAddress();
    // No group is chosen, also when the group manager shows one: the user picks.
    GroupDatabase db = OpenGroupDatabase();
    QString failure;
    m_groups->addItems(db.GroupNames(&failure));
    // The import runs reuse the connection that listed the groups.
    m_import.setConnection(db);
    // Has to follow addItems, because Qt selects the first item added to an empty combo box. With
    // no selection the text is empty and refusal asks for a group.
    m_groups->setCurrentIndex(-1);
    // A database that did not open is reported first and alone; the read failure matters only for
    // an open one, where the list may be incomplete.
    if (!db.isOpen())
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The groups cannot be listed.")),
            MessageIcon::Exclamation);
    else if (!failure.isEmpty())
        Platform::prompts().messageBox(
            db.ReadFailureMessage(failure, QStringLiteral("Not every group can be listed.")),
            MessageIcon::Exclamation);
}

// Reads the mapping lists whatever the mode; for an import of addresses alone they are empty, and
// refusal does not look at them.
ImportChoices RecipientImportForm::choices() const
{
    ImportChoices c;
    c.fileName = m_browseText->text();
    c.groupCount = m_groups->count();
    c.groupName = m_groups->currentText();
    c.selectFields = m_selectFields->isChecked();
    c.delimiterName = m_delimiters->currentText();
    c.quoted = m_quotation->isChecked();
    for (int k = 0; k < RecipientColumnCount; ++k) {
        c.mappingCounts[size_t(k)] = m_lists[size_t(k)]->count();
        c.mappingTexts[size_t(k)] = m_lists[size_t(k)]->currentText();
    }
    return c;
}

void RecipientImportForm::reject()
{
    // Returning without QDialog::reject keeps the window, and with it m_import, alive while import
    // is still on the stack. The window closes only on a later request, once the run is over.
    if (m_import.isRunning()) {
        m_import.askToCancel();
        return;
    }
    // Undoes the HookTextBox call of the constructor before the dialog closes.
    UnhookTextBox(m_browseText);
    QDialog::reject();
}

void RecipientImportForm::browse()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Import Recipients");
    request.filter = QStringLiteral(
        "Text and CSV Files (*.txt *.csv);;Text Files (*.txt);;CSV Files (*.csv);;All Files (*)");
    const QString chosen = Platform::prompts().openFileName(request);
    // An empty name means that no file was chosen; the earlier path then stays.
    if (!chosen.isEmpty())
        m_browseText->setText(chosen);
}

// Resets the mapping group as well as disabling it, so switching back to Select Fields starts with
// empty lists and needs Get Data again before Import is accepted.
void RecipientImportForm::onlyEmailAddress()
{
    m_delimiters->setCurrentIndex(0);
    m_quotation->setChecked(false);
    for (QComboBox *list : m_lists)
        list->clear();
    setMappingEnabled(false);
}

void RecipientImportForm::selectFields()
{
    setMappingEnabled(true);
}

void RecipientImportForm::setMappingEnabled(bool enabled)
{
    QWidget *group[] = {m_delimiterLabel, m_delimiters, m_quotation, m_getData, m_mappingBox,
                        m_scrollBar};
    for (QWidget *w : group)
        w->setEnabled(enabled);
    for (int k = 0; k < RecipientColumnCount; ++k) {
        m_labels[size_t(k)]->setEnabled(enabled);
        m_lists[size_t(k)]->setEnabled(enabled);
    }
}

void RecipientImportForm::getData()
{
    // Get Data does not pass through RecipientImport::refusal, so the missing path is checked here
    // with the same message.
    if (m_browseText->text().isEmpty()) {
        Platform::prompts().messageBox(QStringLiteral("Please specify a file."),
                                       MessageIcon::Exclamation);
        return;
    }
    // Clearing first keeps entries of an earlier file or delimiter from mixing with the new ones.
    for (QComboBox *list : m_lists)
        list->clear();
    const QStringList entries = RecipientImport::mappingEntries(
        m_browseText->text(), m_delimiters->currentText(), m_quotation->isChecked());
    for (QComboBox *list : m_lists) {
        list->addItems(entries);
        // Entry 0 is "Ignore", so nothing is mapped until the user picks a field, the email
        // address included.
        list->setCurrentIndex(0);
    }
}

void RecipientImportForm::scrollMapping(int position)
{
    // Outside this range fewer than twelve rows would be left to show.
    if (position < 0 || position > RecipientColumnCount - VisibleRows)
        return;
    for (int k = 0; k < RecipientColumnCount; ++k) {
        // At position 3, row 3 moves to place 0 and row 14 to place 11, while rows 0 to 2 and 15
        // to 17 are hidden. Hidden lists keep their selection and still count in choices().
        const int shown = k - position;
        QLabel *rowLabel = m_labels[size_t(k)];
        QComboBox *list = m_lists[size_t(k)];
        if (shown >= 0 && shown < VisibleRows) {
            placeRow(k, shown);
            rowLabel->show();
            list->show();
        } else {
            rowLabel->hide();
            list->hide();
        }
    }
}

// Runs with true before the first record and with false after the closing message. Cancel has to
// stay enabled, as it is the way to stop the run.
void RecipientImportForm::showRunning(bool running)
{
    // DisableInputs and EnableInputs: Cancel, the progress frame and its bar stay as
    // they are; the mapping group comes back only for an import by fields.
    QWidget *inputs[] = {m_fileLabel, m_browseText, m_browseButton, m_groupLabel,
                         m_groups,    m_modeLabel,  m_onlyEmail,    m_selectFields};
    for (QWidget *w : inputs)
        w->setEnabled(!running);
    setMappingEnabled(!running && m_selectFields->isChecked());
    m_importButton->setEnabled(!running);
    m_reportButton->setEnabled(!running);
}

void RecipientImportForm::showProgress(qint64 value, qint64 maximum)
{
    // The bar counts in int; very long runs are shown in thousandths.
    if (maximum > INT_MAX) {
        // Must come before maximum is overwritten, and multiplies before dividing, as the integer
        // quotient alone would be 0 until the end. 1,500,000,000 of 3,000,000,000 becomes 500 of
        // 1000.
        value = value * 1000 / maximum;
        maximum = 1000;
    }
    // An empty file can give a maximum of 0, which would turn the bar into a busy indicator.
    m_progress->setRange(0, int(qMax<qint64>(1, maximum)));
    // QProgressBar ignores a value above its maximum, so an overshoot is cut to the maximum and
    // the bar still fills.
    m_progress->setValue(int(qMin(value, maximum)));
}
