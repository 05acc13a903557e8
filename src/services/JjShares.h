#pragma once

// The amounts of the workers of a multi-worker record.
//
// - A worker with a factor (xs > 0) gets that fraction of the record's amount. The factor
//   workers' cents are dealt out by the largest remainder, so that rounding alone never makes
//   their total exceed the exact total of their fractions: factors adding up to 1 share the
//   amount exactly (0.5/0.5 of 15.01 is 7.51 and 7.50). Of equal remainders the worker with the
//   smaller code gets the cent first, so the list's order never changes an amount.
// - Otherwise a worker with a fixed price (xje > 0) gets quantity × price, rounded to cents.
// - Otherwise the worker keeps the amount he has (none for a worker not yet given either).

#include <QVariant>

#include <vector>

struct ShareBasis {
    double xs = 0;
    double xje = 0;
    QVariant je;   // the amount held now; kept when neither factor nor price applies
    QString psno;
};

std::vector<QVariant> ShareAmounts(double amount, double quantity, const std::vector<ShareBasis>& workers);

// Whole cents of an amount, for comparing sums of amounts without binary noise.
long long Cents(double amount);
