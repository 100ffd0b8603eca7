#pragma once

#include <QWidget>

class HtmlEditor;
class QLabel;
class QPushButton;

// A window for trying the message editor by hand: open, edit, save and print a
// document with a few of the main window's commands and its context menu.
class HtmlEditDemo : public QWidget
{
    Q_OBJECT

public:
    explicit HtmlEditDemo(QWidget *parent = nullptr);

    HtmlEditor *editor() const { return m_editor; }
    QPushButton *button(const QString &caption) const;
    // Shows the document's file and whether it has unsaved changes.
    void updateStatus();
    QString statusText() const;

private:
    HtmlEditor *m_editor = nullptr;
    QLabel *m_status = nullptr;
};
