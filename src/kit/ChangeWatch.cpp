#include "kit/ChangeWatch.h"

#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace {
// While a dialog is open over the view, look again this often.
constexpr int kModalRetryMs = 300;
} // namespace

ChangeWatch::ChangeWatch(QWidget* view, RecordKinds kinds, std::function<void()> refresh)
    : QObject(view), view_(view), kinds_(kinds), refresh_(std::move(refresh))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ChangeWatch::refreshWhenReady);
    connect(&ChangeNotifier::instance(), &ChangeNotifier::changed, this,
            [this](RecordKind kind, const QVariantList&) { changed(kind); });
    view_->installEventFilter(this);
}

bool ChangeWatch::watches(RecordKind kind) const
{
    return kind == RecordKind::Everything || std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end();
}

void ChangeWatch::changed(RecordKind kind)
{
    if (own_ > 0 || !watches(kind))
        return;
    pending_ = true;
    if (view_->isVisible())
        schedule(0);
}

void ChangeWatch::schedule(int delayMs)
{
    if (!timer_.isActive())
        timer_.start(delayMs);
}

// A dialog that is not the view's own window holds the view still: the clerk is in the middle of
// something there, and the rows under it must not move.
bool ChangeWatch::modalOverView() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != view_->window();
}

void ChangeWatch::refreshWhenReady()
{
    if (!pending_ || !view_->isVisible())
        return;   // a hidden view waits for its show event
    if (own_ > 0 || modalOverView() || (hold_ && hold_())) {
        timer_.start(kModalRetryMs);
        return;
    }
    pending_ = false;
    refresh_();
}

bool ChangeWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Show && pending_)
        schedule(0);
    return QObject::eventFilter(watched, event);
}

ChangeWatch::OwnChange::OwnChange(ChangeWatch* watch) : watch_(watch)
{
    if (watch_)
        ++watch_->own_;
}

ChangeWatch::OwnChange::~OwnChange()
{
    if (watch_)
        --watch_->own_;
}

KeptPlace ReloadGridInPlace(DBGrid* grid, const QString& keyField, const std::function<bool()>& reload)
{
    ClientDataSet* cds = grid->dataSet();
    if (!cds || !cds->isOpen())
        return {};
    const QString key = cds->fieldIndex(keyField) >= 0 ? keyField : QString();
    const int row = grid->currentRow();
    const QVariant current = row >= 0 && !key.isEmpty() ? cds->value(row, key) : QVariant();
    QVariantList ticked;
    if (grid->hasTickColumn() && !key.isEmpty())
        for (int r : grid->tickedRows())
            ticked << cds->value(r, key);
    const bool allTicked = !ticked.isEmpty() && ticked.size() == cds->rowCount();
    QScrollBar* vbar = grid->view()->verticalScrollBar();
    QScrollBar* hbar = grid->view()->horizontalScrollBar();
    const int top = vbar->value();
    const int left = hbar->value();

    if (!reload())
        return {};
    // One pass over the rows, not a search per tick: a month may have every row ticked.
    if (allTicked) {
        grid->setAllTicked(true);
    } else if (!ticked.isEmpty()) {
        QSet<QString> keys;
        for (const QVariant& k : ticked)
            keys.insert(k.toString());
        const int column = cds->field(key);
        for (int r = 0; r < cds->rowCount(); ++r)
            if (keys.contains(cds->value(r, column).toString()))
                grid->setTicked(r, true);
    }
    int again = current.isValid() ? cds->locate(key, current) : -1;
    const bool sameRow = again >= 0 || (key.isEmpty() && row >= 0 && row < cds->rowCount());
    if (again < 0 && row >= 0 && cds->rowCount() > 0)
        again = std::min(row, cds->rowCount() - 1);   // the row went away: stay where it was
    if (again >= 0)
        grid->setCurrentRow(again);
    // The view lays itself out anew after a load; the old offsets apply once it has.
    grid->view()->doItemsLayout();
    vbar->setValue(top);
    hbar->setValue(left);
    return {true, sameRow};
}

ChangeWatch* WatchGrid(QWidget* view, RecordKinds kinds, DBGrid* grid, const QString& keyField,
                       std::function<bool()> reload)
{
    return new ChangeWatch(view, kinds,
                           [grid, keyField, reload = std::move(reload)] { ReloadGridInPlace(grid, keyField, reload); });
}
