/*
 * Searches the manager's current group and keeps the matches in a grid, which the modify and
 * delete steps then work on. A search goes from the database into a local list and from there into
 * the grid, so the database is closed again before the grid is refilled. The enabled flag follows
 * the grid: off while a search runs or nothing is listed, on once there are matches, with a signal
 * at each setting. Changing or deleting a recipient first needs at least one listed row.
 */
#include "recipients/RecipientSearch.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/FG_AlternateRowColors.h"
#include "recipients/GroupDatabase.h"
#include "recipients/GroupManager.h"
#include "recipients/RecipientColumns.h"
#include "recipients/RecipientRowActions.h"

RecipientSearch::RecipientSearch(GroupManager &manager, RecipientDialogs &dialogs,
                                 QObject *parent)
    : QObject(parent), m_manager(manager), m_dialogs(dialogs)
{
}

// The position of a caption here comes back to search() as `field`, so this list has to keep the
// order of RecipientColumns.
QStringList RecipientSearch::fieldNames()
{
    QStringList names;
    for (const RecipientColumn &column : RecipientColumns)
        names << QString::fromLatin1(column.caption);
    return names;
}

// search() gets one of these texts back and has SearchComparisonFromText turn it into a value; a
// text that it does not know runs no query.
QStringList RecipientSearch::comparisonNames()
{
    return {QStringLiteral("Equals"), QStringLiteral("Contains"),
            QStringLiteral("Starts with"), QStringLiteral("Ends with")};
}

void RecipientSearch::setGridEnabled(bool enabled)
{
    m_gridEnabled = enabled;
    emit gridEnabledChanged(enabled);
}

void RecipientSearch::search(int field, const QString &comparison, const QString &term)
{
    // Tested before the grid is touched, so the earlier matches stay listed. A term of spaces is
    // not empty and is searched for.
    if (term.isEmpty()) {
        Platform::prompts().messageBox(QStringLiteral("Please enter your search term."),
                                       MessageIcon::Exclamation);
        return;
    }
    // Off from here on: the return after a failed opening relies on it, as only the end of the
    // search can turn the grid on again.
    setGridEnabled(false);
    SearchComparison how = SearchComparison::Equals;
    const bool known = SearchComparisonFromText(comparison, &how);

    std::vector<GridRecipient> found;
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        // An empty result would say that nobody matches.
        m_grid.resetToHeader();
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The search could not be made.")),
            MessageIcon::Exclamation);
        return;
    }
    const GroupLookup group = db.FindGroupId(m_manager.currentGroup());
    QString failure = group.failure;
    // Positions run from 0 to RecipientColumnCount - 1; a combo box with nothing chosen gives -1,
    // which ends in an empty list.
    if (failure.isEmpty() && known && field >= 0 && field < RecipientColumnCount) {
        RecordSet rows = db.SearchRecipients(group.id, field, how, term);
        for (; !rows.Eof(); rows.MoveNext())
            found.push_back({rows.Fields(QStringLiteral("G-FirstName")).toString(),
                             rows.Fields(QStringLiteral("G-LastName")).toString(),
                             rows.Fields(QStringLiteral("G-Email")).toString()});
        // The reason is copied out because the record set ends with this block, before the
        // database is closed.
        failure = rows.failure();
    }
    db.Close();
    m_grid.resetToHeader();
    m_grid.append(std::move(found));
    setGridEnabled(m_grid.recipientRows() > 0);
    FG_AlternateRowColors(m_grid, GridEvenRowColour, GridOddRowColour);
    // The matches found before a failing step are listed, and said to be only those.
    if (!failure.isEmpty())
        Platform::prompts().messageBox(
            db.ReadFailureMessage(failure,
                                  QStringLiteral("Not every recipient of the group was searched.")),
            MessageIcon::Exclamation);
}

bool RecipientSearch::hasResult()
{
    if (m_grid.recipientRows() > 0)
        return true;
    Platform::prompts().messageBox(QStringLiteral("Please specify an email address."),
                                   MessageIcon::Exclamation);
    return false;
}

void RecipientSearch::modify()
{
    if (!hasResult())
        return;
    // The row stays listed even when it no longer meets the search condition.
    if (modifyCurrentRow(m_manager, m_dialogs, m_grid))
        setGridEnabled(true);
}

void RecipientSearch::deleteRecipient()
{
    if (!hasResult())
        return;
    // Column 3 holds the address, the third value search() stores for a match; it identifies the
    // recipient to delete.
    const int row = m_grid.currentRow();
    // A failed deletion keeps the row; a recipient no longer stored leaves the list.
    if (!deleteGroupRecipient(m_manager.currentGroup(), m_grid.text(row, 3)))
        return;

    // Counted before the removal: of two rows one goes, and the rest are coloured anew because the
    // rows below move up by one. A single row is the last, so the grid falls back to its header
    // and is switched off.
    if (m_grid.recipientRows() > 1) {
        m_grid.removeGridRow(row);
        FG_AlternateRowColors(m_grid, GridEvenRowColour, GridOddRowColour);
    } else {
        m_grid.resetToHeader();
        setGridEnabled(false);
    }
}
