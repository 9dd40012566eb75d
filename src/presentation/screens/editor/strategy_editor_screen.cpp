/*
 * Hosts the strategy editor as one full-window screen: it stacks the canvas body, app bar,
 * banners, tutorial layer and busy overlays, and passes input on to StrategyEditorState, which
 * holds the editor's mode. The state calls back through the host methods, and stateChanged leads
 * to applyState, which reads the flags afresh and then lays the children out. Loading starts with
 * the first show event, not in the constructor. Dialogs and other waits are coroutines or tasks,
 * so a handler that goes on after one first checks that the screen is still shown. Navigation goes
 * through the router when there is one and otherwise through a plain callback.
 */
#include "presentation/screens/editor/strategy_editor_screen.h"

#include "domain/analytics/analytics_events.h"
#include "domain/editor/global_object_scale.h"
#include "domain/neighbours/video_transport.h"
#include "presentation/widgets/common/help_button.h"

#include "presentation/dialogs/editor/editor_dialogs.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/editor_view_tracking.h"
#include "presentation/screens/editor/flows/editor_flows_binding.h"
#include "presentation/screens/editor/flows/quick_reaction_app_bar.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/app_bar/overflow_actions.h"
#include "presentation/widgets/editor/app_bar/save_error_banner.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/editor_help_tooltip.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/tutorial/editor_tutorial_mount.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"

#include "domain/document/live_document.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/video/tutorial_reference_videos.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"

#include "core/analytics/analytics_service.h"
#include "core/numbers.h"
#include "i18n/locale_settings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// The slide, the banners, the swipe strip and the help tooltip are all placed from this height, so
// it must match the geometry given to the bar in layoutChildren.
constexpr int kAppBarHeight = 56;
constexpr char32_t kExpandMore = 0xE313;

// The overlays over the whole screen while a play loads and while the editor cleans up.
class ScreenOverlay final : public QWidget {
public:
    enum class Kind { loading, cleaning };
    ScreenOverlay(Kind kind, QWidget* parent)
        : QWidget(parent)
        , m_kind(kind)
        , m_ring(new BusyRing(40, 4, this))
    {
        // The cleaning overlay paints a dark veil in every theme, so its ring is white; the
        // loading overlay keeps the ring's own colour.
        if (kind == Kind::cleaning)
            m_ring->setColor(Qt::white);
    }
    void setText(const QString& text)
    {
        // The text is painted by hand, so a change shows only after a repaint is asked for.
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const bool loading = m_kind == Kind::loading;
        // Loading covers the screen with the theme's surface colour, while cleaning lays black at
        // 138 of 255, about 54 percent, over it so the editor still shows through.
        painter.fillRect(rect(), loading ? theme.scheme.surface : QColor(0, 0, 0, 138));
        const QPointF centre = ringCentre();
        QColor ink = loading ? theme.scheme.onSurface : QColor(Qt::white);
        if (loading)
            ink.setAlphaF(0.7);
        painter.setPen(ink);
        painter.setFont(theme.texts.titleMedium.font());
        // The text starts 24 px under the ring: 20 is half of the 40 px ring. In an overlay 600 px
        // high the ring's centre is at y 280, so the text's top is at 324.
        painter.drawText(
            QRectF(0, centre.y() + 20 + 24, width(), 40), Qt::AlignHCenter | Qt::AlignTop, m_text);
    }
    // An ignored press would travel on to the parent screen, where the mouse's back button leaves
    // the editor. Accepting it here stops that while an overlay is up.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void resizeEvent(QResizeEvent*) override
    {
        // The ring takes its preferred size first, because the move below subtracts half of that
        // size. With a 40 by 40 hint in an 800 by 600 overlay, the centre (400, 280) gives a top
        // left corner of (380, 260).
        m_ring->setGeometry(QRect(QPoint(0, 0), m_ring->sizeHint()));
        m_ring->move((ringCentre() - QRectF(m_ring->rect()).center()).toPoint());
    }

private:
    // Sits 20 px above the middle to leave room for the text below. Painting and ring placement
    // both use it, so the two stay aligned.
    QPointF ringCentre() const { return { width() / 2.0, height() / 2.0 - 20 }; }

    Kind m_kind;
    BusyRing* m_ring;
    QString m_text;
};

