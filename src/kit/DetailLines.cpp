/*
 * Drives a list form's detail grid for one row at a time. The constructor takes the list's double
 * click and Space from the form. Show reads the current row's lines through setup.load and records
 * the row's key. Close empties them and disables the edit buttons. EditCurrentLine and Reload read
 * the lines again and return to a line by its key. UseDetailLines wires it all: it adds the
 * buttons, hands over the edit ones, points reopenDetail_ at Show and starts closed.
 */
#include "kit/DetailLines.h"

#include "kit/Guard.h"
#include "kit/ListForm.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TDetailLines::TDetailLines(DetailLinesParts parts, DetailLinesSetup setup)
    : QObject(parts.form), parts_(parts), setup_(std::move(setup))
{
    // A double click or Space on a row opens its lines rather than the row's dialog.
    disconnect(parts_.grid, &DBGrid::rowDoubleClicked, parts_.form, nullptr);
    // The disconnect above removes every link from the grid's double click to the form, whatever
    // its slot, before Show takes its place.
    connect(parts_.grid, &DBGrid::rowDoubleClicked, this, &TDetailLines::Show);
    listView_ = parts_.grid->view();
    listView_->installEventFilter(this);
    // readOnly_ is read at click time, so SetReadOnly called after construction still takes
    // effect.
    connect(parts_.linesGrid, &DBGrid::rowDoubleClicked, this, [this] {
        if (!readOnly_)
            Guard(setup_.change);
    });
}

void TDetailLines::Show()
{
    const int row = parts_.grid->currentRow();
    if (row < 0)
        return;
    // A failed load closes the lines but leaves key_, the caption and the buttons as they were.
    if (!Guard([&] { parts_.lines->load(setup_.load(row)); })) {
        parts_.lines->close();
        return;
    }
    // The key is taken only after a successful load, so IsOpen becomes true only with lines in the
    // grid.
    key_ = parts_.rows->value(row, setup_.keyField);
    parts_.caption->setText(setup_.caption(row));
    enableEditing(true);
    // The count beside the row follows the lines just read.
    if (!setup_.countField.isEmpty() && parts_.rows->value(row, setup_.countField).toInt() != parts_.lines->rowCount())
        Guard([&] { parts_.rows->setValue(row, setup_.countField, parts_.lines->rowCount()); });
}

void TDetailLines::Close()
{
    parts_.lines->close();
    key_ = QVariant();
    parts_.caption->setText(setup_.closedCaption);
    enableEditing(false);
}

int TDetailLines::CurrentLine() const { return IsOpen() ? parts_.linesGrid->currentRow() : -1; }

void TDetailLines::Reload(const QVariant& lineKey)
{
    Show();
    // With an invalid key, or a key no longer among the lines, the grid stays on whatever line the
    // reload left current.
    const int line = lineKey.isValid() ? parts_.lines->locate(setup_.lineKeyField, lineKey) : -1;
    if (line >= 0)
        parts_.linesGrid->setCurrentRow(line);
}

void TDetailLines::EditCurrentLine(const std::function<bool(int line)>& edit)
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    // The key is read before edit runs, because the edit may change or remove the line and its
    // index can point elsewhere after the reload.
    const QVariant lineKey = parts_.lines->value(line, setup_.lineKeyField);
    if (edit(line))
        Reload(lineKey);
}

void TDetailLines::SetReadOnly()
{
    readOnly_ = true;
    // enableEditing still toggles these buttons later, but they stay hidden.
    for (QPushButton* b : editButtons_)
        b->hide();
}

void TDetailLines::enableEditing(bool on)
{
    for (QPushButton* b : editButtons_)
        b->setEnabled(on);
}

bool TDetailLines::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, never asked: the list goes before this helper when the form is torn down.
    if (watched == listView_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        Show();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Defined here so that the list form's own file knows nothing of lines.
TDetailLines* TListForm::UseDetailLines(const DetailLinesSetup& setup)
{
    // The form's rows dataset and grid, its detail dataset and grid, and the detail caption label.
    auto* lines = new TDetailLines({this, cds, grid, cdsDetail, gridDetail, lblDetail}, setup);
    QList<QPushButton*> edit{
        AddDetailButton(QStringLiteral("btnAdd") + setup.buttonSuffix, QStringLiteral("添加"), setup.add),
        AddDetailButton(QStringLiteral("btnDel") + setup.buttonSuffix, QStringLiteral("删除"), setup.remove),
        AddDetailButton(QStringLiteral("btnMdy") + setup.buttonSuffix, QStringLiteral("修改"), setup.change)};
    // The extra button is added only with a handler, and it joins the edit set, so it is enabled,
    // disabled and hidden with the others.
    if (setup.extra.handler)
        edit << AddDetailButton(setup.extra.name, setup.extra.caption, setup.extra.handler);
    lines->SetEditButtons(edit);
    // The refresh button is left out of the edit set, so it stays visible and enabled while closed
    // or read-only.
    AddDetailButton(QStringLiteral("btnRef2"), QStringLiteral("刷新"), [lines] { lines->Show(); });
    reopenDetail_ = [lines] { lines->Show(); };
    // Starts closed: closedCaption shown, edit buttons disabled.
    lines->Close();
    return lines;
}
