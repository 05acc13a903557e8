#pragma once

// Keeps an open view in step with what the services change elsewhere. The view names the kinds of
// record it shows; when one of them changes, the watch calls the view's refresh once the view can
// take it:
// - a burst of announcements (an import, a batch review) is one refresh, run from the event loop;
// - a hidden view (a tab in the background) refreshes when it is shown again;
// - while a modal dialog over the view is open (an editor in the middle of a change) or the view
//   is in one of its own handlers (OwnChange), the refresh waits;
// - changes announced during the view's own handler are its own: the handler already puts the
//   view in step, so they cause no second refresh;
// - Refreshed() tells the watch the view has just reloaded: whatever was pending is in it.

#include "store/ChangeNotifier.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class DBGrid;
class QWidget;

class ChangeWatch : public QObject {
    Q_OBJECT
public:
    ChangeWatch(QWidget* view, RecordKinds kinds, std::function<void()> refresh);

    bool watches(RecordKind kind) const;
    void Refreshed() { pending_ = false; }
    // While hold() is true (a record half typed in the view itself), the refresh waits.
    void SetHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // The view's own handler runs while one lives; the changes it announces are the view's own.
    class OwnChange {
    public:
        explicit OwnChange(ChangeWatch* watch);
        ~OwnChange();
        OwnChange(const OwnChange&) = delete;
        OwnChange& operator=(const OwnChange&) = delete;

    private:
        ChangeWatch* watch_;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed(RecordKind kind);
    void schedule(int delayMs);
    void refreshWhenReady();
    bool modalOverView() const;

    QWidget* view_;
    std::vector<RecordKind> kinds_;
    std::function<void()> refresh_;
    std::function<bool()> hold_;
    QTimer timer_;
    bool pending_ = false;
    int own_ = 0;
};

// Reloads a grid's rows through reload (false: it failed and showed why), keeping the current row
// (found by keyField, else by position), the ticks (by keyField) and the scroll position. A grid
// whose dataset is not open, because the clerk has not asked for rows yet, is left alone.
struct KeptPlace {
    bool reloaded = false;
    bool sameRow = false;   // the row current before is current again
};
KeptPlace ReloadGridInPlace(DBGrid* grid, const QString& keyField, const std::function<bool()>& reload);

// A watch that reloads a grid in place (ReloadGridInPlace) when one of kinds changes.
ChangeWatch* WatchGrid(QWidget* view, RecordKinds kinds, DBGrid* grid, const QString& keyField,
                       std::function<bool()> reload);
