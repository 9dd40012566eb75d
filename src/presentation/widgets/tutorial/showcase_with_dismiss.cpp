/*
 * Runs a tour over a screen, lighting one stop after another through an overlay, with a pill to
 * leave. A start goes through run, which waits for a frame, collects the stops and hands the
 * overlay the keys from one index on; the overlay reports back through hooks. When a stop is out
 * of view, on a hidden tab or under another route, m_pendingIndex keeps its index, and a later
 * scroll, show or route event runs the tour again from there. m_base is the index the present
 * sequence began at, so the overlay's own step numbers are added to it.
 */
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"

#include "core/animation/curves.h"
#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "presentation/analytics/tour_analytics.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "presentation/widgets/tutorial/tour_overlay.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include <cmath>

namespace velmora {

// The three values are the distances from the top, right and bottom, with either top or bottom
// left empty. The two right alignments take theirs from the margin, while the left ones use fixed
// distances and ignore it. The top inset is added only to a distance from the top: a margin of 10
// under an inset of 24 gives 34.
PillPlacement pillPlacementFor(const std::optional<DismissButtonPosition>& position, int topInset)
{
    using Alignment = DismissButtonPosition::Alignment;
    if (!position)
        return { 16 + topInset, 16, std::nullopt };
    const QMargins& m = position->margin;
    switch (position->alignment) {
    case Alignment::topRight:
        return { m.top() + topInset, m.right(), std::nullopt };
    case Alignment::bottomRight:
        return { std::nullopt, m.right(), m.bottom() };
    case Alignment::topLeft:
        return { std::nullopt, 16, 96 };
    case Alignment::bottomLeft:
        return { 16 + topInset, 16, std::nullopt };
    }
    return { 16 + topInset, 16, std::nullopt };
}

// ---- scope

TourScope* TourScope::maybeOf(const QWidget* context)
{
    ShowcaseWithDismiss* host = ShowcaseWithDismiss::of(context);
    return host ? &host->scope() : nullptr;
}

void TourScope::registerTarget(const QString& key, ThemedShowcase* stop)
{
    auto& listed = m_targets[key];
    // Stops are collected at every run, so the same one arrives repeatedly and must be listed
    // once. Different stops may share a key; bestTarget then chooses between them. A destroyed
    // stop stays in the list as a null pointer, which the readers check for.
    for (const QPointer<ThemedShowcase>& known : listed)
        if (known == stop)
            return;
    listed.emplace_back(stop);
}

std::optional<QString> TourScope::firstStop() const
{
    // This is the first stop of the present sequence, not of the whole list: after a resume at
    // index 3 it is the key at 3. An empty list or a base out of range gives none.
    const QStringList& keys = m_host.keys();
    if (m_host.base() < 0 || m_host.base() >= keys.size())
        return std::nullopt;
    return keys[m_host.base()];
}

std::optional<QString> TourScope::lastStop() const
{
    const QStringList& keys = m_host.keys();
    if (keys.isEmpty())
        return std::nullopt;
    return keys.back();
}

std::function<void()> TourScope::onStepBack() const
{
    if (m_host.base() < 1)
        return {};
    // The returned function holds a plain pointer, so it must not be called after the host is
    // gone.
    ShowcaseWithDismiss* host = &m_host;
    return [host] { host->stepBack(); };
}

// ---- host

namespace {

QAbstractScrollArea* enclosingScrollArea(const QWidget* widget)
{
    // Takes the nearest scroll area that has the widget inside its viewport. A widget in the
    // area's frame but outside the viewport does not move with the content, so the search goes on
    // outwards.
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            if (area->viewport()->isAncestorOf(widget))
                return area;
    return nullptr;
}

// Whether `control` is hidden only because it sits on a page of a stack that shows another
// page (a tab not shown); a control hidden itself, or by anything else, is not waited for.
bool onHiddenPage(const QWidget* control, const QWidget* screen)
{
    // isHidden is true only for a widget hidden itself, not for one whose parent is hidden, so the
    // walk stops at the widget that causes the hiding. A stacked widget hides its other pages this
    // way, hence the look at the parent.
    for (const QWidget* up = control; up && up != screen; up = up->parentWidget())
        if (up->isHidden())
            return qobject_cast<const QStackedWidget*>(up->parentWidget()) != nullptr;
    return false;
}

// Watches `area` and every widget below it, also those added later, for a pointer going down.
class PointerDownEndsTour : public QObject {
public:
    explicit PointerDownEndsTour(QWidget* area)
        : QObject(area)
        , m_area(area)
    {
        watch(area);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // A child may be announced while it is still being built, so only its being a widget
            // is asked, not its class.
            if (QObject* child = static_cast<QChildEvent*>(event)->child();
                child && child->isWidgetType())
                watch(child);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            // The press is not consumed: it ends the tour and still reaches the control under the
            // pointer.
            ShowcaseWithDismiss::end(m_area);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QObject* object)
    {
        // An event filter sees only the events of the object it is installed on, so each widget
        // needs it. Installing it twice on one object does not make it run twice.
        object->installEventFilter(this);
        for (QObject* child : object->children())
            if (child->isWidgetType())
                watch(child);
    }

