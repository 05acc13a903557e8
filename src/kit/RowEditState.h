#pragma once

// The edit state of a grid that is edited in place: which row is being changed or added and what
// it held before, so that the form can post the row (its checks, its service) or cancel it. The
// dataset knows only rows and the grid only cells; the state between them lives here.
//
// The caller may rely on this:
// - Typing into a cell, or a changed value, while browsing starts an edit of the current row; the
//   row's values from when the grid came to it are its old values.
// - Append adds an empty row in insert and makes it current; Cancel removes that row again, or
//   puts an edited row's old values back. Both end in browsing.
// - Leaving the row under edit for another row runs the post handler; when it answers false the
//   grid goes back to the row, still in edit.
// - Posted ends the edit: the row's values as they stand are the ones to return to.
// - Every change of state is announced by stateChanged.

#include <QObject>
#include <QVariantMap>

#include <functional>

class ClientDataSet;
class DBGrid;

class RowEditState : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit RowEditState(DBGrid* grid);

    State state() const { return state_; }
    bool isEditing() const { return state_ != State::Browse; }
    // The row in edit or insert; -1 while browsing.
    int row() const { return isEditing() ? row_ : -1; }
    // The row's values before the edit; empty for an inserted row.
    const QVariantMap& oldValues() const { return old_; }

    void setPostHandler(std::function<bool()> post) { post_ = std::move(post); }

    // Hands the text of an open cell editor to the dataset (a tool button takes no focus, so the
    // editor is still open when it is pressed).
    void commitEditor();
    // Opens the cell editor on the current cell.
    void openEditor();

    int append();
    void edit();      // the current row; nothing without one or while editing
    void cancel();
    void posted();
    // Back to browsing without touching the rows (the dataset was reloaded or the row deleted).
    void reset();

signals:
    void stateChanged();

private slots:
    void editorTextEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin(State state, int row);
    void setState(State state);
    void currentRowChanged(int row);
    void dataChanged(int row);
    void keepCurrentValues();
    QWidget* openCellEditor() const;
    ClientDataSet* dataSet() const;

    DBGrid* grid_;
    State state_ = State::Browse;
    int row_ = -1;
    QVariantMap old_;
    QVariantMap current_;   // the current row's values when the grid came to it
    std::function<bool()> post_;
    bool busy_ = false;     // our own moves and changes start nothing
};
