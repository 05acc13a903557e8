#pragma once

// Catalogue records as rows of the employee and product lists.

#include "store/CatalogueRecords.h"
#include "store/RecordRows.h"

// psno, psname, hlpcode, bmno, bmname, tprice, job, sex, age, birthday, degree, sfz, addr, phone,
// mm, state (as xstate). psno2 is the dialog's own and never a list column.
const RecordRows<TPerson>& PersonRows();
// spno, spname, spmodal, hlpcode, typeno, typename (as typename_), mm. The list's state, state_desc
// and gxsl are not part of the record: a new row gets them as extra values.
const RecordRows<TGood>& GoodRows();
// gxno, gxname, hlpcode, typeno, typename (as typename_), unit (as xunit), price, mm, psno, psname.
// The list's state and state_desc are not part of the record: a new row gets them as extra values.
const RecordRows<TGx>& GxRows();