    QWidget* m_area;
};

// A check mark or a cross, drawn in the pill's text colour.
QIcon pillIcon(bool check, const QColor& color)
{
    // Drawn at 32 pixels for an icon shown at 16, which keeps the strokes sharp on dense screens.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        painter.drawPolyline(QPolygonF({ QPointF(7, 17), QPointF(13, 23), QPointF(25, 9) }));
    } else {
        painter.drawLine(QPointF(9, 9), QPointF(23, 23));
        painter.drawLine(QPointF(23, 9), QPointF(9, 23));
    }
    return QIcon(pixmap);
}

} // namespace

ShowcaseWithDismiss::ShowcaseWithDismiss(QWidget* screen, Config config)
    : QObject(screen)
    , m_screen(screen)
    , m_config(std::move(config))
    , m_scope(*this)
{
    // The lookup in `of` goes by this name, so the two must change together.
    setObjectName(QStringLiteral("showcaseWithDismiss"));
    // The overlay knows only keys and positions in its own sequence. These hooks give it the
    // geometry and look of each stop and bring its events back here, where the position is turned
    // into an index in the whole tour.
    TourOverlay::Hooks hooks;
    hooks.onStepStart
        = [this](std::optional<int> step, const QString& key) { onStepStarted(step, key); };
    hooks.onFinish = [this] { onOverlayFinished(); };
    hooks.onDismiss = [this](const QString&) { onOverlayDismissed(); };
    hooks.onSkip = [this] { leaveTour(); };
    hooks.targetRect = [this](const QString& key) { return targetRect(key); };
    hooks.stopFor = [this](const QString& key) -> std::optional<ResolvedStop> {
        // Several stops may stand under one key, so the look is taken from the one that is most
        // visible now.
        ThemedShowcase* stop = bestTarget(key);
        if (!stop)
            return std::nullopt;
        return stop->resolve(currentTheme(), &m_scope);
    };
    hooks.linkedTargets = [this](const QString& key) { return linkedHighlights(key); };
    hooks.waits = [this](const QString& key) { return waitsForControl(key); };
    hooks.onWait = [this](int step, const QString&) { onStepWaits(step); };
    hooks.onTargetTap = [this](const QString& key) { onTargetTapped(key); };
    hooks.onStepBack = [this] { stepBack(); };
    hooks.floating = [this](QWidget* parent) { return buildPill(parent); };
    hooks.floatingPlacement = [this] { return placementFor(currentKey()); };
    m_overlay = new TourOverlay(screen, std::move(hooks));
    if (screen)
        screen->installEventFilter(this);
}

ShowcaseWithDismiss::~ShowcaseWithDismiss()
{
    *m_alive = false;
    // m_alive is already false here, so a scroll coroutine woken by the cancel returns without
    // touching members. The function is moved out first, so it does not depend on the member while
    // it runs.
    if (m_cancelScroll) {
        const std::function<void()> cancel = std::move(m_cancelScroll);
        cancel();
    }
}

