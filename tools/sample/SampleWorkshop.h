#pragma once

// A realistic garment workshop for a first look at the program and for benchmarks: departments
// in three levels, job titles, employees, products with routes, steps with piece prices and
// assigned workers, customer orders with their lines, one month of single- and multi-worker
// records (some against the order lines), wage items and formulas. The same options and
// seed always give the same workshop.

#include <QString>

struct SampleOptions {
    int employees = 60;
    int records = 0;        // records in the month; 0 gives 20 per employee
    int items = 7;          // wage items; the first seven are the usual sheet columns
    int formulas = 5;       // formulas; the first five compute the usual columns
    // With the usual sheet (7 items, 5 formulas): social insurance withheld, special additional
    // deductions, the cumulative taxable amount and the income tax before the net pay, which
    // then deducts them (4 more items, 3 more formulas).
    bool tax = true;
    int year = 0;           // the month of the records; 0 takes this month
    int month = 0;
    quint32 seed = 1;
};

struct SampleSummary {
    int departs = 0;
    int employees = 0;
    int goodsTypes = 0;
    int goods = 0;
    int routeLines = 0;
    int gxTypes = 0;
    int steps = 0;
    int stepWorkers = 0;
    int jobTitles = 0;
    int orders = 0;
    int orderLines = 0;
    int records = 0;        // single-worker piece-work and time-wage records included
    int orderRecords = 0;   // against order lines, of the records
    int timeRecords = 0;
    int sharedRecords = 0;
    int shares = 0;
    int reviewed = 0;
    int items = 0;
    int formulas = 0;
    double amount = 0;      // sum of every record's amount
    int year = 0;
    int month = 0;
};

// Checks the options and fills in the defaults; throws AppError for values that make no workshop.
SampleOptions ResolvedSampleOptions(const SampleOptions& options);

// Fills the open session database, which must be a new one, in one transaction.
SampleSummary FillSampleWorkshop(const SampleOptions& options);

// Writes a new database file at path (refusing an existing file) and fills it. The file stays
// open as the session connection.
SampleSummary CreateSampleWorkshop(const QString& path, const SampleOptions& options);

// One line per part of the workshop, for the command's output.
QString SampleSummaryText(const SampleSummary& summary);
