/*
 * Creates data and temp folders on disk and registers them, with its own settings and prompts, in
 * the process-wide Folders and Platform state. Platform receives pointers to members, so the
 * object must outlive the code under test.
 */
#pragma once

#include "components/message/MessageFixtures.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A data folder, a private temporary folder, settings and prompts of the test's own.
struct MessageToolsFixture
{
    // Declared first, so it exists before the constructor calls path() and is deleted last.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    MemorySettingsStore settings;
    ScriptedPrompts prompts;

    MessageToolsFixture()
    {
        QDir().mkpath(path(QStringLiteral("data")));
        QDir().mkpath(path(QStringLiteral("temp")));
        Folders::setDataFolder(path(QStringLiteral("data/")));
        Folders::setTempFolder(path(QStringLiteral("temp/")));
        Platform::setSettings(&settings);
        Platform::setPrompts(&prompts);
    }

    QString path(const QString &name) const { return dir->filePath(name); }

    QString message(const QByteArray &bytes, const QString &name = QStringLiteral("in.eml")) const
    {
        const QString file = path(name);
        MessageFixtures::save(file, bytes);
        return file;
    }

    // Subfolders only; files lying directly in temp are not reported.
    QStringList workFolders() const
    {
        return QDir(path(QStringLiteral("temp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};