ShowcaseWithDismiss* ShowcaseWithDismiss::of(const QWidget* context)
{
    // Only direct children of each ancestor are searched, so the nearest host wins and one
    // belonging to a sibling page is not found.
    for (const QWidget* up = context; up; up = up->parentWidget())
        if (auto* host = up->findChild<ShowcaseWithDismiss*>(
                QStringLiteral("showcaseWithDismiss"), Qt::FindDirectChildrenOnly))
            return host;
    return nullptr;
}

void ShowcaseWithDismiss::start(
    const QWidget* context, const QStringList& keys, std::shared_ptr<TourAnalytics> analytics)
{
    if (ShowcaseWithDismiss* host = of(context))
        host->start(keys, std::move(analytics));
}

void ShowcaseWithDismiss::end(const QWidget* context)
{
    if (ShowcaseWithDismiss* host = of(context))
        host->leaveTour();
}

void ShowcaseWithDismiss::endOnPointerDown(QWidget* area)
{
    if (area)
        new PointerDownEndsTour(area);
}

const QStringList& ShowcaseWithDismiss::keys() const
{
    // Keys given to start take precedence over those of the configuration.
    return m_runKeys ? *m_runKeys : m_config.keys;
}

std::optional<QString> ShowcaseWithDismiss::currentKey() const
{
    if (m_index < 0 || m_index >= keys().size())
        return std::nullopt;
    return keys()[m_index];
}

bool ShowcaseWithDismiss::isLastStop() const
{
    return !keys().isEmpty() && m_index + 1 == keys().size();
}

TourAnalytics* ShowcaseWithDismiss::analytics() const
{
    return m_runAnalytics ? m_runAnalytics.get() : m_config.analytics.get();
}

void ShowcaseWithDismiss::start(const QStringList& keys, std::shared_ptr<TourAnalytics> analytics)
{
    m_runKeys = keys;
    m_runAnalytics = std::move(analytics);
    m_index = 0;
    // Forgetting the last report makes a restarted tour record its first stop again.
    m_lastReportedIndex.reset();
    run(0);
}

void ShowcaseWithDismiss::run(int index)
{
    // An empty key list or an index past the end starts nothing.
    if (index >= keys().size())
        return;
    m_base = index;
    m_index = index;
    // The flag is copied into the callback, so it can still be read if the host is destroyed
    // before the frame ends.
    const auto alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, index] {
        if (!*alive || !m_screen)
            return;
        // The route is followed before it is checked, so a tour that has to wait is already
        // subscribed to the event that will wake it.
        followRoute();
        if (!routeIsCurrent()) {
            m_pendingIndex = index;
            return;
        }
        // Stops must be registered before the sequence starts, since the overlay asks for them by
        // key.
        collectStops();
        watchScrolling();
        // Set before the sequence starts, so a hook called from inside it, such as onStepWaits,
        // can still turn it off.
        m_running = true;
        // With keys A, B, C, D and index 2 the overlay gets C and D, and its step 1 is index 3
        // here.
        m_overlay->startSequence(keys().mid(index));
    });
}

bool ShowcaseWithDismiss::routeIsCurrent() const
{
    // A page covered by another page is hidden in its navigator; a dialog or sheet leaves the
    // page below it shown, so the navigator is asked as well.
    if (!m_screen || !m_screen->isVisible())
        return false;
    // Without a navigator nothing can cover the page, so being visible is enough.
    const routing::Navigator* navigator = navigatorOf(m_screen);
    return !navigator || !navigator->isCovered(m_screen);
}

