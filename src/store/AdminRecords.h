#pragma once

// Administration records: operators, code schemes, menu and function rights, initialisation.
// Plain values handed between forms and services: copying is assignment, == compares every field.
// Dates are text we format ourselves ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd"); empty means no date.
// typename_ and operator_ carry a trailing underscore: the plain names are C++ keywords.

#include <QString>

#include <vector>

struct TOperator {
    QString operno;
    QString operno2;        // code before editing
    QString opername;
    QString pwd;
    int xstate = 0;         // column state
    bool operator==(const TOperator&) const = default;
};

struct TCode {
    int codeid = 0;
    QString codeno;
    QString codename;
    int maxstep = 0;
    int len1 = 0;
    int len2 = 0;
    int len3 = 0;
    int len4 = 0;
    int len5 = 0;
    int len6 = 0;
    bool operator==(const TCode&) const = default;
};

struct TMenu {
    int menuid = 0;
    QString menuname;
    int moduleid = 0;
    QString modulename;
    QString classname2;     // column menus.classname
    bool check = false;     // right held when loaded
    bool checknew = false;  // right held after editing
    bool operator==(const TMenu&) const = default;
};

struct TMenu2 {
    int funcid = 0;
    QString funcname;
    int menuid = 0;
    QString menuname;
    int moduleid = 0;
    QString modulename;
    bool check = false;
    bool checknew = false;
    bool operator==(const TMenu2&) const = default;
};

// What data initialisation empties.
struct TInitItem {
    bool depart = false;
    bool person = false;
    bool goodstype = false;
    bool goods = false;
    bool gxtype = false;
    bool gx = false;
    bool operator_ = false;
    bool gzxm = false;
    bool djdata = false;
    bool jjdata = false;
    bool gzdata = false;
    bool item = false;
    bool log = false;
    bool operator==(const TInitItem&) const = default;
};

[[noreturn]] void ThrowArrayIndexOutOfBounds(int index);
[[noreturn]] void ThrowInvalidArrayIndex(int index);

// An ordered list of records that owns its elements by value.
template <typename Record>
class TRecordAry {
public:
    int count() const { return static_cast<int>(items_.size()); }

    const Record& get(int index) const { return items_[checked(index)]; }
    Record& get(int index) { return items_[checked(index)]; }
    void set(int index, const Record& record) { items_[checked(index)] = record; }

    int add(const Record& record)
    {
        items_.push_back(record);
        return count() - 1;
    }

    void remove(int index)
    {
        if (index < 0 || index >= count())
            ThrowInvalidArrayIndex(index);
        items_.erase(items_.begin() + index);
    }

    void clear() { items_.clear(); }

    // New slots hold fresh zero-filled records; shrinking drops the tail.
    void resize(int newCount)
    {
        if (newCount < 0)
            ThrowArrayIndexOutOfBounds(newCount);
        items_.resize(static_cast<std::size_t>(newCount));
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    bool operator==(const TRecordAry&) const = default;

private:
    std::size_t checked(int index) const
    {
        if (index < 0 || index >= count())
            ThrowArrayIndexOutOfBounds(index);
        return static_cast<std::size_t>(index);
    }

    std::vector<Record> items_;
};

using TMenuAry = TRecordAry<TMenu>;
using TMenu2Ary = TRecordAry<TMenu2>;
