/*
 * Assembles the editor's layers and keeps them in step with StrategyEditorState and the watched
 * providers. applyState() makes, drops or feeds the layers, then calls layoutBody() and publishes
 * the chrome to the state. layoutBody() takes its rectangles from EditorBodyRules, and the order
 * of its raise() calls is the stacking order. The rail strip and the panel column move through
 * animated values whose callbacks place them; the branch sheet follows its own motion. Input goes
 * the other way: swipes, drags and buttons call the state or a controller, and the layout follows
 * from the change they make.
 */
#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/branch_sheet.h"
#include "presentation/screens/editor/editor_types.h"
#include "presentation/widgets/common/drag_speed.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/video/video_top_sheet_widget.h"

#include "domain/document/live_document.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/live_document.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/painting/viewer_frame.h"
#include "presentation/screens/editor/frame/frame_composer.h"
#include "presentation/screens/editor/strategy_editor_state.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/editor_panel_handle.h"
#include "presentation/widgets/editor/chrome/panel_motion.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/editor/zoom/editor_zoom_menu.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/field_editor/framing_overlays.h"
#include "presentation/widgets/field_editor/perspective_view_widget.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/tutorial/branch_view_guidance.h"

#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/scheduler.h"

#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

constexpr int kBodyAppBarHeight = 56;

// Ends the duplicate and delete commands of the header: a failure is read and dropped, and nothing
// is shown for it.
void ignoreStripFailure(const Task<void>& done)
{
    (void)done.error();
}

// Turns an empty match into no value, so that updateLegend() has a single test for whether there
// is anything to label.
std::optional<std::vector<QString>> matchedCodes(const PositionMatch& match)
{
    if (match.isEmpty())
        return std::nullopt;
    return match.positionCodes;
}

// A transparent area whose horizontal drags are swipes handed to the state; every pointer event
// on it stays there.
class SwipeArea : public QWidget {
public:
    using Start = void (StrategyEditorState::*)(double);
    using End = void (StrategyEditorState::*)(double, double);
    // The two member functions choose which of the state's gestures this area drives: the rail's
    // for RailStrip, the panel's for PanelColumn. The state is held by reference and must outlive
    // the area.
    SwipeArea(StrategyEditorState& state, Start start, End end, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_start(start)
        , m_end(end)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // The start is told at the press, before any movement, so a plain click also arrives as a
    // start and an end. The x is in the area's own coordinates.
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        m_speed.start(event->position().x());
        (m_state.*m_start)(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->buttons() & Qt::LeftButton)
            m_speed.move(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            (m_state.*m_end)(event->position().x(), m_speed.velocity());
    }
    // QWidget's own handler would pass a double click on to mousePressEvent() and so start another
    // swipe.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    // Accepted so that it does not travel on to the parent widget.
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    StrategyEditorState& m_state;
    Start m_start;
    End m_end;
    DragSpeed m_speed;
};

} // namespace

// ---- rail strip

// The strip also watches the rail it holds: a press on a tool button stays the button's until the
// pointer has moved sideways far enough to be a swipe; from then on the swipe is the strip's and
// the button is let go without a tap.
class EditorBody::RailStrip final : public SwipeArea {
public:
    RailStrip(StrategyEditorState& state, QWidget* parent)
        : SwipeArea(
            state, &StrategyEditorState::railDragStart, &StrategyEditorState::railDragEnd, parent)
        , m_state(state)
    {
        setObjectName(QStringLiteral("rail_strip"));
    }

protected:
    // The rail is made with the strip as its parent, so it arrives here. Whatever it adds later is
    // caught as ChildAdded in eventFilter(), because the rail is watched by then.
    void childEvent(QChildEvent* event) override
    {
        SwipeArea::childEvent(event);
        if (event->added())
            watch(event->child());
    }
    // Returning true keeps the event from the watched widget. Only followButton() does so;
    // everything else on the rail goes on undisturbed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            watch(static_cast<QChildEvent*>(event)->child());
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return followButton(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    // A sideways move shorter than the least counting swipe stays part of a tap.
    static constexpr double swipeSlop = 5.0;

    // Covers the object and all widgets below it. Other objects, such as layouts, are passed over,
    // as they get no mouse events. Watching a widget twice does no harm: Qt keeps one entry per
    // filter object.
    void watch(QObject* object)
    {
        if (!object->isWidgetType())
            return;
        object->installEventFilter(this);
        for (QObject* child : object->children())
            watch(child);
    }
    // Follows one left press from its start on a child to its release. Until the slop is passed
    // the events go through and the button behaves as usual; after that moves and releases are
    // eaten here and the state gets a rail drag instead. The result tells eventFilter() whether to
    // eat the event.
    bool followButton(QWidget* target, QMouseEvent* event)
    {
        // The release that letGo() sends comes through this same filter. It must reach the button,
        // and must not end the swipe that has just begun.
        if (m_lettingGo)
            return false;
        // Events come from different buttons, each with its own origin; going through the global
        // position gives one x, measured from the strip's left edge as in SwipeArea.
        const double x = mapFromGlobal(event->globalPosition()).x();
        if (event->type() == QEvent::MouseButtonPress) {
            // A press during a swipe does not move the swipe's starting point. The button still
            // gets each press, so it can show itself pressed.
            if (event->button() == Qt::LeftButton && !m_swiping) {
                m_pressX = x;
                m_speed.start(x);
            }
            return false;
        }
        if (!m_pressX)
            return false;
        if (event->type() == QEvent::MouseMove) {
            if (!(event->buttons() & Qt::LeftButton))
                return false;
            // With a press at 40, a move to 44 is still part of a tap; a move to 45 begins the
            // swipe.
            if (!m_swiping && std::abs(x - *m_pressX) < swipeSlop)
                return false;
            m_speed.move(x);
            // The state is told the place of the press, not the current one, so the first few
            // pixels count towards the swipe. This block runs once per swipe, as the flag is set
            // before the button is let go.
            if (!m_swiping) {
                m_swiping = true;
                m_state.railDragStart(*m_pressX);
                letGo(target, event);
            }
            return true;
        }
        // Another mouse button released in the middle of a swipe is eaten but does not end it.
        if (event->button() != Qt::LeftButton)
            return m_swiping;
        // Both fields are cleared before the state is called, so the strip is ready for a new
        // press whatever that call sets off. A swipe's real release is eaten, because the button
        // had its release from letGo() already.
        const bool swiped = std::exchange(m_swiping, false);
        m_pressX.reset();
        if (swiped)
            m_state.railDragEnd(x, m_speed.velocity());
        return swiped;
    }
    // A release far outside the button ends its press (and any long press) without a tap.
    void letGo(QWidget* target, const QMouseEvent* event)
    {
        const QPointF away(-1e6, -1e6);
        // The button tests the release against its own rectangle, so a point a million pixels away
        // cannot count as a tap.
        QMouseEvent release(QEvent::MouseButtonRelease, away, target->mapToGlobal(away),
            Qt::LeftButton, Qt::NoButton, event->modifiers());
        // sendEvent() runs the handler before it returns, so the flag covers just this one
        // release.
        m_lettingGo = true;
        QApplication::sendEvent(target, &release);
        m_lettingGo = false;
    }

    StrategyEditorState& m_state;
    // Has a value only while a left press that began on a child of the strip is followed. A press
    // on the bare strip goes through SwipeArea, which keeps its own speed.
    std::optional<double> m_pressX;
    bool m_swiping = false;
    bool m_lettingGo = false;
    DragSpeed m_speed;
};

// ---- properties panel column

// The handle over the open panel's left edge: a drag resizes the panel, a tap closes it.
class EditorBody::HandleArea final : public QWidget {
public:
    HandleArea(EditorBody& body, QWidget* parent)
        : QWidget(parent)
        , m_body(body)
    {
        setObjectName(QStringLiteral("properties_panel_handle"));
        setCursor(Qt::SizeHorCursor);
        setToolTip(editorText("fieldEditor.hideProperties"));
        m_handle = new EditorPanelHandle(ShellIcons::chevronRight, {},
            editorText("fieldEditor.hideProperties"), Qt::SizeHorCursor, this);
        // The inner handle only draws; its mouse events fall through to this area, which tells
        // drags from taps.
        m_handle->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_handle->setGeometry(rect()); }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        // Global, because the area moves along with the edge it drags: a local x would change by
        // the panel's own movement as well.
        m_pressX = m_lastX = event->globalPosition().x();
        m_dragged = false;
        m_speed.start(m_lastX);
    }
    bool event(QEvent* event) override
    {
        // A drag that loses its grab (a popup, the window going) gets no release: it ends as a
        // cancelled drag, with no speed.
        if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::Hide
            || event->type() == QEvent::WindowDeactivate)
            cancelDrag();
        return QWidget::event(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!(event->buttons() & Qt::LeftButton) || !m_pressX)
            return;
        const double x = event->globalPosition().x();
        // With a press at 500, a move to 498 does nothing. A move to 496 starts the drag and sends
        // a delta of -4, since m_lastX is still the place of the press; the slop is not lost.
        if (!m_dragged && std::abs(x - *m_pressX) < 3.0)
            return;
        m_dragged = true;
        m_speed.move(x);
        const double delta = x - m_lastX;
        m_lastX = x;
        // The state is given steps, not a total, so m_lastX has to advance with every step sent.
        m_body.m_state->panelResizeUpdate(delta);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton || !m_pressX)
            return;
        // Cleared before the state is told: if that call hides this handle, the Hide event finds
        // no press in cancelDrag() and the drag is not ended twice.
        m_pressX.reset();
        // A tap during a drag is no tap.
        if (m_dragged)
            m_body.m_state->panelResizeEnd(m_speed.velocity());
        else
            m_body.m_state->togglePropertiesPanel();
    }

