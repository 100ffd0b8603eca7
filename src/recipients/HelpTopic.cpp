#include "recipients/HelpTopic.h"

std::function<void(const QString &topic)> &helpTopicHook()
{
    static std::function<void(const QString &topic)> hook;
    return hook;
}

void showHelpTopic(const QString &topic)
{
    if (helpTopicHook())
        helpTopicHook()(topic);
}
