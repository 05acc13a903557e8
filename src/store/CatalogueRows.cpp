#include "store/CatalogueRows.h"

const RecordRows<TPerson>& PersonRows()
{
    static const RecordRows<TPerson> rows{
        {"psno", &TPerson::psno},       {"psname", &TPerson::psname},   {"hlpcode", &TPerson::hlpcode},
        {"bmno", &TPerson::bmno},       {"bmname", &TPerson::bmname},   {"tprice", &TPerson::tprice},
        {"job", &TPerson::job},         {"sex", &TPerson::sex},         {"age", &TPerson::age},
        {"birthday", &TPerson::birthday}, {"degree", &TPerson::degree}, {"sfz", &TPerson::sfz},
        {"addr", &TPerson::addr},       {"phone", &TPerson::phone},     {"mm", &TPerson::mm},
        {"state", &TPerson::xstate},   {"bankname", &TPerson::bankname}, {"bankacct", &TPerson::bankacct},
    };
    return rows;
}

const RecordRows<TGood>& GoodRows()
{
    static const RecordRows<TGood> rows{
        {"spno", &TGood::spno},     {"spname", &TGood::spname}, {"spmodal", &TGood::spmodal},
        {"hlpcode", &TGood::hlpcode}, {"typeno", &TGood::typeno}, {"typename", &TGood::typename_},
        {"mm", &TGood::mm},
    };
    return rows;
}

const RecordRows<TGx>& GxRows()
{
    static const RecordRows<TGx> rows{
        {"gxno", &TGx::gxno},       {"gxname", &TGx::gxname},       {"hlpcode", &TGx::hlpcode},
        {"typeno", &TGx::typeno},   {"typename", &TGx::typename_},  {"unit", &TGx::xunit},
        {"price", &TGx::price},     {"mm", &TGx::mm},               {"psno", &TGx::psno},
        {"psname", &TGx::psname},
    };
    return rows;
}
