#pragma once

// Registers the windows the shell puts in place with the form registry ("TipForm",
// "AboutForm", "TutorialForm", "GroupManagerForm") and connects the recipient
// windows' help and transfer windows to the program's viewer and registry.
void RegisterShellForms();
