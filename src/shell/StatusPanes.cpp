/*
 * Keeps a status bar whose panes are labels looked up by number, beside an idle label that gives
 * way once the help pane is added. The help pane's own text is stored apart from what its label
 * shows, so a description can cover it and be taken off again. An unknown number reads as empty
 * and disabled.
 */
#include "shell/StatusPanes.h"

#include <QLabel>

StatusPanes::StatusPanes(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    m_idle = new QLabel(this);
    addWidget(m_idle, 1);
}

void StatusPanes::addPane(int id, const QString &text)
{
    // Adding a number again only changes its text, so m_order holds each pane once.
    if (m_panes.contains(id)) {
        setPaneText(id, text);
        return;
    }
    auto *label = new QLabel(text, this);
    // A pane may carry a server's words or a file name: shown as text, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("Pane%1").arg(id));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(40);
    m_panes.insert(id, label);
    m_order << id;
    if (id == HelpPane)
        m_helpPaneText = text;
    // Pane 0 is the help text and takes the room left; the indicators stay small.
    if (id == HelpPane) {
        m_idle->hide();
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        addWidget(label, 1);
    } else {
        addPermanentWidget(label);
    }
}

QString StatusPanes::paneText(int id) const
{
    const QLabel *label = m_panes.value(id);
    return label ? label->text() : QString();
}

void StatusPanes::setPaneText(int id, const QString &text)
{
    if (id == HelpPane)
        m_helpPaneText = text;
    // The label changes at once, so a new help text also replaces a description being shown.
    if (QLabel *label = m_panes.value(id))
        label->setText(text);
}

void StatusPanes::showDescription(const QString &text)
{
    if (QLabel *label = m_panes.value(HelpPane))
        label->setText(text.isEmpty() ? m_helpPaneText : text);
}

bool StatusPanes::isPaneEnabled(int id) const
{
    const QLabel *label = m_panes.value(id);
    return label && label->isEnabled();
}

void StatusPanes::setPaneEnabled(int id, bool enabled)
{
    if (QLabel *label = m_panes.value(id))
        label->setEnabled(enabled);
}

void StatusPanes::setIdleText(const QString &text)
{
    // The text is still stored after the help pane has hidden this label.
    m_idle->setText(text);
}

QString StatusPanes::idleText() const
{
    return m_idle->text();
}
