#pragma once

// Registers the shell's own windows with the form registry: "TipForm", "AboutForm",
// "TutorialForm".
void RegisterShellForms();
