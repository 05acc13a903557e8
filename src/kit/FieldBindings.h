#pragma once

// A record's fields bound to a dialog's edits, one table per dialog (as RecordRows binds them to
// grid columns), so that putting a record on screen and reading it back are one call each:
//
//     fields_ = {{"spno", edtNo, &TGood::spno}, {"typeno", edtType, &TGood::typeno, &TGood::typename_}};
//     fields_.fill(goods);
//     fields_.read(goods);
//
// The edit and the member's type decide what the edit shows:
// - QLineEdit and text: the text, trimmed when read.
// - QLineEdit and double: a plain number ("0.5"); empty reads as 0, a blank entry shows "0".
// - QLineEdit and int: the number; empty reads as 0, a blank entry is empty.
// - DateField and text: "yyyy-MM-dd", or empty for no date.
// - LookupField and text, with a second member for the name: the chosen entry; no code empties it.
// - QComboBox and text: the entry of that text, added when the list lacks it so that a value
//   stored in other words is kept; a blank entry selects the empty entry.
// - QComboBox and int: the entry whose data is the value, the first when none is (and for a blank
//   entry); read as the data.
// - QCheckBox and bool.
// The caller may rely on this: reading a number the edit's validator let through may still throw
// (AppError); read then leaves the record partly filled, so callers read into a copy. Members not
// in the table are left as they are.

#include "platform/AppError.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <map>
#include <type_traits>
#include <variant>
#include <vector>

class QWidget;

// What one edit shows and gives back; the dispatch on the kind of edit lives in FieldBindings.cpp.
namespace bound_edit {
bool takes(const QWidget* edit, const QString*, bool withName);
bool takes(const QWidget* edit, const double*, bool withName);
bool takes(const QWidget* edit, const int*, bool withName);
bool takes(const QWidget* edit, const bool*, bool withName);

void fill(QWidget* edit, const QString& value);
void fill(QWidget* edit, double value);
void fill(QWidget* edit, int value);
void fill(QWidget* edit, bool value);
void fillLookup(QWidget* edit, const QString& code, const QString& name);

void read(const QWidget* edit, QString& to);
void read(const QWidget* edit, double& to);
void read(const QWidget* edit, int& to);
void read(const QWidget* edit, bool& to);
void readLookup(const QWidget* edit, QString& code, QString& name);

// The edit as a new record starts (see the list above).
void blank(QWidget* edit, const QString*);
void blank(QWidget* edit, const double*);
void blank(QWidget* edit, const int*);
void blank(QWidget* edit, const bool*);
} // namespace bound_edit

template <typename Record>
class FieldBindings {
public:
    using Member = std::variant<QString Record::*, double Record::*, int Record::*, bool Record::*>;
    struct Field {
        const char* name;                        // the record's field, as the entry rules name it
        QWidget* edit;
        Member member;
        QString Record::* shownName = nullptr;   // a lookup's name, beside its code
    };

    FieldBindings() = default;
    // An edit that cannot show its member is a mistake in the table: AppError.
    FieldBindings(std::initializer_list<Field> fields) : FieldBindings(std::vector<Field>(fields)) {}
    explicit FieldBindings(std::vector<Field> fields) : fields_(std::move(fields))
    {
        for (const Field& f : fields_) {
            const bool fits = std::visit(
                [&](auto member) { return bound_edit::takes(f.edit, kind(member), f.shownName != nullptr); },
                f.member);
            if (!fits)
                throw AppError(QStringLiteral("字段 %1 不能绑定到这个输入框").arg(QLatin1String(f.name)));
        }
    }

    void fill(const Record& record) const
    {
        for (const Field& f : fields_) {
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_same_v<decltype(member), QString Record::*>) {
                        if (f.shownName) {
                            bound_edit::fillLookup(f.edit, record.*member, record.*f.shownName);
                            return;
                        }
                    }
                    bound_edit::fill(f.edit, record.*member);
                },
                f.member);
        }
    }

    void read(Record& record) const
    {
        for (const Field& f : fields_) {
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_same_v<decltype(member), QString Record::*>) {
                        if (f.shownName) {
                            bound_edit::readLookup(f.edit, record.*member, record.*f.shownName);
                            return;
                        }
                    }
                    bound_edit::read(f.edit, record.*member);
                },
                f.member);
        }
    }

    // Blanks a bound edit for the next record; false for an edit the table does not hold.
    bool blank(QWidget* edit) const
    {
        for (const Field& f : fields_) {
            if (f.edit == edit) {
                std::visit([&](auto member) { bound_edit::blank(edit, kind(member)); }, f.member);
                return true;
            }
        }
        return false;
    }

    // The edits in the order of the table.
    QList<QWidget*> edits() const
    {
        QList<QWidget*> out;
        for (const Field& f : fields_)
            out.append(f.edit);
        return out;
    }

    // The edits by field name, where a broken entry rule puts the focus.
    std::map<QString, QWidget*> editsByName() const
    {
        std::map<QString, QWidget*> out;
        for (const Field& f : fields_)
            out[QLatin1String(f.name)] = f.edit;
        return out;
    }

private:
    // The member's type, for the overloads of bound_edit.
    template <typename T>
    static const T* kind(T Record::*) { return nullptr; }

    std::vector<Field> fields_;
};
