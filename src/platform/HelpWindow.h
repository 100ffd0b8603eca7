#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The program's help: short HTML topic pages in the "help" folder of the program
// folder, shown in a window of the program's own. One help window serves the run.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    void showTopic(const QString &path);
    QUrl currentTopic() const;

    // The one help window, or null when none has been opened.
    static HelpWindow *instance();

private:
    QTextBrowser *m_browser = nullptr;
};

// The help folder ("help/" in the program folder).
QString HelpFolder();

// Opens the help window at `topic` ("Welcome.htm", "Group Manager 1.htm", ...).
// A missing topic shows nothing.
void ShowHelpTopic(const QString &topic);

// F1 anywhere in `window` (whichever control has the focus) opens `topic`.
void InstallHelpKey(QWidget *window, const QString &topic);
