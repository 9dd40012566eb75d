#include "presentation/screens/team/study/plan_study_screen.h"

#include "presentation/routing/leave_keys.h"

#include "presentation/providers/team/access/team_strategy_open_flow.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/providers/team/study/study_session.h"
#include "presentation/providers/team/study/study_swipe_hint_seen.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/widgets/gamification/achievement_widgets.h"
#include "presentation/widgets/team/comment_thread_sheet.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"
#include "presentation/widgets/team/study/flow/study_flow_pages.h"
#include "presentation/widgets/team/study/study_feed_card.h"
#include "presentation/widgets/team/study/study_feed_pager.h"
#include "presentation/widgets/team/study/study_overview.h"

#include "domain/analytics/analytics_events.h"

#include "data/providers/gamification/gamification_state.h"
#include "data/providers/team/team_members.h"

#include "core/analytics/analytics_service.h"
#include "core/async/scheduler.h"
#include "core/async/unhandled_error.h"
#include "core/platform/app_lifecycle.h"
#include "core/text.h"

#include <algorithm>
#include <cstdlib>

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

std::vector<StudyFeedPage> studyFeedPages(bool includeSummary, bool checkPagesHidden,
    const StudyRoute& route, const ExerciseSessionState& check)
{
    std::vector<StudyFeedPage> pages;
    for (std::size_t i = 0; i < route.stops().size(); ++i)
        pages.push_back({ StudyFeedPage::Kind::route, int(i) });
    if (check.source == ExerciseSessionSource::studyCheck && check.started && !checkPagesHidden)
        for (std::size_t k = 0; k < check.steps.size(); ++k)
            pages.push_back({ StudyFeedPage::Kind::check, int(k) });
    if (includeSummary)
        pages.push_back({ StudyFeedPage::Kind::summary, 0 });
    return pages;
}

std::optional<int> feedNeighbour(const std::vector<StudyFeedPage>& pages, int index, int delta)
{
    if (index < 0 || index >= int(pages.size()))
        return std::nullopt;
    if (pages[std::size_t(index)].kind == StudyFeedPage::Kind::check)
        return std::nullopt;
    const int next = index + delta;
    if (next < 0 || next >= int(pages.size()))
        return std::nullopt;
    return next;
}

