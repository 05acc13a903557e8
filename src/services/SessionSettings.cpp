#include "services/SessionSettings.h"

#include "services/Settings.h"
#include "store/Session.h"

void ClearSession()
{
    CurrentOperNo.clear();
    CurrentOperName.clear();
    AllowEditOthers = false;
}

void LoadSessionSettings() { AllowEditOthers = ReadOfficeSettings().allowEditOthers; }

bool SessionAllowsEditingOthers() { return AllowEditOthers; }
