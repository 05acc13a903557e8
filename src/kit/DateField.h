#pragma once

// A date field that may be empty (a birthday nobody entered): the date as "yyyy-MM-dd" text, or
// no text at all. Delete empties it; typing a digit into an empty field starts from today.

#include <QDateEdit>

class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    bool isEmpty() const { return date() == minimumDate(); }
    // "yyyy-MM-dd", or empty.
    QString dateText() const;
    // Empty or unreadable text empties the field.
    void setDateText(const QString& text);
    void clearDate() { setDate(minimumDate()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
