/*
 * Lays out the search dialog and wires its controls to the RecipientSearch it owns, without
 * deciding anything itself. The condition travels from the two combo boxes and the term box into a
 * search, whose matches appear through the grid model that the view shares with it. The enabled
 * state comes back the other way, by signal.
 */
#include "recipients/RecipientSearchForm.h"

#include "recipients/RecipientDialogFrame.h"
#include "recipients/RecipientGridView.h"
#include "platform/DialogFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RecipientSearchForm::RecipientSearchForm(GroupManager &manager, RecipientDialogs &dialogs,
                                         QWidget *parent)
    : QDialog(parent), m_search(manager, dialogs)
{
    setObjectName(QStringLiteral("RecipientSearchForm"));
    setWindowTitle(QStringLiteral("Search Recipient"));
    setUpRecipientDialog(this);

    auto *label = new QLabel(QStringLiteral("Find recipients if :"), this);
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("FieldComboBox"));
    m_field->addItems(RecipientSearch::fieldNames());
    // The first field and the first comparison are preselected, so a search always has both: here
    // the first column and "Equals".
    m_field->setCurrentIndex(0);
    m_compare = new QComboBox(this);
    m_compare->setObjectName(QStringLiteral("CompareComboBox"));
    m_compare->addItems(RecipientSearch::comparisonNames());
    m_compare->setCurrentIndex(0);
    m_term = new QLineEdit(this);
    m_term->setObjectName(QStringLiteral("EntryTextBox"));
    // Longer input, typed or pasted, is cut at 128 characters.
    m_term->setMaxLength(128);
    auto *searchButton = DialogButton("SearchButton", QStringLiteral("Search"), this);
    searchButton->setDefault(true);  // Enter in the term box searches
    // The view shows the model inside m_search rather than a copy, so refilled, changed and
    // removed rows need no handover here. The four widths add up to 464, under the window's fixed
    // 489.
    m_grid = new RecipientGridView(&m_search.grid(), {50, 138, 138, 138}, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid"));
    auto *modify = DialogButton("ModifyButton", QStringLiteral("Modify"), this);
    auto *remove = DialogButton("DeleteButton", QStringLiteral("Delete"), this);
    auto *close = DialogButton("CloseButton", QStringLiteral("Close"), this);

    auto *condition = new QHBoxLayout;
    condition->addWidget(label);
    condition->addWidget(m_field);
    condition->addWidget(m_compare);
    condition->addWidget(m_term, 1);
    auto *actions = new QHBoxLayout;
    actions->addWidget(modify);
    actions->addWidget(remove);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(condition);
    layout->addWidget(searchButton);
    // With the only stretch in this column, the grid takes the height that the other rows leave
    // over.
    layout->addWidget(m_grid, 1);
    layout->addLayout(actions);
    layout->addWidget(close);
    // 7335 by 4950 twips.
    setFixedSize(489, 330);

    // The field goes as a position, the comparison as its text. Sorting the field box or adding an
    // entry at its top would therefore search the wrong column.
    connect(searchButton, &QPushButton::clicked, this, [this] {
        m_search.search(m_field->currentIndex(), m_compare->currentText(), m_term->text());
    });
    connect(modify, &QPushButton::clicked, &m_search, &RecipientSearch::modify);
    connect(remove, &QPushButton::clicked, &m_search, &RecipientSearch::deleteRecipient);
    connect(close, &QPushButton::clicked, this, &RecipientSearchForm::reject);
    // modify() takes no row and works on the grid's current one, so a double click and the Modify
    // button do the same.
    connect(m_grid, &RecipientGridView::rowDoubleClicked, &m_search,
            &RecipientSearch::modify);
    connect(&m_search, &RecipientSearch::gridEnabledChanged, m_grid,
            &RecipientGridView::setEnabled);
}