void ShowcaseWithDismiss::followRoute()
{
    const routing::Navigator* navigator = navigatorOf(m_screen);
    const QString name = navigator ? navigator->nameOfRouteHolding(m_screen) : QString();
    if (name == m_routeName)
        return;
    m_routeName = name;
    // The old subscription goes even when the new name is empty; otherwise events of the former
    // route would still move this tour.
    m_routeSubscription.reset();
    if (name.isEmpty())
        return;
    TourRouteObserver::Listener listener;
    listener.didPushNext = [this] { onCovered(); };
    listener.didPopNext = [this] { onUncovered(); };
    m_routeSubscription = tourRouteObserver().subscribe(name, std::move(listener));
}

void ShowcaseWithDismiss::onCovered()
{
    // The stop waits under the covering route instead of showing over it.
    if (!m_running)
        return;
    // Stored before the dismissal, which clears the running state but leaves the pending index, so
    // onUncovered can pick the stop up.
    m_pendingIndex = m_index;
    m_overlay->dismiss();
}

void ShowcaseWithDismiss::onUncovered()
{
    const auto alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        // Everything is checked again after the frame, as the tour may have been left or restarted
        // meanwhile. During a scroll nothing is done, because scrollInto runs the pending stop
        // itself when it ends.
        if (!*alive || m_running || !m_pendingIndex || m_scrolling || !canShow(*m_pendingIndex))
            return;
        const int index = *m_pendingIndex;
        m_pendingIndex.reset();
        run(index);
    });
}

void ShowcaseWithDismiss::collectStops()
{
    // Stops built before this host existed register here.
    for (ThemedShowcase* stop : ThemedShowcase::stopsBelow(m_screen))
        m_scope.registerTarget(stop->key(), stop);
}

void ShowcaseWithDismiss::watchScrolling()
{
    for (QAbstractScrollArea* area : m_screen->findChildren<QAbstractScrollArea*>()) {
        QScrollBar* bar = area->verticalScrollBar();
        // This runs at every start and resume; the set keeps a bar from being connected twice.
        if (!bar || m_watchedBars.contains(bar))
            continue;
        m_watchedBars.insert(bar);
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { onScrolled(); });
        // A bar made later may get the same address, and would go unwatched if the old entry
        // stayed.
        QObject::connect(
            bar, &QObject::destroyed, this, [this, bar] { m_watchedBars.remove(bar); });
    }
}

void ShowcaseWithDismiss::onStepStarted(std::optional<int> overlayStep, const QString& key)
{
    // A sequence begun at 2 that reports step 1 means index 3; no step counts as 0.
    const int step = m_base + overlayStep.value_or(0);
    if (step < keys().size() && m_config.onStep)
        m_config.onStep(step, keys()[step]);
    m_index = step;
    // A stop that is scrolled into view starts twice, once before and once after the scroll.
    // onStep is called both times, but the recorder hears of the index once.
    if (m_lastReportedIndex != step) {
        m_lastReportedIndex = step;
        if (TourAnalytics* recorder = analytics())
            recorder->step(step);
    }
    // A target taller than its viewport can never be fully visible. Remembering the key already
    // scrolled to lets the second start show it as it is instead of scrolling forever.
    if (key != m_scrollTargetKey) {
        const auto measured = laidOut(key);
        if (!measured.empty() && visibleFraction(key) < 1.0) {
            showAfterScrollingTo(key, step);
            return;
        }
    }
    // Cleared once the stop is shown, so coming back to it later may scroll again.
    m_scrollTargetKey.reset();
    const auto alive = m_alive;
    // The stop may be dismissed before the frame ends, so the drag handlers are mounted only if
    // the tour still runs.
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (*alive && m_running)
            mountDragCatcher();
    });
}

void ShowcaseWithDismiss::onStepWaits(int overlayStep)
{
    // Shown (and reported) once its control shows.
    m_running = false;
    unmountDragCatcher();
    m_index = m_base + overlayStep;
    m_pendingIndex = m_index;
}

void ShowcaseWithDismiss::controlVisibilityChanged()
{
    // Uses the same once-a-frame check as scrolling. While a scroll runs it is left out, since
    // scrollInto goes on by itself.
    if ((m_running || m_pendingIndex) && !m_scrolling)
        onScrolled();
}

