#pragma once

// A field that holds one catalogue entry (employee, product, step, department...) and shows it
// as "[code]name", with a button that opens the entry's picker.
//
// - Enter in the empty field opens the picker too; Backspace or Delete empties the field.
// - Typed lookup (the source has a search): a typed code, name or mnemonic is looked up on Enter
//   or when the focus leaves the field. No row empties the field (with the source's message, when
//   it names one); one row is taken; so is the one row whose code is exactly the text; several
//   open the picker with the text in its search box, and cancelling it puts the previous entry
//   back.
// - Without a search the field takes no typing: only the button and Enter.
// - Free text (an order number typed as it is): the text itself is the code; the picker only
//   fills it, and keys edit it as in any line edit.
//
// After a choice Enter goes on to the next control, as everywhere in a dialog.

#include "platform/ResultSet.h"

#include <QLineEdit>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QAction;

struct LookupSource {
    QString codeField = {};   // columns of the picker's and the search's rows
    QString nameField = {};
    // Opens the picker over owner with text already searched for; nothing when cancelled.
    std::function<std::optional<QVariantMap>(QWidget* owner, const QString& text)> pick = {};
    // Rows whose code, name or mnemonic holds the text; empty for a field that takes no typing.
    std::function<ResultSet(const QString& text)> search = {};
    QString notFoundMessage = {};   // shown when a typed text finds nothing; empty shows nothing
    bool freeText = false;          // the typed text is the value; no search
};

// CodeOnly: the name stands in a box of its own beside the field.
enum class LookupDisplay { CodeAndName, NameOnly, CodeOnly };

class LookupField : public QLineEdit {
    Q_OBJECT
public:
    explicit LookupField(LookupSource source, QWidget* parent = nullptr);

    QString code() const { return source_.freeText ? text().trimmed() : code_; }
    QString name() const { return name_; }
    bool isEmpty() const { return code().isEmpty(); }
    // A column of the chosen row (price, unit, department...); invalid when the row lacks it or
    // the value was set without one.
    QVariant value(const QString& field) const { return row_.value(field); }
    const QVariantMap& row() const { return row_; }

    // Set by the program (a record being loaded): no changed signal.
    void setValue(const QString& code, const QString& name, const QVariantMap& row = {});
    void clear();

    void setDisplay(LookupDisplay display);
    // The keys that empty the field; Backspace and Delete unless set otherwise (none: the field
    // cannot be emptied by key).
    void setClearKeys(const QList<int>& keys) { clearKeys_ = keys; }

    // What the button does; true when the user chose an entry.
    bool openPicker();
    QAction* pickAction() const { return pickAction_; }

signals:
    // The entry changed by the user: chosen, looked up or emptied.
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool typed() const { return bool(source_.search); }
    QString shownText() const;
    bool holdsTypedText() const;
    bool resolveTyped();
    void take(const QVariantMap& row);
    void userClear();

    LookupSource source_;
    LookupDisplay display_ = LookupDisplay::CodeAndName;
    QList<int> clearKeys_{Qt::Key_Backspace, Qt::Key_Delete};
    QAction* pickAction_ = nullptr;
    QString code_;
    QString name_;
    QVariantMap row_;
    bool busy_ = false;   // a picker or a message is open: leaving the field is not a new lookup
};
