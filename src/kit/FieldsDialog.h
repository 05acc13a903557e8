#pragma once

// The small dialogs of a few labelled fields over an OK and a cancel button (a quantity and a
// price, two products, a password typed twice). A dialog makes its fields, then hands them here
// with its captions and its OK handler; the layout, the buttons, the tab order and the cancel
// button's reject are the same everywhere.
//
// - Compact: captions left of the fields in a grid, the buttons at the right, one fixed size.
// - Form: captions right-aligned, fields at least 200 wide, the rows and the buttons centred,
//   an optional note above the rows.
// Without an OK handler, OK closes the dialog as accepted; the caller checks after exec().

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QDialog;
class QPushButton;
class QWidget;

struct FieldRow {
    QString caption;
    QWidget* field = nullptr;
};

enum class FieldsLook { Compact, Form };

struct FieldsDialogSetup {
    QString name = {};                 // the dialog's objectName
    QString title = {};                // empty keeps the title the dialog has
    std::vector<FieldRow> rows = {};
    QWidget* note = nullptr;           // a text above the rows (Form)
    QString okName = QStringLiteral("btnOk");
    QString okCaption = QStringLiteral("确定");
    QString cancelName = QStringLiteral("btnCancel");
    QString cancelCaption = QStringLiteral("取消");
    std::function<void()> onOk = {};
    FieldsLook look = FieldsLook::Compact;
    QSize fixedSize = {};              // Compact
    int rowSpacing = 10;               // Compact
};

struct FieldsDialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

FieldsDialogButtons LayOutFieldsDialog(QDialog* dialog, const FieldsDialogSetup& setup);