void ShowcaseWithDismiss::showAfterScrollingTo(const QString& key, int step)
{
    m_pendingIndex = step;
    m_scrollTargetKey = key;
    const auto alive = m_alive;
    // This is reached from the overlay's own step hook. Waiting for the microtask lets that call
    // return before the overlay is dismissed.
    scheduleMicrotask([this, alive, key, step] {
        if (!*alive)
            return;
        m_overlay->dismiss();
        // The outcome is not awaited; a failure's error is read and dropped.
        scrollInto(key, step).then([](const Task<void>& done) { (void)done.error(); });
    });
}

Task<void> ShowcaseWithDismiss::scrollInto(const QString& key, int step)
{
    const auto alive = m_alive;
    QPointer<ThemedShowcase> target = bestTarget(key);
    if (target) {
        // Moving the bar sets off onScrolled, and this flag keeps those checks from running the
        // pending stop halfway.
        m_scrolling = true;
        const Scheduler::Milliseconds duration
            = ThemeContext::motion(currentTheme()).apply(kScrollDuration);
        // Kept visible at the viewport's end first, then at its start.
        for (const bool atEnd : { true, false }) {
            // Checked on both passes, because the stop may be destroyed while the first one is
            // awaited.
            if (!target || !target->target())
                break;
            QAbstractScrollArea* area = enclosingScrollArea(target->target());
            if (!area)
                break;
            QWidget* viewport = area->viewport();
            // Measured anew on each pass, as the first one has moved the content.
            const QRect part = target->targetRect().value_or(target->target()->rect());
            const QRect inView(target->target()->mapTo(viewport, part.topLeft()), part.size());
            QScrollBar* bar = area->verticalScrollBar();
            int to = bar->value();
            // bottom() is the last pixel inside, hence the 1: a viewport 500 high and a target
            // ending at pixel 619 move the bar by 120.
            if (atEnd && inView.bottom() + 1 > viewport->height())
                to += inView.bottom() + 1 - viewport->height();
            // The second pass brings back a top that lies above the viewport. A target 600 high in
            // a viewport of 500 is moved up by 100 on the first pass and back by 100 on this one,
            // so it ends with its start in view.
            if (!atEnd && inView.top() < 0)
                to += inView.top();
            to = std::clamp(to, bar->minimum(), bar->maximum());
            const int from = bar->value();
            if (to == from)
                continue;
            // With no duration the bar jumps, which also avoids dividing by zero in the ticker.
            if (duration.count() <= 0) {
                bar->setValue(to);
                continue;
            }
            Completer<void> done;
            QPointer<QScrollBar> guarded(bar);
            // The ticker counts microseconds, so 250 ms becomes 250000.
            const double total = double(duration.count()) * 1000.0;
            TimerHandle ticker;
            ticker = Scheduler::current().startTicker(
                [guarded, from, to, total, done](Scheduler::Microseconds elapsed) {
                    const double t = std::min(1.0, double(elapsed.count()) / total);
                    if (guarded)
                        guarded->setValue(
                            from + int(std::lround((to - from) * Curves::easeInOut.transform(t))));
                    // A destroyed bar completes the wait as well; otherwise the coroutine would
                    // never resume.
                    if ((t >= 1.0 || !guarded) && !done.isCompleted())
                        done.complete();
                });
            // Lets the destructor end the wait at once.
            m_cancelScroll = [done] {
                if (!done.isCompleted())
                    done.complete();
            };
            Task<void> finished = done.task();
            co_await finished;
            // The ticker belongs to the coroutine, so it can be cancelled before the flag is read.
            // Members may be used only after that check.
            ticker.cancel();
            if (!*alive)
                co_return;
            m_cancelScroll = {};
        }
        m_scrolling = false;
    }
    // The index still matches only if nobody left the tour or stepped elsewhere during the scroll;
    // otherwise the result is dropped.
    if (*alive && m_pendingIndex == step) {
        m_pendingIndex.reset();
        run(step);
    }
}