private:
    void cancelDrag()
    {
        // Also the normal case after a finished release, when a late ungrab or hide has nothing
        // left to cancel.
        if (!m_pressX)
            return;
        m_pressX.reset();
        // A press that had not become a drag is dropped without a word: it must not toggle the
        // panel.
        if (std::exchange(m_dragged, false))
            m_body.m_state->panelResizeEnd(0.0);
    }

    EditorBody& m_body;
    EditorPanelHandle* m_handle;
    std::optional<double> m_pressX;
    double m_lastX = 0.0;
    bool m_dragged = false;
    DragSpeed m_speed;
};

// The panel place at the right: the accent edge that frames the open panel, the panel, and the
// hidden panel's handle; horizontal swipes over it open or close the panel.
class EditorBody::PanelColumn final : public SwipeArea {
public:
    PanelColumn(StrategyEditorState& state, QWidget* parent)
        : SwipeArea(state, &StrategyEditorState::panelSwipeStart,
            &StrategyEditorState::panelSwipeEnd, parent)
    {
        setObjectName(QStringLiteral("properties_panel_column"));
    }
    // Only decides whether the accent edge is painted. The column itself stays, since it also
    // holds the hidden panel's handle.
    void setShown(bool shown)
    {
        m_shown = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_shown)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath edge;
        const QRectF box(16, 0, width() - 16, height());
        // The shape runs 16 px past the right side, so its right corners fall outside the column
        // and only the left ones look round. The panel's frame starts at x 17, which leaves one
        // pixel of the accent showing along the left; the 16 px before it belong to the handle.
        edge.addRoundedRect(box.adjusted(0, 0, 16, 0), 16, 16);
        painter.fillPath(edge, EditorChrome::accent(currentTheme().scheme));
    }

private:
    bool m_shown = false;
};

// ---- body

