#pragma once

// Registers the forms of the shell itself: the about box and the connection settings.
void RegisterShellForms();
