/*
 * Runs each module's form registration exactly once, in a fixed order, through a function-local
 * static initialiser.
 */
#include "app/AllForms.h"

#include "admin/AdminForms.h"
#include "masterdata/MasterdataForms.h"
#include "production/ProductionForms.h"
#include "shell/ShellForms.h"
#include "wages/WagesForms.h"

void RegisterAllForms()
{
    // The static's initialiser runs on the first call only; each later call skips the lambda.
    static const bool registered = [] {
        RegisterShellForms();
        RegisterAdminForms();
        RegisterWagesForms();
        RegisterMasterdataForms();
        RegisterProductionForms();
        return true;
    }();
    (void)registered;
}