EditorBody::EditorBody(
    state::ProviderContainer& container, StrategyEditorState& state, QWidget* parent)
    : HolderWidget(container, parent)
    , m_state(&state)
    , m_area(new QWidget(this))
{
    setObjectName(QStringLiteral("editor_body"));
    m_area->setObjectName(QStringLiteral("canvas_area"));
    // First, because the insets and the timeline's height are read from the strip and the header.
    mountTimeline();

    m_railStrip = new RailStrip(state, this);
    LateralMenuWidget::Inputs rail;
    rail.menuState = state.lateralMenuState();
    m_rail = new LateralMenuWidget(container, rail, m_railStrip);
    // The rail casts its shadow to the right, over the canvas.
    m_railShadow
        = new PanelShadow(m_rail, this, EditorChrome::editorPanelShadow(QPointF(2, 0)), 16);
    m_railShadow->setShape([this] { return m_rail->panelShape(); });
    // Both animated values end in the same placing, so the strip's position and the rail's width
    // inside it cannot drift apart during a move.
    m_railPlace.onChanged([this] { placeRail(); });
    m_railBoxWidth.onChanged([this] { placeRail(); });
    m_panelWidth.onChanged([this] { placePanelColumn(); });
    m_panelShift.onChanged([this] { placePanelColumn(); });

    EditorZoomMenu::Inputs zoom;
    m_zoom = new EditorZoomMenu(zoom, this);
    m_zoom->setObjectName(QStringLiteral("zoom_menu"));
    m_zoomShadow = new PanelShadow(m_zoom, this, elevationShadow(8), m_zoom->radius());

    auto* legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("position_legend"));
    legend->setAttribute(Qt::WA_TransparentForMouseEvents);
    legend->setAlignment(Qt::AlignCenter);
    m_legend = legend;
    m_legend->hide();

    m_panelColumn = new PanelColumn(state, this);
    auto* hidden = new EditorPanelHandle(
        ShellIcons::chevronLeft, [this] { m_state->togglePropertiesPanel(); },
        editorText("fieldEditor.showProperties"), Qt::PointingHandCursor, m_panelColumn);
    hidden->setObjectName(QStringLiteral("properties_toggle"));
    m_hiddenHandle = hidden;

    // The first callback closes nothing by itself. It changes the controller, whose listener calls
    // layoutBody(), and that runs the sheet's motion down. The second runs when the motion has
    // ended, the third at every step of it.
    m_branchSheet = std::make_unique<BranchSheet>(
        this,
        [this] {
            try {
                this->container().notifier(timelineControllerProvider)->setBranchView(false);
            } catch (...) {
            }
        },
        [this] {
            // Closed all the way: a view opened again is built afresh (its scroll position is
            // kept by the timeline controller).
            if (m_branchView) {
                // Out of the sheet's layout at once: a view opened before the deletion lands
                // takes the whole sheet.
                m_branchSheet->sheet()->layout()->removeWidget(m_branchView);
                // Hidden at once but deleted later. With the pointer cleared, layoutBody() builds
                // a new view at the next opening.
                m_branchView->hide();
                m_branchView->deleteLater();
                m_branchView = nullptr;
            }
        },
        [this] { placeBranchSheet(); });

    // The state hears of a move only when there is a previous value to compare with; the layers
    // are brought up to date either way.
    listen(lateralMenuVisibilityProvider,
        [this](const std::optional<LateralMenuState>& previous, const LateralMenuState& next) {
            if (previous)
                m_state->onLateralMenuMoved(*previous, next);
            applyState();
        });
    // Of all that the timeline's state holds, only these two values change the layout here, so its
    // other changes cost no layout pass.
    listen(timelineControllerProvider,
        [this](const std::optional<TimelineState>& previous, const TimelineState& next) {
            if (!previous || previous->showBranchView() != next.showBranchView()
                || previous->headerCollapsed() != next.headerCollapsed())
                layoutBody();
        });
    listen(isTimelinePlayingProvider,
        [this](const std::optional<bool>& previous, const bool& playing) {
            m_state->onPlaybackChanged(previous.value_or(false), playing);
        });
    // setScrimLeftOut() only stores the flag. Placing the sheet again is what hides or shows the
    // scrim, and raising it puts both back over the other layers.
    listen(branchSpotlightShownProvider, [this](const std::optional<bool>&, const bool& shown) {
        m_branchSheet->setScrimLeftOut(shown);
        placeBranchSheet();
        m_branchSheet->raise();
    });
    m_branchSheet->setScrimLeftOut(container.read(branchSpotlightShownProvider));
    // Last, since the first applyState() uses the header, the rail, the zoom menu, the handles and
    // the branch sheet without testing whether they exist.
    rebuild();
}

// The flag is shared with the canvas's onReady callback, which can still look at it when the body
// is gone and then leaves the state alone. The watches are ended while the members that their
// handlers use are still whole.
EditorBody::~EditorBody()
{
    *m_alive = false;
    unwatchAll();
}

// The chrome is published again because its top is reckoned from where the canvas begins.
void EditorBody::setAreaTop(int top)
{
    if (m_areaTop == top)
        return;
    m_areaTop = top;
    layoutBody();
    m_state->publishChrome(editorChrome());
}

// Replaces the strip, the header and the header's shadow together. The new widgets have no place
// and stay hidden until layoutBody() runs, so a call must be followed by one. The read-only flag
// used is kept in m_timelineReadOnly, which applyState() compares.
void EditorBody::mountTimeline()
{
    // The shadow goes before the header, because it was made for that header and its outline
    // function holds a pointer to it.
    delete m_strip;
    delete m_headerShadow;
    delete m_header;
    m_timelineReadOnly = m_state->readOnly();
    TimelineWidgetOptions strip;
    strip.isReadOnly = m_timelineReadOnly;
    strip.isQuickReaction = m_state->parameters().isQuickReaction;
    strip.onBranchViewChanged = [this](bool) { applyState(); };
    m_strip = new TimelineWidget(container(), std::move(strip), m_area);
    m_strip->setObjectName(QStringLiteral("timeline"));

    TimelineHeaderCommands commands;
    commands.isReadOnly = m_timelineReadOnly;
    commands.isFullscreen = m_state->isFullscreen();
    // The header's frame commands act through the mounted strip.
    commands.onDuplicateFrame = [this] { m_strip->duplicateFrame().then(ignoreStripFailure); };
    commands.onDeleteFrame = [this] { m_strip->deleteFrame().then(ignoreStripFailure); };
    commands.onToggleBranchView = [this] { m_strip->toggleBranchView(); };
    commands.onToggleFullscreen = [this] { m_state->toggleFullscreenAnimation(); };
    commands.onTogglePerspective = [this] { m_state->togglePerspectiveView(); };
    // Keeps its own object name: the lessons find header and strip together by it.
    m_header = new TimelineHeaderWidget(container(), std::move(commands), m_area);
    // The header casts the panel shadow upward, over the canvas.
    m_headerShadow = new PanelShadow(
        m_header, m_area, EditorChrome::editorPanelShadow(QPointF(0, -4), 4.0), 12);
    // Captures this very header, not the member, so the shadow stays tied to the header it was
    // made with.
    m_headerShadow->setOutline([header = m_header] { return header->outline(); });
}

// The old watches are dropped first, so repeated rebuilds do not pile them up.
void EditorBody::rebuild()
{
    clearWatches();
    // Watched so the layers follow them; their values are read where they are used.
    (void)watch(isViewLockedProvider);
    (void)watch(perspectiveViewProvider);
    (void)watch(editorPositionHighlightProvider);
    (void)watch(currentStrategyProvider);
    applyState();
}

