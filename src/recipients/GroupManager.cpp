#include "recipients/GroupManager.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/DialogResults.h"
#include "recipients/FG_AlternateRowColors.h"
#include "recipients/GroupDatabase.h"
#include "recipients/GroupRowCounter.h"
#include "recipients/RecipientDialogs.h"
#include "recipients/RecipientRowActions.h"
#include "recipients/ToGroupList.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

GroupManager *openManager = nullptr;

void warn(const QString &text)
{
    Platform::prompts().messageBox(text, MessageIcon::Exclamation);
}

const QString GroupListCut = QStringLiteral("Not every group can be listed.");

} // namespace

GroupManager::GroupManager(RecipientDialogs &dialogs, QObject *parent)
    : QObject(parent), m_dialogs(dialogs),
      m_yield([] { QCoreApplication::processEvents(QEventLoop::AllEvents); })
{
    openManager = this;
}

GroupManager::~GroupManager()
{
    if (openManager == this)
        openManager = nullptr;
}

GroupManager *GroupManager::current()
{
    return openManager;
}

void GroupManager::load()
{
    GroupDatabase db = OpenGroupDatabase();
    const bool opened = db.isOpen();
    QString failure;
    m_groupNames = db.GroupNames(&failure);
    db.Close();
    m_currentIndex = -1;
    m_grid.resetToHeader();
    m_total = 0;
    emit groupNamesChanged();
    emit stateChanged();
    // Empty lists alone would tell the user that the groups are gone.
    if (!opened)
        warn(db.OpenFailureMessage(QStringLiteral("The groups cannot be listed.")));
    else if (!failure.isEmpty())
        warn(db.ReadFailureMessage(failure, GroupListCut));
}

QString GroupManager::currentGroup() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_groupNames.size())
        return {};
    return m_groupNames.at(m_currentIndex);
}

void GroupManager::chooseGroup(int index)
{
    if (m_reading)
        return;
    m_currentIndex = (index >= 0 && index < m_groupNames.size()) ? index : -1;
    emit stateChanged();
    ReadGroup();
}

void GroupManager::setReading(bool reading)
{
    m_reading = reading;
    emit stateChanged();
}

