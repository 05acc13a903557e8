#pragma once

#include "platform/ResultSet.h"
#include "platform/RowSource.h"
#include "store/WorkRecords.h"

#include <QDateTime>
#include <QString>

#include <memory>

// The operation log: what was changed, by whom and when.

// Log rows stamped from `from` to `to`, both whole seconds and inclusive: a row stamped within
// the second after `to` (23:59:59.5 for an end of 23:59:59) is not listed. An empty operno lists
// every operator. Rows in time order; none when `to` lies before `from`.
ResultSet GetLogList(const QDateTime& from, const QDateTime& to, const QString& operno);
// The same with the log form's filter: djdate and djdate2 as "yyyy-MM-dd HH:mm:ss" texts.
ResultSet GetLogList(const TQryRep& rep);
// The same list for a windowed dataset, with the line's key "lid".
std::shared_ptr<RowSource> OpenLogList(const TQryRep& rep);
