/*
 * Shows the branch tree panel and turns clicks on it into changes of frame or branch. rebuild()
 * gathers the watched timeline, store and preset state into a TreeInput, has
 * branch_tree::layoutTree() place it, and refreshContent() hands both to the canvas. The canvas
 * only borrows them: it paints, hit-tests and finds tooltips from the same rectangles, and passes
 * taps back to the view. The view then calls the timeline controller, whose new state returns
 * through the watches. Input and layout therefore have to stay members of the view, and each
 * change to them must end in refreshContent().
 */
#include "presentation/widgets/timeline/timeline_branch_view.h"

#include "core/message_bar.h"
#include "core/network/error_text.h"
#include "core/platform/editor_ports.h"
#include "data/models/visibility_preset.h"
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/timeline/branch_label.h"
#include "presentation/widgets/timeline/internal/branch_actions.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace velmora {

namespace {

// Frames without a branch id are counted under this id, and rebuild() adds a branch for it when
// the timeline has none.
const QString viewMainId = QStringLiteral("main");
constexpr double chipHeight = 28;

// A tile's fill and border, which change over 200 ms.
struct TileDecoration {
    QColor fill;
    QColor border;
    double borderWidth = 1;
    friend bool operator==(const TileDecoration&, const TileDecoration&) = default;
};

// Blends the border's width along with the colours, so a tile being selected grows its border from
// 1 to 2 and shows 1.5 halfway.
TileDecoration lerp(const TileDecoration& a, const TileDecoration& b, double t)
{
    return { tween::lerp(a.fill, b.fill, t), tween::lerp(a.border, b.border, t),
        lerpDouble(a.borderWidth, b.borderWidth, t) };
}

// The sport's icon of the open play: its activity's glyph, else the rugby ball.
// The branch map of the active preset, when the live document holds that preset.
std::optional<OrderedMap<QString, bool>> presetVisibility(
    const std::optional<QString>& presetId, const std::shared_ptr<Json>& document)
{
    // No preset, no document and no entry for the preset all give the same answer as an unreadable
    // one: no map at all, which rebuild() passes on to the layout.
    if (!presetId || !document || !document->is_object())
        return std::nullopt;
    const auto presets = document->find("visibilityPresets");
    if (presets == document->end() || !presets->is_object())
        return std::nullopt;
    const auto preset = presets->find(presetId->toStdString());
    if (preset == presets->end())
        return std::nullopt;
    try {
        return VisibilityPreset::fromJson(*preset).branchVisibilityMap();
    } catch (const std::exception&) {
        // An unreadable preset hides nothing.
        return std::nullopt;
    }
}

// Both the measuring and the painting of a chip take their text from here, so the chip's width
// fits what is drawn. A branch without a record passes no name and leaves the choice to
// branchLabel().
QString chipLabel(const branch_tree::TreeInput& input, const QString& id)
{
    const TimelineBranch* branch = input.branches.find(id);
    return branchLabel(id, branch ? std::optional<QString>(branch->name()) : std::nullopt, true);
}

// Bold figures are wider, so chipWidth() has to measure with the same `active` that paintChip()
// draws with.
QFont chipFont(bool active)
{
    QFont font = currentTheme().texts.labelMedium.font();
    font.setWeight(active ? QFont::Bold : QFont::Normal);
    return font;
}

// 12 px of padding on either side, plus 16 for the check mark of the active chip. A label 60 px
// wide gives 12 + 16 + 60 + 12 = 100 when active and 84 otherwise.
double chipWidth(const QString& label, bool active)
{
    return 12 + (active ? 16 : 0) + QFontMetrics(chipFont(active)).horizontalAdvance(label) + 12;
}

} // namespace

// The rows of the tree, painted from the layout; taps and tooltips are hit-tested here.
class BranchTreeCanvas : public QWidget {
public:
    explicit BranchTreeCanvas(TimelineBranchView* view)
        : QWidget(view)
        , m_view(view)
    {
        setObjectName(QStringLiteral("branch_tree_rows"));
        setMouseTracking(true);
    }

