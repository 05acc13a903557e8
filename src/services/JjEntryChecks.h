#pragma once

// The checks a piece-work save makes against the stored data, inside its write transaction: what
// the record names must exist and agree, the price must be the catalogue's where it may not be
// changed, the amount must be the record's own, and the worker shares must follow the share rule.
// Every failure is a Refusal (nothing is written); the texts are those of services/JjRules.

#include "store/WorkRecords.h"

#include <QSet>
#include <QString>

#include <map>
#include <optional>

// The record as the save is about to write it; `stored` is the record as stored before (change),
// nothing when it is new. Its worker mode and kind are already known to be valid.
void RequireJjEntry(const TJjdata& rec, const std::optional<TJjdata>& stored);

// The workers a change set wrote (inserted, or changed in worker, factor, price or record) and
// removed, per record.
struct JjShareWrites {
    QSet<QString> written;   // psno, in upper case
    QSet<QString> removed;
};
using JjShareTouches = std::map<int, JjShareWrites>;

// The shares of a record as stored now: a multi-worker record has at least one, each worker
// exists, none is negative, each factor or fixed-price share is the share rule's, and together
// they do not exceed the amount. Without "MDYPS" the workers `touch` wrote must be the step's with
// its factors and prices, and the step's workers may not be removed. A single-worker record has none.
void RequireJjShares(int pid, const JjShareWrites& touch);
