#pragma once

#include "shell/TutorialPages.h"

#include <QDialog>

class QPushButton;
class QWebEngineView;

// "Brisvane Postrider Tutorial": eight pages of pictures and text in a browser
// that reads nothing from the network.
class TutorialForm : public QDialog
{
    Q_OBJECT

public:
    explicit TutorialForm(QWidget *parent = nullptr);

    int CurrentPage() const { return m_pages.currentPage(); }
    QWebEngineView *WebBrowser() const { return m_browser; }
    QPushButton *HomeButton() const { return m_home; }
    QPushButton *PreviousButton() const { return m_previous; }
    QPushButton *NextButton() const { return m_next; }

signals:
    // The page's HTML is in the browser.
    void pageShown(int page);

private:
    void showPage(int page);
    void updateButtons();

    TutorialPages m_pages;
    QWebEngineView *m_browser = nullptr;
    QPushButton *m_home = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
};
