#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "domain/home/coach_home_focus.h"
#include "domain/home/home_rules.h"
#include "presentation/widgets/holder_widget.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class AppBottomNav;
class CoachHomeCard;
class ComingUpRow;
class ShowcaseWithDismiss;
class HomeSections;

// The coach's landing screen at "/coach": the greeting with the team chip and help, the banners,
// the claim prompt for guests, the next lesson, the hero card of the focus with the week strip,
// what is coming up this week, the recent plays (the built-in examples of the sport on a first
// run) and the in-app message card, over the bottom navigation. The screen watches the holders
// and rebuilds only the sections whose inputs changed. UI thread.
class CoachWelcomeScreenV2 : public HolderWidget {
public:
    static constexpr Scheduler::Milliseconds kFadeDuration { 600 };

    CoachWelcomeScreenV2(state::ProviderContainer& container, routing::AppRouter* router,
        bool tourRequested, QWidget* parent = nullptr);
    ~CoachWelcomeScreenV2() override;

    // Registers the screen for the route "coach-welcome".
    static void registerRoute();

    bool tourRequested() const { return m_tourRequested; }
    const std::optional<DateTime>& selectedDay() const { return m_selectedDay; }
    void selectDay(const DateTime& day);
    bool monthOpen() const { return m_monthOpen; }
    // The strip's "Calendar" / "Week" link: closing keeps a selected day only within the week.
    void toggleMonth();
    CoachHomeCard* heroCard() const { return m_hero; }
    AppBottomNav* bottomNav() const { return m_nav; }
    double fade() const { return m_fade.value(); }
    // The coach went back to the application (its lifecycle's resumed transition): the current
    // week again, no selected day, the month closed.
    void onResumed();
    // The last plan flow started (tests await it).
    Task<void> planOn(std::optional<DateTime> day);
    // The tour host once this screen started the welcome tour or the discover tip, else none.
    ShowcaseWithDismiss* tour() const;
    // The tour's stop keys: the hero, the bar, the discover destination, the lesson card.
    static const QString heroKey, navigationKey, discoverKey, tutorialKey;

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    struct Inputs;
    void buildGreeting(const Inputs& in);
    void buildClaim(const Inputs& in);
    void buildTutorialCard(const Inputs& in);
    void buildHero(const Inputs& in);
    void buildAgenda(const Inputs& in);
    void buildPlays(const Inputs& in);
    void buildMessageCard(const Inputs& in);
    void push(const QString& location);
    void go(const QString& location);
    void openSession(const ScheduledSession& session);
    void editSession(const ScheduledSession& session);
    void newPlay();
    void startGuidedFirstPlay();
    Task<void> skipGuide();
    DateTime now() const;
    Task<void> afterArrival();
    void startTour(bool welcome);
    Task<void> offerDiscoverTip();
    bool lessonCardShows() const;

    routing::AppRouter* m_router;
    bool m_tourRequested;
    std::optional<DateTime> m_selectedDay;
    bool m_monthOpen = false;
    AnimationController m_fade { kFadeDuration };
    Subscription m_fadeTick;
    // The application's lifecycle: only a return to the resumed state counts.
    Subscription m_lifecycle;
    bool m_resumed = true;
    QScrollArea* m_scroll = nullptr;
    AppBottomNav* m_nav = nullptr;
    CoachHomeCard* m_hero = nullptr;
    // The coming-up row shown, with the selected day and the number of sessions it was made for.
    QPointer<ComingUpRow> m_agendaRow;
    std::optional<int> m_agendaDay;
    std::size_t m_agendaCount = 0;
    ShowcaseWithDismiss* m_showcase = nullptr;
    bool m_tourStarted = false;
    bool m_arrived = false;
    std::unique_ptr<HomeSections> m_sections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // What the discover tip waits on while the tutorial completion flags are read.
    std::optional<Completer<void>> m_completionLoaded;
};

} // namespace velmora
