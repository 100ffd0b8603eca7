#pragma once

#include <QMap>
#include <QStatusBar>

class QLabel;

// The main window's status bar: panes identified by number, each with a text and
// an enabled flag (a disabled pane shows its text greyed).
class StatusPanes : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int HelpPane = 0;
    static constexpr int InsertPane = 19000;
    static constexpr int CapsPane = 59137;
    static constexpr int NumPane = 59138;

    explicit StatusPanes(QWidget *parent = nullptr);

    void addPane(int id, const QString &text);
    QList<int> paneIds() const { return m_order; }
    QString paneText(int id) const;
    void setPaneText(int id, const QString &text);
    bool isPaneEnabled(int id) const;
    void setPaneEnabled(int id, bool enabled);

    // A command's description in pane 0 while the pointer is on its entry; an empty
    // text gives the pane its own text back.
    void showDescription(const QString &text);

    // The bar's own text, shown left of the panes.
    void setIdleText(const QString &text);
    QString idleText() const;

private:
    QMap<int, QLabel *> m_panes;
    QString m_helpPaneText;   // pane 0's own text, under a description
    QList<int> m_order;
    QLabel *m_idle = nullptr;
};
