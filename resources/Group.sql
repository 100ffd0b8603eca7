-- The recipient database shipped beside the program. The build turns this schema into
-- the encrypted "Group.mdb"; the program copies that file and never creates tables.
-- Text comparisons ignore letter case (UNICODE_NOCASE is registered by every
-- connection), so group names, addresses and searches match the way users expect.

CREATE TABLE [Groups] (
    [ID] INTEGER PRIMARY KEY AUTOINCREMENT,
    [GroupName] TEXT COLLATE UNICODE_NOCASE,
    [SortSQL] TEXT
);

CREATE TABLE [Emails] (
    [ID] INTEGER PRIMARY KEY AUTOINCREMENT,
    [G-ID] INTEGER,
    [G-Email] TEXT COLLATE UNICODE_NOCASE,
    [G-Title] TEXT COLLATE UNICODE_NOCASE,
    [G-FirstName] TEXT COLLATE UNICODE_NOCASE,
    [G-LastName] TEXT COLLATE UNICODE_NOCASE,
    [G-Country] TEXT COLLATE UNICODE_NOCASE,
    [G-State] TEXT COLLATE UNICODE_NOCASE,
    [G-City] TEXT COLLATE UNICODE_NOCASE,
    [G-Address1] TEXT COLLATE UNICODE_NOCASE,
    [G-Address2] TEXT COLLATE UNICODE_NOCASE,
    [G-ZIPCode] TEXT COLLATE UNICODE_NOCASE,
    [G-Phone] TEXT COLLATE UNICODE_NOCASE,
    [G-Fax] TEXT COLLATE UNICODE_NOCASE,
    [G-Company] TEXT COLLATE UNICODE_NOCASE,
    [G-JobTitle] TEXT COLLATE UNICODE_NOCASE,
    [G-WebSite] TEXT COLLATE UNICODE_NOCASE,
    [G-Add1] TEXT COLLATE UNICODE_NOCASE,
    [G-Add2] TEXT COLLATE UNICODE_NOCASE,
    [G-Add3] TEXT COLLATE UNICODE_NOCASE
);

-- The duplicate look-up of every added or imported recipient: group, then address.
CREATE INDEX [EmailsGroupEmail] ON [Emails] ([G-ID], [G-Email]);
