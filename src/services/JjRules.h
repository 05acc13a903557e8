#pragma once

// The rules a piece-work record meets, one function each. The editors ask them before a save and
// the services again inside the save's transaction, so a record is refused in the same words
// whichever way it comes in. Each returns the refusal's text, or an empty string when the rule holds.

#include "store/WorkRecords.h"

// What the record must name for its kind, in the order of the editors' fields: "员工不能为空"
// (its worker, or for several workers at least one listed), "产品不能为空" (by order and by
// product), "工序不能为空" (all but time wage).
QString JjMissingField(const TJjdata& rec, bool workersListed);

// Quantity and price: "数量不能为0", "数量不能为负数", "单价不能为负数".
QString JjFigureFault(double price, double quantity);

// The amount of a price and a quantity: rounded to cents, halves away from zero.
double JjAmount(double price, double quantity);
// An amount other than JjAmount(price, quantity), compared in cents.
QString JjAmountFault(double price, double quantity, double amount);

// The figures of one worker's share: none may be negative.
QString JjShareFault(double xs, double xje, double je);
// Shares of more cents than the record's amount: "分配金额不能超过计件金额", followed by the
// factor total and both amounts, so that factors such as 1 and 1 show as the cause.
QString JjShareTotalFault(long long shareCents, double amount, double factorTotal);
// What the shares leave of the amount, in cents; negative when they exceed it.
long long JjUndistributedCents(double amount, long long shareCents);

// The settings of piece-work entry, as stored now (the services ask inside their transaction).
// The price may differ from the catalogue's.
bool JjPriceEditable();
// The workers of a multi-worker record may be chosen by hand; otherwise they are the
// step's assigned workers with the step's factors and fixed prices.
bool JjWorkersEditable();