void ShowcaseWithDismiss::onScrolled()
{
    // A scroll changes the value many times in a frame; one check after the frame serves them all.
    if (m_scrollCheckScheduled)
        return;
    m_scrollCheckScheduled = true;
    const auto alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (!*alive)
            return;
        // Cleared before the check, so scrolling that the check causes can schedule another one.
        m_scrollCheckScheduled = false;
        afterScrollFrame();
    });
}

void ShowcaseWithDismiss::afterScrollFrame()
{
    if (!m_running) {
        if (m_pendingIndex && !m_scrolling && canShow(*m_pendingIndex)) {
            const int index = *m_pendingIndex;
            // Taken before the run, which sets it again if the route turns out to be covered.
            m_pendingIndex.reset();
            run(index);
        }
        return;
    }
    const auto key = currentKey();
    if (!key)
        return;
    // The stop has been scrolled away by the user: it is put aside, and the branch above brings it
    // back once enough of it shows.
    if (!m_scrolling && visibleFraction(*key) < kHideBelow) {
        m_pendingIndex = m_index;
        m_overlay->dismiss();
        return;
    }
    // The highlight follows the moving target, but only while the overlay is on this very stop.
    if (m_overlay->currentKey() == key)
        m_overlay->remeasure();
}

bool ShowcaseWithDismiss::canShow(int index) const
{
    // A key without any measured target counts as fully visible unless its control sits on a
    // hidden tab, so it does not hold the tour up.
    return routeIsCurrent() && index < keys().size() && visibleFraction(keys()[index]) >= kShowFrom;
}

void ShowcaseWithDismiss::stepBack()
{
    if (m_base == 0)
        return;
    // Cleared first, so a waiting stop cannot be shown in place of the one stepped back to.
    m_pendingIndex.reset();
    m_overlay->dismiss();
    // The new sequence starts one before the present one's first stop and runs on to the end: from
    // a base of 3 it holds the keys from 2 onwards.
    run(m_base - 1);
}

void ShowcaseWithDismiss::next()
{
    m_overlay->next();
}

void ShowcaseWithDismiss::leaveTour()
{
    // A tour waiting out of view can be left too; with neither a shown nor a waiting stop there is
    // nothing to report, so a second call does nothing.
    if (!m_running && !m_pendingIndex)
        return;
    // If it stayed, the next scroll or show event would bring the ended tour back.
    m_pendingIndex.reset();
    // Leaving on the last stop is recorded as a completed tour, just as when the overlay finishes.
    if (TourAnalytics* recorder = analytics())
        recorder->ended(isLastStop(), m_index);
    if (m_config.onTourEnd)
        m_config.onTourEnd();
    m_overlay->dismiss();
}

void ShowcaseWithDismiss::onOverlayFinished()
{
    m_running = false;
    unmountDragCatcher();
    if (TourAnalytics* recorder = analytics())
        recorder->ended(true, m_index);
    if (m_config.onTourEnd)
        m_config.onTourEnd();
}

void ShowcaseWithDismiss::onOverlayDismissed()
{
    // Dismissal also serves to hide a stop for a while, so no end is reported here; leaveTour and
    // onOverlayFinished do that.
    m_running = false;
    unmountDragCatcher();
}

void ShowcaseWithDismiss::onTargetTapped(const QString& key)
{
    ThemedShowcase* stop = bestTarget(key);
    if (!stop)
        return;
    const ThemedShowcase::Settings& settings = stop->settings();
    // Without a handler of its own, a tapped target moves the tour on.
    if (!settings.onTargetClick) {
        m_overlay->next();
        return;
    }
    // Copied, because the dismissal or the handler itself may destroy the stop together with its
    // settings.
    const std::function<void()> click = settings.onTargetClick;
    if (settings.disposeOnTap)
        m_overlay->dismiss();
    click();
}

// ---- measuring

