#pragma once

#include "core/async/scheduler.h"
#include "core/subscription.h"
#include "presentation/widgets/tutorial/themed_showcase.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;
class QWidget;

namespace velmora {

class ShowcaseWithDismiss;
class TourAnalytics;
class TourOverlay;

// Where the dismiss pill sits while one stop is shown.
struct DismissButtonPosition {
    enum class Alignment { topLeft, topRight, bottomLeft, bottomRight };
    Alignment alignment = Alignment::topRight;
    QMargins margin;
    friend bool operator==(const DismissButtonPosition&, const DismissButtonPosition&) = default;
};

// The pill's offsets from the screen's edges; an unset one leaves that edge free.
struct PillPlacement {
    std::optional<int> top;
    std::optional<int> right;
    std::optional<int> bottom;
    friend bool operator==(const PillPlacement&, const PillPlacement&) = default;
};
// The pill's place for a stop's position (none: the default place below the top inset). It never
// sits at the left edge.
PillPlacement pillPlacementFor(const std::optional<DismissButtonPosition>& position, int topInset);

// The registry through which a tour's stops make themselves known, and what a stop needs to know
// of the running sequence. Owned by its `ShowcaseWithDismiss`.
class TourScope {
public:
    // The nearest scope above `context` (the context itself included); none without one.
    static TourScope* maybeOf(const QWidget* context);

    // Lists `stop` for `key` unless it is listed already. Destroyed stops are skipped when
    // measured, never removed.
    void registerTarget(const QString& key, ThemedShowcase* stop);
    const std::map<QString, std::vector<QPointer<ThemedShowcase>>>& targets() const
    {
        return m_targets;
    }
    std::optional<QString> firstStop() const;
    std::optional<QString> lastStop() const;
    // Present when the running sequence does not begin at the first stop.
    std::function<void()> onStepBack() const;

private:
    friend class ShowcaseWithDismiss;
    explicit TourScope(ShowcaseWithDismiss& host)
        : m_host(host)
    {
    }
    ShowcaseWithDismiss& m_host;
    std::map<QString, std::vector<QPointer<ThemedShowcase>>> m_targets;
};

// Runs a guided tour over a screen: the screen lists its stops (keys of `ThemedShowcase`s below
// it), starts the tour when it wants and hears when it ends. On top of the overlay it keeps a
// floating pill to leave the tour, scrolls a stop that is not fully visible into view first,
// hides a stop scrolled away and shows it again when it returns, lets vertical drags scroll the
// page while a stop shows, steps back before a sequence's first stop, and reports the tour to
// its analytics. A child object of the screen. UI thread.
class ShowcaseWithDismiss : public QObject {
public:
    struct Config {
        QStringList keys; // the default stops in tour order
        std::function<void()> onTourEnd; // finished or left
        std::map<QString, DismissButtonPosition> dismissPositions;
        std::function<void(int step, const QString& key)> onStep;
        std::shared_ptr<TourAnalytics> analytics;
        // The screen's top safe-area inset.
        int topInset = 0;
    };

    // Thresholds of a stop's visible share: scrolled to below all, hidden below 10 %, shown
    // again from 40 %.
    static constexpr double kHideBelow = 0.1;
    static constexpr double kShowFrom = 0.4;
    static constexpr Scheduler::Milliseconds kScrollDuration { 300 };

    ShowcaseWithDismiss(QWidget* screen, Config config);
    ~ShowcaseWithDismiss() override;

    // The host above `context`, else none.
    static ShowcaseWithDismiss* of(const QWidget* context);
    // Starts the enclosing host's tour with these stops; nothing without a host.
    static void start(const QWidget* context, const QStringList& keys,
        std::shared_ptr<TourAnalytics> analytics = {});
    // Leaves the enclosing host's tour; nothing without a host.
    static void end(const QWidget* context);
    // A pointer going down anywhere on `area`, also on a child that takes it, leaves the
    // enclosing host's tour. Lasts as long as `area`.
    static void endOnPointerDown(QWidget* area);