    // Keeps the two pointers without copying, so both objects must outlive the canvas's use of
    // them and belong together. The widget is then sized to the content, which in turn sets the
    // scroll range of the area around it.
    void setContent(const branch_tree::TreeInput* input, const branch_tree::TreeLayout* layout,
        char32_t icon, std::optional<int64_t> selected, int64_t current)
    {
        m_input = input;
        m_layout = layout;
        m_icon = icon;
        m_selected = selected;
        m_current = current;
        // The chip is taken as the right end of its row, so the widest row is found from the chips
        // alone. chipRect() needs m_input and is called only after that is set.
        double width = 0;
        for (const branch_tree::RowLayout& row : layout->rows)
            width = std::max(width, chipRect(row).right());
        double height = static_cast<double>(layout->rows.size()) * branch_tree::rowPitch;
        // Room for the placeholder that paintEvent() draws below the last row.
        if (layout->noFrames)
            height += branch_tree::rowHeight + 8;
        setFixedSize(int(std::ceil(width + 2 * branch_tree::margin)),
            int(std::ceil(height + 2 * branch_tree::margin)));
        update();
    }

    // Layout coordinates start at 0 and the margin is added here. Painting, taps, tooltips and the
    // tutorial all use this rectangle, so they agree on where a tile is.
    QRectF tileRect(const branch_tree::RowLayout& row, const branch_tree::TileLayout& tile) const
    {
        return { branch_tree::margin + tile.x, branch_tree::margin + row.y, branch_tree::tileWidth,
            branch_tree::rowHeight };
    }
    // Centres the chip in the height of its row. Its width depends on which branch is active, so
    // switching branches also moves the chip's right edge.
    QRectF chipRect(const branch_tree::RowLayout& row) const
    {
        const bool active = row.branchId == m_input->activeBranchId;
        const double w = chipWidth(chipLabel(*m_input, row.branchId), active);
        return { branch_tree::margin + row.chipX,
            branch_tree::margin + row.y + (branch_tree::rowHeight - chipHeight) / 2, w,
            chipHeight };
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Nothing has been handed over until the first setContent().
        if (!m_layout)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const QColor line = EditorChrome::editorStructureLineColor(theme);
        // Long plays give rows far wider than the view: only what is exposed is painted.
        const QRectF exposed = QRectF(event->rect()).adjusted(-2, -2, 2, 2);
        // Within a row the connectors come first, so that the node discs cover them where they
        // meet.
        for (const branch_tree::RowLayout& row : m_layout->rows) {
            const double mid = branch_tree::margin + row.y + branch_tree::rowHeight / 2;
            for (const branch_tree::ConnectorLayout& c : row.connectors)
                painter.fillRect(QRectF(branch_tree::margin + c.x, mid - 1, c.width, 2), line);
            for (const branch_tree::NodeLayout& node : row.nodes) {
                const double cx = branch_tree::margin + node.x + branch_tree::nodeSlotWidth / 2;
                // A node's line reaches down past its own row, so nodes are tested with the line's
                // length included, and before the test that skips the whole row. With that order
                // reversed, a line would vanish when its row scrolls out above the exposed part.
                if (exposed.intersects(QRectF(cx - 12, mid - 12, 24, 24 + node.lineLength)))
                    paintNode(painter, row, node, line);
            }
            if (branch_tree::margin + row.y > exposed.bottom()
                || branch_tree::margin + row.y + branch_tree::rowHeight < exposed.top())
                continue;
            for (const branch_tree::TileLayout& tile : row.tiles) {
                if (exposed.intersects(tileRect(row, tile)))
                    paintTile(painter, row, tile);
            }
            if (exposed.intersects(chipRect(row)))
                paintChip(painter, row);
        }
        // Starts at rows × rowPitch, the same height that setContent() counted before adding space
        // for this box. The icon takes the upper part and the text starts 30 px down.
        if (m_layout->noFrames) {
            const double y = branch_tree::margin
                + static_cast<double>(m_layout->rows.size()) * branch_tree::rowPitch;
            const QRectF box(
                branch_tree::margin, y, branch_tree::tileWidth, branch_tree::rowHeight);
            paintIcon(painter, box.adjusted(0, 6, 0, -26), m_icon,
                timeline_internal::faded(Qt::gray, 0.3), 20);
            painter.setPen(Qt::gray);
            painter.setFont(theme.texts.labelSmall.font());
            painter.drawText(box.adjusted(0, 30, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                timeline_internal::text("timeline.noFrames"));
        }
    }

    // Accepting the press keeps it from going on to the parent widgets. The place is remembered
    // because only the release decides whether it was a tap.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressAt = event->position();
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_pressAt || event->button() != Qt::LeftButton || !m_layout)
            return;
        const QPointF at = event->position();
        // A tap may wander less than 8 px, counted as the horizontal plus the vertical way: 3 and
        // 4 make 7 and still count, 4 and 4 make 8 and do not.
        const bool tap = (at - *m_pressAt).manhattanLength() < 8;
        m_pressAt.reset();
        if (!tap)
            return;
        // The view rebuilds its layout from the taps' effects: act on copies.
        for (const branch_tree::RowLayout& row : m_layout->rows) {
            // Chips are asked before the tiles of their row, in the same order as in toolTipAt().
            if (chipRect(row).contains(at)) {
                const QString id = row.branchId;
                m_view->tapChip(id);
                // Leaves at once, since the tap may have replaced the layout this loop is walking
                // through.
                return;
            }
            for (const branch_tree::TileLayout& tile : row.tiles) {
                if (tileRect(row, tile).contains(at)) {
                    const branch_tree::TileLayout copy = tile;
                    m_view->tapTile(copy);
                    return;
                }
            }
        }
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && m_layout) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = toolTipAt(help->pos());
            // Moving on to a spot without a tip takes down the one still showing. The event counts
            // as handled either way.
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    // A chip answers over its whole area, a tile only over its link badge and only when its frame
    // is inherited. event() makes sure there is a layout before calling this.
    QString toolTipAt(QPointF at) const
    {
        for (const branch_tree::RowLayout& row : m_layout->rows) {
            if (chipRect(row).contains(at))
                return timeline_internal::text(row.branchId == m_input->activeBranchId
                        ? "timeline.currentBranchTooltip"
                        : "timeline.clickToSwitch");
            for (const branch_tree::TileLayout& tile : row.tiles) {
                const QRectF rect = tileRect(row, tile);
                if (tile.inherited && linkRect(rect).contains(at)) {
                    // The owner's name is used unless it is blank, then the owner's id, then a
                    // fixed word. An owner \"b2\" named with spaces only is shown as b2.
                    const TimelineBranch* owner = m_input->branches.find(tile.frame.owner);
                    QString name = owner && !owner->name().trimmed().isEmpty() ? owner->name()
                                                                               : tile.frame.owner;
                    if (name.isEmpty())
                        name = QStringLiteral("parent");
                    return timeline_internal::text(
                        "timeline.inheritedFrom", { { QStringLiteral("name"), name } });
                }
            }
        }
        return {};
    }
    // The 16 px badge in the tile's lower left corner, 4 px from both edges. Painting and the
    // tooltip share it, so the tip appears exactly over the drawn badge.
    static QRectF linkRect(const QRectF& tile)
    {
        return { tile.left() + 4, tile.bottom() - 20, 16, 16 };
    }

    void paintNode(QPainter& painter, const branch_tree::RowLayout& row,
        const branch_tree::NodeLayout& node, QColor line)
    {
        const AppTheme& theme = currentTheme();
        const double cx = branch_tree::margin + node.x + branch_tree::nodeSlotWidth / 2;
        const double cy = branch_tree::margin + row.y + branch_tree::rowHeight / 2;
        // The line starts 4 px below the centre and is drawn first, so the disc of radius 11
        // covers its upper end.
        painter.fillRect(QRectF(cx - 1, cy + 4, 2, node.lineLength), line);
        painter.setPen(QPen(theme.scheme.surface, 2));
        painter.setBrush(EditorChrome::accent(theme.scheme));
        painter.drawEllipse(QPointF(cx, cy), 11, 11);
        // The icon is turned by 90 degrees around the node's centre. Without the save and restore,
        // the shift and the turn would apply to everything painted afterwards.
        painter.save();
        painter.translate(cx, cy);
        painter.rotate(90);
        paintIcon(
            painter, QRectF(-7, -7, 14, 14), timeline_internal::Icons::callSplit, Qt::white, 14);
        painter.restore();
    }

    void paintTile(
        QPainter& painter, const branch_tree::RowLayout& row, const branch_tree::TileLayout& tile)
    {
        const AppTheme& theme = currentTheme();
        const QColor tertiary = EditorChrome::accent(theme.scheme);
        const QColor secondary = theme.scheme.secondary;
        const QColor structure = EditorChrome::editorStructureLineColor(theme);
        const QColor surface = theme.scheme.surface;
        const int64_t n = tile.frame.number;
        // The selection counts only in the active line, because the same frame number can stand in
        // several rows. While nothing is selected, the empty optional equals no number.
        const bool selected = m_selected == n && tile.inActiveLine;
        const bool current = n == m_current;
        const QRectF rect = tileRect(row, tile);
        // The first matching case wins, here and for the border: selected, current, in the active
        // line, the rest. A tile in the active line that is both selected and current gets the
        // selection's colours and a 2 px border, but shows both marks further down.
        const QColor fill = selected ? timeline_internal::faded(tertiary, 0.15)
            : current                ? timeline_internal::faded(secondary, 0.2)
            : tile.inActiveLine      ? surface
                                     : timeline_internal::faded(surface, 0.5);
        const QColor border = selected ? tertiary
            : current                  ? secondary
            : tile.inActiveLine        ? structure
                                       : timeline_internal::faded(structure, 0.5);
        // What is painted is the decoration on its way to the target, not the target itself.
        const TileDecoration shown
            = decorationOf(row.branchId, n, { fill, border, selected ? 2.0 : 1.0 });
        painter.setPen(QPen(shown.border, shown.borderWidth));
        painter.setBrush(shown.fill);
        // A pen is centred on its path, so the inset of half a pixel keeps a 1 px border whole
        // within the tile.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        paintIcon(painter, rect, m_icon,
            timeline_internal::faded(theme.scheme.onSurface, tile.inActiveLine ? 0.3 : 0.1), 24);
        // The veil and the lock mark the tiles that tapTile() refuses.
        if (!tile.inActiveLine) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(timeline_internal::faded(theme.scheme.onSurface, 0.06));
            painter.drawRoundedRect(rect, 8, 8);
            paintIcon(painter, rect, timeline_internal::Icons::lock,
                timeline_internal::faded(theme.scheme.onSurface, 0.6), 16);
        }
        const QString number = QString::number(n);
        QFont font = theme.texts.labelSmall.font();
        font.setBold(true);
        // The number's width in the bold font plus 4 px on either side. The font is made bold
        // before measuring, since the text is drawn with it.
        const QRectF badge(
            rect.left() + 4, rect.top() + 4, QFontMetrics(font).horizontalAdvance(number) + 8, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(badge, 4, 4);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, number);
        // Each mark has a corner of its own: number upper left, play upper right, link lower left,
        // check lower right. All four can therefore show at once.
        if (selected)
            paintIcon(painter, QRectF(rect.right() - 20, rect.bottom() - 20, 16, 16),
                timeline_internal::Icons::check, tertiary, 16);
        if (current) {
            const QRectF marker(rect.right() - 20, rect.top() + 4, 16, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(secondary);
            painter.drawEllipse(marker);
            paintIcon(painter, marker, timeline_internal::Icons::play, Qt::white, 12);
        }
        if (tile.inherited) {
            const QRectF link = linkRect(rect);
            painter.setPen(Qt::NoPen);
            painter.setBrush(timeline_internal::faded(tertiary, 0.85));
            painter.drawEllipse(link);
            paintIcon(painter, link, timeline_internal::Icons::link, Qt::white, 12);
        }
    }

    // The rectangle, the font and the check mark all follow from whether the row is the active
    // branch, so each has to use the same test.
    void paintChip(QPainter& painter, const branch_tree::RowLayout& row)
    {
        const AppTheme& theme = currentTheme();
        const bool active = row.branchId == m_input->activeBranchId;
        const QColor accent = EditorChrome::accent(theme.scheme);
        const QRectF rect = chipRect(row);
        painter.setPen(QPen(active ? accent : theme.scheme.outlineVariant, active ? 2 : 1));
        painter.setBrush(active ? timeline_internal::faded(accent, 0.15)
                                : timeline_internal::faded(theme.scheme.onSurface, 0.05));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        double x = rect.left() + 12;
        const QColor color
            = active ? accent : timeline_internal::faded(theme.scheme.onSurface, 0.7);
        if (active) {
            paintIcon(painter, QRectF(x, rect.top(), 12, rect.height()),
                timeline_internal::Icons::check, accent, 12);
            // 12 px of icon and 4 px of gap, the 16 that chipWidth() reserves for an active chip.
            x += 16;
        }
        painter.setPen(color);
        painter.setFont(chipFont(active));
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()),
            Qt::AlignVCenter | Qt::AlignLeft, chipLabel(*m_input, row.branchId));
    }

    // The decoration a tile shows now, moving towards `target` from the one it showed before; a
    // tile seen for the first time takes its decoration at once.
    TileDecoration decorationOf(
        const QString& branchId, int64_t frame, const TileDecoration& target)
    {
        // The branch is part of the key because an inherited frame appears in more than one row:
        // \"main#3\" and \"b2#3\" fade independently of each other.
        const QString key = branchId + QLatin1Char('#') + QString::number(frame);
        auto found = m_decorations.find(key);
        if (found == m_decorations.end()) {
            // Starting the tween at the target is what makes a new tile appear without a fade.
            // Only painted tiles get here, so one that was never exposed has no entry yet.
            auto tween = std::make_unique<Tweened<TileDecoration>>(
                target, Scheduler::Milliseconds { 200 });
            // The tweens belong to this canvas, so their callback cannot outlive the `this` it
            // captures. Each step asks for a repaint, which comes back here for the next value.
            tween->onChanged([this] { update(); });
            found = m_decorations.emplace(key, std::move(tween)).first;
        }
        found->second->animateTo(target);
        return found->second->value();
    }

    TimelineBranchView* m_view;
    // Both point into the view and are not owned. They are null until the first setContent().
    const branch_tree::TreeInput* m_input = nullptr;
    const branch_tree::TreeLayout* m_layout = nullptr;
    char32_t m_icon = timeline_internal::Icons::sportsRugby;
    std::optional<int64_t> m_selected;
    int64_t m_current = 0;
    // Holds a value from the press until a left release takes it; a release without it is ignored.
    std::optional<QPointF> m_pressAt;
    // One tween for each row and frame painted so far, kept across layouts so that a tile changes
    // from what it last showed.
    std::map<QString, std::unique_ptr<Tweened<TileDecoration>>> m_decorations;
};

