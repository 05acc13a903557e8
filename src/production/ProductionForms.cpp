#include "production/ProductionForms.h"

#include "production/DjData.h"
#include "production/QryDjData.h"
#include "shell/FormRegistry.h"

void RegisterProductionForms()
{
    RegisterForm<TfrmDjData>("TfrmDjData");
    RegisterForm<TfrmQryDjData>("TfrmQryDjData");
}
