#pragma once

// The lines under a list form's rows, opened for one row at a time (a product's route, an
// order's lines) in the detail grid of TListForm::UseDetailGrid (not following the row):
//
// - A double click or Space on a row, or "刷新" (btnRef2) on the caption line, shows its lines.
// - While lines are open the caption names their row, the edit buttons "添加" (btnAdd + suffix),
//   "删除" (btnDel + suffix), "修改" (btnMdy + suffix) and the form's own one work, a double click on a line changes
//   it, and the row's count of lines follows the lines just read.
// - Closed, the caption reads closedCaption and the edit buttons are off. A failed read closes
//   the grid and leaves the rest as it was.
// Handlers run through Guard.

#include "platform/ResultSet.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class ClientDataSet;
class DBGrid;
class QLabel;
class QPushButton;
class TListForm;

struct DetailLineButton {
    QString name = {};
    QString caption = {};
    std::function<void()> handler = {};
};

struct DetailLinesSetup {
    QString keyField = {};        // of the rows: Key() while the row's lines are open
    QString countField = {};      // of the rows: the number of lines; none when empty
    QString lineKeyField = {};    // of the lines: finds a line again after Reload
    QString closedCaption = {};
    std::function<ResultSet(int row)> load = {};    // the lines of a row
    std::function<QString(int row)> caption = {};   // names the row whose lines are open
    std::function<void()> add = {};
    std::function<void()> remove = {};
    std::function<void()> change = {};
    DetailLineButton extra = {};  // a further edit button, before "刷新"
    QString buttonSuffix = QStringLiteral("Gx");   // of the edit buttons' object names
};

// The pieces of the list form it drives; TListForm::UseDetailLines hands them over.
struct DetailLinesParts {
    TListForm* form = nullptr;
    ClientDataSet* rows = nullptr;
    DBGrid* grid = nullptr;
    ClientDataSet* lines = nullptr;
    DBGrid* linesGrid = nullptr;
    QLabel* caption = nullptr;
};

class TDetailLines : public QObject {
    Q_OBJECT
public:
    TDetailLines(DetailLinesParts parts, DetailLinesSetup setup);

    bool IsOpen() const { return key_.isValid(); }
    QVariant Key() const { return key_; }
    // The current line of the open lines; -1 while closed or without one.
    int CurrentLine() const;

    // The current row's lines; nothing without a current row.
    void Show();
    void Close();
    // Shows the lines again and goes back to the line whose key is lineKey, when it is still there.
    void Reload(const QVariant& lineKey = QVariant());
    // Runs edit over the current line (nothing without one); when it returns true (it changed or
    // tried to change the line), the lines are read again and the line found again by its key.
    void EditCurrentLine(const std::function<bool(int line)>& edit);

    // Lines only to look at: the edit buttons hidden, a double click on a line does nothing.
    void SetReadOnly();

    void SetEditButtons(QList<QPushButton*> buttons) { editButtons_ = std::move(buttons); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableEditing(bool on);

    DetailLinesParts parts_;
    DetailLinesSetup setup_;
    QList<QPushButton*> editButtons_;
    QObject* listView_ = nullptr;   // the list's view, watched for Space
    QVariant key_;   // invalid while closed
    bool readOnly_ = false;
};
