#pragma once

#include <QDateTime>
#include <QString>

// The folder a message tool decodes one message into: "mm-dd-yyyy_hh-mm-ss" (the
// moment of the operation) in the private temporary folder. Two operations in the
// same second share it. Work folders are left behind for the user to look into.
class WorkFolder
{
public:
    static QString name(const QDateTime &moment);
    // Creates the folder (owner-only) unless it exists; returns its path without
    // a trailing "/", or "" when it cannot be made.
    static QString create(const QDateTime &moment = QDateTime::currentDateTime());
};
