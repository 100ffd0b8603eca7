#pragma once

#include "sending/HistoryManager.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// "History Manager": the reports of past sending runs. Its decisions live in
// HistoryManager; this window shows the list and forwards the buttons.
class HistoryManagerForm : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryManagerForm(QWidget *parent = nullptr, const QString &folder = QString());

    HistoryManager &manager() { return m_manager; }
    QTableWidget *MSFlexGrid() const { return m_grid; }
    QPushButton *button(const QString &name) const;

    static constexpr char Caption[] = "History Manager";
    static constexpr char HelpTopic[] = "History Manager.htm";

private:
    // The row number of the current row, 0 when there is none.
    int currentNumber() const;

    HistoryManager m_manager;
    QTableWidget *m_grid;
};
