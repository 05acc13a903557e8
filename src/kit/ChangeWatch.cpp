#include "kit/ChangeWatch.h"

#include <QApplication>
#include <QEvent>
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
