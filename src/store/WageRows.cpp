/*
 * Builds each column table once, on first call, pairing every list column name with the TGzxm or
 * TGzgs field it holds, and returns the same table each call.
 */
#include "store/WageRows.h"

const RecordRows<TGzxm>& GzxmRows()
{
    static const RecordRows<TGzxm> rows{
        {"xmcode", &TGzxm::xmcode}, {"xmname", &TGzxm::xmname}, {"ftype", &TGzxm::ftype},
        {"ftypename", &TGzxm::ftypename}, {"fsize", &TGzxm::fsize}, {"xh", &TGzxm::xh},
    };
    return rows;
}

const RecordRows<TGzgs>& GzgsRows()
{
    static const RecordRows<TGzgs> rows{
        {"xh", &TGzgs::xh},   {"xmcode", &TGzgs::xmcode}, {"gs", &TGzgs::gs},
        {"gsdesc", &TGzgs::gsdesc}, {"con", &TGzgs::con}, {"condesc", &TGzgs::condesc},
    };
    return rows;
}
