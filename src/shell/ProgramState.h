#pragma once

// Program-wide flags that outlive any one window.

// ShuttingDown: set by the automatic shut-down after a sending run and when the
// system goes down; the main window's close then asks nothing.
#include "platform/PowerOff.h"

// True only while the Help menu shows the tip of the day.
inline bool TipsFromMenu = false;
