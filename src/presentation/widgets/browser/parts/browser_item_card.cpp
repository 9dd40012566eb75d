/*
 * Draws one browser item as a row or a card and turns pointer and touch input on it into the
 * owner's callbacks. BrowserItemView holds the state; its Body child paints face, texts and
 * thumbnail frame, while badges, thumbnail view, actions button and a mark overlay are children
 * laid over that painting. setState swaps the state and, when something visible changed, rebuilds
 * the children, places them and moves the opacity. Handlers given to the button, drag source and
 * drop area look the state up when they run, so fresh callbacks need no rebuild. The text widths
 * computed while painting and while placing badges must agree. The remaining functions draw
 * thumbnails, or their placeholders, and the images carried during a drag.
 */
#include "presentation/widgets/browser/parts/browser_item_card.h"

#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include <algorithm>

namespace velmora {

namespace {

// Searches the widget and, by recursion through direct children, its whole subtree; one tooltip
// anywhere is enough.
bool carriesToolTip(const QWidget* widget)
{
    if (!widget->toolTip().isEmpty())
        return true;
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), carriesToolTip);
}

// A badge lets presses and drags through to its card; one with a tooltip (the half-field "½")
// still takes the hover that shows it, its ignored presses going on to the card.
void letPointerThrough(QWidget* view)
{
    // The attribute also shuts off mouse events for the children, so it may be set only on a
    // subtree without a tooltip. Otherwise the view stays reachable and the question is asked
    // again for each child, which leaves just the path down to the tooltip open to the pointer.
    if (!carriesToolTip(view)) {
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        letPointerThrough(child);
}

// The one process-wide maker, created empty on first use. While it is empty, browserThumbnail
// gives no view and the painted placeholder stays visible.
BrowserThumbnailViewMaker& viewMaker()
{
    static BrowserThumbnailViewMaker maker;
    return maker;
}

// For the drag images, which must show some text even while the item has no name.
QString nameOrEllipsis(const BrowserItem& item)
{
    return item.name() ? *item.name() : QStringLiteral("…");
}

// Insets are shares of the frame, so the outline scales with it: a 96 by 54 frame gives a pitch of
// about 73 by 39, and the centre circle's radius is 16% of the shorter side, about 6.2.
void paintPitch(QPainter& painter, const QRectF& rect)
{
    // A plain pitch outline stands in for a thumbnail that is not rendered yet.
    const QRectF pitch = rect.adjusted(
        rect.width() * 0.12, rect.height() * 0.14, -rect.width() * 0.12, -rect.height() * 0.14);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pitch);
    painter.drawLine(
        QPointF(pitch.center().x(), pitch.top()), QPointF(pitch.center().x(), pitch.bottom()));
    const double r = std::min(pitch.width(), pitch.height()) * 0.16;
    painter.drawEllipse(pitch.center(), r, r);
}

} // namespace

// Replaces the maker for later requests; views that already exist are not rebuilt by this call.
void setBrowserThumbnailViewMaker(BrowserThumbnailViewMaker maker)
{
    viewMaker() = std::move(maker);
}

