#pragma once

class QDialog;
class QPushButton;
class QString;
class QWidget;

// The frame every window of the group manager's chain shares: a fixed dialog without
// minimise or maximise button, the program's window colour, and F1 for the help topic.
void setUpRecipientDialog(QDialog *dialog);