// The strip at the top while the app bar is hidden: a swipe down on it brings the bar back.
class SwipeStrip final : public QWidget {
public:
    // Keeps a reference to the state, which must therefore be alive whenever the strip handles a
    // mouse event.
    SwipeStrip(StrategyEditorState& state, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
    {
        setObjectName(QStringLiteral("app_bar_swipe_strip"));
    }

protected:
    // Fades the accent from 20 percent at the top edge to nothing at the bottom, so the strip has
    // no hard lower border over the canvas.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor accent = editorAccent(currentTheme());
        QLinearGradient gradient(0, 0, 0, height());
        QColor top = accent;
        top.setAlphaF(0.2);
        QColor bottom = accent;
        bottom.setAlphaF(0.0);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillRect(rect(), gradient);
        QColor chevron = accent;
        chevron.setAlphaF(0.6);
        paintIcon(painter, QRectF(width() / 2.0 - 12, 8, 24, 24), kExpandMore, chevron, 24);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepted for every button, so a press on the strip does not also reach the screen
        // beneath it; only the left button starts a drag.
        event->accept();
        if (event->button() == Qt::LeftButton) {
            m_speed.start(event->position().y());
            m_state.appBarDragStart(event->position().y());
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        // Moves feed the speed measurement alone. The state hears of the drag twice, at press and
        // at release: a pull from y 10 to y 60 reaches it as start 10, then end 60 with the
        // velocity, and the state decides what that means.
        if (event->buttons() & Qt::LeftButton)
            m_speed.move(event->position().y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_state.appBarDragEnd(event->position().y(), m_speed.velocity());
    }

private:
    StrategyEditorState& m_state;
    DragSpeed m_speed;
};

// Refusals on the editor's orange, failures on its red.
SnackLook snackLookOf(EditorSnack::Tone tone)
{
    // The plain tone leaves the switch and takes the default look below, as would any value
    // without a case of its own.
    switch (tone) {
    case EditorSnack::Tone::orange:
        return editorSnackLook(SnackColors::orange);
    case EditorSnack::Tone::red:
        return editorSnackLook(SnackColors::red);
    case EditorSnack::Tone::plain:
        break;
    }
    return editorSnackLook();
}

// Ends a task chain whose outcome nobody waits for: the error is read and dropped, so callers that
// need to tell the user about a failure must do so inside the task itself.
void ignoreFailure(const Task<void>& done)
{
    (void)done.error();
}

} // namespace

// Members are initialised in the order of their declaration, so m_state has to be declared ahead
// of m_body and m_swipeStrip, whose initialisers dereference it. The state receives this screen as
// its host while the screen is still being built, which is why m_appBar starts as null and
// applyState tests it.
StrategyEditorScreen::StrategyEditorScreen(state::ProviderContainer& container,
    StrategyEditorParameters parameters, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_state(std::make_unique<StrategyEditorState>(container, std::move(parameters), *this))
    , m_router(router)
    , m_body(new EditorBody(container, *m_state, this))
    , m_appBar(nullptr)
    , m_banner(new SaveErrorBanner(container, this))
    , m_swipeStrip(new SwipeStrip(*m_state, this))
    , m_loading(new ScreenOverlay(ScreenOverlay::Kind::loading, this))
    , m_cleaning(new ScreenOverlay(ScreenOverlay::Kind::cleaning, this))
{
    setObjectName(QStringLiteral("strategy_editor_screen"));
    // The parameters were moved into the state, so from here on they are read from there and not
    // from the constructor's argument.
    const StrategyEditorParameters& p = m_state->parameters();
    // A tutorial also runs in a sandbox, but it has its own layer and gets no banner offering to
    // save a copy.
    if (p.sandbox && !p.tutorialId) {
        auto* banner = new QWidget(m_body);
        banner->setObjectName(QStringLiteral("sandbox_banner"));
        banner->setAutoFillBackground(true);
        const AppTheme& theme = currentTheme();
        // The theme's tertiary-container pair: the accent's tint over the surface and the
        // accent made readable on it.
        QPalette palette = banner->palette();
        palette.setColor(QPalette::Window, SchemeAccentX::accentContainer(theme.scheme));
        palette.setColor(QPalette::WindowText, SchemeAccentX::onAccentContainer(theme.scheme));
        banner->setPalette(palette);
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(16, 6, 12, 6);
        row->setSpacing(10);
        auto* flask = new IconLabel(ShellIcons::science, 20, banner);
        flask->setColor(SchemeAccentX::onAccentContainer(theme.scheme));
        row->addWidget(flask);
        row->addWidget(new QLabel(editorText("defaults.sandboxBanner"), banner), 1);
        auto* save = new QPushButton(editorText("defaults.saveCopy"), banner);
        save->setCursor(Qt::PointingHandCursor);
        save->setProperty("buttonKind", QStringLiteral("tonal"));
        row->addWidget(save);
        // Whether a copy was made is not used here; the empty continuation only ends the chain.
        QObject::connect(save, &QPushButton::clicked, this,
            [this] { m_state->saveSandboxCopy().then([](const Task<bool>&) {}); });
        m_sandboxBanner = banner;
    }

    if (p.isSandboxTutorial())
        m_tutorialLayer = mountEditorTutorialLayer(
            container, this, p.tutorialId, [this](const QString& location) { go(location); });
    // Only this lesson needs a video to work with, so the guidance is followed for it alone;
    // askForLessonVideo then picks the right step.
    if (p.isSandboxTutorial() && p.tutorialId == QStringLiteral("pace_animation"))
        listen(tutorialGuidanceProvider,
            [this](const auto&, const std::optional<TutorialGuidanceState>& guidance) {
                askForLessonVideo(guidance);
            });

    EditorAppBar::Callbacks callbacks;
    callbacks.back = [this] {
        // The bar is hidden in the 3D view, so only the leave keys press its back control
        // there: like the back gesture they step back to the 2D view first.
        if (m_state->perspectiveOn()) {
            // The first back press in the 3D view is spent on returning to 2D; a second one goes
            // through onBackPressed.
            m_state->togglePerspectiveView();
            return;
        }
        m_state->onBackPressed().then(ignoreFailure);
    };
    callbacks.toolbar.deleteSelection = [this] { m_state->deleteSelectedObjects(); };
    callbacks.toolbar.undo = [this] { m_state->undo().then(ignoreFailure); };
    callbacks.toolbar.redo = [this] { m_state->redo().then(ignoreFailure); };
    callbacks.toolbar.exitPresentation = [this] { m_state->togglePresentationMode(); };
    callbacks.toolbar.zoomFit = [this] { m_state->zoomFitToScreen(); };
    callbacks.toolbar.zoomHalfField = [this] { m_state->fitHalfFieldToScreen(); };
    // Asked for on demand and not stored, so the toolbar sees the width and mode of the moment.
    // That is why a resize has to refresh the toolbar.
    callbacks.toolbar.inputs = [this] {
        ToolbarInputs inputs;
        inputs.activityId = m_state->strategyActivityId();
        inputs.windowWidth = width();
        inputs.presentationMode = m_state->isPresentationMode();
        return inputs;
    };
    callbacks.entries = [this] { return overflowEntries(); };
    callbacks.header = [this] {
        // Without an activity id, or with one the registry does not know, the subtitle stays the
        // general word alone; otherwise the activity's name follows after a dot.
        const auto activity = m_state->strategyActivityId()
            ? ActivityRegistry::instance().tryGet(*m_state->strategyActivityId())
            : nullptr;
        QString subtitle = editorText("general.strategy");
        if (activity)
            subtitle += QStringLiteral(" · ") + activity->displayName();
        return std::pair { m_state->strategyName().value_or(editorText("general.strategy")),
            subtitle };
    };
    callbacks.headerLeading
        = [this] { return overflowHeaderThumbnail(m_state->strategyActivityId()); };
    callbacks.menuSelected = [this](const QString& id) { handleMenuAction(id); };
    m_appBar = new EditorAppBar(container, std::move(callbacks), this);
    // Frame mode, sharing and the quick reaction's own app bar.
    m_flows = std::make_unique<EditorFlowsBinding>(container, *m_state, *this, this);
    if (m_state->parameters().isQuickReaction) {
        // The callbacks below keep this plain pointer into m_flows, so they are valid only until
        // the destructor resets it.
        EditorFlows* flows = &m_flows->flows();
        m_quickReactionBar = new QuickReactionAppBar(
            [flows] { flows->launch(flows->confirmDiscardQuickReaction()); },
            [flows] { flows->showQuickPublishDialog(); }, this);
        // Leaving by the state's own route asks the same discard question as the bar's button, so
        // neither way out skips it.
        m_state->setQuickReactionLeave(
            [flows] { flows->launch(flows->confirmDiscardQuickReaction()); });
    }
    // Vertical swipes over the bar hide it; its buttons keep their own presses.
    m_appBar->installEventFilter(this);

    listen(
        transformStateProvider, [this](const auto&, const auto&) { m_state->onViewportChanged(); });
    // What a lesson waits for that no single control reports: the size of every object, and
    // a play's first video.
    listen(globalObjectScaleProvider, [this](const std::optional<double>& previous, double next) {
        // The first notification has no previous value and is not a change by the user, so it is
        // not reported.
        if (previous && *previous != next)
            m_state->reportToTutorial(QStringLiteral("globalSizeChanged"));
    });
    listen(videoReferenceProvider,
        [this](const std::optional<std::optional<VideoReference>>& previous,
            const std::optional<VideoReference>& next) {
            // The outer optional is empty on the first notification, the inner one when the play
            // had no video. Going from none to a video is reported, and so is a first notification
            // that already carries one; swapping one video for another is not.
            if (next && (!previous || !*previous))
                m_state->reportToTutorial(QStringLiteral("videoReferenceLinked"));
            // The layout depends only on whether there is a video, not on which one, so a swap
            // does not need a new layout.
            if (next.has_value() != (previous && previous->has_value()))
                layoutChildren();
        });
    // Brings the widgets in line with the state once before anything is shown; everything
    // applyState touches has to exist by this point.
    applyState();
}

void StrategyEditorScreen::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // The load begins once the screen is part of a shown window: its steps stop when it is not.
    if (!m_started) {
        // Set before start(), so a later show event, or one that arrives during start(), does not
        // begin the load a second time.
        m_started = true;
        m_state->start();
    }
}

// Tears down from the outside in: first the slide ticker, then the provider listeners, so that
// neither calls into a half-destroyed screen. The flows binding works on the state and goes before
// the state is disposed.
StrategyEditorScreen::~StrategyEditorScreen()
{
    m_appBarSlide.cancel();
    unwatchAll();
    m_flows.reset();
    m_state->dispose();
}

void StrategyEditorScreen::registerRoutes()
{
    // One factory serves all three routes; what sets them apart comes from the arguments, through
    // the parameters made from them.
    const auto factory = [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
                             QWidget* parent) -> QWidget* {
        return new StrategyEditorScreen(router.container(),
            StrategyEditorParameters::fromArguments(arguments), &router, parent);
    };
    routing::AppRouter::setScreenFactory(QStringLiteral("strategy-editor"), factory);
    routing::AppRouter::setScreenFactory(QStringLiteral("strategy-editor-with-id"), factory);
    routing::AppRouter::setScreenFactory(QStringLiteral("quick-reaction"), factory);
}

// Puts these functions in place of the two sandbox dialogs. An empty function brings the matching
// dialog back, since the ask methods test for it.
void StrategyEditorScreen::setSandboxAnswers(
    std::function<Task<std::optional<QString>>(const QString&)> name,
    std::function<Task<std::optional<bool>>()> leave)
{
    m_askName = std::move(name);
    m_askLeave = std::move(leave);
}

QString StrategyEditorScreen::loadingOverlayText() const
{
    // ScreenOverlay is local to this source file, so the member is held under a base type. The
    // cast holds because the constructor fills m_loading with a ScreenOverlay; applyState relies
    // on the same for both overlays.
    return static_cast<ScreenOverlay*>(m_loading)->text();
}

QWidget* StrategyEditorScreen::canvasArea() const
{
    return m_body->canvas();
}

// Listens in on the bar's mouse events to measure a swipe, with the same start, move and end steps
// as the swipe strip. It consumes nothing itself: every event goes on to the base class, whose
// answer is returned.
bool StrategyEditorScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_appBar) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_appBarSpeed.start(mouse->position().y());
                m_state->appBarDragStart(mouse->position().y());
            }
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton)
                m_appBarSpeed.move(mouse->position().y());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_state->appBarDragEnd(mouse->position().y(), m_appBarSpeed.velocity());
        }
    }
    return HolderWidget::eventFilter(watched, event);
}

