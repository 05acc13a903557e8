#include "shell/ShellForms.h"

#include "shell/About.h"
#include "kit/FormRegistry.h"
#include "shell/RoConn.h"

void RegisterShellForms()
{
    RegisterForm<TfrmAbout>("TfrmAbout");
    RegisterForm<TfrmRoConn>("TfrmRoConn");
}
