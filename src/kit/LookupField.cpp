/*
 * Implements a line edit that holds one catalogue entry as code, name and chosen row, in one of
 * three modes set by LookupSource: picker only (read-only and tinted), typed (searched on Enter or
 * when focus leaves) and free text (the text is the code). Values set by the program go through
 * setValue and emit nothing; user actions end in take or userClear, which emit changed. openPicker
 * and resolveTyped run the source callbacks under Guard with busy_ set by BusyScope, so focus lost
 * to their dialogs starts no second lookup. keyPressEvent ignores Enter to let the dialog move on,
 * or accepts it to keep the focus.
 */
#include "kit/LookupField.h"

#include "kit/Guard.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/Messages.h"
#include "services/CodeScheme.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// Three dots, the usual sign of "choose from a list".
QIcon ellipsisIcon(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Three dots of radius 1.5 at x 3, 8 and 13, in the lower half of the 16×16 pixmap.
    for (int x : {3, 8, 13})
        painter.drawEllipse(QPointF(x, 10), 1.5, 1.5);
    return QIcon(pixmap);
}

// One result row as a map keyed by column name, the form take and value() read.
QVariantMap rowOf(const ResultSet& rows, int row)
{
    QVariantMap values;
    for (int c = 0; c < rows.columnCount(); ++c)
        values.insert(rows.columns.at(c), rows.value(row, c));
    return values;
}

// Keeps leaving the field from starting a second lookup while a box of this one is open.
class BusyScope {
public:
    // The flag is set for the scope's lifetime and cleared when it ends.
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

LookupField::LookupField(LookupSource source, QWidget* parent) : QLineEdit(parent), source_(std::move(source))
{
    pickAction_ = addAction(ellipsisIcon(palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    pickAction_->setToolTip(QStringLiteral("选择"));
    connect(pickAction_, &QAction::triggered, this, [this] { openPicker(); });
    pickAction_->setVisible(bool(source_.pick));
    // A field with neither search nor free text takes no typing; the tinted base shows that.
    if (!typed() && !source_.freeText) {
        setReadOnly(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, InfoColour());
        setPalette(pal);
    }
}

QString LookupField::shownText() const
{
    // With neither code nor name the field shows nothing in every display mode.
    if (code_.isEmpty() && name_.isEmpty())
        return QString();
    switch (display_) {
    case LookupDisplay::NameOnly: return name_;
    case LookupDisplay::CodeOnly: return code_;
    case LookupDisplay::CodeAndName: break;
    }
    return CodeCaption(code_, name_);
}

// True only in typed mode while the text differs from the entry, e.g. "bo" typed over "[A01]Bolt".
bool LookupField::holdsTypedText() const { return typed() && text() != shownText(); }

void LookupField::setValue(const QString& code, const QString& name, const QVariantMap& row)
{
    code_ = code;
    name_ = name;
    row_ = row;
    setText(shownText());
}

void LookupField::clear() { setValue(QString(), QString()); }

void LookupField::setDisplay(LookupDisplay display)
{
    display_ = display;
    setText(shownText());
}

void LookupField::take(const QVariantMap& row)
{
    setValue(row.value(source_.codeField).toString(), row.value(source_.nameField).toString(), row);
    emit changed();
}

void LookupField::userClear()
{
    // changed is emitted only when something was actually cleared.
    const bool had = !code_.isEmpty() || !name_.isEmpty();
    clear();
    if (had)
        emit changed();
}

bool LookupField::openPicker()
{
    if (busy_ || !source_.pick)
        return false;
    // Text the user typed becomes the picker's first search; otherwise the picker opens blank.
    const QString text = holdsTypedText() ? this->text().trimmed() : QString();
    std::optional<QVariantMap> chosen;
    {
        // The scope closes before take, so handlers of changed run with busy_ cleared.
        BusyScope busy(busy_);
        Guard([&] { chosen = source_.pick(this, text); });
    }
    if (!chosen) {
        // In free text mode what the user typed is kept.
        if (!source_.freeText)
            setText(shownText());   // a cancelled choice keeps the entry held before
        return false;
    }
    take(*chosen);
    return true;
}

bool LookupField::resolveTyped()
{
    const QString text = this->text().trimmed();
    if (text.isEmpty()) {
        userClear();
        return false;
    }
    BusyScope busy(busy_);
    ResultSet rows;
    // A failed search leaves the entry as it was and shows it again.
    if (!Guard([&] { rows = source_.search(text); })) {
        setText(shownText());
        return false;
    }
    if (rows.rowCount() == 0) {
        userClear();
        if (!source_.notFoundMessage.isEmpty())
            ShowInfo(source_.notFoundMessage);
        return false;
    }
    // A whole code names its entry even when it also stands inside other codes.
    const int codeColumn = rows.columnIndex(source_.codeField);
    int exact = -1;
    for (int r = 0; r < rows.rowCount() && codeColumn >= 0; ++r) {
        if (rows.value(r, codeColumn).toString().compare(text, Qt::CaseInsensitive) != 0)
            continue;
        // The first exact match keeps its index; a second turns it to -2. With text "A1", rows A1
        // and A10 take A1; two rows whose codes both read "a1" open the picker.
        exact = exact < 0 ? r : -2;
    }
    if (rows.rowCount() == 1 || exact >= 0) {
        take(rowOf(rows, exact >= 0 ? exact : 0));
        return true;
    }
    std::optional<QVariantMap> chosen;
    // Several rows and no unique exact code: the picker opens while busy_ is still set from above.
    Guard([&] { chosen = source_.pick(this, text); });
    if (!chosen) {
        setText(shownText());
        return false;
    }
    take(*chosen);
    return true;
}

void LookupField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (source_.freeText) {
        // Without a picker an empty box is simply passed, like any other field.
        if (isEnter(key) && text().trimmed().isEmpty() && source_.pick && !openPicker()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Plain Enter only; the keypad flag of the Enter key is allowed.
    if (isEnter(key) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        bool moveOn = true;
        if (text().trimmed().isEmpty())
            moveOn = !source_.pick || openPicker();
        else if (holdsTypedText())
            moveOn = resolveTyped();
        // Ignored, the key goes on to the dialog, which moves to the next control.
        if (moveOn)
            event->ignore();
        else
            event->accept();
        return;
    }
    // Clear keys act only while no typed text is held, so Backspace still edits a text being
    // typed.
    if (clearKeys_.contains(key) && !holdsTypedText()) {
        userClear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LookupField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window coming up (a box, a menu) is not leaving the field.
    const Qt::FocusReason reason = event->reason();
    // No lookup while a box is open, while hidden, or when focus goes to another window or a
    // popup.
    if (busy_ || !isVisible() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (holdsTypedText())
        resolveTyped();
}
