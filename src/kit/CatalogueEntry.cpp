/*
 * Builds the parts that every catalogue entry dialog shares. The constructor makes "保存" and "关闭"
 * and wires them. A subclass creates its edits, including MakeNameEdits and any chosen fields,
 * before LayOut, because LayOut places the given edits together with the buttons. LayOut also
 * fixes the tab order and decides which edits are blanked after an add. The StartAdding,
 * StartChanging, AppendTo and DropCode methods set the mode, the title and oldCode_, which later
 * finds the stored record.
 */
#include "kit/CatalogueEntry.h"

#include "kit/FormKit.h"
#include "kit/LookupField.h"
#include "platform/Pinyin.h"
#include "platform/widgets/GridColumn.h"
#include "services/CodeScheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCatalogueEntry::TCatalogueEntry(QWidget* owner, const QString& objectName, Titles titles)
    : TEntryDialog(owner), titles_(std::move(titles))
{
    setObjectName(objectName);
    setWindowTitle(titles_.caption);
    btnSave = MakeDialogButton(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"), this);
    btnClose = MakeDialogButton(QStringLiteral("btnClose"), QStringLiteral("关闭(&E)"), this);
    connect(btnSave, &QPushButton::clicked, this, &TCatalogueEntry::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TCatalogueEntry::btnCloseClick);
}

void TCatalogueEntry::MakeNameEdits(int codeLength, int nameLength, int mnemonicLength)
{
    edtNo = MakeEdit(QStringLiteral("edtNo"), this, codeLength);
    edtName = MakeEdit(QStringLiteral("edtName"), this, nameLength);
    edtHlpcode = MakeEdit(QStringLiteral("edtHlpcode"), this, mnemonicLength);
    connect(edtName, &QLineEdit::textEdited, this, &TCatalogueEntry::edtNameEdited);
}

LookupField* TCatalogueEntry::MakeChosenField(const QString& name, LookupSource source)
{
    auto* field = new LookupField(std::move(source), this);
    field->setObjectName(name);
    // The InfoColour background marks a field whose value comes from a picker.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(InfoColour().name()));
    return field;
}

LookupField* TCatalogueEntry::MakeCategoryField(const QString& name, LookupSource source)
{
    // Kept so that AppendTo can preset the category; it stays null when the dialog has no category
    // field.
    category_ = MakeChosenField(name, std::move(source));
    return category_;
}

void TCatalogueEntry::LayOut(const std::vector<Place>& places, const Layout& layout)
{
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(layout.rowSpacing);
    int row = 0;
    int column = 0;
    for (const Place& place : places) {
        // A whole-row field never shares a row: if the current row already holds a pair, the field
        // moves to the next row.
        if (place.wholeRow && column > 0) {
            ++row;
            column = 0;
        }
        // Each pair uses two grid columns, caption then edit. With columns = 2, a whole-row edit
        // starts at grid column 1 and spans 3 columns, covering the second pair's caption and
        // edit.
        const int span = place.wholeRow ? layout.columns * 2 - 1 : 1;
        fields->addWidget(MakeLabel(place.caption, this), row, column * 2);
        fields->addWidget(place.edit, row, column * 2 + 1, 1, span);
        // Setting column to columns closes the row, so the next field starts a new one.
        column = place.wholeRow ? layout.columns : column + 1;
        if (column == layout.columns) {
            ++row;
            column = 0;
        }
    }
    // Only the edit columns (the odd grid columns) stretch; the captions keep their natural width.
    for (int c = 0; c < layout.columns; ++c)
        fields->setColumnStretch(c * 2 + 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(20, 18, 20, 14);
    whole->setSpacing(16);
    whole->addLayout(fields);
    whole->addLayout(buttons);
    setFixedSize(layout.size);

    QList<QWidget*> order;
    QList<QWidget*> cleared;
    for (const Place& place : places) {
        order.append(place.edit);
        // Every placed edit not named in layout.kept is blanked after an add.
        if (!layout.kept.contains(place.edit))
            cleared.append(place.edit);
    }
    order << btnSave << btnClose;
    // Links the widgets pairwise, so the tab order follows the table and then reaches "保存" and
    // "关闭".
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    SetClearedFields(cleared);
}

void TCatalogueEntry::StartAdding(ClientDataSet* list) { StartAdd(list, titles_.add); }

void TCatalogueEntry::StartChanging(ClientDataSet* list) { StartChange(list, titles_.change); }

void TCatalogueEntry::FocusCode() { edtNo->setFocus(); }

void TCatalogueEntry::DropCode()
{
    oldCode_.clear();
    edtNo->clear();
    FocusCode();
}

void TCatalogueEntry::AppendTo(ClientDataSet* list, const QString& categoryCaption)
{
    StartAdding(list);
    // A record added into a category has no earlier code to look it up by.
    oldCode_.clear();
    if (category_)
        category_->setValue(CodeOfCaption(categoryCaption), NameOfCaption(categoryCaption));
    FocusCode();
}

// Only user typing emits textEdited, so filling edtName from a record leaves a stored mnemonic as
// it is. Each keystroke rebuilds the mnemonic from the whole name.
void TCatalogueEntry::edtNameEdited(const QString& name) { edtHlpcode->setText(MakeHlpCode(name)); }
