#pragma once

// An entry dialog over a list: in add mode it stores one record after another (after each save
// it clears for the next and stays open, unless continuous add is off); in change mode a save
// closes it. The save button's
// handler calls SaveEntry, which runs CheckEntry, StoreEntry, UpdateList, then clears or closes.
//
// The caller may rely on this:
// - A failed CheckEntry (it shows its own message) or StoreEntry (shown through Guard, in the
//   words set by SetStoreFailure, "出现错误(...)" unless set) leaves the dialog as it was.
// - Once StoreEntry has succeeded, the record on screen is never stored again: a failure of
//   UpdateList is shown as "保存错误(" + message + ")" titled "错误" and the dialog goes on as
//   after a clean save (cleared for the next record, or closed). A press of save while a save
//   runs, or after a save that closed the dialog, does nothing.
// - UpdateList runs only when the dialog has a list and the list is open.
// - Clearing empties the fields given to SetClearedFields, except those whose "锁定" box
//   (AddLock) is ticked, and puts the focus in the first field it emptied.
// - Enter moves to the next control (TfrmModalBase).

#include "kit/Guard.h"
#include "services/CatalogueRules.h"
#include "kit/ModalBase.h"

#include <QList>
#include <QString>

#include <map>

class ClientDataSet;
class QCheckBox;
class QLineEdit;

class TEntryDialog : public TfrmModalBase {
    Q_OBJECT
public:
    enum class EditMode { Add = 1, Change = 2 };

    EditMode Mode() const { return mode_; }
    bool IsAddMode() const { return mode_ == EditMode::Add; }
    ClientDataSet* List() const { return list_; }

    void SaveEntry();

    bool IsLocked(const QWidget* field) const;

protected:
    explicit TEntryDialog(QWidget* owner = nullptr);

    // Set the mode, the list to update and the window title; forms call one before exec().
    void StartAdd(ClientDataSet* list, const QString& title);
    void StartChange(ClientDataSet* list, const QString& title);

    void SetStoreFailure(Failure failure) { storeFailure_ = failure; }
    // Off: add mode closes after a save, as change mode does.
    void SetContinuousAdd(bool on) { continuousAdd_ = on; }
    void SetClearedFields(QList<QWidget*> fields) { cleared_ = std::move(fields); }
    // A "锁定" box for the field, named name; the caller places it beside the field.
    QCheckBox* AddLock(QWidget* field, const QString& name, bool ticked = false);

    // Entry checks in the order of the fields; each failing one shows its message and returns false.
    virtual bool CheckEntry() { return true; }

    // A refused entry: text shown as a notice, the focus put on the field; false, for `return Refuse(...)`.
    bool Refuse(const QString& text, QWidget* focus);
    // The code checks of a catalogue record, after its required fields, asked of the catalogue's
    // rules: a code another record holds is refused; renaming a record that is in use puts the old
    // code back and is refused. A lookup that fails stops the save.
    bool CheckCode(QLineEdit* edit, const QString& oldCode, CatalogueKind kind);
    // A broken entry rule: its text shown, the focus put on fields[problem.field]; false.
    bool Refuse(const EntryProblem& problem, const std::map<QString, QWidget*>& fields);
    // Stores the record on screen through its service; throws on failure.
    virtual void StoreEntry() = 0;
    // Mirrors the stored record in the list's dataset; throws on failure.
    virtual void UpdateList() {}
    // Empties one field for the next record (line edits, combo boxes and spin boxes are known).
    virtual void ClearField(QWidget* field);

private:
    void clearForNext();

    EditMode mode_ = EditMode::Add;
    ClientDataSet* list_ = nullptr;   // not owned: the calling list outlives its dialog
    Failure storeFailure_ = Failure::Error;
    QList<QWidget*> cleared_;
    std::map<const QWidget*, QCheckBox*> locks_;
    bool continuousAdd_ = true;
    bool stored_ = false;   // the record on screen is in the database
    bool saving_ = false;
};