std::vector<ShowcaseWithDismiss::Measured> ShowcaseWithDismiss::laidOut(
    const QString& key, bool linked) const
{
    std::vector<Measured> found;
    const auto listed = m_scope.targets().find(key);
    if (listed == m_scope.targets().end() || !m_screen)
        return found;
    for (const QPointer<ThemedShowcase>& stop : listed->second) {
        // Linked stops share a key with the main one but are only lit beside it, so the two kinds
        // are measured apart.
        if (!stop || !stop->target() || stop->settings().linked != linked)
            continue;
        const auto placed = tutorial_targets::spotlightTargetOf(stop->target(), m_screen);
        const auto part = stop->targetRect();
        if (!placed || !part)
            continue;
        const QRect rect(stop->target()->mapTo(m_screen, part->topLeft()), part->size());
        if (rect.width() <= 0 || rect.height() <= 0)
            continue;
        // Cut to what the surrounding widgets let through and to the screen itself.
        const QRect visible = rect & placed->visible & m_screen->rect();
        const double area = double(rect.width()) * double(rect.height());
        // A target of 200 by 100 with 150 by 100 in view gives 0.75.
        const double fraction
            = visible.isEmpty() ? 0.0 : double(visible.width()) * double(visible.height()) / area;
        found.push_back({ stop, std::isfinite(fraction) ? fraction : 0.0 });
    }
    return found;
}

ThemedShowcase* ShowcaseWithDismiss::bestTarget(const QString& key) const
{
    ThemedShowcase* best = nullptr;
    // Starting below 0 lets a target that is wholly out of view be chosen when there is no better
    // one. On a tie the stop registered first stays.
    double bestFraction = -1.0;
    for (const Measured& m : laidOut(key))
        if (m.fraction > bestFraction) {
            best = m.stop;
            bestFraction = m.fraction;
        }
    return best;
}

double ShowcaseWithDismiss::visibleFraction(const QString& key) const
{
    // Stays at -1 when nothing was measured, which is different from a measured target with 0 in
    // view.
    double bestFraction = -1.0;
    for (const Measured& m : laidOut(key))
        bestFraction = std::max(bestFraction, m.fraction);
    if (bestFraction >= 0)
        return bestFraction;
    // A control on a hidden tab counts as out of view, so the tour waits for it; one missing for
    // another reason counts as visible, so the tour does not wait forever.
    return waitsForControl(key) ? 0.0 : 1.0;
}

bool ShowcaseWithDismiss::waitsForControl(const QString& key) const
{
    const auto listed = m_scope.targets().find(key);
    // One laid-out stop under the key is enough to show, so there is no waiting then.
    if (listed == m_scope.targets().end() || !m_screen || !laidOut(key).empty())
        return false;
    for (const QPointer<ThemedShowcase>& stop : listed->second)
        if (stop && stop->target() && m_screen->isAncestorOf(stop->target())
            && onHiddenPage(stop->target(), m_screen))
            return true;
    return false;
}

std::optional<QRect> ShowcaseWithDismiss::targetRect(const QString& key) const
{
    ThemedShowcase* stop = bestTarget(key);
    if (!stop)
        return std::nullopt;
    // Read without a check, because laidOut leaves out stops that have no rectangle.
    const auto part = stop->targetRect();
    return QRect(stop->target()->mapTo(m_screen, part->topLeft()), part->size());
}

std::vector<TourLinkedHighlight> ShowcaseWithDismiss::linkedHighlights(const QString& key) const
{
    std::vector<TourLinkedHighlight> lit;
    for (const Measured& m : laidOut(key, true)) {
        const ResolvedStop look = m.stop->resolve(currentTheme(), &m_scope);
        const auto part = m.stop->targetRect();
        const QRect box(m.stop->target()->mapTo(m_screen, part->topLeft()), part->size());
        // The padding widens only the lit shape, not the rectangle that visibility is measured by.
        lit.push_back({ QRectF(box.marginsAdded(look.padding)), look.shape, look.outline });
    }
    return lit;
}