// The size rules go by the whole window, which may be larger than the body.
QSizeF EditorBody::windowSize() const
{
    const QWidget* top = window();
    return top ? QSizeF(top->size()) : QSizeF(size());
}

double EditorBody::timelineHeight() const
{
    // The strip's box needs more than the smaller window classes give it; the chrome above
    // follows the strip as it is drawn, so the header and the floating controls never overlap.
    return std::max(
        EditorBodyRules::timelineHeightFor(windowSize()), double(m_strip->minimumHeight()));
}

// With the app bar shown this is 56 + 20 = 76, without it 20.
double EditorBody::editorTopInset() const
{
    return (m_state->appBarState() == AppBarState::shown ? kBodyAppBarHeight : 0) + 20.0;
}

// A collapsed header gives 16 px back: a timeline 200 high makes 226, or 210 when collapsed.
double EditorBody::editorBottomInset() const
{
    const bool collapsed = m_header->headerState() == TimelineHeaderState::collapsed;
    return timelineHeight() - (collapsed ? 16.0 : 0.0) + 26.0;
}

// In a sandbox the canvas area already begins below the app bar, so the bar is not counted a
// second time. A sandbox that runs a tutorial keeps the full inset.
double EditorBody::chromeTop() const
{
    const StrategyEditorParameters& p = m_state->parameters();
    return p.sandbox && !p.tutorialId ? 20.0 : editorTopInset();
}

QWidget* EditorBody::railStrip() const
{
    return m_railStrip;
}

QWidget* EditorBody::panelColumn() const
{
    return m_panelColumn;
}

// Null until applyState() has made the first canvas, so callers have to test it.
FieldEditorWidget* EditorBody::fieldEditor() const
{
    return dynamic_cast<FieldEditorWidget*>(m_canvas);
}

QWidget* EditorBody::buildCanvas()
{
    // Taken when the canvas is built, not when it becomes ready; this is how the state can tell a
    // late answer of an earlier load from the current one.
    const int generation = m_state->loadGeneration();
    const QPointer<EditorBody> self(this);
    StrategyEditorState* state = m_state;
    const std::shared_ptr<bool> alive = m_alive;
    FieldEditorInputs inputs;
    inputs.activityId = state->strategyActivityId();
    inputs.isReadOnly = state->readOnly() || state->isFrameMode();
    inputs.onObjectCreated = [state](const StrategyObject& object) {
        state->reportToTutorial(QStringLiteral("objectCreated"), std::nullopt, object.id());
    };
    inputs.onSelectionChanged = [self, state](const std::vector<QString>& ids) {
        // Clearing the selection is not reported and moves nothing.
        if (ids.empty())
            return;
        state->reportToTutorial(QStringLiteral("objectSelected"), std::nullopt, ids.front());
        // Waits for the frame to end, so that what the selection changes in the panel is laid out
        // before it is measured. The body may be gone by then, hence the guarded pointer.
        Scheduler::current().addPostFrameCallback([self] {
            if (self)
                self->keepSelectionClearOfPropertiesPanel();
        });
    };
    inputs.onObjectMoved = [state] { state->reportToTutorial(QStringLiteral("objectMoved")); };
    inputs.onBallLinked = [state](const QString& playerId) {
        state->reportToTutorial(QStringLiteral("magnetLinkCreated"), playerId);
    };
    // Only the canvas of the current load may end loading; a stale one is ignored by the state.
    inputs.onReady = [alive, state, generation] {
        if (*alive)
            state->onFieldEditorReady(generation);
    };
    auto* canvas = new FieldEditorWidget(container(), std::move(inputs), m_area);
    canvas->setObjectName(QStringLiteral("field_canvas"));
    return canvas;
}

// Gives null when there is no document, when it cannot be read as a play, or when its metadata
// holds no authored frame. Callers treat all three as no outline.
QWidget* EditorBody::buildViewerFrameOutline()
{
    const auto map = m_state->document();
    if (!map)
        return nullptr;
    try {
        const Strategy play = Strategy::fromJson(*map);
        const FieldConfiguration& field = play.fieldConfiguration();
        // The height comes from the field's width in metres times the scale: 68 m at 10 px per
        // metre is 680 px.
        const QSizeF base(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter());
        if (!ViewerFrame::authoredFromMetadata(play.metadata(), base))
            return nullptr;
        // It follows the frame and the play's fit in it from then on.
        auto* outline = new ViewerFrameOutline(container(), base, m_area);
        outline->setObjectName(QStringLiteral("viewer_frame_outline"));
        // The outline covers the whole canvas area and would otherwise take the canvas's input.
        outline->setAttribute(Qt::WA_TransparentForMouseEvents);
        return outline;
    } catch (...) {
        return nullptr;
    }
}

