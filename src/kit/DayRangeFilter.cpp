/*
 * Creates the two day pickers as children of the parent and reads them back as date or date-time
 * text. AddToRow and AddToGrid only place the pickers, with newly made captions, into the form's
 * layout. setDate changes a picker's date and keeps its time of day, so the start keeps 00:00:00
 * and the end 23:59:59.
 */
#include "kit/DayRangeFilter.h"

#include "kit/FormKit.h"
#include "platform/DateText.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString kStartCaption = QStringLiteral("起始日期");
const QString kEndCaption = QStringLiteral("终止日期");

// The time of day is set only here. Later setDate calls leave it, and StartTime and EndTime read
// it back.
QDateTimeEdit* makeDayPicker(const QString& name, QTime timeOfDay, int width, QWidget* parent)
{
    auto* picker = new QDateTimeEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setTime(timeOfDay);
    picker->setMinimumWidth(width);
    return picker;
}

} // namespace

DayRangeFilter::DayRangeFilter(QWidget* parent, int pickerWidth)
    : QObject(parent), parent_(parent),
      edtSDT(makeDayPicker(QStringLiteral("edtSDT"), QTime(0, 0, 0), pickerWidth, parent)),
      edtEDT(makeDayPicker(QStringLiteral("edtEDT"), QTime(23, 59, 59), pickerWidth, parent))
{
}

void DayRangeFilter::SetToday()
{
    const QDate today = QDate::currentDate();
    edtSDT->setDate(today);
    edtEDT->setDate(today);
}

// On the first of the month both ends fall on the same day.
void DayRangeFilter::SetMonthToDate()
{
    const QDate today = QDate::currentDate();
    edtSDT->setDate(QDate(today.year(), today.month(), 1));
    edtEDT->setDate(today);
}

QString DayRangeFilter::StartDate() const { return DateText(edtSDT->date()); }
QString DayRangeFilter::EndDate() const { return DateText(edtEDT->date()); }
QString DayRangeFilter::StartTime() const { return DateTimeText(edtSDT->dateTime()); }
QString DayRangeFilter::EndTime() const { return DateTimeText(edtEDT->dateTime()); }

// Each call creates new caption labels owned by parent_.
void DayRangeFilter::AddToRow(QHBoxLayout* row, int spacing) const
{
    row->addWidget(MakeLabel(kStartCaption, parent_));
    row->addWidget(edtSDT);
    row->addSpacing(spacing);
    row->addWidget(MakeLabel(kEndCaption, parent_));
    row->addWidget(edtEDT);
    row->addSpacing(spacing);
}

// Start and end share a column pair, so the grid needs two free rows from row 0.
void DayRangeFilter::AddToGrid(QGridLayout* grid, int column) const
{
    grid->addWidget(MakeLabel(kStartCaption, parent_), 0, column);
    grid->addWidget(edtSDT, 0, column + 1);
    grid->addWidget(MakeLabel(kEndCaption, parent_), 1, column);
    grid->addWidget(edtEDT, 1, column + 1);
}
