/*
 * A QDateEdit that can be blank: its minimum date means no date and shows as the single-space
 * special value text. dateText, setDateText and the key handler convert between that state and
 * "yyyy-MM-dd" text.
 */
#include "kit/DateField.h"

#include "platform/DateText.h"

#include <QKeyEvent>

namespace {
// The stand-in for "no date": shown as a blank by the special value text.
const QDate kNoDate(1900, 1, 1);
} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
    clearDate();
}

QString DateField::dateText() const { return isEmpty() ? QString() : DateText(date()); }

void DateField::setDateText(const QString& text)
{
    const QDate d = DateOfText(text.trimmed());
    // A date at or before the minimum would read as empty anyway, so the field is cleared.
    if (d.isValid() && d > kNoDate)
        setDate(d);
    else
        clearDate();
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        clearDate();
        return;
    }
    // Starts from today so the typed digit edits a real date, not the minimum.
    if (isEmpty() && !event->text().isEmpty() && event->text().front().isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}
