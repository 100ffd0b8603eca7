#pragma once

#include "shell/EditorCommands.h"
#include "shell/MainForm.h"
#include "TextEditDocument.h"

#include <QList>
#include <QMap>
#include <QPair>

// The message editor as the commands see it: a text box document that records the
// editing commands and prints it is asked for, and keeps its page colours.
class RecordingEditor : public TextEditDocument, public EditorCommands
{
public:
    explicit RecordingEditor(QWidget *parent = nullptr) : TextEditDocument(parent) {}

    bool ExecCommand(int command, int option) override
    {
        commands.append({command, option});
        return true;
    }
    bool PrintDocument(QPrinter *) override
    {
        ++prints;
        return true;
    }
    QString pageColor(const QString &name) const override { return colours.value(name); }
    void setPageColor(const QString &name, const QString &color) override
    {
        colours.insert(name, color);
    }

    static MainForm::EditorParts parts(QWidget *parent)
    {
        auto *editor = new RecordingEditor(parent);
        return {editor, editor, editor};
    }

    QList<QPair<int, int>> commands;
    int prints = 0;
    QMap<QString, QString> colours;
};