// Brings every layer in line with the state and may run as often as needed: the costly widgets are
// made anew only when the value they were built for has changed. The legend's text and the panel's
// widgets have to be ready before layoutBody(), which measures and places them.
void EditorBody::applyState()
{
    const StrategyEditorState& s = *m_state;
    const bool ready = s.initializationState() == InitializationState::ready;
    // One canvas per load: a new generation replaces it once the state is ready, and until then
    // the old canvas stays.
    if (ready && s.loadGeneration() != m_canvasGeneration) {
        delete m_canvas;
        m_canvasGeneration = s.loadGeneration();
        m_canvas = buildCanvas();
        m_canvas->show();
    }
    // Perspective can be on without a viewpoint player. The 3D widget is then not built and the
    // field canvas stays visible, yet the outline and the panel are still withheld.
    const PerspectiveViewState view = container().read(perspectiveViewProvider);
    const bool perspective = s.isPerspectiveOn() || view.isEnabled;
    const bool perspectiveCanvas = perspective && view.viewpointPlayerId.has_value();
    // The field canvas stays built behind the 3D view, so leaving the view keeps its state.
    if (perspectiveCanvas != (m_perspective != nullptr)) {
        delete m_perspective;
        m_perspective = nullptr;
        if (perspectiveCanvas) {
            m_perspective = new PerspectiveViewWidget(container(), m_area);
            m_perspective->setObjectName(QStringLiteral("perspective_view"));
            m_perspective->show();
        }
    }
    if (m_canvas)
        m_canvas->setVisible(!m_perspective);

    const bool outlineAllowed = !s.isFrameMode() && !s.isFullscreen() && !perspective;
    // Holds only the frame's own metadata values, written out as text. Other edits of the document
    // leave the text equal and the outline in place. An empty text means no outline.
    QString outlineKey;
    if (outlineAllowed && ready) {
        if (const auto map = s.document()) {
            const auto metadata = map->find("metadata");
            if (metadata != map->end() && metadata->is_object()) {
                Json keys = Json::object();
                for (const char* key : { "viewer_frame_center_x", "viewer_frame_center_y",
                         "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" })
                    if (metadata->contains(key))
                        keys[key] = (*metadata)[key];
                if (!keys.empty())
                    outlineKey = QString::fromStdString(keys.dump());
            }
        }
    }
    // The key is stored even if the builder returns null, so metadata that gives no outline is not
    // parsed again at every call, only after a change.
    if (outlineKey != m_outlineFor) {
        delete m_outline;
        m_outline = nullptr;
        m_outlineFor = outlineKey;
        if (!outlineKey.isEmpty()) {
            m_outline = buildViewerFrameOutline();
            if (m_outline)
                m_outline->show();
        }
    }

    // The strip and the header take the read-only flag when made: presentation mode turned on
    // or off makes them anew.
    if (s.readOnly() != m_timelineReadOnly)
        mountTimeline();
    // Sent every time, since mountTimeline() is not run again when only fullscreen changes.
    m_header->setFullscreen(s.isFullscreen());

    // Starts from the inputs in use and overwrites what this body decides, so any other input
    // keeps its value.
    LateralMenuWidget::Inputs rail = m_rail->inputs();
    rail.menuState = s.lateralMenuState();
    rail.isReadOnly = s.readOnly();
    rail.activityId = s.strategyActivityId().value_or(QString());
    rail.isQuickReaction = s.parameters().isQuickReaction;
    rail.onToggle = [this] { m_state->toggleLateralMenu(); };
    // A read-only editor (presentation included) tells the tutorial nothing of its rail.
    rail.onToolPopupOpened = nullptr;
    rail.onToolSelected = nullptr;
    if (!s.readOnly()) {
        rail.onToolPopupOpened
            = [this] { m_state->reportToTutorial(QStringLiteral("toolPopupOpened")); };
        rail.onToolSelected = [this](const QString& toolId) {
            m_state->reportToTutorial(QStringLiteral("toolSelected"), toolId);
        };
    }
    RailTutorialKeys keys;
    keys.drawTool = QStringLiteral("draw_tool");
    keys.arrowTool = QStringLiteral("arrow_tool");
    keys.clearDrawingsTool = QStringLiteral("clear_drawings_tool");
    if (!s.readOnly()) {
        keys.playerTool = QStringLiteral("player_tool");
        keys.selectTool = QStringLiteral("select_tool");
        keys.ballTool = QStringLiteral("ball_tool");
        keys.expandChevron = QStringLiteral("expand_chevron");
        keys.groupedTool = QStringLiteral("grouped_tool");
        keys.zoneTool = QStringLiteral("zone_tool");
        keys.collapseChevron = QStringLiteral("collapse_chevron");
    }
    rail.keys = keys;
    // The callbacks and the tutorial keys are not compared. They differ only with the read-only
    // flag, which is, so a rail whose four values are equal needs no update.
    const bool railChanged = rail.menuState != m_rail->inputs().menuState
        || rail.isReadOnly != m_rail->inputs().isReadOnly
        || rail.activityId != m_rail->inputs().activityId
        || rail.isQuickReaction != m_rail->inputs().isQuickReaction;
    if (railChanged)
        m_rail->setInputs(rail);
    m_rail->setObjectName(s.readOnly() ? QString() : QStringLiteral("lateral_menu"));

    EditorZoomMenu::Inputs zoom;
    zoom.isViewLocked = container().read(isViewLockedProvider);
    zoom.onZoomIn = [this] { m_state->zoomIn(); };
    zoom.onZoomOut = [this] { m_state->zoomOut(); };
    zoom.onToggleLock = [this] { m_state->toggleViewLock(); };
    zoom.onRotate = [this] { m_state->rotateField90(); };
    zoom.onFit = [this] { m_state->zoomFitToScreen(); };
    // Only stored here: the free height for the menu is not known until layoutBody() has worked
    // out the layout, and it passes both on together.
    m_zoomInputs = zoom;

    // Presentation and frame composing begin after the canvas was made: it follows them.
    if (FieldEditorWidget* editor = fieldEditor())
        editor->canvasState().setReadOnly(m_state->readOnly() || m_state->isFrameMode());

    // The legend's text comes before the layout, because layoutBody() takes the label's size from
    // it and hides an empty one.
    updateLegend();
    updatePanel();
    layoutBody();

    m_state->publishChrome(editorChrome());
}

// Gives the margins of the canvas that other layers cover. In frame mode they come from the
// composer's window; if the window or the canvas size is not known yet, the usual rules apply. The
// top is lowered by the area's offset: a chrome of 76 over an area that begins at 40 leaves 36,
// and one that begins at 100 leaves 0.
EdgeInsets EditorBody::editorChrome() const
{
    const StrategyEditorState& s = *m_state;
    // While framing, the viewport's clear part is the framing window itself.
    if (const FrameComposer* composer = s.isFrameMode() ? s.frameComposer() : nullptr) {
        const std::optional<QRectF> window = composer->window();
        const std::optional<QSizeF> canvas = composer->composeCanvasSize();
        if (window && canvas) {
            const QMarginsF m = FrameWindow::chromeFor(*window, *canvas);
            return EdgeInsets { m.left(), m.top(), m.right(), m.bottom() };
        }
    }
    EdgeInsets chrome = EditorBodyRules::editorChrome(QMarginsF(),
        EditorBodyRules::railWidthFor(s.lateralMenuState(), windowSize()),
        s.appBarState() == AppBarState::shown, timelineHeight());
    // The canvas begins below a sandbox banner, which already lies below the app bar: only the
    // part of the bar that reaches into the canvas covers it.
    chrome.top = std::max(0.0, chrome.top - m_areaTop);
    return chrome;
}

