#include "store/AdminRows.h"

const RecordRows<TOperator>& OperatorRows()
{
    static const RecordRows<TOperator> rows{
        {"operno", &TOperator::operno}, {"opername", &TOperator::opername}, {"state", &TOperator::xstate},
    };
    return rows;
}