// Gives null for a source other than a stored thumbnail, when no maker is set, or when the maker
// itself returns null. Callers take null as the sign to paint the placeholder themselves.
QWidget* browserThumbnail(
    const BrowserThumbnailSource& source, BrowserThumbnailCorners corners, QWidget* parent)
{
    const auto* stored = std::get_if<StoredThumbnail>(&source);
    if (!stored || !viewMaker())
        return nullptr;
    QWidget* view = viewMaker()(*stored, corners, parent);
    // The view covers part of the item, so it must let presses fall through to the body that
    // handles taps and drags.
    if (view)
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

void BrowserThumbnailSlot::show(
    const BrowserThumbnailSource& source, BrowserThumbnailCorners corners, QWidget* parent)
{
    // Keeping the view avoids rendering the picture again. The corners are not compared, so a
    // change of corners alone keeps the old view. With no view yet, the maker is asked again even
    // for the same source.
    if (m_view && source == m_source && m_view->parentWidget() == parent)
        return;
    clear();
    m_source = source;
    m_view = browserThumbnail(source, corners, parent);
    if (m_view) {
        // Badges and the actions button may already be children of the same parent; lowering puts
        // the new view beneath them.
        m_view->lower();
        m_view->show();
    }
}

void BrowserThumbnailSlot::place(const QRectF& rect)
{
    // Fractional edges grow outward to whole pixels, so the view covers the given rectangle fully.
    if (m_view)
        m_view->setGeometry(rect.toAlignedRect());
}

void BrowserThumbnailSlot::clear()
{
    delete m_view;
    m_source = std::monostate {};
}

// Grabs what the live view shows now, for use in a drag image. Without a view the pixmap is null,
// and paintBrowserThumbnail then falls back to the source's placeholder.
QPixmap BrowserThumbnailSlot::picture() const
{
    return m_view ? m_view->grab() : QPixmap();
}

// Paints the background, then the first that applies: the picture, a pitch for a stored thumbnail
// without one, or an icon for a pending one. Another source leaves the bare background, which is
// why callers that have a live view pass std::monostate.
void paintBrowserThumbnail(QPainter& painter, const QRectF& rect, double radius,
    const BrowserThumbnailSource& source, const QPixmap& picture)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip);
    painter.fillRect(rect, browserThumbnailBackground());
    if (!picture.isNull()) {
        // Covers the frame; what overflows is clipped.
        const QSizeF scaled = (QSizeF(picture.size()) / picture.devicePixelRatio())
                                  .scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the enlarged picture so both sides lose the same amount. A 400 by 200 picture in
        // a 96 by 54 frame scales by 0.27, the larger of the two ratios, to 108 by 54, and 6 is
        // cut off left and right.
        const QRectF target(
            rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    } else if (std::holds_alternative<StoredThumbnail>(source)) {
        paintPitch(painter, rect);
    } else if (std::holds_alternative<PendingThumbnail>(source)) {
        paintIcon(painter, rect, BrowserIcons::sports, QColor(255, 255, 255, 38), 40);
    }
    painter.restore();
}

// Builds the button with its two hooks: refresh runs just before the menu opens and fills it,
// chosen receives the id of the picked action. The refresh hook must not be empty, as it is called
// unchecked.
ItemActionsButton* browserActionsButton(bool compact, QWidget* parent,
    std::function<void(ItemActionsButton&)> refresh, std::function<void(const QString&)> chosen)
{
    auto* button = new ItemActionsButton(browserText("fieldEditor.moreOptions"), parent);
    button->setCompact(compact);
    button->setShowHeaderInMenu(false);
    // The actions and header of the moment: the card outlives many states.
    button->onAboutToOpen([button, refresh = std::move(refresh)] { refresh(*button); });
    button->onSelected(std::move(chosen));
    button->show();
    return button;
}

// The view is made once, here; the shell does not follow later changes of the source. Without a
// view, paintEvent draws the source's placeholder in the same 96 by 54 frame.
BrowserRowThumbnailShell::BrowserRowThumbnailShell(
    const BrowserThumbnailSource& source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    setFixedSize(96, 54);
    m_view = browserThumbnail(source, { 8, 8 }, this);
    if (m_view)
        m_view->setGeometry(rect());
}

// The variant for a plain icon: a nonzero code point makes paintEvent draw it, tinted, over the
// frame's background.
BrowserRowThumbnailShell::BrowserRowThumbnailShell(
    char32_t icon, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_tint(tint)
{
    setFixedSize(96, 54);
}

void BrowserRowThumbnailShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A view paints itself over the bare frame.
    paintBrowserThumbnail(
        painter, QRectF(rect()), 8, m_view ? BrowserThumbnailSource(std::monostate {}) : m_source);
    if (m_icon != 0)
        paintIcon(painter, QRectF(rect()), m_icon, m_tint, 28);
}

// Runs the given painter function over whatever lies beneath. The function must not be empty,
// since paintEvent calls it unchecked.
BrowserPaintOverlay::BrowserPaintOverlay(std::function<void(QPainter&)> paint, QWidget* parent)
    : QWidget(parent)
    , m_paint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own the overlay leaves everything it does not paint visible
    // below it.
    setAttribute(Qt::WA_NoSystemBackground);
}

void BrowserPaintOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_paint(painter);
}

