#pragma once

#include "app/walk/control_lookup.h"
#include "core/async/scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace velmora::routing {
class AppRouter;
}

namespace velmora::walk {

// The line driver of walks through the real window: one command per line on standard input,
// each answered on standard output with "ok" (and a value for location and clipboard) or
// "fail " and the reason, in the order given. Commands: click TEXT, wheel TEXT (one notch down over
// it), type TEXT, key NAME, wait TEXT SECONDS, location, shot FILE, resize W H, clipboard, push
// LOCATION [JSON], tutorial ID (opens a lesson as its start control does), lifecycle STATE
// (resumed, inactive, hidden, paused: as the platform reports it), watch TEXT, seen SECONDS
// [FILE], press TEXT (at the control's centre, to whatever lies there; answers what took it),
// covered (the shown controls a press at their centre would not reach), whole TEXT (the
// control stands whole in the window: no parent clips it, a label has room for its text), mouseback
// [TEXT] (the mouse's back button over the window's middle, or over the control showing TEXT),
// screencheck [FILE] (the display server's picture of the window against the window's own
// painting), focuswindow (the title, else the name, of the window the display server gave the keys
// to: "main" for the main window, "none"). Started only when the environment variable VELMORA_WALK
// is "1". UI thread.
//
// "watch TEXT" looks for TEXT from then on whenever a widget is shown and at every turn of the
// event loop, for a notice too brief for "wait" to meet (armed before the click that brings it;
// one shown and taken away within the same turn is never painted, yet is met); "seen" answers
// "ok standing" when it stood at a turn of the loop, "ok shown" when it went within the turn it
// came in, waiting up to SECONDS, and writes the window as it was at that first sight to FILE.
class WalkDriver : public QObject {
public:
    using RouterLookup = std::function<routing::AppRouter*()>;
    // Answers are written through `answer`; the default writes a line to standard output.
    using Answer = std::function<void(const QString& line)>;

    WalkDriver(QWidget* window, RouterLookup router, Answer answer = {});
    ~WalkDriver() override;

    // Reads standard input from now on.
    void listenToStandardInput();
    // Queues one command line (what a line of standard input does).
    void feed(const QString& line);

    static bool enabled();

private:
    void runNext();
    void finish(const QString& answer);
    void run(const QString& command, const QString& rest);
    void poll(QString text, qint64 deadline, bool reportMiss);
    // What stood in the window instead of `missing`, on standard error for a failed walk.
    void reportShown(const QString& missing) const;
    void pollClick(QString text, qint64 deadline);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void watchTurn();
    // True when the watched text is shown now; the window is kept as it stands.
    bool sightWatched();
    void awaitSeen(qint64 deadline, QString file);
    QWidget* focusTarget() const;
    QString focusWindowName() const;
    void readInput();

    QPointer<QWidget> m_window;
    std::optional<walk::HeldDrag> m_held;
    RouterLookup m_router;
    Answer m_answer;
    std::deque<QString> m_lines;
    bool m_running = false;
    QByteArray m_buffer;
    QSocketNotifier* m_notifier = nullptr;
    TimerHandle m_timer;
    struct Watch {
        QString text;
        qint64 until = 0;
        bool seen = false;
        // Still there at a turn of the loop after it was met: painted, not only shown.
        bool standing = false;
        // Whether it stands is known (or the watch ran out).
        bool decided = false;
        QPixmap sight;
        TimerHandle turn;
    };
    std::optional<Watch> m_watch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora::walk
