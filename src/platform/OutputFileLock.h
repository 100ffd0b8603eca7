#pragma once

#include <QString>

// Asked before a user-chosen output file is overwritten: a file that exists and
// cannot be written ("locked") is unlocked only when the user says so.
// True when the caller may write.
bool ConfirmUnlockOutputFile(const QString &path);
