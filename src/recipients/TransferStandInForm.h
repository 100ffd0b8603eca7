#pragma once

#include <QDialog>

// Stands in for the recipient import and export windows until they are built: a
// plain modal window under their captions, "Import Recipients" and "Export Recipients".
// It imports nothing, so ImportDone stays as the caller set it.
class TransferStandInForm : public QDialog
{
    Q_OBJECT
public:
    explicit TransferStandInForm(const QString &caption, QWidget *parent = nullptr);
};
