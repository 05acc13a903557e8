#pragma once

// Administration records as rows of the operator list.

#include "store/AdminRecords.h"
#include "store/RecordRows.h"

// operno, opername, state (as xstate); the password never comes into a list.
const RecordRows<TOperator>& OperatorRows();
