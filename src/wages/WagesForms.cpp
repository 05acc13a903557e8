/*
 * Registers the six wage forms with the form registry, each under the class name of the type it
 * creates.
 */
#include "wages/WagesForms.h"

#include "kit/FormRegistry.h"
#include "wages/GzData.h"
#include "wages/Gzgs.h"
#include "wages/Gzxm.h"
#include "wages/JzNext.h"
#include "wages/QryGzData.h"
#include "wages/QryGzSumDepart.h"

void RegisterWagesForms()
{
    RegisterForm<TfrmGzxm>("TfrmGzxm");
    RegisterForm<TfrmGzgs>("TfrmGzgs");
    RegisterForm<TfrmGzData>("TfrmGzData");
    RegisterForm<TfrmQryGzData>("TfrmQryGzData");
    RegisterForm<TfrmQryGzSumDepart>("TfrmQryGzSumDepart");
    RegisterForm<TfrmJzNext>("TfrmJzNext");
}
