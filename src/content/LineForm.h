#pragma once

#include "content/LineSetup.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class UpDownBox;

// "Line": describes a horizontal rule; OK leaves its tag in `LineHtml` and raises
// `LineReady` for the main window to paste.
class LineForm : public QDialog
{
    Q_OBJECT

public:
    explicit LineForm(QWidget *parent = nullptr);
    ~LineForm() override;

    LineSetup setup() const;

public slots:
    void accept() override;
    void reject() override;

private:
    QComboBox *m_align;
    QCheckBox *m_solid;
    UpDownBox *m_width;
    QComboBox *m_widthUnit;
    UpDownBox *m_height;
    QComboBox *m_heightUnit;
};
