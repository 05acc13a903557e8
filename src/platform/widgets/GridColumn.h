#pragma once

#include <QColor>
#include <QString>
#include <Qt>

// What the footer row shows under a column.
enum class FooterKind {
    None,
    Text,    // footerText as it stands ("合计：", "条数合计：")
    Sum,     // the sum of the column over the visible rows, under footerFormat (or format)
    Count,   // the number of visible rows
};

// One column of a DBGrid, as a form defines it:
//
//   grid->setColumns({
//       {.field = "gxname", .title = "工序名称", .width = 120, .footer = FooterKind::Text, .footerText = "合计："},
//       {.field = "price", .title = "单价", .format = "0.00000"},
//       {.field = "je", .title = "金额", .format = "0.00", .footer = FooterKind::Sum},
//   });
struct GridColumn {
    QString field = {};               // dataset field, compared without case
    QString title = {};               // empty: the field name
    int width = 80;              // pixels
    QString format = {};              // "0.00", "0.00000", "0", "yyyy-MM-dd", or empty
    Qt::Alignment alignment = {};   // empty: numbers right, everything else left
    bool visible = true;
    bool readOnly = false;
    QColor background = {};           // invalid: the grid's own background
    bool checkBox = false;       // shows the field as a tick box (true, or a number other than 0)
    FooterKind footer = FooterKind::None;
    QString footerText = {};
    QString footerFormat = {};        // empty: the column's format
};

// The pale yellow of tool tips, used for footers and for columns the user cannot change.
inline QColor InfoColour() { return QColor(0xFF, 0xFF, 0xE1); }
