#include "app/walk/walk_driver.h"

#include "app/walk/control_lookup.h"
#include "core/json.h"
#include "core/platform/app_lifecycle.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QWheelEvent>
#include <QWindow>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace velmora::walk {

namespace {

constexpr Scheduler::Milliseconds kPollInterval { 100 };
// How long a click waits for a control that a rebuilding page took away for a moment.
constexpr qint64 kClickGraceMs = 2000;
// How long an armed watch looks at every turn of the loop, unless "seen" ends it first.
constexpr qint64 kWatchMs = 120000;

void writeLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString quoted(const QString& text)
{
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump());
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QPointer<QWidget> receiver(target);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(receiver, &press);
    if (!receiver)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(receiver, &release);
}

// What the display server shows of the window against what the window paints itself: "ok N"
// (pixels that differ) while they agree, "fail N ..." when a part of the screen was left
// unpainted (a missed repaint, seen only without a compositor). With a FILE prefix, both
// pictures are written as FILE-screen.png and FILE-window.png on a failure.
QString screenAgainstWindow(QWidget* window, const QString& file)
{
    QScreen* screen = window->screen();
    if (!screen)
        return QStringLiteral("fail no screen");
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QImage shown
        = screen->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
              .toImage()
              .convertToFormat(QImage::Format_RGB32);
    QPixmap painted(window->size());
    painted.fill(Qt::black);
    window->render(&painted);
    const QImage own = painted.toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != own.size())
        return QStringLiteral("fail the screen shows %1x%2, the window is %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(own.width())
            .arg(own.height());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(own.constScanLine(y));
        for (int x = 0; x < own.width(); ++x) {
            const int d = std::max({ std::abs(qRed(a[x]) - qRed(b[x])),
                std::abs(qGreen(a[x]) - qGreen(b[x])), std::abs(qBlue(a[x]) - qBlue(b[x])) });
            differing += d > 24 ? 1 : 0;
        }
    }
    // A caret or a busy ring between the two pictures changes a few hundred pixels; a stale
    // strip many thousands.
    if (differing <= 1500)
        return QStringLiteral("ok %1").arg(differing);
    if (!file.isEmpty()) {
        shown.save(file + QStringLiteral("-screen.png"));
        own.save(file + QStringLiteral("-window.png"));
    }
    return QStringLiteral("fail %1 pixels on the screen differ from the window").arg(differing);
}

// How many windows lie below `top`: a dialog opened from a dialog is drawn over it, popups last.
int stackDepth(const QWidget* top)
{
    int depth = top->windowType() == Qt::Popup ? 1000 : 0;
    for (const QWidget* at = top->parentWidget(); at; at = at->parentWidget()) {
        if (at->isWindow())
            ++depth;
    }
    return depth;
}

// The window as a user sees it: a grab of the window alone leaves out its dialogs and popups,
// which are windows of their own; they are drawn over it where they stand.
QPixmap windowShot(QWidget* window)
{
    QPixmap shot = window->grab();
    std::vector<QWidget*> over;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top != window && top->isVisible()
            && (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup))
            over.push_back(top);
    }
    std::stable_sort(over.begin(), over.end(),
        [](const QWidget* a, const QWidget* b) { return stackDepth(a) < stackDepth(b); });
    QPainter painter(&shot);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QWidget* top : over)
        painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - origin, top->grab());
    return shot;
}

// "TEXT @ X1 Y1 ...": a control's text and `count` points, fractions (0 to 1) of it.
struct ControlPoint {
    QString text;
    std::vector<QPointF> at;
};
std::optional<ControlPoint> controlPoint(const QString& words, std::size_t count)
{
    const qsizetype at = words.lastIndexOf(QStringLiteral(" @ "));
    if (at < 0)
        return std::nullopt;
    const QStringList numbers = words.mid(at + 3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<double> values;
    for (const QString& number : numbers) {
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok || value < 0.0 || value > 1.0)
            return std::nullopt;
        values.push_back(value);
    }
    if (values.size() != 2 * count)
        return std::nullopt;
    ControlPoint point { words.left(at), {} };
    for (std::size_t i = 0; i < count; ++i)
        point.at.emplace_back(values[2 * i], values[2 * i + 1]);
    return point;
}

} // namespace

bool WalkDriver::enabled()
{
    return qEnvironmentVariable("VELMORA_WALK") == QStringLiteral("1");
}

