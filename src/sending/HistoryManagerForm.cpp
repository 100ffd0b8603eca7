/*
 * Builds the history dialog in one pass: the constructor lays out the grid and the buttons, has
 * the manager load the reports, and turns each one into a grid row. The number in a row's first
 * column links the two sides: a button click reads it back through `currentNumber` and hands it to
 * the manager, which counts from 1 as well. The list is filled once and not refreshed, so a
 * cleared history closes the dialog.
 */
#include "sending/HistoryManagerForm.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "recipients/FG_AlternateRowColors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Twips at the program's 15 twips to a pixel.
constexpr int NumberColumnWidth = 750 / 15;
// 6225 / 15 gives 415 pixels, beside 50 for the number column.
constexpr int DetailsColumnWidth = 6225 / 15;

} // namespace

HistoryManagerForm::HistoryManagerForm(QWidget *parent, const QString &folder)
    : QDialog(parent)
    , m_manager(folder)
    , m_grid(new QTableWidget(0, 2, this))
{
    setWindowTitle(QLatin1String(Caption));
    setObjectName(QStringLiteral("HistoryManagerForm"));
    ApplyDialogStyle(this);
    InstallHelpKey(this, QLatin1String(HelpTopic));

    m_grid->setObjectName(QStringLiteral("MSFlexGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Details")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, NumberColumnWidth);
    m_grid->setColumnWidth(1, DetailsColumnWidth);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableWidget { color: rgb(95, 95, 143); }"
        "QTableWidget::item:selected { background: rgb(16, 66, 36); color: white; }"
        "QHeaderView::section { background: white; }"));

    auto *buttons = new QHBoxLayout;
    const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("OpenLogButton"), QStringLiteral("Open Log")},
        {QStringLiteral("OpenMessageButton"), QStringLiteral("Open Message")},
        {QStringLiteral("ClearHistoryButton"), QStringLiteral("Clear History")},
        {QStringLiteral("CloseButton"), QStringLiteral("Close")},
    };
    // The object names set here are the keys that `button` searches by; the connections below rely
    // on the same spelling.
    for (const auto &[name, caption] : captions) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in the grid would
        // then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(NumberColumnWidth + DetailsColumnWidth + 40, 360);

    // Loading comes first: `files` and `isIncomplete` only return what the last `load` stored.
    m_manager.load();
    const QStringList &files = m_manager.files();
    // The rows must exist before `setItem` can place anything in them.
    m_grid->setRowCount(int(files.size()));
    for (int n = 1; n <= files.size(); ++n) {
        auto *number = new QTableWidgetItem(QString::number(n));
        number->setBackground(Qt::white);
        m_grid->setItem(n - 1, 0, number);
        const bool incomplete = m_manager.isIncomplete(n);
        auto *details = new QTableWidgetItem(HistoryManager::rowText(files[n - 1], incomplete));
        if (incomplete)
            details->setToolTip(QLatin1String(HistoryManager::IncompleteTip));
        m_grid->setItem(n - 1, 1, details);
    }
    if (files.isEmpty())
        m_grid->setEnabled(false);
    else
        m_grid->selectRow(0);
    FG_AlternateRowColors(*m_grid->model(), GridEvenRowColour, GridOddRowColour);

    connect(button(QStringLiteral("OpenLogButton")), &QPushButton::clicked, this,
            [this] { m_manager.openLog(currentNumber()); });
    connect(button(QStringLiteral("OpenMessageButton")), &QPushButton::clicked, this,
            [this] { m_manager.openMessage(currentNumber()); });
    connect(button(QStringLiteral("ClearHistoryButton")), &QPushButton::clicked, this, [this] {
        // A "No" to the question, or an empty list, returns false and leaves the window open.
        if (m_manager.clearHistory())
            accept();
    });
    connect(button(QStringLiteral("CloseButton")), &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton *HistoryManagerForm::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

int HistoryManagerForm::currentNumber() const
{
    const int row = m_grid->currentRow();
    // With no current row the result is 0, which the manager treats as outside the list. Grid row
    // 2 holds "3", so the call returns 3 and the manager takes its entry 2.
    const QTableWidgetItem *item = row >= 0 ? m_grid->item(row, 0) : nullptr;
    return item ? item->text().toInt() : 0;
}