// An empty text is the sign for no legend. It results from no match, from a missing port or label
// function, and from any exception on the way.
void EditorBody::updateLegend()
{
    auto* legend = static_cast<QLabel*>(m_legend);
    QString text;
    try {
        const PositionMatch match = container().read(editorPositionHighlightProvider);
        const auto codes = matchedCodes(match);
        const auto ports = container().read(editorBodyPortsProvider);
        if (codes && ports && ports->positionLegendLabel) {
            QString activity;
            if (const auto map = m_state->document(); map && map->is_object()) {
                // A missing activity, or one that is not text, is handed on as an empty string.
                const auto entry = map->find("activityId");
                if (entry != map->end() && entry->is_string())
                    activity = QString::fromStdString(entry->get<std::string>());
            }
            text = ports->positionLegendLabel(activity, *codes);
        }
    } catch (...) {
        text.clear();
    }
    legend->setText(text);
    const AppTheme& theme = currentTheme();
    legend->setStyleSheet(QStringLiteral(
        "QLabel { background: %1; color: %2; border-radius: 14px; padding: 4px 14px; }")
                              .arg(EditorChrome::inverseSurface(theme.scheme).name(),
                                  EditorChrome::onInverseSurface(theme.scheme).name()));
}

// Builds the panel the first time it is wanted and afterwards only shows and hides it. While the
// panel is closing its content is still shown but neither handle is: the resize handle needs the
// expanded state, and the hidden panel's handle comes once the motion is over.
void EditorBody::updatePanel()
{
    StrategyEditorState& s = *m_state;
    s.notePropertiesPanelMotion();
    const bool expanded = s.propertiesPanelState() == PropertiesPanelState::expanded;
    // Keeps the content through the closing motion, so the column does not run empty while it
    // narrows.
    const bool keepContent = expanded || s.propertiesPanelInMotion();
    if (keepContent && !m_panel) {
        m_panelFrame = new QWidget(m_panelColumn);
        m_panelFrame->setObjectName(QStringLiteral("properties_panel_frame"));
        m_panelFrame->setAutoFillBackground(true);
        QPalette palette = m_panelFrame->palette();
        palette.setColor(QPalette::Window, currentTheme().scheme.surface);
        m_panelFrame->setPalette(palette);
        auto* layout = new QVBoxLayout(m_panelFrame);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel = new PropertiesPanelWidget(
            container(), s.readOnly(), s.parameters().isTemplateId(), m_panelFrame);
        m_motion = new PanelMotion(m_panel, s.propertiesPanelInMotion(), m_panelFrame);
        layout->addWidget(m_motion);
        // Its left corners are rounded, the panel's content cut to them.
        RoundedClip::apply(m_panelFrame, 15, std::nullopt, RoundedClip::Corners::left);
        m_handle = new HandleArea(*this, m_panelColumn);
    }
    if (m_motion)
        m_motion->setInMotion(s.propertiesPanelInMotion());
    if (m_panelFrame)
        m_panelFrame->setVisible(keepContent);
    if (m_handle)
        m_handle->setVisible(expanded);
    m_hiddenHandle->setVisible(!keepContent);
    m_panelColumn->setShown(keepContent);
    if (expanded)
        s.checkPanelWidth();
}

// In window coordinates, so rectangles of widgets with different parents can be compared. A hidden
// or empty widget has no rectangle.
std::optional<QRectF> EditorBody::windowRectOf(const QWidget* widget) const
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return std::nullopt;
    const QWidget* top = window();
    return QRectF(widget->mapTo(top, QPoint(0, 0)), QSizeF(widget->size()));
}

