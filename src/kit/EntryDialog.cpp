/*
 * Runs the save sequence of an entry dialog. StartAdd or StartChange set the mode and the list and
 * reset stored_. SaveEntry takes the record through CheckEntry, StoreEntry and UpdateList, then
 * either accepts the dialog or clears the unlocked fields for the next record. stored_ marks a
 * record already written, so a retry after a failed list update never writes it twice. saving_
 * blocks a save started while another is running.
 */
#include "kit/EntryDialog.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/Messages.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TEntryDialog::TEntryDialog(QWidget* owner) : TfrmModalBase(owner) {}

void TEntryDialog::StartAdd(ClientDataSet* list, const QString& title)
{
    mode_ = EditMode::Add;
    list_ = list;
    stored_ = false;
    setWindowTitle(title);
}

void TEntryDialog::StartChange(ClientDataSet* list, const QString& title)
{
    mode_ = EditMode::Change;
    list_ = list;
    stored_ = false;
    setWindowTitle(title);
}

QCheckBox* TEntryDialog::AddLock(QWidget* field, const QString& name, bool ticked)
{
    auto* box = new QCheckBox(QStringLiteral("锁定"), this);
    box->setObjectName(name);
    box->setChecked(ticked);
    locks_[field] = box;
    return box;
}

bool TEntryDialog::IsLocked(const QWidget* field) const
{
    const auto it = locks_.find(field);
    return it != locks_.end() && it->second->isChecked();
}

void TEntryDialog::SaveEntry()
{
    // Example: Add mode with continuous add on stays open; Change mode, or Add with it off,
    // closes.
    const bool closes = mode_ == EditMode::Change || !continuousAdd_;
    // A record stored by a save that closes is done with; a nested press (from a message box's
    // event loop) must not start a second save.
    if (saving_ || (stored_ && closes))
        return;
    saving_ = true;
    // Resets saving_ on every return below, early ones included.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{saving_};

    if (!stored_) {
        if (!CheckEntry())
            return;
        if (!Guard([this] { StoreEntry(); }, storeFailure_))
            return;
        // Set before UpdateList, so a further press after a closing save returns at the check
        // above.
        stored_ = true;
    }
    // A failure here is shown as SaveError and still goes on to clear or close.
    if (list_ && list_->isOpen())
        Guard([this] { UpdateList(); }, Failure::SaveError);
    if (closes) {
        accept();
        return;
    }
    clearForNext();
    stored_ = false;
}

void TEntryDialog::ClearField(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(field))
        combo->isEditable() ? combo->clearEditText() : combo->setCurrentIndex(-1);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->clear();
}

void TEntryDialog::clearForNext()
{
    // Focus goes to the first field emptied, in cleared_ order; when every field is locked, focus
    // stays where it was.
    QWidget* first = nullptr;
    for (QWidget* field : cleared_) {
        if (IsLocked(field))
            continue;
        ClearField(field);
        if (!first)
            first = field;
    }
    if (first)
        first->setFocus();
}

bool TEntryDialog::Refuse(const QString& text, QWidget* focus)
{
    ShowInfo(text);
    if (focus)
        focus->setFocus();
    return false;
}

bool TEntryDialog::CheckCode(QLineEdit* edit, const QString& oldCode, CatalogueKind kind)
{
    const QString code = edit->text().trimmed();
    EntryProblem problem;
    // A lookup that throws is shown by Guard and stops the save.
    if (!Guard([&] { problem = CodeProblem(kind, code, oldCode, IsAddMode()); }))
        return false;
    if (!problem)
        return true;
    // Only the in-use refusal puts the old code back; other problems leave the typed code for the
    // clerk to correct.
    if (problem.text == QString::fromUtf8(kCodeInUseText))
        edit->setText(oldCode);
    return Refuse(problem.text, edit);
}

bool TEntryDialog::Refuse(const EntryProblem& problem, const std::map<QString, QWidget*>& fields)
{
    // A field name missing from fields shows the text without moving the focus.
    const auto field = fields.find(problem.field);
    return Refuse(problem.text, field != fields.end() ? field->second : nullptr);
}
