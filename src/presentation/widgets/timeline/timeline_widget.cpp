/*
 * Shows the frames of the current branch as a scrolling row of thumbnails and turns clicks on them
 * into selecting a frame, adding one or setting its arrival time. rebuild() reads the holders,
 * condenses them into a RowLook and builds new tiles only when that differs from the last one,
 * while showCurrent() applies the current frame separately. Pictures are kept at several levels
 * (tile, band of tiles, scroll bar, box), so a tile whose look changes must call
 * RowTile::refresh(), or the row goes on copying its old band. The commands are coroutines that
 * pass the work to the controller or the orchestrator; those that touch the widget after a wait
 * first check that it still exists.
 */
#include "presentation/widgets/timeline/timeline_widget.h"

#include "core/errors/base_exception.h"
#include "core/errors/business_exceptions.h"
#include "core/network/error_text.h"
#include "core/platform/editor_ports.h"
#include "data/providers/timeline/timeline_providers.h"
#include "domain/animation/frame_tempo.h"
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "domain/video/video_pace.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/frameless_scroll_area.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace velmora {

namespace {

// The branch assumed when there is no store, and the root at which the walk up the ancestors in
// markerNumbers() stops.
const QString mainId = QStringLiteral("main");
// Used for the spacing between tiles, the row's margins and the inset of the box, so resizeEvent()
// and paintEvent() agree on where the box lies.
constexpr int itemGap = 8;
// A press that moves further than this is no tap.
constexpr double timelineTapSlop = 5.0;

// References to the shared functions, so the tiles here can call them by a short name without a
// wrapper.
constexpr auto& paintPlate = timeline_internal::paintThumbnailPlate;
constexpr auto& plateRect = timeline_internal::thumbnailPlateRect;

// The one selected object, when it is a kind whose visibility the strip follows.
std::optional<QString> trackedObject(
    const std::vector<QString>& selected, const std::shared_ptr<Json>& document)
{
    // With none or several objects selected there is no single visibility to show, so the
    // thumbnails get no dot. Each later step checks the JSON type before going deeper, so an
    // incomplete document also ends in no dot instead of an exception.
    if (selected.size() != 1 || !document || !document->is_object())
        return std::nullopt;
    const auto objects = document->find("objects");
    if (objects == document->end() || !objects->is_object())
        return std::nullopt;
    const auto object = objects->find(selected.front().toStdString());
    if (object == objects->end() || !object->is_object())
        return std::nullopt;
    const auto type = object->find("type");
    if (type == object->end() || !type->is_string())
        return std::nullopt;
    // Built once, on the first call that gets this far. An object of a kind not listed here never
    // gets a visibility dot, even when it is the only one selected.
    static const std::set<std::string> followed
        = { "annotation", "areaHighlight", "polygonAnnotation", "lining", "measure" };
    if (!followed.count(type->get<std::string>()))
        return std::nullopt;
    return selected.front();
}

// Looks up the frame where the child forks among the parent's resolved frames and returns its
// frame number. Gives nothing when the parent's frames no longer hold that id, and the callers
// then draw no marker for it.
std::optional<int64_t> forkNumber(
    const BranchAwareFrameStore& store, const BranchNode& child, const QString& parent)
{
    for (const FrameData& frame : store.getResolvedFrames(parent)) {
        if (frame.id() == child.branchPointFrameId())
            return frame.frameNumber();
    }
    return std::nullopt;
}

// The same search as forkNumber(), but returning the place in the list, counted from 0. Sibling
// forks are compared by this place and not by the number printed on the frame.
std::optional<int> forkPosition(
    const BranchAwareFrameStore& store, const BranchNode& child, const QString& parent)
{
    const FrameList frames = store.getResolvedFrames(parent);
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i].id() == child.branchPointFrameId())
            return i;
    }
    return std::nullopt;
}

// The frame numbers of branch `current` after which the strip draws a fork marker.
std::set<int64_t> markerNumbers(const BranchAwareFrameStore& store, const QString& current)
{
    // A set, because several branches may fork at the same frame and the strip has room for one
    // marker after it.
    std::set<int64_t> out;
    const BranchNodeMap& nodes = store.branches();
    for (const auto& [id, node] : nodes) {
        if (node.parentBranchId() == current) {
            if (const auto n = forkNumber(store, node, current))
                out.insert(*n);
        }
    }
    // The main branch has no fork of its own, so the markers of its children are complete here.
    // The same early end serves a branch that is unknown to the store or has no parent.
    const BranchNode* self = nodes.find(current);
    if (current == mainId || !self || !self->parentBranchId())
        return out;
    const QString parent = *self->parentBranchId();
    if (!nodes.find(parent))
        return out;
    // Both are empty together when the fork frame is missing from the parent; the sibling and
    // ancestor parts below are then skipped.
    const auto ownFork = forkNumber(store, *self, parent);
    const auto ownPosition = forkPosition(store, *self, parent);
    if (ownFork)
        out.insert(*ownFork);
    if (ownPosition) {
        // Siblings count only when they fork earlier on the parent than this branch does. With
        // parent frames numbered 1 to 5 and the own fork at position 2, a sibling at position 1
        // adds number 2, while one at position 3 adds nothing. A sibling at position 2 shares the
        // marker already inserted for the own fork.
        for (const auto& [id, node] : nodes) {
            if (id == current || node.parentBranchId() != parent)
                continue;
            const auto position = forkPosition(store, node, parent);
            if (position && *position < *ownPosition)
                out.insert(store.getResolvedFrames(parent)[*position].frameNumber());
        }
    }
    if (!ownFork)
        return out;
    // Up from the parent: each ancestor's fork at or before this branch's own.
    std::unordered_set<QString> seen { current, parent };
    QString at = parent;
    // Each turn looks at the fork of the branch `at` on its own parent and then moves up to that
    // parent. The walk ends at the main branch or at a node whose parent cannot be found.
    while (at != mainId) {
        const BranchNode* node = nodes.find(at);
        if (!node || !node->parentBranchId() || !nodes.find(*node->parentBranchId()))
            break;
        const QString grand = *node->parentBranchId();
        // Compared by frame number with this branch's own fork. With the own fork at 4, an
        // ancestor's fork at 2 is marked and one at 6 is left out.
        if (const auto e = forkNumber(store, *node, grand); e && *e <= *ownFork)
            out.insert(*e);
        // insert() reports false for an id met before. Parent links that form a ring would
        // otherwise keep this loop running for ever.
        if (!seen.insert(grand).second)
            break;
        at = grand;
    }
    return out;
}