// Gives every layer its place, visibility and position in the stack. It reads the state and the
// layers as they are, so applyState() runs it last but for the chrome; the timeline listener and
// setAreaTop() call it alone, where no layer has to be made for the state first.
void EditorBody::layoutBody()
{
    const StrategyEditorState& s = *m_state;
    const QSizeF window = windowSize();
    const int w = width();
    const int h = height();
    m_area->setGeometry(0, m_areaTop, w, std::max(0, h - m_areaTop));

    const bool perspective
        = s.isPerspectiveOn() || container().read(perspectiveViewProvider).isEnabled;
    EditorBodyRules::CanvasAreaInputs in;
    in.size = QSizeF(m_area->size());
    in.chromeTop = chromeTop();
    // Read from the header itself, so a collapse of the header has to run this method again.
    in.bottomInset = editorBottomInset();
    in.timelineHeight = timelineHeight();
    in.railStripWidth = EditorBodyRules::railStripWidthFor(s.lateralMenuState(), window);
    in.frameMode = s.isFrameMode();
    in.fullscreen = s.isFullscreen();
    in.perspective = perspective;
    in.hasViewpoint = container().read(perspectiveViewProvider).viewpointPlayerId.has_value();
    in.authoredFrame = m_outline != nullptr;
    const double headerHeight = m_header->sizeHint().height();
    m_layout = EditorBodyRules::canvasAreaLayout(in, headerHeight);

    const QRect area(QPoint(0, 0), m_area->size());
    if (m_canvas) {
        m_canvas->setGeometry(area);
    }
    if (m_perspective)
        m_perspective->setGeometry(area);
    if (m_outline) {
        m_outline->setGeometry(area);
        m_outline->setVisible(m_layout.outline);
        // Within the canvas area each raise puts its widget over the ones before: the outline,
        // then the strip, then the header.
        m_outline->raise();
    }
    m_strip->setGeometry(m_layout.strip.toRect());
    m_strip->setVisible(m_layout.timeline);
    m_strip->raise();
    m_header->setGeometry(m_layout.header.toRect());
    m_header->setVisible(m_layout.timeline);
    m_header->raise();
    // Over the canvas, under the header.
    m_headerShadow->follow();

    // A new size of the body (the window's) is followed at once; a change of the rail's state
    // or of the chrome around it moves the strip.
    const bool resized = size() != m_laidOutSize;
    m_laidOutSize = size();
    const QPoint offset(0, m_areaTop);
    const QRect railPlace = m_layout.rail.toRect().translated(offset);
    const int railBox = int(EditorBodyRules::railWidthFor(s.lateralMenuState(), window));
    // There is no sensible starting point for a move if the window was resized, the strip was not
    // shown at the last layout, or it is hidden now; the values then jump. Otherwise they glide to
    // the new place.
    if (resized || !m_railPlaced || !m_layout.railStrip) {
        m_railPlace.jumpTo(railPlace);
        m_railBoxWidth.jumpTo(railBox);
    } else {
        m_railPlace.animateTo(railPlace);
        m_railBoxWidth.animateTo(railBox);
    }
    m_railPlaced = m_layout.railStrip;
    m_railStrip->setVisible(m_layout.railStrip);
    m_railStrip->raise();
    // Called outright as well, so the geometry is right even if neither value has changed and no
    // callback comes.
    placeRail();

    auto* legend = static_cast<QLabel*>(m_legend);
    const bool legendShown = m_layout.legend && !legend->text().isEmpty();
    if (legendShown) {
        const QSize hint = legend->sizeHint();
        legend->setGeometry((w - hint.width()) / 2, int(m_layout.legendTop) + m_areaTop,
            hint.width(), hint.height());
        legend->raise();
    }
    legend->setVisible(legendShown);

    const StrategyEditorParameters& p = s.parameters();
    // Says whether the panel has a place at all, open or hidden. Fullscreen, framing, quick
    // reactions and perspective leave none.
    const bool panelPlace
        = !s.isFullscreen() && !s.isFrameMode() && !p.isQuickReaction && !perspective;
    const bool hidden = s.propertiesPanelState() == PropertiesPanelState::hidden;
    const EditorBodyRules::PanelSizing& sizing = s.panelSizing();
    // The column narrows to its handle as the panel hides (its content stays while it moves).
    const double outer = sizing.outerWidth(hidden, window.width());
    const double top = editorTopInset();
    const double columnHeight = std::max(0.0, h - top - editorBottomInset());
    // A drag of the panel's edge is followed at once; outside one the width and the shift move.
    const int outerWidth = int(std::round(outer));
    const int shift = int(std::round(sizing.overshoot()));
    // Like the rail, with one more case: during a resize the edge has to stay under the pointer,
    // so the width jumps there too.
    if (resized || !m_panelPlaced || sizing.isResizing() || !panelPlace) {
        m_panelWidth.jumpTo(outerWidth);
        m_panelShift.jumpTo(shift);
    } else {
        m_panelWidth.animateTo(outerWidth);
        m_panelShift.animateTo(shift);
    }
    m_panelPlaced = panelPlace;
    // The height and the top are set at once and the present x and width are kept;
    // placePanelColumn() then sets those two from the animated values.
    m_panelColumn->setGeometry(
        m_panelColumn->x(), int(top), m_panelColumn->width(), int(columnHeight));
    placePanelColumn();
    m_panelColumn->setVisible(panelPlace);
    const int inner
        = int(std::round(EditorBodyRules::PanelSizing::clampWidth(sizing.width(), window.width())));
    // One pixel is left free at the left, top and bottom, where the accent shows through. An inner
    // width of 300 in a column 600 high gives a frame at (17, 1) of 299 by 598.
    if (m_panelFrame)
        m_panelFrame->setGeometry(
            17, 1, std::max(0, inner - 1), std::max(0, int(columnHeight) - 2));
    if (m_handle)
        m_handle->setGeometry(0, 0, 32, int(columnHeight));
    // Placed for the column's final width, with 9 px between the handle and the right edge: in a
    // column 41 wide it starts at 0.
    m_hiddenHandle->setGeometry(int(outer) - 32 - 9, 0, 32, int(columnHeight));
    if (m_handle)
        m_handle->raise();
    m_panelColumn->raise();

    // Set before the size hint and the form are read, because the available height goes into them.
    m_zoom->setInputs([&] {
        EditorZoomMenu::Inputs zoom = m_zoomInputs;
        zoom.availableHeight = m_layout.freeHeight;
        return zoom;
    }());
    const QSize zoomHint = m_zoom->sizeHint();
    const QRectF band = m_layout.zoomBand.translated(offset);
    // The menu's bottom right corner is put on that of the zoom band, which is first moved from
    // the area's coordinates to the body's.
    m_zoom->setGeometry(int(band.right()) - zoomHint.width(),
        int(band.bottom()) - zoomHint.height(), zoomHint.width(), zoomHint.height());
    m_zoom->setVisible(m_layout.zoomMenu && m_zoom->form() != EditorZoomMenu::Form::nothing);
    m_zoomShadow->setRadius(m_zoom->radius());
    m_zoomShadow->follow();
    // Over the hidden panel's column, whose full-height handle strip lies under the menu's
    // corner and would take the presses on its buttons; under the open panel.
    m_zoom->raise();
    if (!hidden)
        m_panelColumn->raise();

    // Narrow editors have no Video tab: the video panel is a sheet across the top instead.
    const bool videoSheet = window.width() < 600 && panelPlace && !m_state->readOnly();
    // Made when first needed. Below 600 px it is kept when its place goes away and is given an
    // empty size instead; only widening the window removes it.
    if (videoSheet && !m_videoSheet)
        m_videoSheet = new VideoTopSheetWidget(container(),
            p.tutorialId ? std::optional<QString>(QStringLiteral("video_banner")) : std::nullopt,
            this);
    if (window.width() >= 600 && m_videoSheet) {
        // Widened past the sheet's width: the Video tab takes over, and its player is the only
        // one (a hidden sheet would keep its own bridged player running).
        m_videoSheet->hide();
        m_videoSheet->deleteLater();
        m_videoSheet = nullptr;
    }
    if (m_videoSheet)
        // Under the app bar, and under the sandbox's banner when one sits there.
        m_videoSheet->place(
            videoSheet ? QSize(w, h) : QSize(), std::max(int(kBodyAppBarHeight), m_areaTop + 4));

    // If the controller cannot be read, the branch view counts as closed.
    bool branchShown = false;
    try {
        branchShown
            = !p.isQuickReaction && container().read(timelineControllerProvider).showBranchView();
    } catch (...) {
    }
    // The view takes the read-only flag when it is made, so a change of the flag while it is open
    // calls for a new one.
    if (branchShown && m_branchView && m_branchViewReadOnly != m_state->readOnly()) {
        delete m_branchView;
        m_branchView = nullptr;
    }
    if (branchShown && !m_branchView) {
        TimelineBranchViewOptions options;
        // Read-only for a player and in presentation mode.
        m_branchViewReadOnly = m_state->readOnly();
        options.isReadOnly = m_branchViewReadOnly;
        options.onClose = [this] {
            try {
                container().notifier(timelineControllerProvider)->setBranchView(false);
            } catch (...) {
            }
        };
        m_branchView
            = new TimelineBranchView(container(), std::move(options), m_branchSheet->sheet());
        m_branchView->setObjectName(QStringLiteral("branch_view"));
        m_branchSheet->sheet()->layout()->addWidget(m_branchView);
    }
    // The view is in the sheet before the sheet starts to rise. On closing, the view stays until
    // the motion has ended and the callback given in the constructor removes it.
    m_branchSheet->setOpen(branchShown);
    placeBranchSheet();
    // Last of all the raises, so that the sheet and its scrim lie over every other layer of the
    // body while they show.
    m_branchSheet->raise();
}