void StrategyEditorScreen::keyPressEvent(QKeyEvent* event)
{
    // The desktop's back gesture: the Back key or the mouse's back button.
    if (event->key() == Qt::Key_Back) {
        // Returning without the base call leaves the event accepted, so a parent widget does not
        // handle the same back key again.
        m_state->handleBackGesture();
        return;
    }
    HolderWidget::keyPressEvent(event);
}

void StrategyEditorScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        m_state->handleBackGesture();
        return;
    }
    HolderWidget::mousePressEvent(event);
}

// ---- host

void StrategyEditorScreen::revealSelectionWhenPanelSettles()
{
    m_body->revealSelectionWhenPanelSettles();
}

QSizeF StrategyEditorScreen::windowSize() const
{
    // The size of the whole top-level window, which can be larger than this screen when it is
    // embedded.
    const QWidget* top = window();
    return top ? QSizeF(top->size()) : QSizeF(size());
}

Task<bool> StrategyEditorScreen::checkAndApplyUpdateBeforeOpening(const QString& strategyId)
{
    // The state exists before the flows binding and outlives it in the destructor, so a call in
    // either gap gets an immediate false.
    if (!m_flows)
        return Task<bool>::ready(false);
    return m_flows->flows().checkAndApplyUpdateBeforeOpening(strategyId);
}

