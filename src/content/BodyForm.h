#pragma once

#include <QDialog>

class ColorPicker;
class EditorDocument;
class QLineEdit;

// "Body": the five page colours of the message. It shows the document's colours,
// lets the user pick new ones, and on OK leaves the filled boxes in the module
// strings (`BodyBgColor` ...) with `BodyReady` raised; the main window applies them.
class BodyForm : public QDialog
{
    Q_OBJECT

public:
    explicit BodyForm(const EditorDocument &document, QWidget *parent = nullptr);

    static constexpr int Rows = 5;
    QLineEdit *textBox(int row) const { return m_boxes[row]; }
    ColorPicker *picker(int row) const { return m_pickers[row]; }

public slots:
    void accept() override;

private:
    QLineEdit *m_boxes[Rows] = {};
    ColorPicker *m_pickers[Rows] = {};
};
