#pragma once

// Program-wide flags that outlive any one window.

// True only while the Help menu shows the tip of the day.
inline bool TipsFromMenu = false;

// Set by the automatic shut-down after a sending run; the main window's close then
// asks nothing.
inline bool ShuttingDown = false;
