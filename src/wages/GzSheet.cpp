/*
 * Shared pieces of the wage sheet screens: the month picker panel, the month caption, the item
 * captions, the grid column layout, and the setup of the sheet print and the wage slip report.
 * LayOutGzSheetColumns expects the dataset's fields in this order: a hidden first field, the
 * department name, the employee name, then one field per item code. It uses the item snapshot for
 * captions and the formulas to decide which columns are read-only.
 */
#include "wages/GzSheet.h"

#include "platform/AppPaths.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/GridPrinter.h"
#include "platform/widgets/ReportEngine.h"
#include "services/Gzdata.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QDate>
#include <QDateEdit>

QDateEdit* MakeGzMonthPicker(const QString& name, const QDate& month, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    picker->setCalendarPopup(false);
    // The up-down buttons step the month, whichever section the cursor is in.
    picker->setCurrentSection(QDateTimeEdit::MonthSection);
    picker->setDate(month);
    return picker;
}

// The month is not padded, so month 3 gives "3月", not "03月".
QString GzMonthLine(int year, int month)
{
    return QStringLiteral("工资月份：") + QString::number(year) + QStringLiteral("年") + QString::number(month)
           + QStringLiteral("月");
}

// The code is matched case-insensitively against xmcode. When no row matches, or either column is
// absent, the code itself is the caption.
QString GzItemCaption(const ResultSet& items, const QString& code)
{
    const int xmcode = items.columnIndex(QStringLiteral("xmcode"));
    const int xmname = items.columnIndex(QStringLiteral("xmname"));
    for (int r = 0; xmcode >= 0 && xmname >= 0 && r < items.rowCount(); ++r)
        if (items.value(r, xmcode).toString().compare(code, Qt::CaseInsensitive) == 0)
            return items.value(r, xmname).toString();
    return code;
}

// Every item column gets width 70 and the format "0.00". Only numeric items also get a sum footer.
void SetGzItemColumn(GridColumn& column, const ResultSet& items, bool numeric)
{
    column.alignment = {};
    column.title = GzItemCaption(items, column.field);
    column.width = 70;
    column.format = QStringLiteral("0.00");
    // Text items have nothing to add up.
    if (numeric) {
        column.footer = FooterKind::Sum;
        column.footerFormat = QStringLiteral("0.00");
    }
}

void LayOutGzSheetColumns(DBGrid& grid, const ClientDataSet& data, const ResultSet& items, const ResultSet& formulas)
{
    const int formulaItem = formulas.columnIndex(QStringLiteral("xmcode"));
    // This scans all formulas on each call, so the layout costs columns × formulas comparisons.
    // Codes match case-insensitively.
    auto hasFormula = [&](const QString& code) {
        for (int r = 0; formulaItem >= 0 && r < formulas.rowCount(); ++r)
            if (formulas.value(r, formulaItem).toString().compare(code, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };

    std::vector<GridColumn> columns = grid.columnsFromFields();
    for (size_t i = 0; i < columns.size(); ++i) {
        GridColumn& c = columns[i];
        c.alignment = {};
        // Fields 1 and 2 are shown as the department and employee names. They are read-only and
        // tinted, and the employee column carries the "合计：" footer label.
        if (i == 0) {
            c.visible = false;
        } else if (i <= 2) {
            c.title = i == 1 ? QStringLiteral("部门名称") : QStringLiteral("员工姓名");
            c.width = 100;
            c.background = InfoColour();
            c.readOnly = true;
            if (i == 2) {
                c.footer = FooterKind::Text;
                c.footerText = QStringLiteral("合计：");
            }
        } else {
            // When the dataset is closed, no column counts as numeric, so no sum footers are
            // added.
            SetGzItemColumn(c, items, data.isOpen() && data.isNumeric(data.fieldIndex(c.field)));
            // Formula items are computed by the calculation, so their cells cannot be typed into.
            if (hasFormula(c.field)) {
                c.background = InfoColour();
                c.readOnly = true;
            }
        }
    }
    grid.setColumns(std::move(columns));
    // Rows whose psname carries the leaver mark are drawn red.
    grid.setRedRows([](const DataRow& row) { return IsGzLeaverName(row.value(QStringLiteral("psname")).toString()); });
}

void SetUpGzSheetPrint(GridPrinter& prt, const QString& header, int year, int month)
{
    prt.setPageHeader(header);
    // The "%[v1]" placeholder in the text before the grid is filled from the variable v1 set on
    // the next line.
    prt.setTextBefore(QStringLiteral("  %[v1]"));
    prt.setVariable(QStringLiteral("v1"), GzMonthLine(year, month));
    prt.setMargins(QMarginsF(1.0, 1.0, 1.0, 1.0));
}

void SetUpGzWageSlips(ReportEngine& rep, const DBGrid& grid, int year, int month)
{
    // The template is read from the application's rep folder. Its v1 variable receives the month
    // caption, and its data is taken from the grid as shown.
    rep.loadTemplate(AppFile(QStringLiteral("rep/gzbar.json")));
    rep.setVariable(QStringLiteral("v1"), GzMonthLine(year, month));
    rep.setData(ReportDataFromGrid(grid));
}

// The caller adds its buttons to the returned row. The label's buddy is the picker, so the label's
// shortcut focuses the month.
GzMonthPanel MakeGzMonthPanel(QWidget* owner)
{
    GzMonthPanel p;
    p.panel = new QGroupBox(QStringLiteral("工资数据"), owner);
    p.panel->setObjectName(QStringLiteral("pnlTop"));
    auto* label = new QLabel(QStringLiteral("工资月份"), p.panel);
    p.picker = MakeGzMonthPicker(QStringLiteral("edtDt"), QDate::currentDate(), p.panel);
    label->setBuddy(p.picker);
    p.row = new QHBoxLayout(p.panel);
    p.row->addWidget(label);
    p.row->addWidget(p.picker);
    p.row->addSpacing(12);
    return p;
}