WalkDriver::WalkDriver(QWidget* window, RouterLookup router, Answer answer)
    : m_window(window)
    , m_router(std::move(router))
    , m_answer(answer ? std::move(answer) : Answer(writeLine))
{
}

WalkDriver::~WalkDriver()
{
    *m_alive = false;
}

void WalkDriver::listenToStandardInput()
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { readInput(); });
}

void WalkDriver::readInput()
{
    char chunk[4096];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) {
        // The walk closed its end: nothing more comes.
        m_notifier->setEnabled(false);
        return;
    }
    m_buffer.append(chunk, count);
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            feed(line);
    }
}

void WalkDriver::feed(const QString& line)
{
    m_lines.push_back(line);
    if (!m_running)
        runNext();
}

void WalkDriver::runNext()
{
    if (m_lines.empty()) {
        m_running = false;
        return;
    }
    m_running = true;
    const QString line = m_lines.front();
    m_lines.pop_front();
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : line.mid(space + 1);
    try {
        run(command, rest);
    } catch (const std::exception& error) {
        finish(QStringLiteral("fail ") + QString::fromUtf8(error.what()));
    }
}

void WalkDriver::finish(const QString& answer)
{
    m_answer(answer);
    // The next command after the current event's work, so the answer's effects settle first.
    const auto alive = m_alive;
    Scheduler::current().singleShot(Scheduler::Milliseconds { 0 }, [this, alive] {
        if (*alive)
            runNext();
    });
}

QString WalkDriver::focusWindowName() const
{
    // The window the display server gave the keys to, which the driver's own keys bypass.
    const QWindow* focused = QGuiApplication::focusWindow();
    if (!focused)
        return QStringLiteral("none");
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != focused)
            continue;
        if (top == m_window)
            return QStringLiteral("main");
        if (!top->windowTitle().isEmpty())
            return top->windowTitle();
        if (!top->accessibleName().isEmpty())
            return top->accessibleName();
        return top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                           : top->objectName();
    }
    return focused->title().isEmpty() ? QStringLiteral("window") : focused->title();
}

QWidget* WalkDriver::focusTarget() const
{
    // A modal dialog takes the keys even where no window manager made it the active window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    if (m_window && m_window->focusWidget())
        return m_window->focusWidget();
    return m_window;
}

