#pragma once

// The entry dialog of a catalogue record (employee, product, step): the code, name and mnemonic
// edits every one of them has, the record's other edits, "保存(&S)" and "关闭(&E)". A dialog makes
// its edits and gives one table that binds them to the record's fields with their captions, and
// the catalogue's rules; the rest is here:
//
//     UseFields({{QStringLiteral("产品编码"), {"spno", edtNo, &TGood::spno}}, ...},
//               {.rowSpacing = 10, .size = {380, 310}, .kept = {edtSpmodal, edtType}});
//
// The caller may rely on this, beside the contract of TEntryDialog:
// - AppendTo starts an add in the category "[code]name"; CopyFrom starts an add from another
//   record's values with no code; Change changes a record, found again by the code it had.
// - Typing in edtName puts its mnemonic into edtHlpcode; the user may still overwrite it.
// - A save asks the catalogue's entry rule (the focus goes to the field it names), then its code
//   rule; adds or updates through the service; then mirrors the stored record in the list:
//   appended with the new-row values, or written over the row of the old code.
// - After an add every edit but the kept ones is blanked as FieldBindings says, and edtNo has the
//   focus.
// - The fields stand in a caption column and an edit column, `columns` pairs to a row, in the
//   order of the table, which is also the tab order; a whole-row field takes the rest of its row.

#include "kit/EntryDialog.h"
#include "kit/FieldBindings.h"
#include "store/RecordRows.h"

#include <QSize>
#include <QVariantMap>

#include <functional>
#include <vector>

class ClientDataSet;
class LookupField;
class QLineEdit;
class QPushButton;
struct LookupSource;

class TCatalogueEntry : public TEntryDialog {
    Q_OBJECT
public:
    // An add in the category "[code]name".
    void AppendTo(ClientDataSet* list, const QString& categoryCaption);
    // "复制添加" and "修改" from a row of the list.
    virtual void CopyFromRow(ClientDataSet* list, int row) = 0;
    virtual void ChangeRow(ClientDataSet* list, int row) = 0;

    // Change mode: the code the record had when the dialog opened.
    QString OldCode() const { return oldCode_; }

    void btnSaveClick() { SaveEntry(); }
    void btnCloseClick() { reject(); }
    void edtNameEdited(const QString& name);

protected:
    struct Titles {
        QString caption;   // before a caller starts it
        QString add;
        QString change;
    };
    struct Place {
        QString caption;
        QWidget* edit = nullptr;
        bool wholeRow = false;
    };
    struct Layout {
        int columns = 1;
        int rowSpacing = 8;
        QSize size;
        QList<QWidget*> kept;   // keep their values from one added record to the next
    };

    TCatalogueEntry(QWidget* owner, const QString& objectName, Titles titles);

    // edtNo, edtName and edtHlpcode, holding at most so many characters.
    void MakeNameEdits(int codeLength, int nameLength, int mnemonicLength);
    // A field chosen from a picker, never typed: it shows so by its colour.
    LookupField* MakeChosenField(const QString& name, LookupSource source);
    // The same for the category the record belongs to, which AppendTo fills.
    LookupField* MakeCategoryField(const QString& name, LookupSource source);
    void LayOut(const std::vector<Place>& places, const Layout& layout);

    void StartAdding(ClientDataSet* list);
    void StartChanging(ClientDataSet* list);
    void FocusCode();
    // A copy is a new record: no code, and none to find the stored record by.
    void DropCode();

    QString oldCode_;

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    Titles titles_;
    LookupField* category_ = nullptr;
};

// What a catalogue's dialog asks of its services and its list.
template <typename Record>
struct CatalogueRules {
    CatalogueKind kind;
    QString Record::* code;
    QString Record::* oldCode;   // the code before the change, which finds the stored record
    const char* codeField;       // the code's column in the list
    std::function<EntryProblem(const Record&)> problem;
    std::function<void(const Record&)> add;
    std::function<void(const Record&)> update;
    const RecordRows<Record>& (*rows)();
    QVariantMap newRow = {};     // list columns of a new record that are not its fields
};

template <typename Record>
class TCatalogueEntryOf : public TCatalogueEntry {
public:
    void CopyFrom(ClientDataSet* list, const Record& record)
    {
        StartAdding(list);
        fill(record);
        DropCode();
    }

    void Change(ClientDataSet* list, const Record& record)
    {
        StartChanging(list);
        fill(record);
        FocusCode();
    }

    void CopyFromRow(ClientDataSet* list, int row) override { CopyFrom(list, rules_.rows().fromRow(*list, row)); }
    void ChangeRow(ClientDataSet* list, int row) override { Change(list, rules_.rows().fromRow(*list, row)); }

protected:
    struct Field {
        QString caption;
        typename FieldBindings<Record>::Field binding;
        bool wholeRow = false;
    };

    TCatalogueEntryOf(QWidget* owner, const QString& objectName, Titles titles, CatalogueRules<Record> rules)
        : TCatalogueEntry(owner, objectName, std::move(titles)), rules_(std::move(rules))
    {
    }

    void UseFields(std::initializer_list<Field> fields, const Layout& layout)
    {
        std::vector<Place> places;
        std::vector<typename FieldBindings<Record>::Field> bindings;
        for (const Field& f : fields) {
            places.push_back({f.caption, f.binding.edit, f.wholeRow});
            bindings.push_back(f.binding);
        }
        fields_ = FieldBindings<Record>(std::move(bindings));
        LayOut(places, layout);
    }

    bool CheckEntry() override
    {
        // Reading a number the validator let through may still fail: shown, and the save stops.
        Record e;
        if (!Guard([&] { e = entry(); }))
            return false;
        if (const EntryProblem problem = rules_.problem(e))
            return Refuse(problem, fields_.editsByName());
        return CheckCode(edtNo, oldCode_, rules_.kind);
    }

    void StoreEntry() override
    {
        const Record e = entry();
        if (IsAddMode())
            rules_.add(e);
        else
            rules_.update(e);
        stored_ = e;
    }

    void UpdateList() override
    {
        ClientDataSet& list = *List();
        if (IsAddMode()) {
            rules_.rows().appendRow(list, stored_, rules_.newRow);
            return;
        }
        const int row = list.locate(QLatin1String(rules_.codeField), oldCode_);
        if (row >= 0)
            rules_.rows().setRow(list, row, stored_);
    }

    void ClearField(QWidget* field) override
    {
        if (!fields_.blank(field))
            TEntryDialog::ClearField(field);
    }

private:
    void fill(const Record& record)
    {
        oldCode_ = record.*rules_.code;
        fields_.fill(record);
    }

    Record entry() const
    {
        Record record;
        fields_.read(record);
        record.*rules_.oldCode = oldCode_;
        return record;
    }

    CatalogueRules<Record> rules_;
    FieldBindings<Record> fields_;
    Record stored_;   // as stored, for the list
};