PlanStudyScreen::PlanStudyScreen(state::ProviderContainer& container, routing::AppRouter* router,
    QString planId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_planId(std::move(planId))
{
    setObjectName(QStringLiteral("plan-study"));
    setAccessibleName(QStringLiteral("plan-study"));
    setFocusPolicy(Qt::StrongFocus);
    state::ProviderContainer* held = &container;
    const QString id = m_planId;
    m_lifecycle = AppLifecycle::instance().observe([held, id](AppLifecycleState state) {
        held->notifier(studySessionProvider(id))->onLifecycle(state);
    });
    // The plan's completion asks the profile again after the last answer, so its achievements
    // may come in once the summary already shows: they are shown there as they come.
    listen(pendingCelebrationsProvider,
        [this](const auto&, const std::vector<gamification::AchievementDefinition>& queued) {
            if (queued.empty() || !m_pager || m_current < 0 || m_current >= int(m_pages.size())
                || m_pages[std::size_t(m_current)].kind != StudyFeedPage::Kind::summary)
                return;
            gamification::AchievementCelebrationMixin::showPendingCelebrations(*this);
        });
    // Every way back closes the open feed first; on the overview it leaves the screen.
    routing::setBackAction(*this, [this] {
        if (m_pager)
            closeFeed();
        else
            leave();
    });
    rebuildNow();
}

PlanStudyScreen::~PlanStudyScreen()
{
    *m_alive = false;
}

void PlanStudyScreen::afterFrame(std::function<void(PlanStudyScreen&)> step)
{
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([alive, this, step = std::move(step)] {
        if (alive.expired())
            return;
        step(*this);
    });
}

void PlanStudyScreen::showBody(QWidget* body)
{
    if (m_body && m_body != body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_body->setParent(this);
    m_body->setGeometry(rect());
    m_body->show();
}

QWidget* PlanStudyScreen::messagePage(const QString& message)
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(studyIcon(StudyIcons::menuBook, 48, page, 0x99FFFFFF), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* text = studyLabel(message, 16, 400, page);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(16);
    auto* back = new QPushButton(studyText("study.backToHome"), page);
    back->setProperty("buttonKind", QStringLiteral("tonal"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] { leave(); });
    routing::markBackControl(back);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

void PlanStudyScreen::rebuild()
{
    clearWatches();
    const auto study = watch(planStudyProvider(m_planId));
    const auto showOnce = [this](const QString& kind, const std::function<QWidget*()>& make) {
        if (m_bodyKind == kind && m_body)
            return;
        m_bodyKind = kind;
        showBody(make());
    };
    const auto loading = [this] {
        auto* page = new QWidget(this);
        page->setAccessibleName(QStringLiteral("loading"));
        auto* centre = new QVBoxLayout(page);
        centre->addWidget(new BusyRing(36, 4, page), 0, Qt::AlignCenter);
        return page;
    };
    if (study.hasError() && !study.isLoading()) {
        showOnce(QStringLiteral("missing"),
            [this] { return messagePage(studyText("training.planNotFound")); });
        return;
    }
    if (!study.hasValue()) {
        showOnce(QStringLiteral("loading"), loading);
        return;
    }
    const PlanStudy& plan = *study.value();
    if (plan.entries.empty()) {
        showOnce(QStringLiteral("empty"),
            [this] { return messagePage(studyText("study.noStrategiesInPlan")); });
        return;
    }
    const auto route = watch(studyRouteProvider(m_planId));
    if (!route.hasValue()) {
        showOnce(QStringLiteral("loading"), loading);
        return;
    }
    if (!m_opened) {
        m_opened = true;
        track(analytics::StudyOpened());
    }
    const auto session = watch(studySessionProvider(m_planId));
    std::optional<PlanStudyProgress> progress;
    if (session.hasValue())
        progress = *session.value();
    const StudyStage stage
        = progress ? progress->standingOver(studyKeysOf(plan)).stage : StudyStage::toStudy;
    m_plan = plan.plan;
    if (m_pager) {
        buildFeed(*route.value(), progress, stage);
        return;
    }
    m_bodyKind = QStringLiteral("overview");
    m_route = *route.value();
    m_progress = progress;
    m_stage = stage;
    const StudyRoute shown = *route.value();
    showBody(new StudyOverview(
        container(), m_planId, plan.plan, shown, progress, stage,
        [this](int stop) { openFeed(stop); },
        [this, shown, progress, stage] {
            if (stage == StudyStage::finished)
                openFeed(0);
            else if (stage == StudyStage::toCheck)
                startCheck();
            else
                openFeed(shown.resumeStop(progress ? &*progress : nullptr));
        },
        [this] { leave(); }, this));
}

void PlanStudyScreen::buildFeed(
    const StudyRoute& route, const std::optional<PlanStudyProgress>& progress, StudyStage stage)
{
    m_check = watch(exerciseSessionProvider(m_planId));
    m_coach = watch(isTeamCoachProvider);
    watch(studyViewTurnedProvider);
    m_route = route;
    m_progress = progress;
    m_stage = stage;
    ++m_generation;
    m_pages = studyFeedPages(stage == StudyStage::finished, m_checkHidden, route, m_check);
    m_current = std::clamp(m_current, 0, std::max(0, int(m_pages.size()) - 1));
    const QString planId = m_planId;
    const int generation = m_generation;
    m_pager->setPages(
        int(m_pages.size()),
        [this, planId, generation](int index) -> QString {
            if (index < 0 || index >= int(m_pages.size()))
                return {};
            const StudyFeedPage& page = m_pages[std::size_t(index)];
            if (page.kind == StudyFeedPage::Kind::summary)
                return QStringLiteral("summary_%1").arg(generation);
            if (page.kind == StudyFeedPage::Kind::check) {
                const auto& step = m_check.steps[std::size_t(page.index)];
                return QStringLiteral("check_") + planId + QLatin1Char('_')
                    + step.exercise.seed.id();
            }
            const StudyStop& stop = *m_route->stops()[std::size_t(page.index)];
            if (stop.kind() == StudyStop::Kind::play)
                return QStringLiteral("study_") + planId + QLatin1Char('_')
                    + QString::number(static_cast<const PlayStop&>(stop).index());
            if (stop.kind() == StudyStop::Kind::gate)
                return QStringLiteral("gate_%1").arg(generation);
            return QStringLiteral("stop_%1").arg(page.index);
        },
        [this](int index, QWidget* parent) { return buildPage(index, parent); });
    if (m_pager->currentPage() != m_current && !m_pager->isMoving())
        m_pager->jumpTo(m_current);
    // The bar: the current step, and the arrows to the neighbours.
    const StudyStep* currentStep = nullptr;
    if (m_current < int(m_pages.size())) {
        const StudyFeedPage& page = m_pages[std::size_t(m_current)];
        if (page.kind == StudyFeedPage::Kind::route) {
            const StudyStop* stop = route.stops()[std::size_t(page.index)].get();
            if (stop->kind() == StudyStop::Kind::play || stop->kind() == StudyStop::Kind::freeStep)
                currentStep = static_cast<const StudyStep*>(stop);
        }
    }
    m_bar->setState(route, progress, currentStep);
    const auto previous = feedNeighbour(m_pages, m_current, -1);
    const auto next = feedNeighbour(m_pages, m_current, +1);
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    if (previous)
        onPrevious = [this, page = *previous] { goToPage(page); };
    if (next)
        onNext = [this, page = *next] { goToPage(page); };
    m_nav->setActions(onPrevious, onNext);
    updatePlaces();
    placeFeed();
}

QWidget* PlanStudyScreen::buildPage(int index, QWidget* parent)
{
    if (index < 0 || index >= int(m_pages.size()) || !m_route)
        return nullptr;
    const StudyFeedPage page = m_pages[std::size_t(index)];
    const int64_t stepCount = int64_t(m_route->steps().size());
    StudyFlowActions actions;
    actions.jumpTo = [this](int to) { jumpToPage(to); };
    actions.startCheck = [this] { startCheck(); };
    actions.toSummary = [this] {
        for (std::size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].kind == StudyFeedPage::Kind::summary)
                goToPage(int(i));
    };
    if (m_coach)
        actions.skipCheck = [this] { skipCheck(); };
    actions.backToSession = [this] { closeFeed(); };
    if (m_router)
        actions.askAboutSession = [this, router = m_router] {
            CommentThreadSheet::show(this, container(), *router,
                ThreadAnchor { QStringLiteral("plan"), m_planId, std::nullopt })
                .then([](const Task<void>& done) { (void)done.error(); });
        };
    if (page.kind == StudyFeedPage::Kind::summary)
        return new StudySummaryPage(
            container(), m_planId, *m_plan, *m_route, m_check, actions, parent);
    if (page.kind == StudyFeedPage::Kind::check) {
        const int k = page.index;
        const ExerciseStep& step = m_check.steps[std::size_t(k)];
        state::ProviderContainer* held = &container();
        const QString planId = m_planId;
        auto* view = new ExerciseStepView(
            step, k, int64_t(m_check.steps.size()),
            [held, planId](exercises::ExerciseAnswer answer, int64_t ms) {
                return held->notifier(exerciseSessionProvider(planId))->answer(answer, ms);
            },
            [this] { advanceCheck(); }, parent);
        view->setObjectName(QStringLiteral("study-check-page"));
        view->setLeadFrame(m_check.leadFrameFor(k));
        view->setTurned(container().read(studyViewTurnedProvider));
        view->setActive(index == m_current);
        if (m_router)
            view->setOnAskCoach(askCoachAboutPlay(this, container(), *m_router,
                step.item.item.teamStrategy.id(), step.exercise.seed.frame));
        QStringList context;
        if (const PlayStop* play = m_route->playOf(step.exercise.seed.itemKey)) {
            if (play->block())
                context << trimText(play->block()->title());
            const auto item = container().read(studyItemProvider({ m_planId, play->index() }));
            if (item.hasValue())
                context << trimText(item.value()->strategy.name());
        }
        context.removeAll(QString());
        view->setContextLine(context.join(QStringLiteral(" · ")));
        return view;
    }
    const auto& stop = m_route->stops()[std::size_t(page.index)];
    switch (stop->kind()) {
    case StudyStop::Kind::section:
        return new StudySectionPage(container(), m_planId,
            std::static_pointer_cast<const SectionStop>(stop), stepCount, parent);
    case StudyStop::Kind::freeStep:
        return new StudyFreeStepPage(container(), m_planId,
            std::static_pointer_cast<const FreeStepStop>(stop), stepCount, parent);
    case StudyStop::Kind::gate:
        return new StudyGatePage(
            container(), m_planId, *m_route, m_progress, m_stage, actions, parent);
    case StudyStop::Kind::play: {
        const auto& play = static_cast<const PlayStop&>(*stop);
        StudyFeedCard::Inputs inputs;
        inputs.planId = m_planId;
        inputs.entryIndex = play.index();
        inputs.stepLabel = studyText("study.flow.stepOf",
            { { QStringLiteral("n"), play.number() }, { QStringLiteral("total"), stepCount } });
        inputs.block = play.block();
        inputs.isFirstStep = !m_route->steps().empty() && m_route->steps().front().get() == &play;
        inputs.isCurrent = index == m_current;
        // Built during a turn: a neighbour of the page turned to is ready when the turn ends.
        inputs.isNeighbour = std::abs(index - m_current) == 1
            || (m_pager && std::abs(index - m_pager->targetPage()) == 1);
        if (m_router) {
            routing::AppRouter* router = m_router;
            QPointer<QWidget> context(this);
            inputs.openEditor = [router, context](TeamStrategy play, QString returnRoute,
                                    std::optional<QString> presetId) -> Task<void> {
                return TeamStrategyOpenFlow::open(*router, context.data(), std::move(play),
                    std::move(returnRoute), std::move(presetId));
            };
            state::ProviderContainer* held = &container();
            inputs.openQuestions
                = [router, context, held](QString teamStrategyId, int64_t keyframe) -> Task<void> {
                if (!context)
                    return Task<void>::ready();
                return CommentThreadSheet::show(context.data(), *held, *router,
                    ThreadAnchor {
                        QStringLiteral("strategy"), std::move(teamStrategyId), keyframe });
            };
        }
        return new StudyFeedCard(container(), inputs, parent);
    }
    }
    return nullptr;
}

void PlanStudyScreen::updatePlaces()
{
    if (!m_pager)
        return;
    for (int i = std::max(0, m_current - 2); i <= m_current + 2 && i < int(m_pages.size()); ++i) {
        QWidget* page = m_pager->pageAt(i);
        if (auto* card = dynamic_cast<StudyFeedCard*>(page))
            card->setPlace(i == m_current, std::abs(i - m_current) == 1);
        else if (auto* step = dynamic_cast<ExerciseStepView*>(page))
            step->setActive(i == m_current);
    }
}

void PlanStudyScreen::openFeed(int page)
{
    if (!m_pager) {
        m_feed = new QWidget(this);
        m_feed->setObjectName(QStringLiteral("study-feed"));
        m_pager = new StudyFeedPager(m_feed);
        m_pager->setOnPageChanged([this](int settled) { onPageChanged(settled); });
        // A swipe goes where the arrow keys go: never away from a question of the check.
        m_pager->setSwipeNeighbour(
            [this](int, int delta) { return feedNeighbour(m_pages, m_current, delta); });
        m_pager->setOnSwipe([this](int page) { goToPage(page); });
        m_closeFeed = new QToolButton(m_feed);
        setStudyIconFace(m_closeFeed, StudyIcons::close, 24);
        m_closeFeed->setToolTip(studyText("study.flow.backToSession"));
        m_closeFeed->setAccessibleName(studyText("study.flow.backToSession"));
        m_closeFeed->setStyleSheet(QStringLiteral("color: white; border: none;"));
        m_closeFeed->setFixedSize(36, 36);
        connect(m_closeFeed, &QToolButton::clicked, this, [this] { closeFeed(); });
        m_bar = new StudyProgressBar(*m_route, m_progress, nullptr, m_feed);
        m_nav = new StudyFeedNav(m_feed);
        m_bodyKind = QStringLiteral("feed");
        showBody(m_feed);
    }
    m_current = page;
    m_checkHidden = true;
    rebuildNow();
    m_pager->jumpTo(page);
    setFocus();
}

void PlanStudyScreen::closeFeed()
{
    if (!m_pager)
        return;
    container().notifier(studySessionProvider(m_planId))->finishCurrent();
    m_pager = nullptr;
    m_bar = nullptr;
    m_nav = nullptr;
    m_closeFeed = nullptr;
    m_feed = nullptr;
    m_bodyKind.clear();
    rebuildNow();
}

void PlanStudyScreen::goToPage(int page)
{
    if (m_pager)
        m_pager->animateTo(page);
}

void PlanStudyScreen::jumpToPage(int page)
{
    if (!m_pager) {
        openFeed(page);
        return;
    }
    m_pager->jumpTo(page);
}

void PlanStudyScreen::onPageChanged(int page)
{
    m_current = page;
    Task<void> marking = container().notifier(studySwipeHintSeenProvider)->markSeen();
    (void)marking;
    rebuildNow();
    land(page);
}

void PlanStudyScreen::land(int index)
{
    if (index < 0 || index >= int(m_pages.size()) || !m_route)
        return;
    const auto session = container().notifier(studySessionProvider(m_planId));
    const StudyFeedPage page = m_pages[std::size_t(index)];
    if (page.kind == StudyFeedPage::Kind::route) {
        const StudyStop& stop = *m_route->stops()[std::size_t(page.index)];
        if (stop.kind() == StudyStop::Kind::play) {
            Task<void> visible = session->onPageVisible(static_cast<const PlayStop&>(stop).index());
            (void)visible;
            return;
        }
        session->finishCurrent();
        if (stop.kind() == StudyStop::Kind::freeStep) {
            Task<void> seen = session->markSeen(static_cast<const FreeStepStop&>(stop).step().id());
            (void)seen;
        }
        return;
    }
    session->finishCurrent();
    if (page.kind == StudyFeedPage::Kind::summary) {
        gamification::AchievementCelebrationMixin::showPendingCelebrations(*this);
        if (!m_checkHidden) {
            afterFrame([](PlanStudyScreen& screen) {
                if (!screen.m_pager)
                    return;
                screen.m_checkHidden = true;
                screen.m_current = int(screen.m_route->stops().size());
                screen.rebuildNow();
                screen.m_pager->jumpTo(screen.m_current);
            });
        }
    }
}

void PlanStudyScreen::startCheck()
{
    if (!m_pager && m_route)
        openFeed(int(m_route->stops().size()) - 1);
    Task<void> starting = container().notifier(exerciseSessionProvider(m_planId))->startCheck();
    std::weak_ptr<bool> alive = m_alive;
    starting.then([alive, this](const Task<void>& done) {
        // A failure is the application's to report; the feed stays where it is.
        if (const std::exception_ptr error = done.error()) {
            reportUnhandledError(error);
            return;
        }
        if (alive.expired())
            return;
        m_checkHidden = false;
        rebuildNow();
        afterFrame([](PlanStudyScreen& screen) {
            if (screen.m_route)
                screen.goToPage(int(screen.m_route->stops().size()));
        });
    });
}

void PlanStudyScreen::advanceCheck()
{
    Task<void> moving = container().notifier(exerciseSessionProvider(m_planId))->next();
    std::weak_ptr<bool> alive = m_alive;
    moving.then([alive, this](const Task<void>& done) {
        if (const std::exception_ptr error = done.error()) {
            reportUnhandledError(error);
            return;
        }
        if (alive.expired())
            return;
        const int64_t s = container().read(exerciseSessionProvider(m_planId)).index;
        afterFrame([s](PlanStudyScreen& screen) {
            if (screen.m_route)
                screen.goToPage(int(screen.m_route->stops().size()) + int(s));
        });
    });
}

void PlanStudyScreen::skipCheck()
{
    Task<void> skipping = container().notifier(studySessionProvider(m_planId))->skipCheck();
    std::weak_ptr<bool> alive = m_alive;
    skipping.then([alive, this](const Task<void>& done) {
        if (alive.expired() || done.error())
            return;
        afterFrame([](PlanStudyScreen& screen) {
            for (std::size_t i = 0; i < screen.m_pages.size(); ++i)
                if (screen.m_pages[i].kind == StudyFeedPage::Kind::summary)
                    screen.goToPage(int(i));
        });
    });
}

void PlanStudyScreen::leave()
{
    container().notifier(studySessionProvider(m_planId))->finishCurrent();
    if (m_router)
        leaveScreen(*m_router);
}

void PlanStudyScreen::keyPressEvent(QKeyEvent* event)
{
    if (!m_pager) {
        HolderWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Down
        || key == Qt::Key_PageDown) {
        const int delta = (key == Qt::Key_Up || key == Qt::Key_PageUp) ? -1 : 1;
        if (const auto to = feedNeighbour(m_pages, m_current, delta))
            goToPage(*to);
        event->accept();
        return;
    }
    HolderWidget::keyPressEvent(event);
}

void PlanStudyScreen::placeFeed()
{
    if (!m_feed)
        return;
    m_feed->setGeometry(rect());
    m_pager->setGeometry(m_feed->rect());
    m_pager->lower();
    const int y = 6;
    m_closeFeed->move(8, y);
    const int navWidth = m_nav->isVisible() ? m_nav->sizeHint().width() : 0;
    m_nav->setGeometry(width() - 8 - navWidth, y, navWidth, 36);
    const int barLeft = 8 + 36 + 8;
    const int barRight = width() - 8 - navWidth - (navWidth ? 8 : 0);
    m_bar->setGeometry(barLeft, y + 16, std::max(40, barRight - barLeft), 4);
    m_closeFeed->raise();
    m_bar->raise();
    m_nav->raise();
}

void PlanStudyScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    if (m_body)
        m_body->setGeometry(rect());
    placeFeed();
}

void PlanStudyScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(StudyFlowTheme::surface));
}

void PlanStudyScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("plan-study"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
            QWidget* parent) -> QWidget* {
            return new PlanStudyScreen(router.container(), &router,
                arguments.value(QStringLiteral("planId")).toString(), parent);
        });
}

} // namespace velmora