bool StrategyEditorScreen::isMounted() const
{
    // Asks about the window, not this widget: the answer is true while the window has not been
    // hidden, even if the screen itself is covered.
    return window() && !window()->isHidden();
}

void StrategyEditorScreen::stateChanged()
{
    applyState();
}

void StrategyEditorScreen::showSnack(const EditorSnack& snack)
{
    AppSnack::of(this).show(snackLookOf(snack.tone), snack.text, std::nullopt, snack.duration);
}

void StrategyEditorScreen::showSnackAt(const EditorSnack& snack, QPoint margins)
{
    AppSnack::of(this).show(snackLookOf(snack.tone).at(margins.x(), margins.y()), snack.text,
        std::nullopt, snack.duration);
}

// With neither a router nor a navigation callback the request is dropped without a sign; leave and
// pop behave the same way.
void StrategyEditorScreen::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
    else if (m_navigation)
        m_navigation(QStringLiteral("go"), location);
}

void StrategyEditorScreen::leave(const QString& fallback)
{
    // Pops when there is a page to return to, and otherwise goes to the fallback, so a screen
    // opened directly by its location still has a way out. The navigation callback gets the
    // fallback and has to make that choice itself.
    if (m_router) {
        const routing::Navigator* navigator = m_router->navigator();
        if (navigator && navigator->canPop())
            m_router->pop();
        else
            m_router->go(fallback);
    } else if (m_navigation) {
        m_navigation(QStringLiteral("leave"), fallback);
    }
}

