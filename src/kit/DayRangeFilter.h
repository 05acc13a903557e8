#pragma once

// The date range of a list over whole days: "起始日期" and "终止日期" pickers (edtSDT, edtEDT)
// that show the date only and carry 00:00:00 and 23:59:59, so that choosing a date keeps the
// time and the range always covers its end day. The pickers belong to the parent given; the form
// places them in its own filter line, in a row or stacked. The filter itself is a child of the
// parent too.

#include <QObject>
#include <QString>

class QDateTimeEdit;
class QGridLayout;
class QHBoxLayout;
class QWidget;

class DayRangeFilter : public QObject {
public:
    DayRangeFilter(QWidget* parent, int pickerWidth);

    void SetToday();         // both ends today
    void SetMonthToDate();   // the first of this month to today

    QString StartDate() const;   // "yyyy-MM-dd"
    QString EndDate() const;
    QString StartTime() const;   // "yyyy-MM-dd 00:00:00"
    QString EndTime() const;     // "yyyy-MM-dd 23:59:59"

    // Caption and picker for each end, each pair followed by spacing.
    void AddToRow(QHBoxLayout* row, int spacing) const;
    // Stacked: the start in row 0, the end in row 1; captions in column, pickers in column + 1.
    void AddToGrid(QGridLayout* grid, int column) const;

private:
    QWidget* parent_;   // the owner of the pickers and their captions
    QDateTimeEdit* edtSDT;
    QDateTimeEdit* edtEDT;
};
