#pragma once

// Every dialog and picker a clerk can open from the forms, pictured as the forms open them, filled
// from the sample workshop: entry dialogs adding and changing, pickers, quantity and factor
// dialogs, the tree editors' edit panels, login and password dialogs.

#include "SampleWorkshop.h"

class QWidget;
class Shots;
class TPageHost;

void ShootDialogs(Shots& shots, TPageHost* host, QWidget* mainWindow, const SampleSummary& sample);