PillPlacement ShowcaseWithDismiss::placementFor(const std::optional<QString>& key) const
{
    std::optional<DismissButtonPosition> position;
    if (key)
        if (const auto found = m_config.dismissPositions.find(*key);
            found != m_config.dismissPositions.end())
            position = found->second;
    // A key without a position of its own gets the default placement, 16 from the right and 16
    // below the inset.
    return pillPlacementFor(position, m_config.topInset);
}

QWidget* ShowcaseWithDismiss::buildPill(QWidget* parent)
{
    // A tour of a single stop has no pill.
    if (keys().size() == 1)
        return nullptr;
    const AppTheme& theme = currentTheme();
    const bool last = isLastStop();
    auto* pill
        = new QPushButton(browserText(last ? "onboarding.finish" : "onboarding.dismiss"), parent);
    pill->setObjectName(QStringLiteral("tourDismiss"));
    pill->setIcon(pillIcon(last, theme.scheme.onSurface));
    pill->setIconSize(QSize(16, 16));
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                       "border-radius: 18px; padding: 8px 18px; "
                                       "font-weight: 600; }")
                            .arg(theme.baseSurface.name(), theme.scheme.onSurface.name()));
    // Both labels lead here: leaveTour finds out for itself whether this was the last stop.
    QObject::connect(pill, &QPushButton::clicked, this, [this] { leaveTour(); });
    return pill;
}

// ---- the drag catcher

QScrollBar* ShowcaseWithDismiss::pageScrollBar() const
{
    const auto fromStop = [](const ThemedShowcase* stop) -> QScrollBar* {
        if (!stop || !stop->target())
            return nullptr;
        QAbstractScrollArea* area = enclosingScrollArea(stop->target());
        return area ? area->verticalScrollBar() : nullptr;
    };
    // The current stop's own page comes first. If that stop is outside any scroll area, such as in
    // a fixed bar, the first bar found around another stop is used; with none, dragging does
    // nothing.
    if (const auto key = currentKey())
        if (QScrollBar* bar = fromStop(bestTarget(*key)))
            return bar;
    for (const auto& [key, stops] : m_scope.targets())
        for (const QPointer<ThemedShowcase>& stop : stops)
            if (QScrollBar* bar = fromStop(stop))
                return bar;
    return nullptr;
}

void ShowcaseWithDismiss::mountDragCatcher()
{
    // Also forgets a drag in progress, so no old start value is carried over.
    unmountDragCatcher();
    TourOverlay::DragHandlers handlers;
    handlers.start = [this] {
        m_drag = pageScrollBar();
        if (m_drag)
            m_dragStartValue = m_drag->value();
    };
    // dy counts from where the drag began, so the value is set from the remembered start: 400 with
    // a dy of 60 gives 340. The scroll bar keeps the result within its range.
    handlers.update = [this](int dy) {
        if (m_drag)
            m_drag->setValue(m_dragStartValue - dy);
    };
    handlers.end = [this](double velocity) {
        // A short fling: the page runs on by a tenth of a second's travel.
        if (m_drag && std::abs(velocity) > 300)
            m_drag->setValue(m_drag->value() - int(velocity / 10));
        // Forgotten after each drag, so the next one looks for the bar again and follows a changed
        // stop.
        m_drag.clear();
    };
    handlers.cancel = [this] { m_drag.clear(); };
    m_overlay->setDragHandlers(std::move(handlers));
    m_dragCatcher = true;
}

void ShowcaseWithDismiss::unmountDragCatcher()
{
    m_drag.clear();
    // The handlers capture this host, so they are taken off the overlay and not just ignored.
    if (m_dragCatcher && m_overlay)
        m_overlay->setDragHandlers(std::nullopt);
    m_dragCatcher = false;
}

bool ShowcaseWithDismiss::eventFilter(QObject* watched, QEvent* event)
{
    // A stop waiting for its page to be on top again looks once the page shows.
    if (watched == m_screen && event->type() == QEvent::Show && !m_running && m_pendingIndex
        && !m_scrolling)
        onScrolled();
    // The event is only observed and goes on to the screen.
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
