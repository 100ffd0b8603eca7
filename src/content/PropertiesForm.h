#pragma once

#include <QDialog>

class EditorDocument;
class QLineEdit;

// "Properties": a read-only report on the message document, worked out once when
// the window opens.
class PropertiesForm : public QDialog
{
    Q_OBJECT

public:
    explicit PropertiesForm(const EditorDocument &document, QWidget *parent = nullptr);
};
