#pragma once

// Registers this subsystem's windows with the form registry, by their form names.
void RegisterMessageForms();