// What the arrival-time pill in a thumbnail's top right corner shows and announces.
struct TempoPill {
    QString label;
    QString accessibleName;
    // The open hint, for an editable strip.
    QString hint;
    // In the thumbnail's own coordinates. The painter uses it as it is, while the accessible
    // interface maps it to the screen.
    QRectF rect;

    TempoPill(int64_t frameNumber, int64_t arrivalMs, bool isEditable, bool pacedByVideo)
        : label(FrameTempo::formatTempoSeconds(arrivalMs) + QStringLiteral("s"))
        , accessibleName(timeline_internal::text("timeline.tempo.reachedIn",
              { { QStringLiteral("n"), frameNumber },
                  { QStringLiteral("seconds"), FrameTempo::formatTempoSeconds(arrivalMs) } }))
    {
        // The colour of the pill is the only visible sign that the video sets this time, so the
        // spoken name says it in words.
        if (pacedByVideo)
            accessibleName
                += QStringLiteral(", ") + timeline_internal::text("timeline.tempo.setByVideo");
        if (isEditable)
            hint = timeline_internal::text("timeline.tempo.openHint");
        // The plate is measured at the origin for its width alone and then placed 4 pixels from
        // the right edge. A plate 27.3 wide is rounded up to 28, and its left edge lands at
        // thumbnailWidth - 32.
        const double width = std::ceil(plateRect(label, { 0, 0 }, false).width());
        rect = QRectF(TimelineWidget::thumbnailWidth - width - 4, 4, width, 16);
    }
};

// All that one thumbnail draws, as plain values. The defaulted comparison covers every field, so a
// field added here takes part at once in deciding whether the row must be built again. rebuild()
// leaves `selected` false on purpose of that comparison: a moved selection must not make two looks
// differ.
struct ThumbnailLook {
    int index = 0;
    int64_t label = 0;
    bool selected = false;
    std::optional<bool> dotVisible; // none: no dot
    bool hasVideoTimestamp = false;
    char32_t icon = timeline_internal::Icons::sportsRugby;
    std::optional<int64_t> arrivalMs;
    bool isEditable = false;
    bool pacedByVideo = false;
    bool markerAfter = false;
    friend bool operator==(const ThumbnailLook&, const ThumbnailLook&) = default;
};

// A press that ends within the slop is a tap; held for the long-press time it is a long press.
class PressTracker {
public:
    // The timer is started by the caller and only held here, so that a move, a release or a cancel
    // can stop it. AddFrameTile passes an empty handle, as it has no long press.
    void press(QPointF at, TimerHandle timer)
    {
        m_at = at;
        m_timer = std::move(timer);
        m_active = true;
    }
    void move(QPointF at)
    {
        // The Manhattan length adds both directions: 3 pixels right and 3 down make 6, which
        // passes the slop of 5 although the straight distance is about 4.2. Once cancelled, the
        // press does not come back when the pointer returns.
        if (m_active && (at - m_at).manhattanLength() > timelineTapSlop)
            cancel();
    }
    // Whether the release ends a tap.
    bool release()
    {
        // Read before cancel() clears it. The cancel also stops the long-press timer, which would
        // otherwise fire after the tap has been handled.
        const bool tap = m_active;
        cancel();
        return tap;
    }
    void cancel()
    {
        m_active = false;
        m_timer.cancel();
    }

private:
    QPointF m_at;
    TimerHandle m_timer;
    bool m_active = false;
};

// A tile of the frame row, painted by the row.
class RowTile : public ParentPainted {
public:
    using ParentPainted::ParentPainted;

protected:
    // Hides the refresh of the base with one that also tells the row; the body stands below
    // FrameRow because it needs that class complete.
    void refresh() override;
};

// One frame of the strip. Apart from the selection its look is fixed when it is built; any other
// change reaches the strip as a new RowLook and so as a new thumbnail.
class FrameThumbnail : public RowTile {
public:
    FrameThumbnail(ThumbnailLook look, std::function<void()> onTap,
        std::function<void()> onLongPress, QWidget* parent)
        : RowTile(parent)
        , m_look(look)
        , m_onTap(std::move(onTap))
        , m_onLongPress(std::move(onLongPress))
    {
        // Made once and never updated, which holds because a new arrival time or pace gives a
        // different RowLook and with it a new tile.
        if (look.arrivalMs)
            m_pill.emplace(look.label, *look.arrivalMs, look.isEditable, look.pacedByVideo);
        setObjectName(QStringLiteral("frame_thumbnail_%1").arg(look.index));
        setFixedSize(TimelineWidget::thumbnailWidth, TimelineWidget::thumbnailHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::number(look.label));
        if (look.dotVisible)
            setProperty("visibilityDot", *look.dotVisible ? "visible" : "hidden");
        setProperty("selected", look.selected);
    }
    void setSelected(bool selected)
    {
        // showCurrent() calls this for every thumbnail on each step. Without the early return each
        // call would raise the row's revision and the whole band would be drawn again even with
        // nothing changed.
        if (m_look.selected == selected)
            return;
        m_look.selected = selected;
        setProperty("selected", selected);
        refresh();
    }
    const std::optional<TempoPill>& pill() const { return m_pill; }

