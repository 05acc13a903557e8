#pragma once

// What the formulas of a month may know of the earlier months of the same year: for each
// employee, the stored months before this one in which he has a row and his item sums over them.
// Plain data: services/GzYearToDate reads it, services/GzCalc uses it.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

struct GzPersonYear {
    unsigned monthMask = 0;       // bit m-1 for each earlier month with a row
    int months = 0;               // how many such months
    std::vector<double> sums;     // per GzYearToDate::items, rounded to the cent
    std::vector<unsigned> unusable; // per item: mask of months whose stored cell is not a number
};

struct GzYearToDate {
    int year = 0;
    int month = 0;
    QStringList items;                        // the item codes summed, in the order of sums
    QHash<QString, unsigned> lacking;         // item key (CodeKey) → mask of earlier months whose sheet lacks it
    QHash<QString, GzPersonYear> byPerson;    // by CodeKey(psno)
};