void WalkDriver::run(const QString& command, const QString& rest)
{
    if (!m_window) {
        finish(QStringLiteral("fail no window"));
        return;
    }
    if (command == QStringLiteral("click")) {
        pollClick(rest, QDateTime::currentMSecsSinceEpoch() + kClickGraceMs);
    } else if (command == QStringLiteral("drag") && rest.contains(QStringLiteral(" onto "))) {
        // "drag TEXT @ X1 Y1 onto TEXT2 @ X2 Y2": from a point of one control to a point of
        // another, as a row is dragged by its handle onto another row.
        const qsizetype onto = rest.indexOf(QStringLiteral(" onto "));
        const std::optional<ControlPoint> from = controlPoint(rest.left(onto), 1);
        const std::optional<ControlPoint> to = controlPoint(rest.mid(onto + 6), 1);
        if (!from || !to) {
            finish(QStringLiteral("fail drag needs TEXT @ X1 Y1 onto TEXT2 @ X2 Y2 (0 to 1)"));
            return;
        }
        finish(dragControlOnto(m_window, from->text, from->at[0], to->text, to->at[0])
                ? QStringLiteral("ok")
                : QStringLiteral("fail no shown control ") + from->text + QStringLiteral(" or ")
                    + to->text);
    } else if (command == QStringLiteral("hold") && rest.contains(QStringLiteral(" onto "))) {
        // "hold TEXT @ X1 Y1 onto TEXT2 @ X2 Y2": a drag carried there and held, to be looked
        // at mid-way; "release" drops it.
        const qsizetype onto = rest.indexOf(QStringLiteral(" onto "));
        const std::optional<ControlPoint> from = controlPoint(rest.left(onto), 1);
        const std::optional<ControlPoint> to = controlPoint(rest.mid(onto + 6), 1);
        if (!from || !to) {
            finish(QStringLiteral("fail hold needs TEXT @ X1 Y1 onto TEXT2 @ X2 Y2 (0 to 1)"));
            return;
        }
        m_held = holdControlOnto(m_window, from->text, from->at[0], to->text, to->at[0]);
        finish(m_held ? QStringLiteral("ok")
                      : QStringLiteral("fail no shown control ") + from->text
                    + QStringLiteral(" or ") + to->text);
    } else if (command == QStringLiteral("release")) {
        if (!m_held) {
            finish(QStringLiteral("fail no drag is held"));
            return;
        }
        releaseHeldDrag(*m_held);
        m_held.reset();
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("tap") || command == QStringLiteral("drag")) {
        // "tap TEXT @ X Y", "drag TEXT @ X1 Y1 X2 Y2": positions are fractions of the control.
        const bool drag = command == QStringLiteral("drag");
        const std::optional<ControlPoint> point = controlPoint(rest, drag ? 2 : 1);
        if (!point) {
            finish(drag ? QStringLiteral("fail drag needs TEXT @ X1 Y1 X2 Y2 (0 to 1)")
                        : QStringLiteral("fail tap needs TEXT @ X Y (0 to 1)"));
            return;
        }
        const QPointF from = point->at[0];
        const QPointF to = drag ? point->at[1] : from;
        finish(pressControlAt(m_window, point->text, from, to, drag ? 12 : 0)
                ? QStringLiteral("ok")
                : QStringLiteral("fail no shown control ") + point->text);
    } else if (command == QStringLiteral("secondary")) {
        // "secondary TEXT @ X Y": a right click there, as the desktop asks for a long press.
        const std::optional<ControlPoint> point = controlPoint(rest, 1);
        if (!point) {
            finish(QStringLiteral("fail secondary needs TEXT @ X Y (0 to 1)"));
            return;
        }
        finish(secondaryClickControlAt(m_window, point->text, point->at[0])
                ? QStringLiteral("ok")
                : QStringLiteral("fail no shown control ") + point->text);
    } else if (command == QStringLiteral("press")) {
        // As the window system delivers a press: to whatever lies at the control's centre.
        const std::optional<CentrePress> press = pressAtCentre(m_window, rest);
        finish(!press            ? QStringLiteral("fail no shown control ") + rest
                : press->reached ? QStringLiteral("ok ") + press->pressed
                                 : QStringLiteral("fail covered by ") + press->pressed);
    } else if (command == QStringLiteral("covered")) {
        int checked = 0;
        const QStringList covered = coveredControls(m_window, &checked);
        finish(covered.isEmpty()
                ? QStringLiteral("ok %1").arg(checked)
                : QStringLiteral("fail covered: ") + covered.join(QStringLiteral("; ")));
    } else if (command == QStringLiteral("whole")) {
        const std::optional<QString> cut = cutOf(m_window, rest);
        finish(!cut              ? QStringLiteral("fail no shown control ") + rest
                : cut->isEmpty() ? QStringLiteral("ok")
                                 : QStringLiteral("fail cut: ") + *cut);
    } else if (command == QStringLiteral("mouseback")) {
        if (rest.isEmpty()) {
            pressMouseBack(m_window);
            finish(QStringLiteral("ok"));
            return;
        }
        const std::optional<ControlHit> hit = findControl(m_window, rest);
        if (!hit) {
            finish(QStringLiteral("fail no shown control ") + rest);
            return;
        }
        pressMouseBackOver(*hit);
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("wheel")) {
        // One notch towards the user (scrolling down) over the control's centre.
        const std::optional<ControlHit> hit = findControl(m_window, rest);
        if (!hit) {
            finish(QStringLiteral("fail no shown control ") + rest);
            return;
        }
        // A wheel event sent by hand does not travel to the parents as a real one does: it is
        // offered to the control, then to each parent until one takes it.
        const QPointF at = QRectF(hit->rect).center();
        const QPointF global = hit->widget->mapToGlobal(at);
        for (QWidget* target = hit->widget; target; target = target->parentWidget()) {
            QWheelEvent event(target->mapFromGlobal(global), global, QPoint(0, 0), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
            if (event.isAccepted() || target->isWindow())
                break;
        }
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("type")) {
        QWidget* target = focusTarget();
        if (!target) {
            finish(QStringLiteral("fail nothing has the focus"));
            return;
        }
        // One key per character as a keyboard gives it: a surrogate pair (an emoji) together.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const qsizetype n = rest.at(i).isHighSurrogate() && i + 1 < rest.size() ? 2 : 1;
            sendKey(target, 0, Qt::NoModifier, rest.mid(i, n));
            i += n - 1;
        }
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("key")) {
        const QKeySequence sequence(rest);
        if (sequence.isEmpty()) {
            finish(QStringLiteral("fail unknown key ") + rest);
            return;
        }
        const QKeyCombination combination = sequence[0];
        const int key = combination.key();
        QString text;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Space)
            text = QStringLiteral(" ");
        sendKey(focusTarget(), key, combination.keyboardModifiers(), text);
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("wait")) {
        const qsizetype space = rest.lastIndexOf(QLatin1Char(' '));
        bool ok = false;
        const double seconds = space < 0 ? 0 : rest.mid(space + 1).toDouble(&ok);
        if (!ok) {
            finish(QStringLiteral("fail wait needs TEXT SECONDS"));
            return;
        }
        poll(rest.left(space),
            QDateTime::currentMSecsSinceEpoch() + static_cast<qint64>(seconds * 1000),
            seconds >= 1);
    } else if (command == QStringLiteral("location")) {
        routing::AppRouter* router = m_router ? m_router() : nullptr;
        finish(router ? QStringLiteral("ok ") + router->currentLocation()
                      : QStringLiteral("fail no router"));
    } else if (command == QStringLiteral("shot")) {
        finish(windowShot(m_window).save(rest) ? QStringLiteral("ok")
                                               : QStringLiteral("fail cannot write ") + rest);
    } else if (command == QStringLiteral("screencheck")) {
        finish(screenAgainstWindow(m_window, rest));
    } else if (command == QStringLiteral("resize")) {
        // "resize W H": the window's size, as a user dragging its edge would leave it.
        const QStringList numbers = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool wide = false;
        bool high = false;
        const int w = numbers.size() == 2 ? numbers[0].toInt(&wide) : 0;
        const int h = numbers.size() == 2 ? numbers[1].toInt(&high) : 0;
        if (!wide || !high || w <= 0 || h <= 0) {
            finish(QStringLiteral("fail resize needs W H"));
            return;
        }
        m_window->resize(w, h);
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("clipboard")) {
        finish(QStringLiteral("ok ") + quoted(QGuiApplication::clipboard()->text()));
    } else if (command == QStringLiteral("focuswindow")) {
        finish(QStringLiteral("ok ") + quoted(focusWindowName()));
    } else if (command == QStringLiteral("push")) {
        routing::AppRouter* router = m_router ? m_router() : nullptr;
        if (!router) {
            finish(QStringLiteral("fail no router"));
            return;
        }
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        const QString location = space < 0 ? rest : rest.left(space);
        std::any extra;
        if (space >= 0)
            extra = nlohmann::json::parse(rest.mid(space + 1).toStdString());
        router->push(location, std::move(extra));
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("tutorial")) {
        // What the lesson cards' start controls call.
        routing::AppRouter* router = m_router ? m_router() : nullptr;
        if (!router) {
            finish(QStringLiteral("fail no router"));
            return;
        }
        openTutorial(*router, m_window, rest, TutorialSurface::card);
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("lifecycle")) {
        // What the platform reports when the application leaves the foreground and returns.
        static const std::pair<const char*, AppLifecycleState> states[] = {
            { "resumed", AppLifecycleState::resumed },
            { "inactive", AppLifecycleState::inactive },
            { "hidden", AppLifecycleState::hidden },
            { "paused", AppLifecycleState::paused },
        };
        for (const auto& [name, state] : states) {
            if (rest == QLatin1String(name)) {
                AppLifecycle::instance().notify(state);
                finish(QStringLiteral("ok"));
                return;
            }
        }
        finish(QStringLiteral("fail unknown state ") + rest);
    } else if (command == QStringLiteral("watch")) {
        if (rest.isEmpty()) {
            finish(QStringLiteral("fail watch needs TEXT"));
            return;
        }
        if (m_watch)
            m_watch->turn.cancel();
        m_watch.emplace();
        m_watch->text = rest;
        m_watch->until = QDateTime::currentMSecsSinceEpoch() + kWatchMs;
        qApp->installEventFilter(this);
        watchTurn();
        finish(QStringLiteral("ok"));
    } else if (command == QStringLiteral("seen")) {
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        bool ok = false;
        const double seconds = (space < 0 ? rest : rest.left(space)).toDouble(&ok);
        if (!ok || !m_watch) {
            finish(m_watch ? QStringLiteral("fail seen needs SECONDS [FILE]")
                           : QStringLiteral("fail nothing watched"));
            return;
        }
        awaitSeen(QDateTime::currentMSecsSinceEpoch() + static_cast<qint64>(seconds * 1000),
            space < 0 ? QString() : rest.mid(space + 1));
    } else {
        finish(QStringLiteral("fail unknown command ") + command);
    }
}