// Builds the fixed parts once; what depends on the timeline is filled in by rebuild(). That call
// comes last because it needs the canvas, the label and the actions bar, and because it changes
// the scroll range that the connections made before it listen to.
TimelineBranchView::TimelineBranchView(
    state::ProviderContainer& container, TimelineBranchViewOptions options, QWidget* parent)
    : HolderWidget(container, parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("TimelineBranchView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("drag_handle"));
    handle->setFixedSize(40, 4);
    // Seen on the panel's own colour, as a grip should be.
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;")
            .arg(timeline_internal::faded(currentTheme().scheme.onSurfaceVariant, 0.4)
                     .name(QColor::HexArgb)));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 8, 4);
    auto* icon = new IconLabel(timeline_internal::Icons::accountTree, 20, header);
    icon->setColor(EditorChrome::accent(currentTheme().scheme));
    headerRow->addWidget(icon);
    auto* title = new QLabel(timeline_internal::text("timeline.timelineBranches"), header);
    title->setObjectName(QStringLiteral("branch_view_title"));
    QFont titleFont = currentTheme().texts.titleMedium.font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("close_branch_view"));
    close->setAutoRaise(true);
    close->setFont(iconFont(20));
    close->setText(timeline_internal::glyph(timeline_internal::Icons::close));
    close->setToolTip(timeline_internal::text("timeline.closeBranchView"));
    // The view does not close itself: it tells its owner, if a callback was given.
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_options.onClose)
            m_options.onClose();
    });
    headerRow->addWidget(close);
    column->addWidget(header);

    m_currentBranch = new QLabel(this);
    m_currentBranch->setObjectName(QStringLiteral("current_branch"));
    m_currentBranch->setContentsMargins(16, 2, 16, 4);
    m_currentBranch->setFont(currentTheme().texts.labelMedium.font());
    column->addWidget(m_currentBranch);

    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("branch_rows_scroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas fixes its own size in setContent(); a resizable area would try to fit it to the
    // viewport instead.
    m_scroller->setWidgetResizable(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_canvas = new BranchTreeCanvas(this);
    // setWidget() takes over the canvas and turns its background filling on, so that can be
    // switched off only after this call.
    m_scroller->setWidget(m_canvas);
    // The rows are drawn straight on the panel.
    m_canvas->setAutoFillBackground(false);
    column->addWidget(m_scroller, 1);

    // A read-only view has no actions bar and m_actionsBar stays null, while taps on tiles and
    // chips still work.
    if (!m_options.isReadOnly) {
        auto* bar = new BranchActionsBar(this);
        m_actionsBar = bar;
        column->addWidget(bar);
    }

    // The remembered offset is restored once the rows give the bar its range.
    QScrollBar* horizontal = m_scroller->horizontalScrollBar();
    // Read before the handlers are connected, since one of them writes this same offset.
    const double kept = container.notifier(timelineControllerProvider)->branchViewScrollOffset();
    connect(horizontal, &QScrollBar::rangeChanged, this, [this, kept, horizontal] {
        // Waits until the range reaches the kept offset, and acts once. With 300 kept, a maximum
        // of 120 is passed over and a later one of 480 scrolls to 300.
        if (!m_scrollRestored && horizontal->maximum() >= kept) {
            m_scrollRestored = true;
            horizontal->setValue(int(kept));
        }
    });
    connect(horizontal, &QScrollBar::valueChanged, this, [this](int value) {
        // Rows narrower than the kept offset never restore it: the user's own scroll counts.
        if (value != 0)
            m_scrollRestored = true;
        // A 0 that arrives before the restoring is not stored; it would overwrite the offset still
        // waiting to be restored.
        if (m_scrollRestored)
            this->container()
                .notifier(timelineControllerProvider)
                ->setBranchViewScrollOffset(double(value));
    });
    // With nothing to restore, the user's scrolling is stored from the start.
    if (kept <= 0)
        m_scrollRestored = true;
    // A click on a branch leaves the keys with the canvas.
    tabFocusOnlyControls(this);
    rebuild();
}

TimelineBranchView::~TimelineBranchView() = default;

// Runs from the constructor and has to run again when a watched holder changes. The old watches
// are dropped first, so that those set up here replace them and do not add to them.
void TimelineBranchView::rebuild()
{
    clearWatches();
    const TimelineState timeline = watch(timelineControllerProvider);
    const QString active = watch(activeBranchProvider);
    const int currentIndex = watch(currentTimelineFrameProvider);
    const auto store = watch(frameStoreProvider);
    // Watched only to be woken by it; the document itself is read through the notifier below.
    watch(currentStrategyProvider);
    const std::optional<QString> presetId = watch(visibilityPresetManagerProvider);
    const std::shared_ptr<Json> document
        = container().notifier(currentStrategyProvider)->document();

    branch_tree::TreeInput input;
    input.branches = timeline.branches();
    // The map is built anew instead of being added to, so that main is set before all the others.
    if (!input.branches.find(viewMainId)) {
        TimelineBranchMap withMain;
        withMain.set(viewMainId,
            TimelineBranch({ .id = viewMainId, .name = QStringLiteral("Main Timeline") }));
        for (const auto& [id, branch] : input.branches)
            withMain.set(id, branch);
        input.branches = std::move(withMain);
    }
    input.activeBranchId = active;
    if (store) {
        for (const auto& [id, branch] : input.branches) {
            // The index operator creates the line, so a branch without frames still has an entry,
            // an empty one.
            std::vector<branch_tree::LineFrame>& line = input.lines[id];
            // Each frame keeps the branch it belongs to, which may differ from the row it stands
            // in. A frame 4 without a branch id becomes 4, owned by main.
            for (const FrameData& frame : store->getResolvedFrames(id))
                line.push_back({ frame.frameNumber(), frame.branchId().value_or(viewMainId) });
        }
    }
    input.visibility = presetVisibility(presetId, document);
    m_presetActive = presetId.has_value();
    // The members are assigned in place, so the canvas's pointers to them stay valid, but the rows
    // inside are replaced. The canvas is handed the new state at the end of this same call.
    m_input = std::move(input);
    m_layout = branch_tree::layoutTree(m_input);

    const std::vector<branch_tree::LineFrame>& activeLine = m_input.lines[active];
    // The controller gives a position in the active line, while the view works with frame numbers.
    // In a line with the frames 1, 2 and 5, position 2 means frame 5; a position outside the line,
    // such as 7, is used as the number itself.
    m_currentFrameNumber = currentIndex >= 0 && currentIndex < int(activeLine.size())
        ? activeLine[size_t(currentIndex)].number
        : currentIndex;
    // The first run selects the current frame at once, so the panel opens with it marked.
    if (!m_selectionInitialized) {
        m_selectionInitialized = true;
        m_selectedFrame = m_currentFrameNumber;
    } else if (m_selectedFrame != m_currentFrameNumber && !m_followPending) {
        // The selection follows the editor's frame after this frame is drawn.
        m_followPending = true;
        // One callback at a time is enough, as it compares the members when it runs and so sees
        // the latest frame, not the one of this call. The view is tested first because it may be
        // gone by then, and `this` with it.
        Scheduler::current().addPostFrameCallback([alive = stillShown(), this] {
            if (!alive.widget())
                return;
            m_followPending = false;
            if (m_selectedFrame != m_currentFrameNumber) {
                m_selectedFrame = m_currentFrameNumber;
                refreshContent();
            }
        });
    }

    const TimelineBranch* activeRecord = m_input.branches.find(active);
    m_currentBranch->setText(timeline_internal::text("timeline.currentBranchLabel",
        { { QStringLiteral("name"),
            branchLabel(active,
                activeRecord ? std::optional<QString>(activeRecord->name()) : std::nullopt,
                false) } }));
    // Set before refreshContent(), which passes it on to the canvas.
    m_icon = timeline_internal::activityIcon(document);
    refreshContent();
}

// Passes the present state on without a new layout, which is enough when only the selection has
// changed. The casts rely on the constructor, which stores exactly these types in the two members.
void TimelineBranchView::refreshContent()
{
    static_cast<BranchTreeCanvas*>(m_canvas)->setContent(
        &m_input, &m_layout, m_icon, m_selectedFrame, m_currentFrameNumber);
    if (m_actionsBar)
        static_cast<BranchActionsBar*>(m_actionsBar)->refresh();
}

// Looks for the target in the rows other than main, from the top. The result is in this view's
// coordinates and follows the scrolling, so it can lie outside the visible part. An unknown key,
// or a tree with only main, gives nothing.
std::optional<QRect> TimelineBranchView::tutorialTargetRect(const QString& key) const
{
    const auto* canvas = static_cast<const BranchTreeCanvas*>(m_canvas);
    for (const branch_tree::RowLayout& row : m_layout.rows) {
        if (row.branchId == viewMainId)
            continue;
        if (key == altBranchChipKey)
            return QRect(canvas->mapTo(this, canvas->chipRect(row).toRect().topLeft()),
                canvas->chipRect(row).toRect().size());
        if (key == altBranchFirstFrameKey) {
            // Inherited tiles are passed over, so the target is the first frame the branch owns. A
            // row holding only inherited ones sends the search on to the next row.
            for (const branch_tree::TileLayout& tile : row.tiles) {
                if (tile.inherited)
                    continue;
                const QRect rect = canvas->tileRect(row, tile).toRect();
                return QRect(canvas->mapTo(this, rect.topLeft()), rect.size());
            }
        }
    }
    return std::nullopt;
}

// `tile` is still read after the controller has been called, and that call may replace the layout.
// The caller therefore has to pass a copy and not an element of m_layout.
void TimelineBranchView::tapTile(const branch_tree::TileLayout& tile)
{
    const int64_t n = tile.frame.number;
    // A frame outside the active line is not opened. Earlier messages are cleared first, so
    // tapping several such tiles does not line up one message after another.
    if (!tile.inActiveLine) {
        auto bars = timeline_internal::messageBarsOf(this);
        bars->clearMessageBars();
        // Its only margin is the 100 below it: it spans the window's width.
        AppSnack::of(this).show(editorErrorColourLook().at(0, kEditorSnackBottom),
            timeline_internal::text(
                "timeline.frameBelongsToOtherBranch", { { QStringLiteral("frameNumber"), n } }),
            std::nullopt, otherBranchMessageDuration);
        return;
    }
    try {
        // When this throws, the error is only logged, and both the selection and the lesson stay
        // where they were.
        container().notifier(timelineControllerProvider)->setCurrentFrame(int(n));
    } catch (const std::exception& error) {
        qWarning("branch view: %s", error.what());
        return;
    }
    // Only a frame of the branch's own moves the lesson on, matching the tile that
    // tutorialTargetRect() points to.
    if (!tile.inherited) {
        if (const auto ports = container().read(editorPortsProvider))
            ports->autoAdvance(QStringLiteral("branchFrameTapped"));
    }
    // Marks the tile at once, without waiting for the callback through which rebuild() lets the
    // selection follow.
    m_selectedFrame = n;
    refreshContent();
}

// Starts the switch and returns without waiting for it. A tap on the active branch's chip does
// nothing.
void TimelineBranchView::tapChip(const QString& branchId)
{
    if (branchId == m_input.activeBranchId)
        return;
    // A coroutine without captures: the view pointer and a copy of the id live in its own frame,
    // so the caller's string may go away during the wait.
    [](TimelineBranchView* view, QString id) -> Task<void> {
        const StillShown alive = view->stillShown();
        // Fetched before the wait, so that the code after it can reach the holders without
        // touching a view that may be gone.
        state::ProviderContainer& container = view->container();
        try {
            co_await container.notifier(timelineControllerProvider)->switchToBranch(id);
        } catch (...) {
            // Only the message needs the view. The lesson's step below goes through the container
            // alone and is taken after a successful switch even if the view has gone.
            if (alive.widget())
                AppSnack::of(view).show(
                    AppSnackKind::error, userErrorText(std::current_exception()));
            co_return;
        }
        if (const auto ports = container.read(editorPortsProvider))
            ports->autoAdvance(QStringLiteral("branchSwitched"));
    }(this, branchId);
}

void TimelineBranchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    // The box reaches 16 px below the widget, as far as its corner radius. With a height of 300
    // the lower curves lie between 300 and 316 and are cut off, so only the upper corners look
    // round.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, 16);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    // A soft shadow along the top edge.
    for (int i = 1; i <= 4; ++i) {
        painter.setPen(QPen(QColor(0, 0, 0, 10 * (5 - i)), 1));
        painter.drawLine(QPointF(16, i - 0.5), QPointF(width() - 16, i - 0.5));
    }
    painter.fillPath(path, EditorChrome::editorTimelineColor(theme));
}

// Paints a temporary view that is never shown, hence the explicit polishing. It works on the
// container it is given, so it reads the kept scroll offset and may store one, as a shown view
// does.
QImage renderBranchView(state::ProviderContainer& container, QSize size)
{
    TimelineBranchView view(container, {});
    view.resize(size);
    view.ensurePolished();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The view does not paint its rounded upper corners, so they stay transparent in the image;
    // without this fill they would hold uninitialised pixels.
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

} // namespace velmora
