/*
 * Builds one of the small field dialogs from a FieldsDialogSetup. The rows are laid out as a grid
 * (Compact) or as a centred form (Form) under an optional note, followed by an OK and cancel row.
 * It then chains the tab order through the fields to the buttons and connects both buttons. The
 * caller gets the two buttons back to adjust them further.
 */
#include "kit/FieldsDialog.h"

#include "kit/FormKit.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Captions go in column 0 and fields in column 1, one row each, in the order of setup.rows.
QLayout* compactRows(QDialog* dialog, const FieldsDialogSetup& setup)
{
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(setup.rowSpacing);
    int row = 0;
    for (const FieldRow& r : setup.rows) {
        // Caption labels are parented to the dialog.
        fields->addWidget(MakeLabel(r.caption, dialog), row, 0);
        fields->addWidget(r.field, row, 1);
        ++row;
    }
    return fields;
}

QLayout* formRows(const FieldsDialogSetup& setup)
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const FieldRow& r : setup.rows) {
        // Only line edits get the 200-pixel minimum; other field kinds keep their own width.
        if (auto* edit = qobject_cast<QLineEdit*>(r.field))
            edit->setMinimumWidth(200);
        form->addRow(r.caption, r.field);
    }
    // Stretches on both sides centre the form horizontally in the dialog.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(form);
    centred->addStretch();
    return centred;
}

} // namespace

FieldsDialogButtons LayOutFieldsDialog(QDialog* dialog, const FieldsDialogSetup& setup)
{
    const bool compact = setup.look == FieldsLook::Compact;
    dialog->setObjectName(setup.name);
    if (!setup.title.isEmpty())
        dialog->setWindowTitle(setup.title);

    FieldsDialogButtons buttons;
    buttons.ok = MakeDialogButton(setup.okName, setup.okCaption, dialog);
    buttons.cancel = MakeDialogButton(setup.cancelName, setup.cancelCaption, dialog);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(buttons.ok);
    buttonRow->addWidget(buttons.cancel);
    // Compact leaves the buttons pushed right. Form adds a trailing stretch, so the buttons sit
    // centred.
    if (!compact)
        buttonRow->addStretch();

    // Passing the dialog installs this column as its layout, and the nested layouts added below
    // become part of it.
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(compact ? QMargins(20, 18, 20, 14) : QMargins(24, 20, 24, 16));
    column->setSpacing(16);
    if (setup.note)
        column->addWidget(setup.note);
    column->addLayout(compact ? compactRows(dialog, setup) : formRows(setup));
    column->addLayout(buttonRow);
    // Only Compact honours fixedSize, and only when the size is valid; otherwise the dialog sizes
    // itself from its layout.
    if (compact && setup.fixedSize.isValid())
        dialog->setFixedSize(setup.fixedSize);

    // Rows first, then OK and cancel, whatever order the fields were made in.
    QWidget* previous = nullptr;
    for (const FieldRow& r : setup.rows) {
        // Each field is chained after the previous one, so Tab follows the row order, not creation
        // order.
        if (previous)
            QWidget::setTabOrder(previous, r.field);
        previous = r.field;
    }
    if (previous)
        QWidget::setTabOrder(previous, buttons.ok);
    QWidget::setTabOrder(buttons.ok, buttons.cancel);

    // With onOk set, OK no longer closes the dialog by itself; the handler decides whether to
    // accept.
    if (setup.onOk)
        QObject::connect(buttons.ok, &QPushButton::clicked, dialog, setup.onOk);
    else
        QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
