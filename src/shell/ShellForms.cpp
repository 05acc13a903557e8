#include "shell/ShellForms.h"

#include "shell/About.h"
#include "shell/FormRegistry.h"
#include "shell/RoConn.h"

void RegisterShellForms()
{
    RegisterForm<TfrmAbout>("TfrmAbout");
    RegisterForm<TfrmRoConn>("TfrmRoConn");
}