    void paintContent(QPainter& painter, double ratio) override
    {
        // A thumbnail's look changes only with the current frame: the drawn tile is kept until
        // its look or the theme does. It always lies on the strip box's opaque surface, so the
        // kept tile is drawn on that surface and copied without blending.
        const AppTheme& theme = currentTheme();
        const QColor ground = theme.scheme.surface;
        const bool opaque = ground.alpha() == 255;
        // The key names just the selection and the ground colour, since the rest of the look is
        // fixed for this tile. Other theme colours, such as the accent, are not part of it and
        // rely on changeEvent() clearing the drawing.
        m_drawing.paint(
            painter, size(), ratio, lookKey(m_look.selected, ground),
            [&](QPainter& tile) {
                // The rounded box leaves the corners of the tile bare. A drawing copied without
                // blending needs every pixel covered, so the surface goes in first.
                if (opaque)
                    tile.fillRect(rect(), ground);
                drawTile(tile, theme);
            },
            opaque);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // Clearing the tile's own drawing is not enough: the row holds a copy of it in its band,
        // and refresh() makes the row draw that band again.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
            || event->type() == QEvent::StyleChange) {
            m_drawing.clear();
            refresh();
        }
        QWidget::changeEvent(event);
    }
    void drawTile(QPainter& painter, const AppTheme& theme)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = EditorChrome::accent(theme.scheme);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_look.selected) {
            painter.setPen(QPen(accent, 2));
            painter.setBrush(timeline_internal::faded(accent, 0.12));
        } else {
            painter.setPen(QPen(theme.scheme.outlineVariant, 1));
            painter.setBrush(theme.scheme.surface);
        }
        painter.drawRoundedRect(box, 8, 8);
        paintIcon(painter, rect(), m_look.icon,
            timeline_internal::faded(theme.scheme.onSurface, 0.25), 24);
        const QString label = QString::number(m_look.label);
        paintPlate(painter, plateRect(label, { 4, height() - 20.0 }, false), label, std::nullopt);
        if (m_look.dotVisible) {
            const QRectF dot(5, 5, 10, 10);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(*m_look.dotVisible ? QColor(0xFF66BB6A) : QColor(0xFFEF5350));
            painter.drawEllipse(dot);
        }
        if (m_look.hasVideoTimestamp) {
            const QRectF badge(width() - 20, height() - 20, 16, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(badge);
            paintIcon(painter, badge, timeline_internal::Icons::videocam, Qt::white, 11);
        }
        // Painted here rather than as a widget of its own: the strip paints every visible
        // thumbnail on each playback step, and the kept tile then holds the pill too.
        if (m_pill)
            paintPlate(painter, m_pill->rect, m_pill->label,
                m_look.pacedByVideo ? std::optional(accent) : std::nullopt);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // A right click does at once what a long press does. Any left press still running is
        // cancelled first, so its timer cannot open the same thing again and its release is no
        // tap.
        if (event->button() == Qt::RightButton) {
            m_press.cancel();
            if (m_onLongPress)
                m_onLongPress();
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        // The row may be built again before the time is up, which deletes this thumbnail; the
        // guarded pointer is then null and the timer does nothing.
        const QPointer<FrameThumbnail> self(this);
        m_press.press(event->position(),
            Scheduler::current().singleShot(TimelineWidget::longPressDuration, [self] {
                if (!self)
                    return;
                // Ended before the callback runs, so the release that follows finds no active
                // press and does not count as a tap as well.
                self->m_press.cancel();
                if (self->m_onLongPress)
                    self->m_onLongPress();
            }));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_press.move(event->position());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The button is tested first, because release() ends the press: letting go of another
        // button must not end a left press that is still held.
        if (event->button() == Qt::LeftButton && m_press.release() && m_onTap)
            m_onTap();
    }

private:
    ThumbnailLook m_look;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    std::optional<TempoPill> m_pill;
    PressTracker m_press;
    KeptDrawing m_drawing;
};

// The pill painted on a thumbnail, announced as the thumbnail's one child: its name replaces
// what the plate shows, its description is the open hint of an editable strip.
class TempoPillAccessible final : public QAccessibleInterface {
public:
    // Holds the thumbnail through a guarded pointer, since an assistive tool may still ask this
    // interface something after the tile is gone. The answers are then empty or null.
    explicit TempoPillAccessible(FrameThumbnail* thumbnail)
        : m_thumbnail(thumbnail)
    {
    }
    bool isValid() const override { return m_thumbnail && m_thumbnail->pill(); }
    // The pill is paint and no object of its own, which is why it needs an interface written by
    // hand. It is reached through its parent, the thumbnail's interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_thumbnail ? m_thumbnail->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_thumbnail ? QAccessible::queryAccessibleInterface(m_thumbnail.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return m_thumbnail->pill()->accessibleName;
        if (kind == QAccessible::Description)
            return m_thumbnail->pill()->hint;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Rounded outwards to whole pixels so that the reported area covers the whole plate, then
        // moved from the thumbnail's coordinates to the screen's, which is what accessibility
        // clients expect.
        const QRect local = m_thumbnail->pill()->rect.toAlignedRect();
        return QRect(m_thumbnail->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_thumbnail || !m_thumbnail->isVisible();
        return state;
    }

private:
    QPointer<FrameThumbnail> m_thumbnail;
};

// Adds the pill as a child of the stock widget interface. Child count, child lookup and hit test
// all go by whether the thumbnail has a pill, so they agree with each other.
class ThumbnailAccessible final : public QAccessibleWidget {
public:
    explicit ThumbnailAccessible(FrameThumbnail* thumbnail)
        : QAccessibleWidget(thumbnail)
        , m_thumbnail(thumbnail)
    {
    }
    ~ThumbnailAccessible() override
    {
        // The pill's interface was registered by child() and belongs to Qt's accessibility cache,
        // not to this object. It has to be given back by its id, or it would stay there after the
        // thumbnail's interface is gone.
        if (m_pillId)
            QAccessible::deleteAccessibleInterface(m_pillId);
    }
    int childCount() const override { return m_thumbnail && m_thumbnail->pill() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0 || childCount() == 0)
            return nullptr;
        // Made on the first request and then found by its id, so that repeated calls return the
        // same interface. The comparison in indexOfChild() depends on that.
        if (!m_pillId)
            m_pillId
                = QAccessible::registerAccessibleInterface(new TempoPillAccessible(m_thumbnail));
        return QAccessible::accessibleInterface(m_pillId);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Does not create the pill: with no id yet, no caller can be holding its interface, and
        // the answer is -1.
        return child && m_pillId && child == QAccessible::accessibleInterface(m_pillId) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The position is in screen coordinates, as is the rect of the pill. Null means that no
        // child is hit and the point belongs to the thumbnail itself.
        QAccessibleInterface* pill = child(0);
        return pill && pill->rect().contains(x, y) ? pill : nullptr;
    }

private:
    FrameThumbnail* m_thumbnail;
    // Changed from the const child(), as the pill's interface is made only when asked for. 0 means
    // not made yet.
    mutable QAccessible::Id m_pillId = 0;
};

