/*
 * Reports the program's version as separate numbers and as dotted text, both built from the
 * POSTRIDER_VERSION macros.
 */
#include "shell/ProgramVersion.h"

int ProgramVersion::major() { return POSTRIDER_VERSION_MAJOR; }
int ProgramVersion::minor() { return POSTRIDER_VERSION_MINOR; }
int ProgramVersion::revision() { return POSTRIDER_VERSION_PATCH; }

QString ProgramVersion::majorMinor()
{
    return QStringLiteral("%1.%2").arg(major()).arg(minor());
}

QString ProgramVersion::full()
{
    return QStringLiteral("%1.%2.%3").arg(major()).arg(minor()).arg(revision());
}
