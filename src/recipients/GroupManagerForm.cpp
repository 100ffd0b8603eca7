/*
 * Builds the group manager window and keeps it in step with a GroupManager, which holds the state
 * and takes the decisions. Buttons, the group list and double clicks in the grid go straight to
 * the manager's slots. Its signals come back to three show methods that read the state afresh and
 * set the widgets from it, so no widget holds a state of its own. The connections stand before the
 * first load, because load reports its result through those signals. A group is read inside the
 * window's event loop, so the window disables what must not run meanwhile and leaves Close usable.
 */
#include "recipients/GroupManagerForm.h"

#include "recipients/ModalRecipientDialogs.h"
#include "recipients/RecipientDialogFrame.h"
#include "recipients/RecipientGridView.h"
#include "platform/DialogFrame.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Without `dialogs` the manager opens the program's own modal dialogs; a caller can pass others in
// their place.
GroupManagerForm::GroupManagerForm(RecipientDialogs *dialogs, QWidget *parent)
    : QDialog(parent), m_manager(dialogs ? *dialogs : ModalRecipientDialogs::program())
{
    setObjectName(QStringLiteral("GroupManagerForm"));
    setWindowTitle(QStringLiteral("Group Manager"));
    setUpRecipientDialog(this);

    m_nameLabel = new QLabel(QStringLiteral("Groups:"), this);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_groupList = new QComboBox(this);
    m_groupList->setObjectName(QStringLiteral("GroupComboBox"));
    m_groupList->setEditable(false);
    m_groupList->setMinimumWidth(180);
    // The list takes the room the grid leaves beside the group buttons and never
    // sizes itself to its longest name: a long name would push the window's
    // buttons off a small screen. Long names are cut in the box and in its list.
    m_groupList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_groupList->setMinimumContentsLength(16);
    m_groupList->view()->setTextElideMode(Qt::ElideRight);
    auto *newGroup = DialogButton("NewGroupButton", QStringLiteral("New Group"), this);
    auto *renameGroup = DialogButton("RenameGroupButton",
                                              QStringLiteral("Rename Group"), this);
    auto *deleteGroup = DialogButton("DeleteGroupButton",
                                              QStringLiteral("Delete Group"), this);
    auto *add = DialogButton("AddButton", QStringLiteral("Add Recipient"), this);
    auto *modify = DialogButton("ModifyButton", QStringLiteral("Modify Recipient"), this);
    auto *remove = DialogButton("DeleteButton", QStringLiteral("Delete Recipient"), this);
    auto *search = DialogButton("SearchButton", QStringLiteral("Search Recipient"), this);
    auto *import = DialogButton("ImportButton", QStringLiteral("Import"), this);
    auto *exportButton = DialogButton("ExportButton", QStringLiteral("Export"), this);
    // The buttons that showState disables during a read. Close is left out on purpose, as it is
    // the way to stop one.
    m_buttons = {newGroup, renameGroup, deleteGroup, add, modify, remove, search, import,
                 exportButton};

    m_grid = new RecipientGridView(&m_manager.grid(), {50, 146, 146, 146}, this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid"));
    m_grid->setMinimumSize(520, 260);
    // The grid keeps its place while it is hidden during a read, and the progress
    // bar lies over its top edge, outside the layout: the window never changes size.
    QSizePolicy gridPolicy = m_grid->sizePolicy();
    gridPolicy.setRetainSizeWhenHidden(true);
    m_grid->setSizePolicy(gridPolicy);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(false);
    m_progress->hide();

    auto *totalLabel = new QLabel(QStringLiteral("Total Recipients :"), this);
    totalLabel->setObjectName(QStringLiteral("Label"));
    m_total = new QLabel(QStringLiteral("0"), this);
    m_total->setObjectName(QStringLiteral("Total"));
    auto *close = DialogButton("CloseButton", QStringLiteral("Close"), this);

    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_nameLabel);
    groupRow->addWidget(m_groupList, 1);
    groupRow->addWidget(newGroup);
    groupRow->addWidget(renameGroup);
    groupRow->addWidget(deleteGroup);
    auto *recipientRow = new QHBoxLayout;
    for (QPushButton *b : {add, modify, remove, search})
        recipientRow->addWidget(b);
    auto *transferRow = new QHBoxLayout;
    transferRow->addWidget(import);
    transferRow->addStretch();
    transferRow->addWidget(exportButton);
    auto *bottom = new QGridLayout;
    auto *count = new QHBoxLayout;
    count->addWidget(totalLabel);
    count->addWidget(m_total);
    count->addStretch();
    bottom->addLayout(count, 0, 0);
    // The same cell as the count: Close stays centred over the whole width, however long the text
    // at the left becomes.
    bottom->addWidget(close, 0, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groupRow);
    layout->addLayout(recipientRow);
    layout->addLayout(transferRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    // A dialog of fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // `activated` comes from the user's choice alone, so setCurrentIndex in the show methods
    // starts no read. It also comes when the current entry is chosen again, which reads the group
    // anew.
    connect(m_groupList, &QComboBox::activated, &m_manager, &GroupManager::chooseGroup);
    connect(newGroup, &QPushButton::clicked, &m_manager, &GroupManager::newGroup);
    connect(renameGroup, &QPushButton::clicked, &m_manager, &GroupManager::renameGroup);
    connect(deleteGroup, &QPushButton::clicked, &m_manager, &GroupManager::deleteGroup);
    connect(add, &QPushButton::clicked, &m_manager, &GroupManager::addRecipient);
    connect(modify, &QPushButton::clicked, &m_manager, &GroupManager::modifyRecipient);
    connect(remove, &QPushButton::clicked, &m_manager, &GroupManager::deleteRecipient);
    connect(search, &QPushButton::clicked, &m_manager, &GroupManager::searchRecipient);
    connect(import, &QPushButton::clicked, &m_manager, &GroupManager::importRecipients);
    connect(exportButton, &QPushButton::clicked, &m_manager,
            &GroupManager::exportRecipients);
    connect(close, &QPushButton::clicked, this, &GroupManagerForm::reject);
    connect(m_grid, &RecipientGridView::rowDoubleClicked, &m_manager,
            &GroupManager::modifyRecipient);

    connect(&m_manager, &GroupManager::groupNamesChanged, this,
            &GroupManagerForm::showGroupNames);
    connect(&m_manager, &GroupManager::stateChanged, this, &GroupManagerForm::showState);
    connect(&m_manager, &GroupManager::progressChanged, this,
            &GroupManagerForm::showProgress);
    connect(&m_manager, &GroupManager::groupListFocusWanted, m_groupList,
            [this] { m_groupList->setFocus(); });

    // Last, since load emits its signals before it returns: a slot connected later would miss them
    // and the list would stay empty.
    m_manager.load();
}

// Returns when the window is closed. A close during a read is handled within that read's turn,
// deeper in the stack than exec, so the form is not destroyed before ReadGroup has returned.
void GroupManagerForm::showModal(QWidget *parent)
{
    GroupManagerForm form(nullptr, parent);
    form.exec();
}

// Outside a read the stop request has no effect, as ReadGroup clears it when it starts.
void GroupManagerForm::reject()
{
    // Closing during a read: the read stops at its next turn and leaves the window
    // alone; the window goes once the read has let go of it.
    m_manager.stopReading();
    QDialog::reject();
}

void GroupManagerForm::showGroupNames()
{
    const QSignalBlocker quiet(m_groupList);
    m_groupList->clear();
    m_groupList->addItems(m_manager.groupNames());
    // Needed even for no choice: a combo box that gets its first entries selects the first by
    // itself. After load the index is -1, and the box must show no group rather than the first
    // one.
    m_groupList->setCurrentIndex(m_manager.currentIndex());
}

void GroupManagerForm::showState()
{
    const bool reading = m_manager.isReading();
    {
        const QSignalBlocker quiet(m_groupList);
        m_groupList->setCurrentIndex(m_manager.currentIndex());
    }
    m_nameLabel->setEnabled(!reading);
    m_groupList->setEnabled(!reading);
    // ReadGroup lets events through while its connection is open, and the manager's button actions
    // do not test for a running read. Disabled buttons are what keeps a second operation from
    // starting inside it.
    for (QPushButton *b : m_buttons)
        b->setEnabled(!reading);
    if (reading) {
        // Taken anew at each read. Grid and bar have the same parent, so the grid's position
        // serves for the bar unchanged.
        const QRect grid = m_grid->geometry();
        m_progress->setGeometry(grid.x(), grid.y(), grid.width(),
                                m_progress->sizeHint().height());
        m_progress->raise();
    }
    m_progress->setVisible(reading);
    m_grid->setVisible(!reading);
    // A grid with only its header stays visible but disabled.
    m_grid->setEnabled(m_manager.gridEnabled());
    QPalette p = m_total->palette();
    p.setColor(QPalette::WindowText, reading ? QColor(255, 0, 0) : QColor(0, 0, 0));
    m_total->setPalette(p);
    // One label serves both: red "Reading Group" during a read, otherwise the count in black.
    m_total->setText(reading ? QStringLiteral("Reading Group")
                             : QString::number(m_manager.total()));
}

void GroupManagerForm::showProgress(int value, int maximum)
{
    if (maximum < 0) {
        m_progress->setRange(0, 0);  // busy: the size is not known yet
        return;
    }
    // An empty group keeps the bar at rest rather than busy.
    m_progress->setRange(0, qMax(1, qMax(maximum, value)));
    // After the range, because a value outside it is ignored. The count runs on its own connection
    // and may be lower than the rows read: with 120 rows and a count of 100 the range becomes 0 to
    // 120 and the bar is full. For 0 and 0 it is 0 to 1, with the bar empty.
    m_progress->setValue(value);
}