bool WalkDriver::sightWatched()
{
    if (!m_watch || m_watch->seen || !m_window || !findControl(m_window, m_watch->text))
        return false;
    // The window as it stands now: the notice may be gone by the next turn.
    m_watch->seen = true;
    m_watch->sight = windowShot(m_window);
    qApp->removeEventFilter(this);
    return true;
}

bool WalkDriver::eventFilter(QObject* watched, QEvent* event)
{
    // A widget's children are shown before it is told: the whole notice stands by now.
    if (event->type() == QEvent::Show && watched->isWidgetType() && m_watch && !m_watch->seen
        && QDateTime::currentMSecsSinceEpoch() < m_watch->until)
        sightWatched();
    return QObject::eventFilter(watched, event);
}

void WalkDriver::watchTurn()
{
    if (!m_watch || m_watch->decided)
        return;
    // Met at a turn of the loop, the text stands on screen; met only when shown, it went
    // within that turn, never painted.
    const bool before = m_watch->seen;
    if (sightWatched() || (before && m_window && findControl(m_window, m_watch->text))) {
        m_watch->standing = true;
        m_watch->decided = true;
        return;
    }
    if (before || QDateTime::currentMSecsSinceEpoch() >= m_watch->until) {
        m_watch->decided = true;
        qApp->removeEventFilter(this);
        return;
    }
    // A zero delay runs once per turn of the loop, after the events of that turn.
    const auto alive = m_alive;
    m_watch->turn = Scheduler::current().singleShot(Scheduler::Milliseconds { 0 }, [this, alive] {
        if (*alive)
            watchTurn();
    });
}

