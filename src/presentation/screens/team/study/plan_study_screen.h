#pragma once

#include "presentation/providers/team/exercises/exercise_session.h"
#include "presentation/widgets/holder_widget.h"

#include "domain/planning/study_route.h"

#include "core/subscription.h"

#include <QString>

#include <optional>
#include <vector>

class QToolButton;

namespace velmora {

namespace routing {
class AppRouter;
}

class StudyFeedNav;
class StudyFeedPager;
class StudyProgressBar;

// One page of the study feed: a stop of the route, a question of the check, or the summary.
struct StudyFeedPage {
    enum class Kind { route, check, summary };
    Kind kind = Kind::route;
    int index = 0; // the stop's or the question's; 0 for the summary
    friend bool operator==(const StudyFeedPage&, const StudyFeedPage&) = default;
};

// A route page per stop, then, while a study check runs and its pages are not hidden, a page
// per question, then the summary when it is included.
std::vector<StudyFeedPage> studyFeedPages(bool includeSummary, bool checkPagesHidden,
    const StudyRoute& route, const ExerciseSessionState& check);
// The page `delta` away, or none from outside the pages, from a question, or past an end.
std::optional<int> feedNeighbour(const std::vector<StudyFeedPage>& pages, int index, int delta);

// "/study/:planId": a team plan's overview, then its vertical study feed (sections, one card per
// play, free steps, the gate), the check inside the feed and the summary. Paging drives the
// plan's study session: it starts and ends each play's view and marks free steps seen. A back
// request (Escape) while the feed is open closes the feed first. UI thread.
class PlanStudyScreen : public HolderWidget {
public:
    PlanStudyScreen(state::ProviderContainer& container, routing::AppRouter* router, QString planId,
        QWidget* parent = nullptr);
    ~PlanStudyScreen() override;

    static void registerRoute();

    bool feedOpen() const { return m_pager != nullptr; }
    int currentPage() const { return m_current; }
    const std::vector<StudyFeedPage>& pages() const { return m_pages; }
    StudyFeedPager* pager() const { return m_pager; }
    QWidget* body() const { return m_body; }
    StudyFeedNav* feedNav() const { return m_nav; }

    void openFeed(int page);
    void closeFeed();
    void goToPage(int page);
    void jumpToPage(int page);
    void startCheck();
    void leave();

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showBody(QWidget* body);
    QWidget* messagePage(const QString& message);
    void buildFeed(const StudyRoute& route, const std::optional<PlanStudyProgress>& progress,
        StudyStage stage);
    QWidget* buildPage(int index, QWidget* parent);
    void onPageChanged(int page);
    void land(int page);
    void placeFeed();
    void updatePlaces();
    void advanceCheck();
    void skipCheck();
    void afterFrame(std::function<void(PlanStudyScreen&)> step);

    routing::AppRouter* m_router;
    QString m_planId;
    QWidget* m_body = nullptr;
    QWidget* m_feed = nullptr;
    StudyFeedPager* m_pager = nullptr;
    StudyProgressBar* m_bar = nullptr;
    StudyFeedNav* m_nav = nullptr;
    QToolButton* m_closeFeed = nullptr;
    int m_current = 0;
    bool m_checkHidden = true;
    std::vector<StudyFeedPage> m_pages;
    bool m_opened = false;
    int m_generation = 0;
    // What the feed's pages were built from at the last rebuild.
    std::optional<StudyRoute> m_route;
    std::optional<PlanStudyProgress> m_progress;
    StudyStage m_stage = StudyStage::toStudy;
    ExerciseSessionState m_check;
    bool m_coach = false;
    std::optional<TrainingPlan> m_plan;
    QString m_bodyKind;
    Subscription m_lifecycle;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