// Qt asks the installed factory about objects of any kind, so null for the others leaves them to
// their usual interfaces. The cast is used instead of the class name because FrameThumbnail has no
// Q_OBJECT and is reported under the name of a base class.
QAccessibleInterface* thumbnailAccessibleFactory(const QString&, QObject* object)
{
    if (auto* thumbnail = dynamic_cast<FrameThumbnail*>(object))
        return new ThumbnailAccessible(thumbnail);
    return nullptr;
}

// The strip's bar, shown while the row overflows, is painted with the strip on every playback
// step, while what it shows changes only with the row's scroll: at rest (no pointer on it, not
// dragged) its drawing is kept until its value, range, size, state, palette or style changes.
class RestingScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // A bar in use changes its look with the pointer, so the stock painting takes over. The
        // kept drawing is dropped on the way, and the first paint at rest makes a new one.
        if (underMouse() || isSliderDown() || QWidget::mouseGrabber() == this) {
            m_drawing.clear();
            QScrollBar::paintEvent(event);
            return;
        }
        // As the stock bar draws itself with nothing pressed or hovered.
        QStyleOptionSlider option;
        // Filled afresh on every paint, because the key below is made from it. The same option
        // then draws the bar, so the picture and its key come from the same values.
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        // Everything in the option that the drawing depends on has to be listed here; a value left
        // out would show an old picture after it changes. The address of the style tells one style
        // object from another.
        const QByteArray look = lookKey(option.rect.x(), option.rect.y(), int(option.state),
            option.direction, option.palette.cacheKey(), option.minimum, option.maximum,
            option.sliderPosition, option.sliderValue, option.singleStep, option.pageStep,
            option.orientation, option.upsideDown, qint64(quintptr(style())));
        m_drawing.paint(*this, look, [&](QPainter& bar) {
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bar, this);
        });
    }
    void changeEvent(QEvent* event) override
    {
        // A new style sheet keeps the style object: drop the drawing on any restyle.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
            m_drawing.clear();
        QScrollBar::changeEvent(event);
    }

private:
    KeptDrawing m_drawing;
};

// The narrow slot between two thumbnails where a branch forks.
class BranchMarker : public RowTile {
public:
    // Takes no mouse events, so a press in the slot goes to the row behind it and not to a
    // neighbouring thumbnail.
    explicit BranchMarker(QWidget* parent)
        : RowTile(parent)
    {
        setObjectName(QStringLiteral("branch_marker"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(20, TimelineWidget::thumbnailHeight);
    }
    void paintContent(QPainter& painter, double ratio) override
    {
        m_drawing.paint(
            painter, size(), ratio, {}, [this](QPainter& marker) { paintMarker(marker); });
    }

private:
    void paintMarker(QPainter& painter)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const double cy = height() / 2.0;
        painter.fillRect(
            QRectF(0, cy - 0.75, width(), 1.5), EditorChrome::editorStructureLineColor(theme));
        painter.setPen(Qt::NoPen);
        painter.setBrush(EditorChrome::accent(theme.scheme));
        painter.drawEllipse(QPointF(width() / 2.0, cy), 8, 8);
        // The origin is moved to the centre of the disc before turning, and the icon's box runs
        // from -6 to 6 around it. The icon therefore turns in place instead of swinging away from
        // the disc.
        painter.translate(width() / 2.0, cy);
        painter.rotate(90);
        paintIcon(
            painter, QRectF(-6, -6, 12, 12), timeline_internal::Icons::callSplit, Qt::white, 12);
    }

    KeptDrawing m_drawing;
};

// The last tile of an editable strip. It is a plain widget and no RowTile, so it paints itself and
// is not part of the row's kept band.
class AddFrameTile : public QWidget {
public:
    AddFrameTile(QString label, bool limited, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_label(std::move(label))
        , m_limited(limited)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("add_frame_tile"));
        setFixedSize(TimelineWidget::thumbnailWidth, TimelineWidget::thumbnailHeight);
        setCursor(limited ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
        setAccessibleName(m_label);
    }
    QString label() const { return m_label; }
    bool isLimited() const { return m_limited; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const QColor accent = EditorChrome::accent(theme.scheme);
        painter.setPen(
            QPen(timeline_internal::faded(theme.scheme.outlineVariant, m_limited ? 0.5 : 1.0), 1,
                Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        const QColor iconColor
            = m_limited ? timeline_internal::faded(theme.scheme.onSurface, 0.38) : accent;
        // A label too wide for the tile shrinks the icon and the label together, whole.
        QFont font = theme.texts.labelSmall.font();
        // Leaves 4 pixels free on each side of the label.
        const double room = width() - 8;
        const double natural = QFontMetricsF(font).horizontalAdvance(m_label);
        // Shrinks and never enlarges. With a room of 60 and a label 80 wide the scale is 0.75, and
        // the icon of 24 is drawn at 18.
        const double scale = natural > room ? room / natural : 1.0;
        const QPointF centre(width() / 2.0, 31);
        // Move, scale and move back: the scaling then happens around the centre point, so a
        // smaller icon and label stay in the middle of the tile.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        paintIcon(painter, QRectF(0, 8, width(), 26),
            m_limited ? timeline_internal::Icons::block : timeline_internal::Icons::add, iconColor,
            24);
        painter.setFont(font);
        painter.setPen(m_limited ? timeline_internal::faded(theme.scheme.onSurface, 0.38)
                                 : theme.scheme.onSurface);
        // Measured before scaling, so a long label gets a box of its full width. In the example of
        // 80 in a room of 60, the box is 80 wide and shrinks to 60 on screen; a box of 60 would be
        // too narrow for the text.
        const double labelWidth = std::max(room, natural);
        painter.drawText(
            QRectF(centre.x() - labelWidth / 2, 36, labelWidth, 18), Qt::AlignCenter, m_label);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_press.press(event->position(), {});
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        m_press.move(event->position());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A limited tile still takes the press and ends it, but does not call back, which matches
        // its forbidden cursor.
        if (event->button() == Qt::LeftButton && m_press.release() && !m_limited && m_onTap)
            m_onTap();
    }

private:
    QString m_label;
    bool m_limited;
    std::function<void()> m_onTap;
    PressTracker m_press;
};

// The row of tiles inside the strip's scroll area: paints its thumbnails and fork markers. The
// tiles lie side by side on the strip box's opaque surface, so while that surface is opaque they
// are kept as one opaque band over it, drawn again when a tile's look changes: a paint of the
// row is then one copy of what the scroll area shows.
class FrameRow : public QWidget {
public:
    FrameRow()
    {
        setObjectName(QStringLiteral("frame_strip_row"));
        setAutoFillBackground(false);
    }
    void tileChanged(const QRect& area)
    {
        // The revision is part of the band's key, so raising it makes the next paint draw the band
        // again. Only the given area is marked for repainting on screen.
        ++m_revision;
        update(area);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QColor ground = currentTheme().scheme.surface;
        QRect band;
        // The smallest rectangle around all visible tiles. The kept drawing is limited to it,
        // which leaves out the row's margins and the add tile.
        for (RowTile* tile : tiles())
            if (!tile->isHidden())
                band |= tile->geometry();
        // Without an opaque ground the band could not be copied without blending, and with no
        // visible tile there is nothing to keep. The tiles are then painted directly, limited to
        // the area asked for.
        if (ground.alpha() != 255 || band.isEmpty()) {
            paintParentPainted(*this, painter, event->rect());
            return;
        }
        // The band is kept with its own corner at 0, 0. With a first tile at 8, 8 the painter
        // moves there before copying, while the drawing code moves by -8, -8 so that the same tile
        // lands in the corner of the picture.
        painter.translate(band.topLeft());
        m_band.paint(
            painter, band.size(), devicePixelRatioF(),
            lookKey(m_revision, band.x(), band.y(), ground),
            [&](QPainter& kept) {
                kept.fillRect(QRect(QPoint(), band.size()), ground);
                kept.translate(-band.topLeft());
                // Paints the whole band and not just the area of this event, because the picture
                // is used again for later paints that may show other parts of it.
                paintParentPainted(*this, kept, band);
            },
            true);
    }

private:
    void childEvent(QChildEvent* event) override
    {
        // Any child that comes or goes makes the list invalid. Keeping it would leave pointers to
        // deleted tiles in the next paint.
        m_tiles.reset();
        QWidget::childEvent(event);
    }
    // The tiles, found again after a child came or went (a child is told of before it is
    // built, so the list is made on the next paint).
    const std::vector<RowTile*>& tiles()
    {
        if (!m_tiles) {
            m_tiles.emplace();
            for (QObject* child : children())
                if (auto* tile = dynamic_cast<RowTile*>(child))
                    m_tiles->push_back(tile);
        }
        return *m_tiles;
    }