// The painted face of the item; the pointer presses and drags it.
class BrowserItemView::Body : public QWidget {
public:
    explicit Body(BrowserItemView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_AcceptTouchEvents);
        setCursor(Qt::PointingHandCursor);
    }
    // Shared by painting and placing, so the frame and the view over it match. A row centres the
    // picture within rowHeight, not within the widget, which is 8 taller. A card gives it the top
    // 60% in whole pixels: a height of 168 yields 101.
    QRectF thumbnailRect() const
    {
        if (m_owner->form() == Form::row)
            return QRectF(12, (BrowserItemView::rowHeight - 54) / 2.0, 96, 54);
        return QRectF(0, 0, width(), std::round(height() * 0.6));
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        // Accepting the start brings the rest of the touch here. Left unaccepted, Qt would go on
        // to synthesize mouse events from it, and the tap would arrive by way of the mouse
        // handlers instead.
        case QEvent::TouchBegin:
            event->accept();
            return true;
        case QEvent::TouchEnd:
            m_owner->tap();
            return true;
        // A cancelled touch is consumed without a tap.
        case QEvent::TouchCancel:
            return true;
        default:
            return QWidget::event(event);
        }
    }
    // QWidget ignores presses by default, which would pass them to the parent; accepting makes
    // this widget the one that receives the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the item is no tap, so a press can be abandoned by moving off it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_owner->tap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const State& s = m_owner->state();
        const BrowserItem& item = s.item;
        const bool selected = s.selection.contains(item.id());
        const bool isRow = m_owner->form() == Form::row;
        const BrowserCardShape shape = browserCardShape(
            theme.isDark(), theme.scheme.outlineVariant, theme.scheme.onBackground);
        // A row's widget is 8 taller than its face; the strip left below the face is the gap to
        // the next row.
        const QRectF face = isRow ? QRectF(rect()).adjusted(0, 0, 0, -8) : QRectF(rect());
        // A selected card stands higher than its neighbours.
        const double lift = !isRow && selected ? 6 : 0;
        QColor fill = theme.scheme.surfaceContainer;
        // A selected row is tinted, whereas a selected card keeps its fill and shows its state by
        // lift and check mark.
        if (selected && isRow)
            fill = Tones_mix(fill, browserAccentColor());
        paintThemeCard(
            painter, face.adjusted(1, 1, -1, -1), theme, fill, shape.radius, lift, shape.outline);

        const QRectF thumb = thumbnailRect();
        // A thumbnail view paints itself over this frame.
        const BrowserThumbnailSource frame = m_owner->m_thumbnail.view()
            ? BrowserThumbnailSource(std::monostate {})
            : item.thumbnail();
        if (isRow) {
            paintBrowserThumbnail(painter, thumb, 8, frame);
        } else {
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(face.adjusted(1, 1, -1, -1), shape.radius, shape.radius);
            painter.setClipPath(clip);
            paintBrowserThumbnail(painter, thumb, 0, frame);
            painter.restore();
        }

        // The text zone.
        const bool actionsShown = !s.selection.isActive();
        QRectF zone;
        if (isRow) {
            // Room for the 40-wide button or the selection mark is kept in both modes, so the text
            // does not shift when selection starts. In a row 400 wide, right is 340, the thumbnail
            // ends at 108, and the zone runs from 120 for 220.
            const double right = width() - 12 - 40 - 8;
            zone = QRectF(thumb.right() + 12, 10, right - thumb.right() - 12, face.height() - 20);
        } else {
            zone = QRectF(8, thumb.bottom() + 8, width() - 16, height() - thumb.bottom() - 16);
        }
        const QFont titleFont = theme.texts.titleSmall.font();
        const QFont subtitleFont = theme.texts.bodySmall.font();
        const QFontMetricsF titleMetrics(titleFont);
        // Width kept free in a card for the actions button in the lower right corner. The subtitle
        // yields it whenever actions may show, the title only when browserTitleMeetsDot says it
        // would run into the button.
        const double clearance = isRow ? 0 : 42;
        const double titleRight
            = (!isRow && actionsShown && browserTitleMeetsDot(titleFont, zone.height() + 16))
            ? clearance
            : 0;
        double y = zone.top();
        // A row's name and subtitle take up to two lines each, the last cut with "…"; the
        // subtitle gives up its second line when the name needs both of the row's.
        int titleLines = 1;
        // The name is dereferenced below, so a resolved item must have one. An unresolved item
        // gets a grey bar over 70% of the zone in place of the title, and titleLines stays 1 so
        // the subtitle keeps its place.
        if (item.isResolved()) {
            painter.setFont(titleFont);
            painter.setPen(theme.scheme.onSurface);
            // Badges after a row's name take their width from the title. placeChildren computes
            // the same limit to position them; change both together or names and badges overlap.
            const double titleWidth = zone.width() - titleRight - m_owner->titleBadgesWidth();
            const QStringList lines = isRow
                ? wrappedLines(oneLine(*item.name()), titleFont, static_cast<int>(titleWidth), 2)
                : QStringList { browserElided(*item.name(), titleFont, titleWidth) };
            // Counts at least one line even if wrapping returns none, so the subtitle does not
            // slide up into the title's place.
            titleLines = std::max<int>(1, static_cast<int>(lines.size()));
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QRectF(zone.left(), y + i * titleMetrics.height(), titleWidth,
                                     titleMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        } else {
            QColor bar = theme.scheme.onSurface;
            bar.setAlphaF(0.12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(bar);
            painter.drawRoundedRect(
                QRectF(zone.left(), y + (titleMetrics.height() - 12) / 2, zone.width() * 0.7, 12),
                4, 4);
        }
        y += titleLines * titleMetrics.height() + 2;
        painter.setFont(subtitleFont);
        painter.setPen(browserMutedColor());
        const double subtitleWidth = zone.width() - (actionsShown && !isRow ? clearance : 0);
        const double subtitleHeight = QFontMetricsF(subtitleFont).height();
        const int subtitleRoom = std::clamp(
            static_cast<int>((zone.bottom() + 1 - y) / subtitleHeight), 1, isRow ? 2 : 1);
        const QStringList subtitleLines = isRow
            ? wrappedLines(browserOneLine(item.subtitle()), subtitleFont,
                static_cast<int>(subtitleWidth), subtitleRoom)
            : QStringList { browserElided(
                browserOneLine(item.subtitle()), subtitleFont, subtitleWidth) };
        for (int i = 0; i < subtitleLines.size(); ++i)
            painter.drawText(
                QRectF(zone.left(), y + i * subtitleHeight, subtitleWidth, subtitleHeight),
                Qt::AlignLeft | Qt::AlignVCenter, subtitleLines[i]);

        // While a selection is active, rebuildChildrenOnce removes the actions button, and this
        // mark takes its place at the right edge.
        if (isRow && s.selection.isActive()) {
            const QRectF mark(width() - 12 - 32, (face.height() - 32) / 2, 32, 32);
            paintIcon(painter, mark,
                selected ? BrowserIcons::checkCircle : BrowserIcons::circleOutline,
                selected ? browserAccentColor() : browserMutedColor(), 24);
        }
    }

public:
    // Over the thumbnail view: the card's check mark and the drop outline.
    void paintMarks(QPainter& painter)
    {
        const AppTheme& theme = currentTheme();
        const bool isRow = m_owner->form() == Form::row;
        if (!isRow && m_owner->state().selection.contains(m_owner->state().item.id())) {
            // A circle of radius 12 whose edge stands 8 from the top and right. The top-right
            // badges would lie under it, so a selected card does not create them.
            const QPointF centre(width() - 8 - 12, 8 + 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(browserAccentColor());
            painter.drawEllipse(centre, 12, 12);
            paintIcon(painter, QRectF(centre - QPointF(12, 12), QSizeF(24, 24)),
                BrowserIcons::check, theme.scheme.onTertiary, 16);
        }
        if (m_owner->isDropHovered()) {
            const BrowserCardShape shape = browserCardShape(
                theme.isDark(), theme.scheme.outlineVariant, theme.scheme.onBackground);
            const QRectF face = isRow ? QRectF(rect()).adjusted(0, 0, 0, -8) : QRectF(rect());
            painter.setPen(QPen(browserAccentColor(), isRow ? 2 : 3));
            painter.setBrush(Qt::NoBrush);
            // Half the pen's width, so the stroke stays wholly inside the face and is not cut at
            // the widget's edge.
            const double inset = isRow ? 1 : 1.5;
            painter.drawRoundedRect(
                face.adjusted(inset, inset, -inset, -inset), shape.radius, shape.radius);
        }
    }

private:
    // Mixes 88% of the base with 12% of the tint per channel: 0.5 tinted with 1.0 gives 0.56.
    // Alpha is not carried over; the result is opaque.
    static QColor Tones_mix(const QColor& base, const QColor& tint)
    {
        return QColor::fromRgbF(base.redF() * 0.88 + tint.redF() * 0.12,
            base.greenF() * 0.88 + tint.greenF() * 0.12, base.blueF() * 0.88 + tint.blueF() * 0.12);
    }
    BrowserItemView* m_owner;
};

BrowserItemView::BrowserItemView(Form form, State state, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_state(std::move(state))
{
    m_body = new Body(this);
    // The overlay is a child of the body it captures, so it is destroyed along with it. It paints
    // what must lie above the thumbnail view, which covers the body's own painting.
    m_marks
        = new BrowserPaintOverlay([body = m_body](QPainter& p) { body->paintMarks(p); }, m_body);
    if (m_form == Form::row)
        setFixedHeight(rowHeight + 8);
    // Connected before the first rebuild, which sets the starting opacity through m_opacity.
    m_opacity.onChanged([this] { showOpacity(); });
    rebuildChildren();
}

BrowserItemView::~BrowserItemView() = default;

QWidget* BrowserItemView::body() const
{
    return m_body;
}

void BrowserItemView::setState(State state)
{
    // The owner hands every card new callbacks on each change; a card whose item (the very
    // same one) and marks stay keeps its children and its picture.
    const bool same = m_state.item.isSameAs(state.item) && m_state.selection == state.selection
        && m_state.carried == state.carried
        && static_cast<bool>(m_state.callbacks.itemActions)
            == static_cast<bool>(state.callbacks.itemActions)
        && static_cast<bool>(m_state.callbacks.onDropOnItem)
            == static_cast<bool>(state.callbacks.onDropOnItem);
    m_state = std::move(state);
    if (!same)
        rebuildChildren();
}

double BrowserItemView::shownOpacity() const
{
    // Carried wins over dimmed: a dimmed item being dragged shows at 0.35, not 0.6.
    if (m_state.carried)
        return 0.35;
    return m_state.item.dimmed() ? 0.6 : 1.0;
}

// With an active selection a tap sends the "select" action and never opens the item, even if no
// action handler is set. Otherwise it opens the item, or does nothing without an onOpen.
void BrowserItemView::tap()
{
    // Copies: the owner's handler rebuilds this card's state.
    const QString id = m_state.item.id();
    if (m_state.selection.isActive()) {
        if (const auto select = m_state.callbacks.onItemAction)
            select(QStringLiteral("select"), id);
    } else if (const auto open = m_state.callbacks.onOpen) {
        open(id);
    }
}

// Sums each badge's hinted width plus a gap of 4, as placeChildren lays them out after the name:
// badges of 18 and 24 need 50. Cards put badges over the picture, so their titles give up nothing.
double BrowserItemView::titleBadgesWidth() const
{
    double width = 0;
    if (m_form != Form::row)
        return 0;
    for (const auto& [slot, view] : m_badges) {
        if (slot != BrowserBadgeSlot::bottomLeft)
            width += view->sizeHint().width() + 4;
    }
    return width;
}

// Shared entry of the constructor and setState. An item still without a name gets an empty
// accessible name.
void BrowserItemView::rebuildChildren()
{
    // A user names the card by the item's name.
    setAccessibleName(m_state.item.name().value_or(QString()));
    m_rerun.run([this] { rebuildChildrenOnce(); });
}

void BrowserItemView::rebuildChildrenOnce()
{
    const BrowserItem& item = m_state.item;
    const BrowserCallbacks& callbacks = m_state.callbacks;

    // The list is emptied before the views are deleted, so m_badges never holds a pointer to a
    // deleted view.
    const auto old = std::exchange(m_badges, {});
    for (const auto& [slot, view] : old)
        delete view;
    for (const BrowserBadge& badge : item.badges()) {
        // A badge may come without a maker, and a maker may return null; either way no view is
        // recorded, so m_badges holds no null entry for the layout to trip over.
        if (!badge.makeView)
            continue;
        if (m_form == Form::row && badge.slot == BrowserBadgeSlot::bottomLeft)
            continue;
        if (m_form == Form::card && badge.slot == BrowserBadgeSlot::topRight
            && m_state.selection.contains(item.id()))
            continue; // the check mark takes their place
        if (QWidget* view = badge.makeView(m_body)) {
            letPointerThrough(view);
            view->show();
            m_badges.emplace_back(badge.slot, view);
        }
    }

    // The button exists just when there is no selection and the owner supplies actions. An
    // existing one is kept across rebuilds, as its hooks read m_state when they run.
    const bool actionsShown = !m_state.selection.isActive() && callbacks.itemActions;
    if (actionsShown && !m_actions) {
        // The hooks belong to other objects, so they hold a QPointer, which turns null when this
        // view is destroyed, and check it before use.
        const QPointer<BrowserItemView> self(this);
        m_actions = browserActionsButton(
            m_form == Form::card, m_body,
            [self](ItemActionsButton& button) {
                if (!self)
                    return;
                const State& state = self->m_state;
                button.setActions(state.callbacks.itemActions
                        ? state.callbacks.itemActions(state.item.id())
                        : std::vector<ItemAction>());
                button.setHeader(state.item.name().value_or(browserText("general.loading")),
                    state.item.subtitle());
                // Copied for the factory below, which may run after the item in m_state has been
                // replaced.
                const BrowserThumbnailSource thumbnail = state.item.thumbnail();
                button.setHeaderLeading(
                    [thumbnail] { return new BrowserRowThumbnailShell(thumbnail); });
            },
            [self](const QString& actionId) {
                if (!self || !self->m_state.callbacks.onItemAction)
                    return;
                // Copies: the handler may rebuild the card that owns this button.
                const auto chosen = self->m_state.callbacks.onItemAction;
                const QString id = self->m_state.item.id();
                chosen(actionId, id);
            });
    } else if (!actionsShown && m_actions) {
        delete m_actions;
        m_actions = nullptr;
    }

    const bool draggable = item.draggable();
    // The drag source stays while the item remains draggable; its hooks fetch picture, selection
    // and handlers at the moment of the drag.
    if (draggable && !m_dragSource) {
        const QPointer<BrowserItemView> self(this);
        m_dragSource = new BrowserDragSource(m_body,
            { .itemId = item.id(),
                .makeImage =
                    [self] {
                        if (!self)
                            return BrowserDragImage {};
                        // The rendered picture is reused for the drag image. It is null without a
                        // live view, and the image then shows the placeholder.
                        const QPixmap picture = self->m_thumbnail.picture();
                        const BrowserDragImage image = self->m_form == Form::row
                            ? browserRowDragFeedback(self->m_state.item, picture)
                            : browserCardDragFeedback(self->m_state.item, picture);
                        const AppTheme& theme = currentTheme();
                        return browserDragFeedbackWithCount(image,
                            static_cast<int>(
                                self->m_state.selection.batchFor(self->m_state.item.id()).size()),
                            browserAccentColor(), theme.scheme.onTertiary);
                    },
                .onStarted =
                    [self](QWidget* child) {
                        if (!self || !self->m_state.callbacks.onDragStarted)
                            return;
                        // Copies: the hook rebuilds this card's state.
                        const auto started = self->m_state.callbacks.onDragStarted;
                        const QString id = self->m_state.item.id();
                        started(id, child);
                    },
                .onEnded =
                    [self] {
                        if (!self || !self->m_state.callbacks.onDragEnded)
                            return;
                        // Copied because the handler may replace m_state, which would destroy the
                        // stored function while it is still running.
                        const auto ended = self->m_state.callbacks.onDragEnded;
                        ended();
                    } });
    } else if (!draggable && m_dragSource) {
        delete m_dragSource;
        m_dragSource = nullptr;
    }

    const bool droppable = static_cast<bool>(callbacks.onDropOnItem);
    if (droppable && !m_dropArea) {
        const QPointer<BrowserItemView> self(this);
        // Attached to the whole view, while the drag source sits on the body.
        m_dropArea = new BrowserDropArea(this,
            { .accepts =
                    [self](const QString& draggedId) {
                        if (!self || !self->m_state.callbacks.onDropOnItem)
                            return false;
                        const QString id = self->m_state.item.id();
                        const BrowserIdSet batch = self->m_state.selection.batchFor(draggedId);
                        // Refuses a drop on an item that is itself among those being dragged.
                        if (batch.contains(id))
                            return false;
                        // Without a canDropOnItem the drop is allowed, and so it is when that
                        // callback returns no answer; just an explicit false refuses it.
                        if (!self->m_state.callbacks.canDropOnItem)
                            return true;
                        return self->m_state.callbacks.canDropOnItem(id, batch).value_or(true);
                    },
                .onHover =
                    [self](bool hovered) {
                        if (!self)
                            return;
                        self->m_dropHovered = hovered;
                        self->m_body->update();
                        self->m_marks->update();
                    },
                .onDrop =
                    [self](const QString& draggedId) {
                        if (!self || !self->m_state.callbacks.onDropOnItem)
                            return;
                        self->m_dropHovered = false;
                        const auto onDrop = self->m_state.callbacks.onDropOnItem;
                        onDrop(
                            self->m_state.item.id(), self->m_state.selection.batchFor(draggedId));
                    } });
    } else if (!droppable && m_dropArea) {
        delete m_dropArea;
        m_dropArea = nullptr;
        // No hover change can arrive from a deleted drop area, so the flag is reset here;
        // otherwise the outline would remain painted.
        m_dropHovered = false;
    }

    m_thumbnail.show(item.thumbnail(),
        m_form == Form::row ? BrowserThumbnailCorners { 8, 8 } : BrowserThumbnailCorners { 12, 0 },
        m_body);
    // Badges and a new button were added after the overlay, so it is raised above them again.
    // Being transparent to the mouse, it does not block the button.
    m_marks->raise();
    applyOpacity();
    placeChildren();
    m_body->update();
    m_marks->update();
}

// A card takes its first opacity at once and moves to every later one.
void BrowserItemView::applyOpacity()
{
    // Without this flag a new card would visibly fade from the animation's starting value to its
    // own opacity.
    if (m_opacityPlaced) {
        m_opacity.animateTo(shownOpacity());
        return;
    }
    m_opacityPlaced = true;
    m_opacity.jumpTo(shownOpacity());
    showOpacity();
}

void BrowserItemView::showOpacity()
{
    const double opacity = m_opacity.value();
    if (opacity >= 1) {
        // Passing null also deletes the installed effect, so a fully opaque card is drawn directly
        // rather than through an offscreen picture.
        setGraphicsEffect(nullptr);
        return;
    }
    // Below full opacity one effect is reused for every animation step; it fades the children
    // together with the view.
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void BrowserItemView::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

void BrowserItemView::placeChildren()
{
    // Must come first: thumbnailRect reads the body's size for a card, and the overlay copies the
    // body's rectangle.
    m_body->setGeometry(rect());
    const bool isRow = m_form == Form::row;
    const double faceHeight = isRow ? rowHeight : height();
    if (m_actions) {
        if (isRow)
            m_actions->move(width() - 12 - m_actions->width(),
                static_cast<int>((faceHeight - m_actions->height()) / 2));
        else
            m_actions->move(width() - 8 + m_actions->drawnInset() - m_actions->width(),
                height() - 8 + m_actions->drawnInset() - m_actions->height());
    }
    const QRectF thumb = m_body->thumbnailRect();
    m_marks->setGeometry(m_body->rect());
    // The card's view sits inside the card's 1-pixel edge.
    m_thumbnail.place(isRow ? thumb : thumb.adjusted(1, 1, -1, 0));
    int topRightX = width() - 8;
    int titleX = 0;
    if (isRow) {
        const QFontMetricsF metrics(currentTheme().texts.titleSmall.font());
        titleX = static_cast<int>(thumb.right() + 12);
        // The same limit as the title width in paintEvent. In a row 400 wide, a name 90 wide puts
        // the first badge at 120 + 90 + 4 = 214. A long name beside one badge of 24 stops at 192,
        // and the badge runs from 316 to 340, just before the button's room.
        const double nameWidth = m_state.item.name()
            ? std::min(metrics.horizontalAdvance(*m_state.item.name()),
                width() - 12 - 40 - 8 - thumb.right() - 12 - titleBadgesWidth())
            : 0;
        titleX += static_cast<int>(nameWidth) + 4;
    }
    // The top-right badges stand in their given order, left to right, ending 8 from the edge.
    for (auto& [slot, view] : m_badges) {
        view->adjustSize();
        // A view without a valid size hint still gets at least 1 by 1. Sizes must be settled in
        // this first pass, since the second one places by them.
        view->resize(view->sizeHint().expandedTo(QSize(1, 1)));
        if (slot == BrowserBadgeSlot::topRight)
            topRightX -= view->width() + 4;
    }
    // Takes back the gap counted after the last badge. In a card 150 wide, badges of 20 and 30
    // give 142 - 24 - 34 + 4 = 88: the first spans 88 to 108, the second 112 to 142.
    topRightX += 4;
    for (auto& [slot, view] : m_badges) {
        const QSize size = view->size();
        if (isRow) {
            // Centres the badge on an 18-high line starting at the text zone's top of 10; a badge
            // 14 high lands at 12.
            view->move(titleX, 10 + (18 - size.height()) / 2);
            titleX += size.width() + 4;
            continue;
        }
        switch (slot) {
        case BrowserBadgeSlot::topLeft:
            view->move(8, 8);
            break;
        case BrowserBadgeSlot::topRight:
            view->move(topRightX, 8);
            topRightX += size.width() + 4;
            break;
        case BrowserBadgeSlot::bottomLeft:
            // Stands 4 above the picture's lower edge, so it moves with the card's height.
            view->move(8, static_cast<int>(thumb.bottom()) - 4 - size.height());
            break;
        }
    }
}

namespace {

// Paints a panel with thumbnail and one elided line of name, stacked for a card and side by side
// for a row. The size is in logical units, and the panel is inset by 4 on each side of it.
BrowserDragImage feedback(const BrowserItem& item, const QPixmap& picture, QSize size, bool card)
{
    const qreal ratio = 2;
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the drawing below uses logical coordinates while the image
    // holds twice the pixels each way: 300 by 78 becomes 600 by 156.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRectF panel = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(4, 4, -4, -4);
    paintBrowserPanel(painter, panel, 12, theme.scheme.surface, 12, browserAccentColor(), 2);
    if (card) {
        // For a 150 by 168 card the panel is 142 by 160 and the picture 138 by 108.8, which leaves
        // 41.2 for the name.
        const QRectF thumb(
            panel.left() + 2, panel.top() + 2, panel.width() - 4, panel.height() * 0.68);
        paintBrowserThumbnail(painter, thumb, 10, item.thumbnail(), picture);
        const QFont font = theme.texts.labelMedium.font();
        painter.setFont(font);
        painter.setPen(theme.scheme.onSurface);
        const QRectF line(panel.left() + 8, thumb.bottom() + 4, panel.width() - 16,
            panel.bottom() - thumb.bottom() - 8);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            browserElided(nameOrEllipsis(item), font, line.width()));
    } else {
        // Half of 54 above the panel's centre, so the picture is centred vertically. In a 300 by
        // 78 row it spans 12 to 108, and the name has 168 from 120 on.
        const QRectF thumb(panel.left() + 8, panel.center().y() - 27, 96, 54);
        paintBrowserThumbnail(painter, thumb, 8, item.thumbnail(), picture);
        const QFont font = theme.texts.labelLarge.font();
        painter.setFont(font);
        painter.setPen(theme.scheme.onSurface);
        const QRectF line(
            thumb.right() + 12, panel.top(), panel.right() - thumb.right() - 20, panel.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            browserElided(nameOrEllipsis(item), font, line.width()));
    }
    // The painter lets go of the image before it is copied into the result.
    painter.end();
    // Laid over the card or row at first, held where the pointer pressed it.
    return { image, QPoint(0, 0), true };
}

} // namespace

BrowserDragImage browserRowDragFeedback(const BrowserItem& item, const QPixmap& picture)
{
    return feedback(item, picture, QSize(300, 78), false);
}

BrowserDragImage browserCardDragFeedback(const BrowserItem& item, const QPixmap& picture)
{
    return feedback(item, picture, QSize(150, 168), true);
}

} // namespace velmora
