#pragma once

#include <QString>

#include <array>

// One column of the recipient record: its name in `Emails`, the merge token that
// stands for it in a message and its caption in lists of fields. The order is the record order that the editor, the
// grids, the search, the import, the export and the merge all share.
struct RecipientColumn
{
    const char *name;        // "G-Email"
    const char *mergeToken;  // "$*MergeEmail*$"
    const char *caption;     // "Email", as the search's field list names it
};

inline constexpr int RecipientColumnCount = 18;

inline constexpr std::array<RecipientColumn, RecipientColumnCount> RecipientColumns{{
    {"G-Email", "$*MergeEmail*$", "Email"},
    {"G-Title", "$*MergeTitle*$", "Title"},
    {"G-FirstName", "$*MergeFirstName*$", "First Name"},
    {"G-LastName", "$*MergeLastName*$", "Last Name"},
    {"G-Country", "$*MergeCountry*$", "Country"},
    {"G-State", "$*MergeState*$", "State"},
    {"G-City", "$*MergeCity*$", "City"},
    {"G-Address1", "$*MergeAddress1*$", "Address 1"},
    {"G-Address2", "$*MergeAddress2*$", "Address 2"},
    {"G-ZIPCode", "$*MergeZIPCode*$", "ZIP Code"},
    {"G-Phone", "$*MergePhone*$", "Phone"},
    {"G-Fax", "$*MergeFax*$", "Fax"},
    {"G-Company", "$*MergeCompany*$", "Company"},
    {"G-JobTitle", "$*MergeJobTitle*$", "Job Title"},
    {"G-WebSite", "$*MergeWebSite*$", "Web Site"},
    {"G-Add1", "$*MergeField1*$", "Additional Field 1"},
    {"G-Add2", "$*MergeField2*$", "Additional Field 2"},
    {"G-Add3", "$*MergeField3*$", "Additional Field 3"},
}};

// The position of a record column by its name, letter case ignored; -1 when the name
// is none of the eighteen.
int RecipientColumnIndex(const QString &name);

// The column's name as the statements write it: "[G-Email]".
QString RecipientColumnSql(int index);