void GroupManager::ReadGroup()
{
    const QString group = currentGroup();
    if (group.isEmpty() || m_reading)
        return;
    m_stopRequested = false;
    m_progressValue = 0;
    m_progressMaximum = 0;
    setReading(true);
    // Until the count is known the bar shows that work goes on.
    emit progressChanged(m_progressValue, -1);

    // The event loop gets a turn every time slice: the window repaints and Close stays
    // usable while the connection is open. Closing stops the read at its next turn,
    // and from then on nothing of the window is touched.
    QElapsedTimer slice;
    const auto turn = [&] {
        m_yield();
        slice.restart();
        return !m_stopRequested;
    };
    const auto stopped = [&] {
        if (!m_stopRequested)
            return false;
        m_reading = false;
        return true;
    };

    // The count for the bar goes on beside the read, on a thread and a connection of
    // its own; until it is known the bar stays busy. Opening the read's connection (its
    // key derivation) is the longest step of a read that cannot give a turn.
    const QString file = GroupDatabase::fileName();
    const QString password = GroupDatabase::password();
    GroupRowCounter counter(file, password, group);
    GroupDatabase db = OpenGroupDatabase(file, password);
    if (!turn() && stopped())
        return;
    const GroupLookup found = db.isOpen() ? db.FindGroupId(group) : GroupLookup();
    if (!db.isOpen() || !found.failure.isEmpty()) {
        m_grid.resetToHeader();
        m_total = 0;
        emit progressChanged(0, 0);
        setReading(false);
        const QString consequence = QStringLiteral("The recipients of the group cannot be shown.");
        warn(db.isOpen() ? db.ReadFailureMessage(found.failure, consequence)
                         : db.OpenFailureMessage(consequence));
        return;
    }
    bool counted = false;
    RecordSet rows = db.SelectGroupGridRows(found.id, found.sortSql, [&] { turn(); });
    const QString droppedOrder = db.DroppedOrderMessage(group);
    m_grid.resetToHeader();
    // The grid is hidden while it is read, so the rows reach it in one piece at the
    // end rather than one view update per row. The texts go in as the file holds
    // them, without a string per cell.
    GridRows read;
    const int first = rows.ColumnIndex(QStringLiteral("G-FirstName"));
    const int last = rows.ColumnIndex(QStringLiteral("G-LastName"));
    const int email = rows.ColumnIndex(QStringLiteral("G-Email"));
    for (; !rows.Eof(); rows.MoveNext()) {
        read.append(rows.TextBytes(first), rows.TextBytes(last), rows.TextBytes(email));
        if (slice.elapsed() >= m_timeSliceMs) {
            // A count that failed leaves the bar busy: it knows no size to show.
            if (!counted && counter.finished() && counter.count() >= 0) {
                counted = true;
                const qint64 count = counter.count();
                m_progressMaximum = int(qMin<qint64>(count, INT_MAX));
                read.reserve(size_t(count));
            }
            m_progressValue = int(qMin<size_t>(read.size(), INT_MAX));
            emit progressChanged(m_progressValue, counted ? m_progressMaximum : -1);
            if (!turn())
                break;
        }
    }
    rows.Close();
    db.Close();
    if (stopped())
        return;
    // The rows read before a failing step are shown, and said to be only those: a
    // cut grid must not pass for the whole group.
    const QString failure = rows.failure();
    m_progressValue = int(qMin<size_t>(read.size(), INT_MAX));
    m_progressMaximum = counter.count() >= 0 ? int(qMin<qint64>(counter.count(), INT_MAX))
                                             : m_progressValue;
    emit progressChanged(m_progressValue, m_progressMaximum);
    m_total = int(qMin<size_t>(read.size(), INT_MAX));
    m_grid.replaceRows(std::move(read));
    recolour();
    setReading(false);
    if (!failure.isEmpty())
        warn(db.ReadFailureMessage(
            failure, QStringLiteral("Only the first %1 recipients of the group are shown.")
                         .arg(m_total)));
    // Once per group while the window is open: every read of it would say the same.
    if (!droppedOrder.isEmpty() && !m_droppedOrdersSaid.contains(group)) {
        m_droppedOrdersSaid.insert(group);
        warn(droppedOrder);
    }
}

void GroupManager::recolour()
{
    FG_AlternateRowColors(m_grid, GridEvenRowColour, GridOddRowColour);
}

bool GroupManager::groupChosen()
{
    if (!currentGroup().isEmpty())
        return true;
    warn(QStringLiteral("Please specify a group."));
    emit groupListFocusWanted();
    return false;
}

bool GroupManager::groupHasRecipients()
{
    if (!groupChosen())
        return false;
    if (m_grid.recipientRows() > 0)
        return true;
    warn(QStringLiteral("The selected group does not contain any recipients."));
    emit groupListFocusWanted();
    return false;
}

void GroupManager::showNoGroup()
{
    m_currentIndex = -1;
    m_grid.resetToHeader();
    m_total = 0;
    emit stateChanged();
}

void GroupManager::newGroup()
{
    m_dialogs.showGroupNew(*this);
}

void GroupManager::renameGroup()
{
    if (!groupChosen())
        return;
    m_dialogs.showGroupRename(*this);
}

