#include "shell/AllForms.h"

#include "admin/AdminForms.h"
#include "shell/ShellForms.h"
#include "wages/WagesForms.h"

void RegisterAllForms()
{
    static const bool registered = [] {
        RegisterShellForms();
        RegisterAdminForms();
        RegisterWagesForms();
        return true;
    }();
    (void)registered;
}
