/*
 * Registers each hosted catalogue form under a string name so that it can be opened by that name;
 * for example, Person.cpp opens the import page with "TfrmPersonImport".
 */
#include "masterdata/MasterdataForms.h"

#include "masterdata/Depart.h"
#include "masterdata/Goods.h"
#include "masterdata/GoodsGxExport.h"
#include "masterdata/GoodsGxImport.h"
#include "masterdata/GoodsImport.h"
#include "masterdata/GoodsType.h"
#include "masterdata/Gx.h"
#include "masterdata/GxImport.h"
#include "masterdata/GxType.h"
#include "masterdata/Item.h"
#include "masterdata/Person.h"
#include "masterdata/PersonImport.h"
#include "kit/FormRegistry.h"

void RegisterMasterdataForms()
{
    // Each registered name repeats its class name exactly.
    RegisterForm<TfrmDepart>("TfrmDepart");
    RegisterForm<TfrmGoodsType>("TfrmGoodsType");
    RegisterForm<TfrmGxType>("TfrmGxType");
    RegisterForm<TfrmPerson>("TfrmPerson");
    RegisterForm<TfrmGoods>("TfrmGoods");
    RegisterForm<TfrmItem>("TfrmItem");
    RegisterForm<TfrmGx>("TfrmGx");
    RegisterForm<TfrmPersonImport>("TfrmPersonImport");
    RegisterForm<TfrmGoodsImport>("TfrmGoodsImport");
    RegisterForm<TfrmGxImport>("TfrmGxImport");
    RegisterForm<TfrmGoodsGxImport>("TfrmGoodsGxImport");
    RegisterForm<TfrmGoodsGxExport>("TfrmGoodsGxExport");
}
