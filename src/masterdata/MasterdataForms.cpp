#include "masterdata/MasterdataForms.h"

#include "masterdata/Depart.h"
#include "masterdata/GoodsType.h"
#include "masterdata/GxType.h"
#include "shell/FormRegistry.h"

void RegisterMasterdataForms()
{
    RegisterForm<TfrmDepart>("TfrmDepart");
    RegisterForm<TfrmGoodsType>("TfrmGoodsType");
    RegisterForm<TfrmGxType>("TfrmGxType");
}
