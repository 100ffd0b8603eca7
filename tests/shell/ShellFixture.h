#pragma once

#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/GroupDatabase.h"
#include "shell/MainForm.h"
#include "TextEditDocument.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// A program folder with the shipped Group.mdb, a data folder, a temporary folder,
// settings in memory and scripted prompts: one run of the program, without a trace.
struct ShellFixture
{
    QTemporaryDir program;
    QTemporaryDir data;
    QTemporaryDir temp;
    MemorySettingsStore settings;
    ScriptedPrompts prompts;

    ShellFixture()
    {
        Folders::setProgramFolder(program.path());
        Folders::setDataFolder(data.path());
        Folders::setTempFolder(temp.path());
        Platform::setSettings(&settings);
        Platform::setPrompts(&prompts);
        QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"),
                    Folders::programFolder() + QStringLiteral("Group.mdb"));
    }

    ~ShellFixture()
    {
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
    }

    // The user's own database, holding the given groups.
    bool installDatabase(const QStringList &groups)
    {
        const QString file = Folders::dataFolder() + QStringLiteral("Group.mdb");
        QFile::remove(file);
        if (!QFile::copy(Folders::programFolder() + QStringLiteral("Group.mdb"), file))
            return false;
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GroupDatabase database = OpenGroupDatabase();
        if (!database.isOpen())
            return false;
        for (const QString &group : groups)
            if (!database.InsertGroup(group))
                return false;
        return true;
    }

    // The sender the main window shows in its From box.
    void saveSender(const QString &name, const QString &email)
    {
        settings.SaveSetting(QStringLiteral("Account"), QStringLiteral("Name"), name);
        settings.SaveSetting(QStringLiteral("Account"), QStringLiteral("Email"), email);
    }

    static MainForm::EditorParts textEditor(QWidget *parent)
    {
        auto *editor = new TextEditDocument(parent);
        return {editor, editor};
    }
};