void StrategyEditorScreen::pop()
{
    if (m_router)
        m_router->pop();
    else if (m_navigation)
        m_navigation(QStringLiteral("pop"), QString());
}

Task<std::optional<QString>> StrategyEditorScreen::askSandboxName(const QString& initial)
{
    if (m_askName)
        return m_askName(initial);
    return showSandboxNameDialog(this, initial);
}

Task<std::optional<bool>> StrategyEditorScreen::askSaveSandboxCopy()
{
    if (m_askLeave)
        return m_askLeave();
    return showSandboxLeaveDialog(this);
}

// ---- view

void StrategyEditorScreen::rebuild()
{
    applyState();
}

// Safe to repeat: it derives everything from the current state and keeps no record of what
// changed. The order matters in places, as the slide and the tooltip must be settled before
// layoutChildren places them.
void StrategyEditorScreen::applyState()
{
    // The state can report a change while the constructor is still running; there is nothing to
    // update until the bar exists, and the constructor ends with its own call.
    if (!m_appBar)
        return;
    const StrategyEditorState& s = *m_state;
    m_appBar->setReadOnly(s.readOnly());
    m_appBar->toolbar()->refresh();
    static_cast<ScreenOverlay*>(m_loading)->setText(s.loadingText());
    m_loading->setVisible(s.isLoading());
    static_cast<ScreenOverlay*>(m_cleaning)->setText(editorText("fieldEditor.cleaningUp"));
    m_cleaning->setVisible(s.isExiting());
    if (s.showHelpTooltip() && !m_helpTooltip) {
        m_helpTooltip = new EditorHelpTooltip([this] { m_state->dismissHelpTooltip(); }, this);
        m_helpTooltip->show();
    } else if (!s.showHelpTooltip() && m_helpTooltip) {
        // The dismissal can come from the tooltip's own callback, so deleting it at once could
        // destroy an object whose code is still running. The pointer is cleared right away so that
        // layoutChildren no longer uses it.
        m_helpTooltip->deleteLater();
        m_helpTooltip = nullptr;
    }
    slideAppBar(s.appBarState() == AppBarState::shown);
    // The strip is offered only where the bar was swiped away. Fullscreen, frame mode and the 3D
    // view also do without the bar, but pulling it back is not the way out of them.
    m_swipeStrip->setVisible(s.appBarState() == AppBarState::hidden && !s.isFullscreen()
        && !s.isFrameMode() && !s.isPerspectiveOn());
    layoutChildren();
    m_body->applyState();
    // layoutChildren has already done this, but before the body took over the new state; the
    // second call uses the canvas as it is now.
    if (m_flows)
        m_flows->mountFrameComposer(m_body->canvas());
}

