#pragma once

#include "store/AdminRecords.h"

#include <QString>

// The code scheme of one code kind ("DEPART", "GOODSTYPE", "GXTYPE"): number of levels and the
// width of each level's segment. Only maxstep and len1..len6 are filled; all zero when the kind
// has no row. NULL columns read as 0.
TCode GetCode(const QString& codeno);
