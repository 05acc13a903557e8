#include "wages/WagesForms.h"

#include "shell/FormRegistry.h"
#include "wages/GzData.h"
#include "wages/Gzgs.h"
#include "wages/Gzxm.h"

void RegisterWagesForms()
{
    RegisterForm<TfrmGzxm>("TfrmGzxm");
    RegisterForm<TfrmGzgs>("TfrmGzgs");
    RegisterForm<TfrmGzData>("TfrmGzData");
}