    void start(const QStringList& keys, std::shared_ptr<TourAnalytics> analytics = {});
    // The pill's action: reports the tour finished on the last stop, else dismissed, tells the
    // owner and hides the stop. Nothing when no stop is shown or pending.
    void leaveTour();
    // Starts a sequence one stop before the current one's beginning; nothing at the first.
    void stepBack();
    // The bubble's Next: the next stop, or the finish on the last one.
    void next();

    Config& config() { return m_config; }
    TourScope& scope() { return m_scope; }
    const QStringList& keys() const;
    bool isRunning() const { return m_running; }
    std::optional<int> pendingIndex() const { return m_pendingIndex; }
    int currentStop() const { return m_index; }
    int base() const { return m_base; }
    std::optional<QString> currentKey() const;
    bool isLastStop() const;
    TourOverlay* overlay() const { return m_overlay; }
    bool isScrolling() const { return m_scrolling; }

    // The share of the best laid-out control of `key` on the screen: 0 while it waits for a
    // tab (`waitsForControl`), 1.0 without any control.
    double visibleFraction(const QString& key) const;
    // Whether `key` has controls but none laid out, one of them on a page of a stack that
    // shows another page (a tab not shown): its stop waits until that page shows.
    bool waitsForControl(const QString& key) const;
    // A stop's control was shown or hidden: a waiting stop may show, a shown one may hide.
    void controlVisibilityChanged();
    // The control of `key` showing most of itself, earlier registration on a tie.
    ThemedShowcase* bestTarget(const QString& key) const;
    // The highlighted rectangle of `key`'s best control in the screen's coordinates.
    std::optional<QRect> targetRect(const QString& key) const;
    PillPlacement placementFor(const std::optional<QString>& key) const;
    // The linked targets of `key` laid out now, padded, in the screen's coordinates.
    std::vector<TourLinkedHighlight> linkedHighlights(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Measured {
        ThemedShowcase* stop;
        double fraction;
    };
    // The laid-out controls of `key`: its stops, or its linked targets when asked.
    std::vector<Measured> laidOut(const QString& key, bool linked = false) const;
    void run(int index);
    void onStepStarted(std::optional<int> overlayStep, const QString& key);
    void onStepWaits(int overlayStep);
    void onOverlayFinished();
    void onOverlayDismissed();
    void onTargetTapped(const QString& key);
    void showAfterScrollingTo(const QString& key, int step);
    Task<void> scrollInto(const QString& key, int step);
    void onScrolled();
    void afterScrollFrame();
    bool canShow(int index) const;
    bool routeIsCurrent() const;
    void followRoute();
    void onCovered();
    void onUncovered();
    void collectStops();
    void watchScrolling();
    void mountDragCatcher();
    void unmountDragCatcher();
    QScrollBar* pageScrollBar() const;
    TourAnalytics* analytics() const;
    QWidget* buildPill(QWidget* parent);

    QPointer<QWidget> m_screen;
    Config m_config;
    TourScope m_scope;
    TourOverlay* m_overlay;
    std::optional<QStringList> m_runKeys;
    std::shared_ptr<TourAnalytics> m_runAnalytics;
    int m_index = 0;
    int m_base = 0;
    bool m_running = false;
    std::optional<int> m_pendingIndex;
    std::optional<int> m_lastReportedIndex;
    bool m_dragCatcher = false;
    QPointer<QScrollBar> m_drag;
    int m_dragStartValue = 0;
    bool m_scrolling = false;
    std::optional<QString> m_scrollTargetKey;
    bool m_scrollCheckScheduled = false;
    QSet<QScrollBar*> m_watchedBars;
    // The route holding the screen, heard from when another route comes over it and leaves.
    QString m_routeName;
    Subscription m_routeSubscription;
    // Ends a running automatic scroll early (the host going away).
    std::function<void()> m_cancelScroll;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
