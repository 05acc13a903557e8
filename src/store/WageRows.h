#pragma once

// Wage records as rows of the wage item and formula lists.

#include "store/RecordRows.h"
#include "store/WageRecords.h"

// xmcode, xmname, ftype, ftypename, fsize, xh
const RecordRows<TGzxm>& GzxmRows();
// xh, xmcode, gs, gsdesc, con, condesc; the list shows the item's xmname beside them (an extra value).
const RecordRows<TGzgs>& GzgsRows();