void StrategyEditorScreen::slideAppBar(bool shown)
{
    // The offset is the bar's y position: 0 when shown, -56 when it is fully above the top edge.
    const double target = shown ? 0.0 : -double(kAppBarHeight);
    // A slide under way is not turned round. It runs to its end and then compares itself with the
    // state again, so a change made meanwhile is caught up on, not lost. The exact comparison
    // works because the end of a slide stores the target itself.
    if (m_appBarOffset == target || m_appBarSlide.isActive())
        return;
    const double from = m_appBarOffset;
    const QPointer<StrategyEditorScreen> self(this);
    // The ticker is not a child of the screen, so the guarded pointer ends a tick that comes after
    // the screen has gone.
    m_appBarSlide = Scheduler::current().startTicker([self, from, target](auto elapsed) {
        if (!self)
            return;
        // Progress is capped at 1, so a late tick cannot carry the bar past its target.
        const double t = std::min(1.0, elapsed.count() / 300000.0);
        // Eases in and out. Hiding from 0 to -56, t of 0.25 gives 0.125 and an offset of -7, while
        // t of 0.75 gives 0.875 and an offset of -49.
        const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        self->m_appBarOffset = from + (target - from) * eased;
        if (t >= 1.0) {
            // The cancel must come before the new call, which would otherwise see an active slide
            // and return without following the latest state.
            self->m_appBarSlide.cancel();
            self->m_appBarOffset = target;
            self->slideAppBar(self->m_state->appBarState() == AppBarState::shown);
        }
        self->layoutChildren();
    });
}

// Sets every child's geometry and then the stacking order. It runs on each tick of the slide as
// well as on resizes and state changes, so it must stay cheap and must not start a slide itself.
void StrategyEditorScreen::layoutChildren()
{
    const int w = width();
    const int h = height();
    m_body->setGeometry(0, 0, w, h);
    int top = 0;
    if (m_sandboxBanner) {
        const int bannerTop = m_state->appBarState() == AppBarState::shown ? kAppBarHeight : 0;
        // The banner is a child of m_body, yet screen coordinates fit it because the body starts
        // at 0, 0 with the screen's full size. It follows the state's bar flag, not the sliding
        // offset, so it jumps to its place while the bar glides.
        m_sandboxBanner->setGeometry(0, bannerTop, w, m_sandboxBanner->sizeHint().height());
        top = bannerTop + m_sandboxBanner->height();
    }
    m_body->setAreaTop(top);
    m_appBar->setGeometry(0, int(std::round(m_appBarOffset)), w, kAppBarHeight);
    // Frame mode has neither app bar nor save error banner: the framing's own row decides.
    const bool framing = m_state->isFrameMode();
    // In fullscreen the bar stays visible until its offset reaches -56, so that it can be seen
    // sliding out. The quick reaction has its own bar, and then this one is hidden but still
    // supplies the geometry.
    m_appBar->setVisible(!framing && !m_quickReactionBar
        && (!m_state->isFullscreen() || m_appBarOffset > -kAppBarHeight));
    if (m_quickReactionBar) {
        m_quickReactionBar->setGeometry(m_appBar->geometry());
        m_quickReactionBar->setVisible(!framing);
        m_quickReactionBar->raise();
    }
    m_banner->setSuppressed(framing);
    // A narrow editor shows a play's video in a sheet under the app bar: the banner and the help
    // tooltip stand below it.
    const bool videoSheet = w < 600 && container().read(videoReferenceProvider).has_value();
    // The sheet shifts the banner only while the app bar is shown. In a 500 px wide editor with a
    // video the banner's top is then at 92, otherwise at 56.
    const int bannerShift = videoSheet && m_state->appBarState() == AppBarState::shown ? 36 : 0;
    // The banner shows and hides itself with the save status: its place is kept ready.
    m_banner->setGeometry(0, kAppBarHeight + bannerShift, w,
        m_banner->hasHeightForWidth() ? m_banner->heightForWidth(w)
                                      : m_banner->sizeHint().height());
    m_swipeStrip->setGeometry(0, 0, w, kAppBarHeight + 20);
    if (m_helpTooltip) {
        // The card itself 16 from the right and 16 below the bar; its shadow reaches past.
        const QSize size = m_helpTooltip->sizeHint();
        const QMargins shadow = EditorHelpTooltip::shadowMargins();
        // With a width of 800, a shadow of 8 on the right and a hint 300 wide, x is 492: the
        // widget ends at 792 and the card inside it at 784, which is 16 from the edge.
        m_helpTooltip->setGeometry(w - 16 + shadow.right() - size.width(),
            kAppBarHeight + 16 + (videoSheet ? 44 : 0) - shadow.top(), size.width(), size.height());
    }
    m_loading->setGeometry(rect());
    m_cleaning->setGeometry(rect());
    // Each raise puts a widget above those raised before it, so the sequence is the stacking order
    // from the body upwards. The two overlays come last because they have to cover everything,
    // tutorial and framing included.
    m_body->lower();
    m_swipeStrip->raise();
    m_appBar->raise();
    m_banner->raise();
    if (m_helpTooltip)
        m_helpTooltip->raise();
    if (m_tutorialLayer)
        m_tutorialLayer->raiseWithGuidance();
    if (m_flows)
        m_flows->mountFrameComposer(m_body->canvas());
    m_loading->raise();
    m_cleaning->raise();
}

void StrategyEditorScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    layoutChildren();
    if (m_appBar)
        m_appBar->toolbar()->refresh();
}

void StrategyEditorScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentTheme().scaffoldBackground);
}

// ---- menu

std::vector<ItemAction> StrategyEditorScreen::overflowEntries() const
{
    // Gathers what the menu depends on each time it is asked for, so the entries match the play,
    // team and width of that moment. It needs m_flows, which the constructor creates only after
    // the bar that holds this callback.
    const StrategyEditorParameters& p = m_state->parameters();
    OverflowContext context;
    context.playerView = p.playerView();
    context.presentationMode = m_state->isPresentationMode();
    context.sandbox = p.sandbox;
    context.quickReaction = p.isQuickReaction;
    context.previewShown = p.previewStrategy.has_value();
    // The flows are asked about a saved preview only when one is shown; without a preview the
    // answer is false.
    context.previewSaved = context.previewShown && m_flows->flows().previewSavedNow();
    context.templateId = p.isTemplateId();
    context.tutorialId = p.tutorialId;
    context.windowWidth = width();
    // The current team, as its port tells it: a writer shares, a play it holds is updated.
    const EditorFlows& flows = m_flows->flows();
    context.canShareToTeam = flows.canShareToTeam();
    context.hasTeamCopy = context.canShareToTeam && flows.teamStrategyId().has_value();
    context.isTeamPlayer = flows.isTeamPlayer();
    // Before a play is loaded there is no document, and the flags read from it keep their
    // defaults.
    if (const auto map = m_state->document()) {
        const auto metadata = map->find("metadata");
        if (metadata != map->end() && metadata->is_object())
            context.hasAuthoredViewerFrame = metadata->contains("viewer_frame_width");
        // The flag comes from another member's row: one of another type is no flag.
        context.teamCopyPlay = isTeamCopy(*map);
        const auto video = map->find("videoReference");
        // The key alone is not enough: a reference stored as null or as another type counts as no
        // video.
        context.hasVideoReference = video != map->end() && video->is_object();
    }
    context.hasViewTracker = m_state->viewTracking().tracking();
    context.isTeamPlayer = context.hasViewTracker && m_flows->flows().isTeamPlayer();
    std::vector<ItemAction> entries = overflowActions(context);
    m_flows->applyAvailability(entries);
    return entries;
}

// Records the choice and tells the lesson before acting on it, so both also hear of entries that
// the flows handle. The flows get the first say, and only ids they decline reach the chain below;
// an id unknown to both does nothing more.
void StrategyEditorScreen::handleMenuAction(const QString& id)
{
    if (const auto event = analytics::EditorMenuAction::tryFrom(id))
        track(*event);
    tellLesson(container(), AutoAdvanceCondition::menuActionSelected, id);
    if (m_flows->handleMenuAction(id))
        return;
    if (id == QStringLiteral("shortcuts")) {
        showShortcuts().then(ignoreFailure);
    } else if (id == QStringLiteral("settings")) {
        showSnack({ editorText("fieldEditor.editorSettings"), EditorSnack::Tone::plain,
            std::chrono::milliseconds(4000) });
    } else if (id == QStringLiteral("properties")) {
        showSnack({ editorText("fieldEditor.strategyProperties"), EditorSnack::Tone::plain,
            std::chrono::milliseconds(4000) });
    } else if (id == QStringLiteral("presentation_mode")) {
        m_state->togglePresentationMode();
    } else if (id == QStringLiteral("link_video")) {
        showLinkVideo().then(ignoreFailure);
    } else if (id == QStringLiteral("export_json")) {
        showJsonExport().then(ignoreFailure);
    } else if (id == QStringLiteral("needs_clarification")) {
        askForClarification().then(ignoreFailure);
    } else if (id == QStringLiteral("help")) {
        // The editor's own topic, selected in the help centre, and the opening recorded.
        if (m_router) {
            openHelpCentre(*m_router, HelpSource::editor, FaqCategory::editorTools);
        } else if (m_navigation) {
            // Without a router the opening is recorded here and the location is handed to the
            // navigation callback.
            track(analytics::HelpCentreOpened(HelpSource::editor, FaqCategory::editorTools));
            m_navigation(QStringLiteral("push"),
                helpCentreLocation(HelpSource::editor, FaqCategory::editorTools));
        }
    }
}

