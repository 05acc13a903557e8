/*
 * Implements the per-edit half of FieldBindings. `takes` checks a binding when a table is built,
 * and `fill`, `read` and `blank` move one value between an edit and a record member. Each overload
 * finds the edit's kind by qobject_cast and does nothing for a kind it does not handle. A
 * LookupField is kept apart from plain line edits, so it is reached only through the code-and-name
 * pair.
 */
#include "kit/FieldBindings.h"

#include "kit/DateField.h"
#include "kit/LookupField.h"
#include "platform/DisplayFormat.h"
#include "platform/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace bound_edit {

namespace {

// A plain line edit: not a lookup, whose text is its entry's caption.
QLineEdit* plainEdit(QWidget* edit) { return qobject_cast<LookupField*>(edit) ? nullptr : qobject_cast<QLineEdit*>(edit); }
// The const cast only lets the const callers reuse the overload above; nothing here writes through
// it.
const QLineEdit* plainEdit(const QWidget* edit) { return plainEdit(const_cast<QWidget*>(edit)); }

} // namespace

// With a name, only a lookup fits. Without one, text fits a plain line edit, a date or a combo. A
// lookup bound to text without a name is refused, because plainEdit rejects it.
bool takes(const QWidget* edit, const QString*, bool withName)
{
    if (withName)
        return qobject_cast<const LookupField*>(edit);
    return plainEdit(edit) || qobject_cast<const DateField*>(edit) || qobject_cast<const QComboBox*>(edit);
}

bool takes(const QWidget* edit, const double*, bool withName) { return !withName && plainEdit(edit); }

bool takes(const QWidget* edit, const int*, bool withName)
{
    return !withName && (plainEdit(edit) || qobject_cast<const QComboBox*>(edit));
}

bool takes(const QWidget* edit, const bool*, bool withName) { return !withName && qobject_cast<const QCheckBox*>(edit); }

void fill(QWidget* edit, const QString& value)
{
    // The date check comes before the plain line-edit check.
    if (auto* date = qobject_cast<DateField*>(edit)) {
        date->setDateText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        // A value the list lacks is appended first, so the following findText finds it. For
        // example, "kg" missing from {"", "box"} is added at index 2 and selected.
        if (combo->findText(value) < 0)
            combo->addItem(value);
        combo->setCurrentIndex(combo->findText(value));
    } else if (auto* line = plainEdit(edit)) {
        line->setText(value);
    }
}

void fill(QWidget* edit, double value)
{
    if (auto* line = plainEdit(edit))
        line->setText(PlainNumberText(value));
}

void fill(QWidget* edit, int value)
{
    if (auto* combo = qobject_cast<QComboBox*>(edit))
        combo->setCurrentIndex(std::max(0, combo->findData(value)));
    else if (auto* line = plainEdit(edit))
        line->setText(QString::number(value));
}

void fill(QWidget* edit, bool value)
{
    if (auto* box = qobject_cast<QCheckBox*>(edit))
        box->setChecked(value);
}

void fillLookup(QWidget* edit, const QString& code, const QString& name)
{
    auto* lookup = qobject_cast<LookupField*>(edit);
    if (!lookup)
        return;
    // An empty code clears the lookup, so no name is shown without a code.
    if (code.isEmpty())
        lookup->clear();
    else
        lookup->setValue(code, name);
}

void read(const QWidget* edit, QString& to)
{
    if (auto* date = qobject_cast<const DateField*>(edit))
        to = date->dateText();
    else if (auto* combo = qobject_cast<const QComboBox*>(edit))
        to = combo->currentText();
    else if (auto* line = plainEdit(edit))
        to = line->text().trimmed();
}

void read(const QWidget* edit, double& to)
{
    if (auto* line = plainEdit(edit))
        to = StrToFloatOrZero(line->text());
}

void read(const QWidget* edit, int& to)
{
    // A combo reads its current entry's data. Data that does not convert to int reads as 0.
    if (auto* combo = qobject_cast<const QComboBox*>(edit))
        to = combo->currentData().toInt();
    else if (auto* line = plainEdit(edit))
        to = StrToIntOrZero(line->text());
}

void read(const QWidget* edit, bool& to)
{
    if (auto* box = qobject_cast<const QCheckBox*>(edit))
        to = box->isChecked();
}

void readLookup(const QWidget* edit, QString& code, QString& name)
{
    // A non-lookup edit leaves both code and name untouched.
    if (auto* lookup = qobject_cast<const LookupField*>(edit)) {
        code = lookup->code();
        name = lookup->name();
    }
}

void blank(QWidget* edit, const QString*)
{
    if (auto* lookup = qobject_cast<LookupField*>(edit))
        lookup->clear();
    else if (auto* date = qobject_cast<DateField*>(edit))
        date->clearDate();
    else if (auto* combo = qobject_cast<QComboBox*>(edit))
        combo->setCurrentIndex(combo->findText(QString()));
    else if (auto* line = plainEdit(edit))
        line->clear();
}

// A number blanks through the double fill, so the edit shows whatever zero's plain text is.
void blank(QWidget* edit, const double*) { fill(edit, 0.0); }

void blank(QWidget* edit, const int*)
{
    // A combo returns to its first entry, matching the fallback of fill for an unknown value.
    if (auto* combo = qobject_cast<QComboBox*>(edit))
        combo->setCurrentIndex(0);
    else if (auto* line = plainEdit(edit))
        line->clear();
}

void blank(QWidget* edit, const bool*) { fill(edit, false); }

} // namespace bound_edit
