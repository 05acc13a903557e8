#pragma once

#include "platform/RowSource.h"
#include "services/QueryHelpers.h"

#include <memory>
#include <utility>
#include <vector>

// The parts of a long list's statement, for a windowed dataset:
//   select <columns> <from> where 1 = 1 <where> order by <order>
// The list is fixed as its keys in that order, read without the joins the conditions do not need
// (an index on the conditions and the order answers them without sorting); rows are read by key
// (without the conditions, so that a row changed since still shows). The `footer` columns are
// summed in the same pass as the keys. Every value is bound; the names given here come from the
// services, never from input.
struct ListStatement {
    QString columns;    // the select list of a row, the key among them
    QString from;       // " from <table> <alias> left join …"
    QString keyFrom;    // the joins the conditions need, for the keys and sums; `from` when empty
    Conditions where;   // the list's conditions and their values
    QString order;      // "j.djdate, j.pid": one column, then the key
    QString orderHead;  // the column before the key, "j.djdate"
    QString key;        // the key's expression, "j.pid"
    QString keyField;   // its name among the columns, "pid"
    // Fields summed under the grid: the name among the columns and its expression.
    std::vector<std::pair<QString, QString>> footer;
    // A statement giving the list's row count from stored counts, with the values of `where`;
    // empty: the keys are counted.
    QString countSql;
};

std::shared_ptr<RowSource> OpenListSource(ListStatement statement);

// The whole list in one read, as the windowed dataset shows it (exports of other lists, tests).
ResultSet ReadListWhole(const ListStatement& statement);