Task<void> StrategyEditorScreen::askForClarification()
{
    if (!m_state->viewTracking().tracking())
        co_return;
    // Taken before the first wait. After each co_await the screen may have gone, so it is tested
    // before any member is used again.
    const StillShown shown = stillShown();
    const std::optional<QString> question = co_await showClarificationDialog(this);
    // No value means the dialog was dismissed, and nothing is sent.
    if (!question || !shown)
        co_return;
    Task<bool> asking = m_state->viewTracking().markNeedsClarification(*question);
    const bool sent = co_await asking;
    if (!shown)
        co_return;
    showSnack(
        { editorText(sent ? "fieldEditor.feedbackSentToCoach" : "fieldEditor.failedToSendFeedback"),
            EditorSnack::Tone::plain, std::chrono::milliseconds(4000) });
}

Task<void> StrategyEditorScreen::showShortcuts()
{
    co_await showKeyboardShortcutsDialog(this);
}

// Opens the link dialog unasked, at most once per screen, when the lesson reaches its link step
// and the play has no video yet. Guidance changes that fail a test leave the flag alone, so a
// later one can still qualify.
void StrategyEditorScreen::askForLessonVideo(const std::optional<TutorialGuidanceState>& guidance)
{
    if (m_askedLessonVideo || !guidance || !guidance->isActive() || guidance->isCompleted())
        return;
    const TutorialStepDefinition* step = guidance->current();
    if (!step || step->id != QStringLiteral("read_links"))
        return;
    if (VideoReferenceNotifier(container().notifier(currentStrategyProvider)).reference())
        return;
    // Set when the dialog is queued, not when it opens, so further guidance changes before the
    // event loop runs do not queue another.
    m_askedLessonVideo = true;
    // Not from inside the guidance's own change.
    const StillShown shown = stillShown();
    // The queued call is dropped if this object is destroyed first, and the token covers a screen
    // that still exists but is no longer shown.
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            if (shown)
                showLinkVideo().then(ignoreFailure);
        },
        Qt::QueuedConnection);
}

Task<void> StrategyEditorScreen::showLinkVideo()
{
    const StillShown shown = stillShown();
    VideoReferenceNotifier video(container().notifier(currentStrategyProvider));
    const std::optional<VideoReference> current = video.reference();
    LinkVideoRequest request;
    if (current)
        request.currentUrl = current->url();
    // A sample is offered only in this lesson and only while no video is linked. An unset tutorial
    // id compares as unequal, so ordinary editing skips this, and an activity without a sample
    // leaves the fields empty.
    if (!current && m_state->parameters().tutorialId == QStringLiteral("customize_objects")) {
        const QString language
            = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
        if (const auto sample
            = TutorialReferenceVideos::forActivity(m_state->strategyActivityId(), language)) {
            request.sampleUrl = sample->url();
            request.sampleTitle = sample->title;
            request.sampleChannel = sample->channel;
        }
    }
    const std::optional<QString> answer = co_await showLinkVideoDialog(this, request);
    // A dismissed dialog gives no value and changes nothing, unlike an empty answer, which removes
    // the video below.
    if (!answer || !shown)
        co_return;
    const QString link = answer->trimmed();
    // Fetched again after the wait, so the link goes to the notifier that is current when the
    // dialog closes and not to the one read before it opened.
    VideoReferenceNotifier after(container().notifier(currentStrategyProvider));
    // The answer is trimmed first, so one made only of spaces also clears the reference.
    if (link.isEmpty()) {
        after.clear();
        co_return;
    }
    if (!after.setUrl(link))
        showSnack({ editorText("fieldEditor.videoReference.invalidUrl"), EditorSnack::Tone::plain,
            std::chrono::milliseconds(3000) });
}

Task<void> StrategyEditorScreen::showJsonExport()
{
    const auto map = m_state->document();
    if (!map) {
        showSnack({ editorText("fieldEditor.noStrategyLoaded"), EditorSnack::Tone::plain,
            std::chrono::milliseconds(2000) });
        co_return;
    }
    JsonExportRequest request;
    request.strategy = *map;
    request.isDark = currentTheme().isDark();
    // The live view is an extra to the export. If reading it throws, the dialog still opens with
    // the play alone, and because liveViewport is assigned last it is either complete or not set.
    try {
        const auto manager = container().read(transformManagerProvider);
        const TransformState& view = manager->state();
        // The pan is converted with the current scale into the field's normalised terms, so the
        // exported numbers do not depend on the screen's pixels.
        const QPointF normalized
            = manager->coordinateSystem()->panOffsetToFieldNormalized(view.panOffset, view.scale);
        Json live = Json::object();
        live["zoom"] = view.scale;
        live["pan_normalized_x"] = normalized.x();
        live["pan_normalized_y"] = normalized.y();
        live["rotation"] = view.rotationAngle;
        request.liveViewport = live;
    } catch (...) {
    }
    co_await showJsonExportDialog(this, std::move(request));
}

} // namespace velmora