QWidget* EditorBody::branchSheet() const
{
    return m_branchSheet->sheet();
}

QWidget* EditorBody::branchScrim() const
{
    return m_branchSheet->scrim();
}

// The rail's width is animated apart from the strip's rectangle, while its height is always the
// strip's.
void EditorBody::placeRail()
{
    m_railStrip->setGeometry(m_railPlace.value());
    m_rail->setGeometry(0, 0, m_railBoxWidth.value(), m_railStrip->height());
    m_railShadow->follow();
}

// Works from the right edge. In a body 1000 wide, a column of 320 starts at 680; a shift of 12
// moves it to 692, partly past the edge.
void EditorBody::placePanelColumn()
{
    const int outer = m_panelWidth.value();
    m_panelColumn->setGeometry(
        width() - outer + m_panelShift.value(), m_panelColumn->y(), outer, m_panelColumn->height());
}

// Runs at every step of the sheet's motion as well as in each layout, so the height always follows
// the current document and preset. A preset that cannot be read counts as none.
void EditorBody::placeBranchSheet()
{
    std::optional<QString> preset;
    try {
        preset = container().read(visibilityPresetManagerProvider);
    } catch (...) {
    }
    const std::shared_ptr<Json> document = m_state->document();
    const int rows = branchSheetRows(document.get(), preset);
    m_branchSheet->place(size(), branchSheetTargetHeight(rows, windowSize().height()));
}

// Runs applyState() and not just the layout, because the published chrome depends on the window's
// size too.
void EditorBody::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    applyState();
}

// Looks at the panel's left edge once per frame, and reveals the selection when two looks in a row
// agree: 700, 680, 680 settles at the third. `lastLeft` is the edge seen the time before. The wait
// ends early if the panel is no longer expanded or the editor is gone.
void EditorBody::revealSelectionWhenPanelSettles(int attempt, std::optional<double> lastLeft)
{
    if (m_state->propertiesPanelState() != PropertiesPanelState::expanded
        || !m_state->stillHere()) {
        m_revealing = false;
        return;
    }
    // While this is set, keepSelectionClearOfPropertiesPanel() returns at once, so the field is
    // not shifted for a panel that is still moving.
    m_revealing = true;
    const auto frame = windowRectOf(m_panelFrame);
    const std::optional<double> left = frame ? std::optional(frame->left()) : std::nullopt;
    // The column's own move has a known end: it is waited for without counting the frames.
    const bool moving = m_panelWidth.isAnimating() || m_panelShift.isAnimating();
    // After 40 counted looks it goes ahead even if the edge never came to rest or has no
    // rectangle. Frames in which the column itself is animating are not counted.
    if (!moving && ((left && lastLeft && *left == *lastLeft) || attempt >= 40)) {
        // Has to be cleared before the call, which would otherwise turn back on its own flag.
        m_revealing = false;
        keepSelectionClearOfPropertiesPanel();
        return;
    }
    const QPointer<EditorBody> self(this);
    Scheduler::current().addPostFrameCallback([self, attempt, left, moving] {
        if (self)
            self->revealSelectionWhenPanelSettles(moving ? attempt : attempt + 1, left);
    });
}

// Pans the field so that the selected objects lie between the rail and the open panel. Without a
// visible canvas, a usable projection or a visible selected object it leaves the view as it is,
// and an exception ends it the same way.
void EditorBody::keepSelectionClearOfPropertiesPanel()
{
    if (!m_state->stillHere() || m_revealing
        || m_state->propertiesPanelState() != PropertiesPanelState::expanded)
        return;
    FieldEditorWidget* canvas = fieldEditor();
    const auto canvasRect = windowRectOf(canvas);
    if (!canvasRect || canvasRect->isEmpty())
        return;
    try {
        const FieldProjection projection = canvas->canvasState().fieldProjection();
        if (!projection.isUsable())
            return;
        const std::vector<QString> ids
            = container().read(selectionManagerProvider)->selectedObjectIds();
        if (ids.empty())
            return;
        const ObjectStateMap frame
            = container().notifier(objectStateManagerProvider)->getAllCurrentStates();
        std::vector<QPointF> centres;
        for (const QString& id : ids) {
            // Objects that have no state in the current frame, or are hidden in it, do not count
            // towards the box.
            const ObjectState* state = frame.find(id);
            if (state && state->isVisible())
                centres.push_back(projection.toCanvas(state->position()));
        }
        const auto box = EditorBodyRules::selectionBox(centres);
        if (!box)
            return;
        const QSizeF window = windowSize();
        const auto panel = windowRectOf(m_panelFrame);
        // If the frame is not on screen to be measured, the panel's left edge is reckoned from its
        // set width.
        const double panelLeft
            = panel ? panel->left() : window.width() - m_state->panelSizing().width();
        const double railWidth = EditorBodyRules::railWidthFor(m_state->lateralMenuState(), window);
        // In canvas coordinates, so the panel's window position is reduced by the canvas's. With a
        // rail of 60, a canvas that begins at 0 and a panel at 680, the free part runs from 60 to
        // 680.
        const QRectF visible(QPointF(railWidth, 0.0),
            QPointF(std::min(canvasRect->width(), panelLeft - canvasRect->left()),
                canvasRect->height()));
        const QPointF shift = EditorBodyRules::revealShift(*box, visible);
        if (shift.isNull())
            return;
        const auto manager = container().read(transformManagerProvider);
        // The shift is added to the present offset, so the user's own panning is kept.
        manager->setPanOffset(manager->state().panOffset + shift);
    } catch (...) {
    }
}

// Gives the rail's rectangle first and the panel's second, or an empty list once the editor is
// gone. The device pixel ratio is passed along, and is 1 if there is no window to ask.
std::vector<QRectF> EditorBody::gestureExclusionRects() const
{
    if (!m_state->stillHere())
        return {};
    const QSizeF window = windowSize();
    const QWidget* top = this->window();
    const double ratio = top ? top->devicePixelRatioF() : 1.0;
    const double inset = editorTopInset();
    return { EditorBodyRules::railExclusionRect(
                 window, inset, timelineHeight(), m_state->lateralMenuState(), ratio),
        EditorBodyRules::panelExclusionRect(window, inset, timelineHeight(),
            m_state->propertiesPanelState() == PropertiesPanelState::expanded,
            m_state->panelSizing().width(), ratio) };
}

} // namespace velmora
