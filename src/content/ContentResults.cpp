/*
 * Holds the single definitions of the results that content dialogs leave behind.
 */
#include "content/ContentResults.h"

QString BodyBgColor;
QString BodyTextColor;
QString BodyLinkColor;
QString BodyVLinkColor;
QString BodyALinkColor;
bool BodyReady = false;

QString LineHtml;
bool LineReady = false;

QString TableHtml;
bool TableReady = false;
