#pragma once

#include <QString>

#include <functional>

// F1 in a recipient window shows that window's help topic through this hook; the
// program connects it to the help viewer, tests record the topics asked for.
std::function<void(const QString &topic)> &helpTopicHook();

// Shows the topic through the hook when one is connected.
void showHelpTopic(const QString &topic);

// The one topic of every window of the group manager's chain.
inline const QString GroupManagerHelpTopic = QStringLiteral("Group Manager 1.htm");