void GroupManager::deleteGroup()
{
    if (!groupChosen())
        return;
    const QString group = currentGroup();
    if (!confirmDelete(group))
        return;

    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        warn(db.OpenFailureMessage(QStringLiteral("The group has not been deleted.")));
        return;
    }
    const QString notDeleted = QStringLiteral("The group has not been deleted.");
    // By its id: the name would also take a group named alike in other letters.
    const GroupLookup found = db.FindGroupId(group);
    if (!found.failure.isEmpty()) {
        warn(db.ReadFailureMessage(found.failure, notDeleted));
        return;
    }
    if (!db.DeleteGroup(found.id)) {
        // Nothing was deleted: the lists and the grid stay as they are.
        return;
    }
    QString failure;
    const QStringList names = db.GroupNames(&failure);
    db.Close();
    replaceGroupNames(names);
    if (!failure.isEmpty())
        warn(db.ReadFailureMessage(failure, GroupListCut));
}

void GroupManager::appendGroupName(const QString &name)
{
    const bool firstGroup = m_groupNames.isEmpty();
    m_groupNames << name;
    emit groupNamesChanged();
    if (ToGroupList *to = mainToGroupList()) {
        // The user's choice of To stays; only the very first group becomes the
        // choice, as the main window chooses its first group when it opens.
        const QString chosen = to->currentText();
        to->append(name);
        to->select(firstGroup && chosen.isEmpty() ? name : chosen);
    }
}

void GroupManager::replaceGroupNames(const QStringList &names, const QString &renamedFrom,
                                     const QString &renamedTo)
{
    if (ToGroupList *to = mainToGroupList()) {
        QString chosen = to->currentText();
        if (!renamedFrom.isEmpty() && chosen == renamedFrom)
            chosen = renamedTo;
        to->clear();
        for (const QString &name : names)
            to->append(name);
        // A group deleted under the user's choice leaves To empty, so that the send
        // checks ask for a group instead of mailing another one.
        to->select(names.contains(chosen) ? chosen : QString());
    }
    m_groupNames = names;
    m_currentIndex = -1;
    emit groupNamesChanged();
    showNoGroup();
}

void GroupManager::addRecipient()
{
    if (!groupChosen())
        return;
    RecipientAdded = false;
    SavedFirstName.clear();
    SavedLastName.clear();
    SavedEmail.clear();
    m_dialogs.showRecipientAdd(*this);
    if (!RecipientAdded)
        return;
    // The new row stands at the bottom until the group is read again.
    m_grid.append(GridRecipient{SavedFirstName, SavedLastName, SavedEmail});
    recolour();
    ++m_total;
    emit stateChanged();
}

void GroupManager::modifyRecipient()
{
    if (!groupHasRecipients())
        return;
    if (modifyCurrentRow(*this, m_dialogs, m_grid))
        emit stateChanged();
}

void GroupManager::deleteRecipient()
{
    if (!groupHasRecipients())
        return;
    const int row = m_grid.currentRow();
    // A recipient that is no longer stored leaves the grid all the same; one whose
    // deletion failed stays, as it still is in the group.
    if (!deleteGroupRecipient(currentGroup(), m_grid.text(row, 3)))
        return;

    if (m_grid.recipientRows() >= 2)
        m_grid.removeGridRow(row);
    else
        m_grid.resetToHeader();
    recolour();
    --m_total;
    emit stateChanged();
}

void GroupManager::searchRecipient()
{
    if (!groupHasRecipients())
        return;
    m_dialogs.showRecipientSearch(*this);
    // The search may have changed or deleted any of the group's recipients: the user
    // chooses the group again to see them.
    showNoGroup();
}

void GroupManager::importRecipients()
{
    if (m_groupNames.isEmpty()) {
        warn(QStringLiteral("There is no group to import the data to."));
        emit groupListFocusWanted();
        return;
    }
    ImportDone = false;
    m_dialogs.showRecipientImport(*this);
    if (ImportDone)
        ReadGroup();
}

void GroupManager::exportRecipients()
{
    if (m_groupNames.isEmpty()) {
        warn(QStringLiteral("There is no group to export the data from."));
        emit groupListFocusWanted();
        return;
    }
    m_dialogs.showRecipientExport(*this);
}
