/*
 * Builds a main window for tests on top of a ShellFixture, with a RecordingEditor as its message
 * editor. It replaces the runner of FormRegistry, so a window the program opens by name is noted
 * in `opened` and answered at once as rejected. A test sets `onOpen` to play the user's part while
 * such a window would be open.
 */
#pragma once

#include "RecordingEditor.h"
#include "ShellFixture.h"

#include "platform/FormRegistry.h"
#include "shell/CommandDispatcher.h"
#include "platform/Composer.h"
#include "shell/ComposerControls.h"
#include "shell/ProgramState.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

// A loaded main window with a recording editor, whose windows are recorded (and
// answered by `onOpen`) instead of shown.
struct ComposerWindow
{
    // Declared before `form` so that it is destroyed after it: the window goes while the settings
    // and prompts are still registered.
    ShellFixture f;
    std::unique_ptr<MainForm> form;
    QStringList opened;
    QList<bool> tipsFromMenu;   // TipsFromMenu as each window opened
    std::function<void(const QString &name)> onOpen;

    explicit ComposerWindow(const QStringList &groups = {})
    {
        // The groups must be in the database before the window loads, or its To list would not
        // show them.
        if (!groups.isEmpty())
            f.installDatabase(groups);
        FormRegistry::setRunner([this](const QString &name, QDialog *) {
            opened << name;
            tipsFromMenu << TipsFromMenu;
            if (onOpen)
                onOpen(name);
            return int(QDialog::Rejected);
        });
        form = std::make_unique<MainForm>(RecordingEditor::parts);
        form->load();
    }
    // The runner captures `this`, so it must not outlive this object.
    ~ComposerWindow() { FormRegistry::setRunner({}); }

    // The cast holds because RecordingEditor::parts made this window's editor.
    RecordingEditor &editor() { return static_cast<RecordingEditor &>(form->editorDocument()); }
    ComposerControls &controls() { return form->controls(); }
    void dispatch(int id) { form->dispatcher().dispatch(id); }
    QPushButton *button(const char *name) { return form->button(QString::fromLatin1(name)); }
    QStringList attachments() const { return form->composer().attachments(); }

    void fillAccount()
    {
        for (const char *key : {"Name", "Email", "Server", "Port"})
            f.settings.SaveSetting(QStringLiteral("Account"), QString::fromLatin1(key),
                                   QStringLiteral("x"));
    }

    // Shows the window and puts the focus on `w`.
    void showAndFocus(QWidget *w)
    {
        form->show();
        // A failure here returns from this helper alone; the calling test runs on, already marked
        // as failed.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
    }
};