    KeptDrawing m_band;
    // Only a difference from the value in the kept key matters; the number itself has no meaning.
    int m_revision = 0;
    std::optional<std::vector<RowTile*>> m_tiles;
};

void RowTile::refresh()
{
    // The area passed on is the tile's place in the row. Under a parent of another type nothing
    // happens, as there is no band to renew.
    if (auto* row = dynamic_cast<FrameRow*>(parentWidget()))
        row->tileChanged(geometry());
}

void setTargets(QWidget* widget, const QStringList& targets)
{
    // A tile without targets is left without the property altogether instead of carrying an empty
    // list.
    if (!targets.isEmpty())
        widget->setProperty(TimelineWidget::tutorialTargetsProperty, targets);
}

} // namespace

TimelineWidget::TimelineWidget(
    state::ProviderContainer& container, TimelineWidgetOptions options, QWidget* parent)
    : HolderWidget(container, parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("TimelineWidget"));
    // A static initializer runs once for the whole process, so creating further timelines does not
    // install the factory again.
    static const bool accessible = [] {
        QAccessible::installFactory(thumbnailAccessibleFactory);
        return true;
    }();
    (void)accessible;
    m_scroller = new FramelessScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("frame_strip_scroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the bar and deletes the one it had. The bar is set before
    // its policy and before buildRow() reads its value.
    m_scroller->setHorizontalScrollBar(new RestingScrollBar(Qt::Horizontal));
    // Never faded out while there is something to scroll, and no bar where nothing can.
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size that buildRow() gives it with adjustSize(). If the area stretched it
    // to the viewport, a long row would not overflow as it should.
    m_scroller->setWidgetResizable(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Wheel events arrive at the viewport and not at this widget, so eventFilter() has to listen
    // there to turn them into sideways scrolling.
    m_scroller->viewport()->installEventFilter(this);
    setMinimumHeight(headerOverlap + minimumBoxHeight + 2 * itemGap);
    // A click on a frame leaves the keys with the canvas.
    tabFocusOnlyControls(this);
    // The first call finds no row and builds one. It has to come after the scroller is set up,
    // because buildRow() reads its scroll bar and puts the row into it.
    rebuild();
}

QSize TimelineWidget::sizeHint() const
{
    return { 640, headerOverlap + minimumBoxHeight + 2 * itemGap };
}

QWidget* TimelineWidget::thumbnail(int index) const
{
    // Null for any index outside the row. The pointer lasts only until the next buildRow(), which
    // replaces all thumbnails.
    return index >= 0 && index < int(m_thumbnails.size()) ? m_thumbnails[size_t(index)] : nullptr;
}

QWidget* TimelineWidget::addTile() const
{
    // Searched by object name on each call, so nothing needs resetting when the row is replaced.
    // Null while the strip is read-only or a visibility preset is active, as the tile is then not
    // built.
    return m_row ? m_row->findChild<QWidget*>(QStringLiteral("add_frame_tile")) : nullptr;
}

// What the row shows apart from the current frame: a playback step that only moves the
// current frame restyles two thumbnails instead of building the row again.
struct TimelineWidget::RowLook {
    struct AddTile {
        QString label;
        bool limited = false;
        friend bool operator==(const AddTile&, const AddTile&) = default;
    };
    std::vector<ThumbnailLook> thumbnails;
    std::optional<AddTile> addTile;
    friend bool operator==(const RowLook&, const RowLook&) = default;
};

// Defined here, where RowLook is complete: the header only declares it, and the unique pointer to
// it cannot be destroyed without its definition.
TimelineWidget::~TimelineWidget() = default;

void TimelineWidget::rebuild()
{
    // The watches of the last run are dropped before new ones are made, so repeated runs do not
    // pile them up.
    clearWatches();
    const auto store = watch(frameStoreProvider);
    const int total = watch(totalTimelineFramesProvider);
    const int current = watch(currentTimelineFrameProvider);
    const std::optional<VideoReference> video = watch(videoReferenceProvider);
    const auto selection = watch(selectionManagerProvider);
    // The value is not used: the watch is there so that a change of the strategy runs this method
    // again. The document itself is read from the notifier below.
    watch(currentStrategyProvider);
    const bool presetActive = watch(visibilityPresetManagerProvider).has_value();
    const std::shared_ptr<Json> document
        = container().notifier(currentStrategyProvider)->document();

    const QString branchId = store ? store->currentBranchId() : mainId;
    const FrameList frames = store ? store->getResolvedFrames(branchId) : FrameList();
    const video_pace::PaceView pace
        = store ? video_pace::paceViewOfStore(*store, video, branchId) : video_pace::PaceView {};
    // These are positions in the frame list, while `markers` below holds frame numbers. The two
    // sets are looked up with different keys in addLook and must not be mixed.
    std::set<int64_t> anchored;
    for (const video_pace::ResolvedAnchor& anchor : pace.anchors)
        anchored.insert(anchor.frameIndex);
    const char32_t icon = timeline_internal::activityIcon(document);
    // A read-only strip shows no visibility dots at all, whatever is selected.
    const std::optional<QString> tracked = m_options.isReadOnly || !selection
        ? std::nullopt
        : trackedObject(selection->selectedObjectIds(), document);
    const std::set<int64_t> markers = store ? markerNumbers(*store, branchId) : std::set<int64_t>();

    auto look = std::make_unique<RowLook>();
    // Turns one frame into its look. A call without a frame makes the stand-alone first tile of an
    // empty timeline, with the label index + 1 and without pill, video badge or fork marker.
    const auto addLook = [&](int index, const std::optional<FrameData>& frame) {
        ThumbnailLook thumb;
        thumb.index = index;
        thumb.label = frame ? frame->frameNumber() : index + 1;
        thumb.icon = icon;
        if (tracked && frame) {
            // A frame that holds no state for the object gets no dot, which is different from the
            // dot of an object that is hidden there.
            if (const ObjectState* state = frame->objectStates().find(*tracked))
                thumb.dotVisible = state->isVisible();
        } else if (tracked) {
            // Before the store holds a keyframe the states live in the editor's first one.
            if (const auto states = container().read(objectStateManagerProvider)) {
                if (const auto state = states->getObjectState(*tracked, index))
                    thumb.dotVisible = state->isVisible();
            }
        }
        if (frame) {
            thumb.arrivalMs = FrameTempo::arrivalOf(pace.frames, index);
            thumb.isEditable = !m_options.isReadOnly;
            thumb.pacedByVideo = pace.pacesArrivalOf(index);
            thumb.hasVideoTimestamp = anchored.count(index) > 0;
            thumb.markerAfter = markers.count(frame->frameNumber()) > 0;
        }
        look->thumbnails.push_back(thumb);
    };
    // An empty timeline still shows one thumbnail, labelled 1, which stands for the scene being
    // edited.
    if (frames.empty()) {
        addLook(0, std::nullopt);
    } else {
        for (int i = 0; i < frames.size(); ++i)
            addLook(i, frames[i]);
    }
    if (!m_options.isReadOnly && !presetActive) {
        const bool quick = m_options.isQuickReaction;
        // For a quick reaction the label counts frames against the limit: a total of 2 under a
        // limit of 5 would read "2/5". From the limit on, the tile is built as limited.
        look->addTile = RowLook::AddTile { quick
                ? QStringLiteral("%1/%2").arg(total).arg(quickReactionFrameLimit)
                : timeline_internal::text("timeline.addFrame"),
            quick && total >= quickReactionFrameLimit };
    }
    // buildRow() reads m_look, so the new look is stored first. When the looks are equal the old
    // tiles stay, and with them their kept drawings and a press in progress.
    if (!m_row || !m_look || !(*look == *m_look)) {
        m_look = std::move(look);
        buildRow();
    }
    // Runs after both outcomes: a new row starts with no thumbnail selected, and a kept row may
    // have the wrong one.
    showCurrent(current);
}

void TimelineWidget::showCurrent(int current)
{
    // Visits every thumbnail, which is cheap as setSelected() returns at once for an unchanged
    // one. A step from frame 2 to frame 3 changes just those two. The cast holds because
    // buildRow() puts only FrameThumbnail objects into the list.
    for (int i = 0; i < int(m_thumbnails.size()); ++i)
        static_cast<FrameThumbnail*>(m_thumbnails[size_t(i)])->setSelected(i == current);
}

void TimelineWidget::buildRow()
{
    // Read before the old row goes, because replacing the widget would otherwise throw the strip
    // back to its start on each change of the frames.
    const int scrolled = m_scroller->horizontalScrollBar()->value();
    // setWidget below deletes the previous row.
    m_row = new FrameRow;
    auto* layout = new QHBoxLayout(m_row);
    // No margin on the right, while the other sides keep the gap.
    layout->setContentsMargins(itemGap, itemGap, 0, itemGap);
    layout->setSpacing(itemGap);
    // The callbacks of the tiles hold this guarded pointer instead of `this`, so a late one does
    // nothing once the timeline is gone.
    const QPointer<TimelineWidget> self(this);
    const int count = int(m_look->thumbnails.size());
    // These pointers belong to the old row and would dangle after setWidget().
    m_thumbnails.clear();
    for (const ThumbnailLook& look : m_look->thumbnails) {
        // A copy for the callbacks, as the look they came from is replaced together with m_look.
        const int index = look.index;
        auto* thumb = new FrameThumbnail(
            look,
            [self, index] {
                if (self)
                    self->selectFrame(index);
            },
            [self, index] {
                if (self)
                    self->openTempoSheet(index);
            },
            m_row);
        // Repeats the pill's hint on the thumbnail itself, so that it is announced without going
        // down to the child.
        if (look.arrivalMs && !m_options.isReadOnly)
            thumb->setAccessibleDescription(timeline_internal::text("timeline.tempo.openHint"));
        // One thumbnail can carry several targets: a single frame is both the first and the last
        // one, and with two frames the second is also the last.
        QStringList targets;
        if (index == 0)
            targets << QStringLiteral("first_frame");
        if (index == 1)
            targets << QStringLiteral("second_frame");
        if (index == count - 1)
            targets << QStringLiteral("last_frame");
        setTargets(thumb, targets);
        layout->addWidget(thumb);
        m_thumbnails.push_back(thumb);
        // The marker becomes an item of its own in the layout directly after its thumbnail. It is
        // not added to m_thumbnails, so positions in that list stay equal to frame indices.
        if (look.markerAfter)
            layout->addWidget(new BranchMarker(m_row));
    }
    if (m_look->addTile) {
        auto* tile = new AddFrameTile(
            m_look->addTile->label, m_look->addTile->limited,
            [self] {
                if (self)
                    self->addFrame();
            },
            m_row);
        setTargets(tile, { QStringLiteral("add_frame") });
        layout->addWidget(tile);
    }
    // The scroll area does not size the row, so it takes the size of its contents here, before it
    // is handed over.
    m_row->adjustSize();
    m_scroller->setWidget(m_row);
    // QScrollArea::setWidget() switches the background filling on. It is switched off again so
    // that the box painted by this widget shows through.
    m_row->setAutoFillBackground(false);
    // A widget given to a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    m_row->show();
    // Set last, when the new row has given the bar its range. The bar limits the value to that
    // range, so a shorter row ends at its own end.
    m_scroller->horizontalScrollBar()->setValue(scrolled);
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    const QRect body(0, headerOverlap, width(), height() - headerOverlap);
    const QRect box = body.adjusted(itemGap, itemGap, -itemGap, -itemGap);
    // One pixel further in than the box, which leaves its border uncovered. At a width of 640 the
    // box spans 624 from x = 8, and the scroller 622 from x = 9.
    m_scroller->setGeometry(box.adjusted(1, 1, -1, -1));
}

void TimelineWidget::paintEvent(QPaintEvent*)
{
    // Painted with the strip on every playback step: the box is drawn again only when its size
    // or colours change.
    const AppTheme& theme = currentTheme();
    const QColor stripColour = EditorChrome::editorFrameStripColor(theme);
    // Holds every colour used in the drawing below. A further colour used there has to be added
    // here, or a change of it would not show.
    const QByteArray look = lookKey(stripColour, theme.scheme.outlineVariant, theme.scheme.surface);
    m_drawing.paint(*this, look, [&](QPainter& box) {
        box.setRenderHint(QPainter::Antialiasing);
        const QRectF body(0, headerOverlap, width(), height() - headerOverlap);
        box.fillRect(body, stripColour);
        box.setPen(QPen(theme.scheme.outlineVariant, 1));
        box.setBrush(theme.scheme.surface);
        // The extra half pixel puts the centre of the 1 pixel line in the middle of a pixel, so
        // the straight sides come out sharp and not spread over two.
        box.drawRoundedRect(
            body.adjusted(itemGap + 0.5, itemGap + 0.5, -itemGap - 0.5, -itemGap - 0.5), 12, 12);
    });
}

bool TimelineWidget::eventFilter(QObject* watched, QEvent* event)
{
    // True means the wheel event was used to scroll the row, and stops the viewport from handling
    // it a second time.
    if (timeline_internal::scrollRowByWheel(m_scroller, watched, event))
        return true;
    return HolderWidget::eventFilter(watched, event);
}

Task<void> TimelineWidget::selectFrame(int index)
{
    try {
        // Selecting goes through the controller and not through showCurrent(). The highlight
        // follows when the watched current frame changes and rebuild() runs. A failure is logged
        // and goes no further, since a tap has no caller to catch it.
        container().notifier(timelineControllerProvider)->scrubToFrame(index);
    } catch (const std::exception& error) {
        qWarning("frame strip: %s", error.what());
    }
    // A lesson pointing at the second frame without waiting for an action has been followed.
    const auto& guidance = container().read(tutorialGuidanceProvider);
    const TutorialStepDefinition* step = guidance ? guidance->current() : nullptr;
    if (guidance && guidance->isActive() && !guidance->hideHighlight && step && !step->autoAdvance
        && step->targetWidgetKey == QLatin1String("second_frame"))
        container().notifier(tutorialGuidanceProvider)->dismissHighlight();
    // Nothing is awaited in this method, so this statement is what makes it a coroutine.
    co_return;
}

Task<void> TimelineWidget::addFrame()
{
    const StillShown alive = stillShown();
    // Reads the count now instead of relying on how the tile was built, so a call that does not
    // come from the tile meets the limit too. The message is shown only while the strip is
    // visible.
    if (m_options.isQuickReaction
        && container().read(totalTimelineFramesProvider) >= quickReactionFrameLimit) {
        if (isVisible())
            AppSnack::of(this).show(editorSnackLook(),
                timeline_internal::text("timeline.quickReactionFrameLimit",
                    { { QStringLiteral("max"), int64_t(quickReactionFrameLimit) } }));
        co_return;
    }
    try {
        co_await container()
            .notifier(frameOrchestratorProvider)
            ->addFrame(timeline_internal::messageBarsOf(this));
    } catch (const std::exception&) {
        // The orchestrator has reported it already.
    }
}

Task<void> TimelineWidget::openTempoSheet(int index)
{
    // Swallows what the flow raises: nothing started from a tap reaches the top level.
    try {
        co_await runOpenTempoSheet(index);
    } catch (const std::exception& error) {
        qWarning("tempo sheet: %s", error.what());
    }
}

// Selects the frame, works out its arrival time and who sets it, opens the sheet and waits until
// it closes. Exceptions pass through to openTempoSheet(), which logs them.
Task<void> TimelineWidget::runOpenTempoSheet(int index)
{
    const StillShown alive = stillShown();
    co_await selectFrame(index);
    // The widget is tested first, because the members after it may be read only while it exists.
    // The first frame gets no sheet, and a second long press while a sheet is open ends here,
    // after the frame has been selected.
    if (!alive.widget() || m_options.isReadOnly || index == 0 || m_sheetOpen)
        co_return;
    const auto store = container().read(frameStoreProvider);
    if (!store)
        co_return;
    const QString branchId = store->currentBranchId();
    const std::vector<FrameData> frames
        = paceViewOfStore(*store, container().read(videoReferenceProvider), branchId);
    const std::optional<int64_t> arrival = FrameTempo::arrivalOf(frames, index);
    // Also checks the index against the list just read, because the frames may have changed since
    // the tile with this index was built. The list is indexed below.
    if (!arrival || index >= int(frames.size()))
        co_return;
    // With the video setting the pace, the arrivals inside its window come from the video: the
    // sheet says so instead of offering a time of its own.
    const bool paced = video_pace::paceViewOfStore(*store, container().read(videoReferenceProvider))
                           .pacesArrivalOf(index);
    // Fetched once and kept for both reports, the one on opening and the one on closing.
    const auto ports = container().read(editorPortsProvider);
    if (ports)
        ports->autoAdvance(QStringLiteral("tempoSheetOpened"),
            paced ? QStringLiteral("video") : QStringLiteral("own"));
    // The callbacks given to the sheet reach the holders through this pointer and never touch
    // `this`, so they do not depend on the timeline widget still being there.
    state::ProviderContainer* holders = &container();
    m_sheetOpen = true;
    // Shared by the callback and this coroutine: the sheet sets it, and it is read after the sheet
    // has closed. Being shared, it lives as long as either side holds it.
    const auto committed = std::make_shared<bool>(false);
    Task<void> sheet = FrameDurationSheet::show(
        this, *arrival, frames[size_t(index)].frameNumber(),
        [holders, index, committed](int64_t ms, TempoScope scope) {
            *committed = true;
            holders->notifier(frameOrchestratorProvider)->setArrivalTime(index, ms, scope);
        },
        m_options.onTempoSheet,
        [holders] {
            try {
                editorVideoReference(*holders).setSyncPace(false);
            } catch (const std::exception& error) {
                qWarning("own tempo: %s", error.what());
            }
        },
        paced);
    co_await sheet;
    // The wait lasts as long as the user keeps the sheet open, and the timeline may be gone by
    // then. Its members, m_sheetOpen included, must not be touched in that case.
    if (!alive.widget())
        co_return;
    m_sheetOpen = false;
    if (m_options.onTempoSheet)
        m_options.onTempoSheet(nullptr);
    // A time set by the video is reported as "video" whatever else happened. Otherwise the outcome
    // depends on whether a time was committed, even if it equals the old one.
    if (ports)
        ports->autoAdvance(QStringLiteral("tempoSheetClosed"),
            paced            ? QStringLiteral("video")
                : *committed ? QStringLiteral("changed")
                             : QStringLiteral("unchanged"));
}

namespace {

// Explains in a dialog why a frame command was refused. The text is taken by value, so the
// coroutine owns it across the wait.
Task<void> showBlocked(QWidget* context, const char* titleKey, QString message)
{
    auto* dialog = new EditorDialog(timeline_internal::text(titleKey), context->window());
    dialog->setObjectName(QStringLiteral("frame_blocked_dialog"));
    dialog->setTitleIcon(timeline_internal::Icons::block, currentTheme().scheme.error);
    // The dialog deletes itself when closed, which is why the button holds a guarded pointer and
    // not the plain one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QLabel(message, dialog);
    content->setWordWrap(true);
    dialog->content()->addWidget(content);
    const QPointer<EditorDialog> guarded(dialog);
    dialog->addAction(
        timeline_internal::text("general.ok"), EditorDialog::ButtonKind::filled, [guarded] {
            if (guarded)
                guarded->accept();
        });
    co_await dialog->run();
}

} // namespace

Task<void> TimelineWidget::deleteFrame()
{
    const StillShown alive = stillShown();
    try {
        const auto store = container().read(frameStoreProvider);
        const int index = store ? store->currentFrameIndex() : -1;
        // Guards the indexing below: without a store, or with a position outside the current
        // branch, there is nothing to delete and the command ends silently.
        if (!store || index < 0 || index >= store->currentBranchFrameCount())
            co_return;
        // removeFrame() is given the frame's number, while duplicateFrame() passes a position. If
        // the frames were numbered 1, 2 and 4, position 2 would stand for number 4.
        const int64_t number
            = store->getResolvedFrames(store->currentBranchId())[index].frameNumber();
        co_await container()
            .notifier(frameOrchestratorProvider)
            ->removeFrame(int(number), timeline_internal::messageBarsOf(this));
    } catch (const BusinessRuleException&) {
        // The exception may arrive after the wait, so the widget is checked before it becomes the
        // parent of a dialog. A broken business rule gets a dialog with its reason, other failures
        // a red bar. current_exception() has to be read here, inside the handler.
        if (alive.widget())
            showBlocked(
                this, "timeline.cannotDeleteFrame", userErrorText(std::current_exception()));
    } catch (const std::exception& error) {
        // The frame operations show their own bar before they pass a failure on: never cover
        // it with a second one.
        if (alive.widget() && !AppSnack::current(window()))
            AppSnack::of(this).show(
                editorSnackLook(SnackColors::red), timeline_internal::errorText(error));
    }
}

Task<void> TimelineWidget::duplicateFrame()
{
    const StillShown alive = stillShown();
    try {
        // Takes the position from the same holder that rebuild() uses for the highlight, so the
        // frame duplicated is the one shown as selected.
        const int index = container().read(currentTimelineFrameProvider);
        co_await container()
            .notifier(frameOrchestratorProvider)
            ->duplicateFrame(index, timeline_internal::messageBarsOf(this));
    } catch (const BusinessRuleException&) {
        if (alive.widget())
            showBlocked(
                this, "timeline.cannotDuplicateFrame", userErrorText(std::current_exception()));
    } catch (const std::exception& error) {
        // The frame operations show their own bar before they pass a failure on: never cover
        // it with a second one.
        if (alive.widget() && !AppSnack::current(window()))
            AppSnack::of(this).show(
                editorSnackLook(SnackColors::red), timeline_internal::errorText(error));
    }
}

void TimelineWidget::toggleBranchView()
{
    // The new state is the opposite of what the controller holds now; no copy is kept here that
    // could drift from it.
    const bool shown = !container().read(timelineControllerProvider).showBranchView();
    container().notifier(timelineControllerProvider)->setBranchView(shown);
    if (m_options.onBranchViewChanged)
        m_options.onBranchViewChanged(shown);
    // Only opening the view is reported to the tutorial port, so closing it ends here.
    if (!shown)
        return;
    // The lambda may run after this widget is gone. It carries the check along with `this` and
    // tests it before the first use of a member.
    Scheduler::current().singleShot(branchViewReportDelay, [alive = stillShown(), this] {
        if (!alive.widget())
            return;
        if (const auto ports = container().read(editorPortsProvider))
            ports->autoAdvance(QStringLiteral("branchViewOpened"));
    });
}

} // namespace velmora