void WalkDriver::awaitSeen(qint64 deadline, QString file)
{
    if (m_watch->decided || QDateTime::currentMSecsSinceEpoch() >= deadline) {
        const Watch watch = std::move(*m_watch);
        m_watch.reset();
        watch.turn.cancel();
        qApp->removeEventFilter(this);
        if (!watch.seen)
            finish(QStringLiteral("fail not seen ") + watch.text);
        else if (!file.isEmpty() && !watch.sight.save(file))
            finish(QStringLiteral("fail cannot write ") + file);
        else
            finish(watch.standing ? QStringLiteral("ok standing") : QStringLiteral("ok shown"));
        return;
    }
    const auto alive = m_alive;
    m_timer = Scheduler::current().singleShot(kPollInterval, [this, alive, deadline, file] {
        if (*alive)
            awaitSeen(deadline, file);
    });
}

void WalkDriver::reportShown(const QString& missing) const
{
    std::fprintf(stderr, "walk: %s not shown; shown: %s\n", qPrintable(missing),
        qPrintable(shownTexts(m_window).join(QStringLiteral(" | "))));
}

void WalkDriver::pollClick(QString text, qint64 deadline)
{
    // A page that rebuilds itself takes its controls away for a moment; a user who saw the
    // control clicks it again once it is back, so a click waits that moment out.
    if (m_window && clickControl(m_window, text)) {
        finish(QStringLiteral("ok"));
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
        reportShown(text);
        finish(QStringLiteral("fail no shown control ") + text);
        return;
    }
    const auto alive = m_alive;
    m_timer = Scheduler::current().singleShot(kPollInterval, [this, alive, text, deadline] {
        if (*alive)
            pollClick(text, deadline);
    });
}

void WalkDriver::poll(QString text, qint64 deadline, bool reportMiss)
{
    if (m_window && findControl(m_window, text)) {
        finish(QStringLiteral("ok"));
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() >= deadline) {
        // What stood there instead goes to standard error, where a failed walk shows it. A wait of
        // no time is how a walk asks whether something has gone, and one for an unreadable text is
        // a pause: both stay quiet.
        if (reportMiss && readsAsText(text))
            reportShown(text);
        finish(QStringLiteral("fail not shown ") + text);
        return;
    }
    const auto alive = m_alive;
    m_timer
        = Scheduler::current().singleShot(kPollInterval, [this, alive, text, deadline, reportMiss] {
              if (*alive)
                  poll(text, deadline, reportMiss);
          });
}

} // namespace velmora::walk
