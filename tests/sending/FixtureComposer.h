/*
 * Supplies message controls without a window: a test fills the public fields, and code working
 * through the Composer interface reads and changes those same fields. The test can therefore look
 * at a field afterwards to see what was written.
 */
#pragma once

#include "FixtureEditorDocument.h"
#include "platform/Composer.h"

// The main window's message controls, as plain fields.
class FixtureComposer : public Composer
{
public:
    QString from;
    QString group = QStringLiteral("Customers");
    QString subjectText = QStringLiteral("Hello");
    QString formatText = QStringLiteral("HTML");
    QString priorityText = QStringLiteral("Normal");
    bool receipt = false;
    QStringList files;
    FixtureEditorDocument document;

    QString fromText() const override { return from; }
    void setFromEntry(const QString &entry) override { from = entry; }
    QString toGroup() const override { return group; }
    QString subject() const override { return subjectText; }
    void setSubject(const QString &text) override { subjectText = text; }
    QString format() const override { return formatText; }
    void setFormat(const QString &text) override { formatText = text; }
    QString priority() const override { return priorityText; }
    bool readReceipt() const override { return receipt; }
    QStringList attachments() const override { return files; }
    void setAttachments(const QStringList &paths) override { files = paths; }
    // Dropped here; AccountComposer overrides this to keep the text.
    void setSendingMethod(const QString &) override {}
    // Hands out the member itself, so edits made through the reference show up in `document`.
    EditorDocument &editor() override { return document; }
};
