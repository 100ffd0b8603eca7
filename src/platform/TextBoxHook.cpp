/*
 * Keeps the box's earlier menu policy in a dynamic property, whose presence also marks the box as
 * hooked.
 */
#include "platform/TextBoxHook.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char PreviousPolicy[] = "postriderPreviousContextMenuPolicy";
}

void HookTextBox(QWidget *box)
{
    // A second hook would save NoContextMenu as the policy to restore.
    if (!box || IsTextBoxHooked(box))
        return;
    box->setProperty(PreviousPolicy, static_cast<int>(box->contextMenuPolicy()));
    box->setContextMenuPolicy(Qt::NoContextMenu);
}

void UnhookTextBox(QWidget *box)
{
    if (!box || !IsTextBoxHooked(box))
        return;
    box->setContextMenuPolicy(
        static_cast<Qt::ContextMenuPolicy>(box->property(PreviousPolicy).toInt()));
    // An invalid variant removes the property, so the box can be hooked again.
    box->setProperty(PreviousPolicy, QVariant());
}

bool IsTextBoxHooked(const QWidget *box)
{
    return box && box->property(PreviousPolicy).isValid();
}
