#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Every window of the program is reached by its form name ("EmailManagerForm",
// "TipForm", ...). A subsystem registers the factory of each of its windows; a name
// nobody has registered yet opens a stand-in with the window's caption. Each show
// builds the window afresh and destroys it when it closes.
class FormRegistry
{
public:
    using Factory = std::function<QDialog *(QWidget *owner)>;
    // How a built window is run; the default runs it modally. Tests record instead.
    using Runner = std::function<int(const QString &name, QDialog *window)>;

    static void registerForm(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);

    // Shows the window modally over `owner`; returns its result code.
    static int showModal(const QString &name, QWidget *owner = nullptr);

    static void setRunner(Runner runner);

    // The caption of a known window, empty for an unknown name.
    static QString caption(const QString &name);
    // The names of the windows with a stand-in.
    static QStringList knownNames();
};
