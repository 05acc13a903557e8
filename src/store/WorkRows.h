#pragma once

// Work records as rows of the piece-work lists.

#include "store/RecordRows.h"
#include "store/WorkRecords.h"

// Every column of a piece-work list row the record holds: keys, kinds, number, date, order, worker,
// department, product, step with their names, price, quantity, amount, order line, creator, review
// and remark. The list's unit column is an extra value.
const RecordRows<TJjdata>& JjdataRows();

// Every column of an order list row the record holds: keys, number, date, order number, customer,
// product with its name, quantity, creator, review and remark.
const RecordRows<TDjdata>& DjdataRows();
