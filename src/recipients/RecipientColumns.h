#pragma once

#include <QString>

#include <array>

// One column of the recipient record: its name in `Emails` and the merge token that
// stands for it in a message. The order is the record order that the editor, the
// grids, the search, the import, the export and the merge all share.
struct RecipientColumn
{
    const char *name;        // "G-Email"
    const char *mergeToken;  // "$*MergeEmail*$"
};

inline constexpr int RecipientColumnCount = 18;

inline constexpr std::array<RecipientColumn, RecipientColumnCount> RecipientColumns{{
    {"G-Email", "$*MergeEmail*$"},
    {"G-Title", "$*MergeTitle*$"},
    {"G-FirstName", "$*MergeFirstName*$"},
    {"G-LastName", "$*MergeLastName*$"},
    {"G-Country", "$*MergeCountry*$"},
    {"G-State", "$*MergeState*$"},
    {"G-City", "$*MergeCity*$"},
    {"G-Address1", "$*MergeAddress1*$"},
    {"G-Address2", "$*MergeAddress2*$"},
    {"G-ZIPCode", "$*MergeZIPCode*$"},
    {"G-Phone", "$*MergePhone*$"},
    {"G-Fax", "$*MergeFax*$"},
    {"G-Company", "$*MergeCompany*$"},
    {"G-JobTitle", "$*MergeJobTitle*$"},
    {"G-WebSite", "$*MergeWebSite*$"},
    {"G-Add1", "$*MergeField1*$"},
    {"G-Add2", "$*MergeField2*$"},
    {"G-Add3", "$*MergeField3*$"},
}};

// The position of a record column by its name, letter case ignored; -1 when the name
// is none of the eighteen.
int RecipientColumnIndex(const QString &name);

// The column's name as the statements write it: "[G-Email]".
QString RecipientColumnSql(int index);
