/*
 * Draws the rail's buttons and the popup of a category, and turns pointer input into calls on the
 * LateralMenuWidget. A RailItem doesn't change its own marks: presses and hovers go to the rail,
 * and the item's look changes when setMarks is called on it. A category button asks the rail for a
 * popup, and RailToolPopup then lays out one PopupCell for each of the button's options. Closing
 * the popup and picking a tool also go through the rail, which therefore has to outlive these
 * widgets.
 */
#include "presentation/widgets/editor/rail/rail_items.h"

#include "presentation/widgets/editor/rail/panel_shadow.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "i18n/error_texts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr char32_t arrowRightGlyph = 0xE5DF;
// How long the left button must stay down on a category button before its popup opens; an earlier
// release cancels the timer.
constexpr Scheduler::Milliseconds longPressDelay { 500 };
// How far above its button's centre a tip ends.
constexpr int tipOffset = 24;

QFont textFont(double pixelSize, int weight = 400)
{
    QFont font;
    // QFont takes whole pixels only, so a fractional size is rounded to the nearest one.
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// One cell of a popup: the icon over the label; a tap closes the popup and picks the tool.
class PopupCell : public QWidget {
public:
    PopupCell(LateralMenuWidget* rail, ToolOption option, const RailDimensions& d, QWidget* parent)
        : QWidget(parent)
        , m_rail(rail)
        , m_option(std::move(option))
        , m_d(d)
    {
        setProperty("toolId", m_option.id);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the cell when the pointer enters or leaves, which the underMouse() test
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(textFont(m_d.sectionFontSize));
        const double width = std::max(m_d.iconSize, metrics.horizontalAdvance(m_option.label));
        // The extra 20 px hold the insets paintEvent uses: 8 above the icon, 4 between icon and
        // label, and the rest below the label. Change them together, or the label gets clipped.
        return QSize(static_cast<int>(std::ceil(width)) + 20,
            static_cast<int>(std::ceil(m_d.iconSize + metrics.height())) + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(theme.scheme.onSurface, 0.08));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        }
        const QRectF icon((width() - m_d.iconSize) / 2, 8, m_d.iconSize, m_d.iconSize);
        paintToolIcon(painter, m_option, icon, theme.scheme.onSurface);
        painter.setFont(textFont(m_d.sectionFontSize));
        painter.setPen(theme.scheme.onSurface);
        painter.drawText(QRectF(4, icon.bottom() + 4, width() - 8, height() - icon.bottom() - 8),
            Qt::AlignHCenter | Qt::AlignTop, m_option.label);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the cell before the release picks nothing and leaves the
        // popup open.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        LateralMenuWidget* rail = m_rail;
        const QString id = m_option.id;
        rail->closeToolPopup(); // deletes this cell later; only locals from here on
        rail->selectTool(id);
    }

private:
    LateralMenuWidget* m_rail;
    ToolOption m_option;
    RailDimensions m_d;
};

} // namespace

void paintToolIcon(
    QPainter& painter, const ToolOption& option, const QRectF& square, const QColor& color)
{
    if (option.customIcon) {
        const QSizeF size = option.customIcon->size();
        painter.save();
        // A custom icon paints from its own origin at its own size and isn't scaled to the square,
        // so only its centre is moved. A 20 x 20 icon in a 16 x 16 square at (0, 0) starts at (-2,
        // -2). The save and restore keep this shift away from later drawing.
        painter.translate(square.center() - QPointF(size.width() / 2, size.height() / 2));
        IconContext context;
        context.brightness = currentTheme().scheme.brightness;
        // A drawn icon takes the row's icon colour, as the glyphs do.
        context.iconTheme.color = static_cast<int64_t>(color.rgba());
        option.customIcon->paint(painter, context);
        painter.restore();
        return;
    }
    paintIcon(painter, square, glyphOf(option.icon), color,
        static_cast<int>(std::lround(square.width())));
}

RailItem::RailItem(LateralMenuWidget* rail, std::vector<ToolOption> options, bool isCategory,
    bool collapsed, const RailDimensions& dimensions, QWidget* parent)
    : ParentPainted(parent)
    , m_rail(rail)
    , m_options(std::move(options))
    , m_isCategory(isCategory)
    , m_collapsed(collapsed)
    , m_d(dimensions)
{
    // displayed() reads the first option here already, so `options` must not be empty.
    setProperty("toolId", displayed().id);
    setCursor(Qt::PointingHandCursor);
    if (collapsed)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateTooltip();
}

void RailItem::setMarks(int displayedIndex, bool selected, bool hovered)
{
    // An index outside the options is pulled to the nearest end: with three options, 5 becomes 2
    // and -1 becomes 0.
    displayedIndex = std::clamp(displayedIndex, 0, static_cast<int>(m_options.size()) - 1);
    // Unchanged marks stop here, so the rail can pass them again without causing a repaint.
    if (displayedIndex == m_displayed && selected == m_selected && hovered == m_hovered)
        return;
    m_displayed = displayedIndex;
    m_selected = selected;
    m_hovered = hovered;
    setProperty("toolId", displayed().id);
    updateTooltip();
    refresh();
}

void RailItem::updateTooltip()
{
    // Expanded rows carry no tooltip; category buttons name their displayed option.
    if (!m_collapsed) {
        setToolTip({});
        return;
    }
    // A plain tool passes no label, so its tip uses the display name for its id; a category uses
    // the label of the option it shows.
    setToolTip(m_isCategory ? toolTooltip(displayed().id, displayed().label)
                            : toolTooltip(displayed().id));
}

QSize RailItem::sizeHint() const
{
    // With icon size 16 and spacing 4 the circle is 32 px wide and the button 40 x 36. An expanded
    // row at font size 12 is max(16, 16.8) + 16 + 2 = 34.8, rounded up to 35 px. Its width of 80
    // is only a hint, since the Expanding policy lets the row fill the list.
    if (m_collapsed) {
        const double diameter = m_d.iconSize + 16;
        return QSize(static_cast<int>(std::ceil(diameter + 2 * m_d.spacing)),
            static_cast<int>(std::ceil(diameter + m_d.spacing)));
    }
    const double height = std::max(m_d.iconSize, m_d.fontSize * 1.4) + 16;
    return QSize(80, static_cast<int>(std::ceil(height + m_d.spacing * 0.5)));
}

QRectF RailItem::markRect() const
{
    if (m_collapsed) {
        const double diameter = m_d.iconSize + 16;
        return QRectF((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    }
    // The half spacing left out at the bottom is the gap to the next row; sizeHint adds the same
    // amount.
    return QRectF(0, 0, width(), height() - m_d.spacing * 0.5);
}

QRectF RailItem::arrowRect() const
{
    // An empty rectangle contains no point, so the arrow tests in the mouse handlers fail for
    // plain tools.
    if (!m_isCategory)
        return {};
    const QRectF mark = markRect();
    if (m_collapsed)
        return QRectF(mark.right() - 2 - 12, mark.center().y() - 6, 12, 12);
    // Painting, label width and hit testing all use this rectangle. In a row 200 px wide with
    // spacing 4, the arrow spans x 180 to 198.
    return QRectF(mark.right() - m_d.spacing * 0.5 - 18, mark.center().y() - 9, 18, 18);
}

void RailItem::paintContent(QPainter& painter, double ratio)
{
    // The rail is painted with the window on every playback step; an item looks different
    // only after its marks or the theme changed.
    m_drawing.paint(painter, size(), ratio, lookKey(m_displayed, m_selected, m_hovered),
        [this](QPainter& item) { paintItem(item); });
}

void RailItem::paintItem(QPainter& painter)
{
    const AppTheme& theme = currentTheme();
    const QColor accent = editorAccent(theme);
    const QColor onSurface = theme.scheme.onSurface;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark = markRect();
    const QColor foreground = m_selected ? accent : onSurface;
    QColor fill = Qt::transparent;
    // Selection wins over hover, and a collapsed button gets no hover fill.
    if (m_selected)
        fill = withAlpha(accent, 0.15);
    else if (m_hovered && !m_collapsed)
        fill = withAlpha(onSurface, 0.08);
    painter.setBrush(fill);
    painter.setPen(m_selected ? QPen(accent, 2) : Qt::NoPen);
    // The 2 px pen is centred on the path, so moving the path in by 1 px keeps the whole ring
    // inside the mark.
    const QRectF shape = m_selected ? mark.adjusted(1, 1, -1, -1) : mark;
    if (m_collapsed)
        painter.drawEllipse(shape);
    else
        painter.drawRoundedRect(shape, 8, 8);

    const ToolOption& option = displayed();
    if (m_collapsed) {
        const QRectF icon(mark.center().x() - m_d.iconSize / 2,
            mark.center().y() - m_d.iconSize / 2, m_d.iconSize, m_d.iconSize);
        paintToolIcon(painter, option, icon, foreground);
        if (m_isCategory)
            paintIcon(painter, arrowRect(), arrowRightGlyph,
                m_selected ? accent : withAlpha(onSurface, 0.6), 12);
        return;
    }
    const double inset = m_d.padding * 0.85;
    const QRectF icon(
        mark.left() + inset, mark.center().y() - m_d.iconSize / 2, m_d.iconSize, m_d.iconSize);
    paintToolIcon(painter, option, icon, foreground);
    // With icon 16, padding 8 and spacing 4 in a 200 px row, the inset is 6.8 and the icon ends at
    // 22.8. A plain label then runs from 30.8 to 193.2, a category label from 26.8 to 178, where
    // its arrow's gap begins.
    const double labelLeft = icon.right() + m_d.spacing + (m_isCategory ? 0 : 4);
    const double labelRight = m_isCategory ? arrowRect().left() - 2 : mark.right() - inset;
    painter.setFont(textFont(m_d.fontSize, m_selected ? 600 : 500));
    painter.setPen(foreground);
    // In a very narrow row the right edge can fall left of the left one; the width then stays 0
    // instead of going negative.
    const QRectF label(labelLeft, mark.top(), std::max(0.0, labelRight - labelLeft), mark.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(painter.font()).elidedText(option.label, Qt::ElideRight, label.width()));
    if (m_isCategory)
        paintIcon(painter, arrowRect(), arrowRightGlyph,
            m_selected ? accent : withAlpha(onSurface, 0.7), 18);
}

bool RailItem::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || toolTip().isEmpty())
        return ParentPainted::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The tip is shown here and not by the base class, because placeTipAbove can only move a tip
    // that is already visible.
    QToolTip::showText(help->globalPos(), toolTip(), this, rect());
    placeTipAbove();
    return true;
}

// The rail's tips sit over their button, centred, so they cover neither the button nor the ones
// below it; only where the screen has no room above do they stay where Qt put them.
void RailItem::placeTipAbove()
{
    QWidget* tip = nullptr;
    // Qt gives no access to its tip widget, so it is found by the object name Qt sets on it. If
    // none matches, the tip stays where Qt put it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == u"qtooltip_label" && top->isVisible())
            tip = top;
    }
    if (!tip)
        return;
    const QPoint centre = mapToGlobal(rect().center());
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect();
    const QSize size = tip->frameGeometry().size();
    // With the button's centre at y 500 and a tip 20 px high, the top is 456 and the tip ends 24
    // px above the centre.
    const int top = centre.y() - tipOffset - size.height();
    if (top < screen.top())
        return;
    // QRect::right() is one less than left plus width, hence the + 1: on a screen from 0 to 1919,
    // a 200 px tip can start at 1720 at most. The inner max keeps the upper bound from dropping
    // below the lower one, which std::clamp requires, so a tip wider than the screen starts at its
    // left edge.
    const int left = std::clamp(centre.x() - size.width() / 2, screen.left(),
        std::max(screen.left(), screen.right() + 1 - size.width()));
    tip->move(left, top);
}

void RailItem::enterEvent(QEnterEvent*)
{
    // The row only reports the hover; m_hovered changes when the rail answers through setMarks.
    // Collapsed buttons don't report, as they show no hover fill.
    if (!m_collapsed)
        m_rail->setHoveredTool(displayed().id);
}

void RailItem::leaveEvent(QEvent*)
{
    if (!m_collapsed)
        m_rail->clearHoveredTool(displayed().id);
}

void RailItem::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        if (!m_isCategory)
            return;
        if (!m_selected)
            m_rail->selectTool(displayed().id);
        m_rail->showToolPopup(this);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The flag stays set after the release that ends a long press, so each new left press has to
    // clear it.
    m_longPressed = false;
    if (m_isCategory) {
        // The press itself picks the shown option of an inactive category (its small arrow
        // has a tap of its own), so a long press opens the popup over the picked tool.
        if (!m_selected && !arrowRect().contains(event->position()))
            m_rail->selectTool(displayed().id);
        // The callback uses `this`, so the handle is kept for the release and the destructor to
        // cancel it.
        m_longPress = Scheduler::current().singleShot(longPressDelay, [this] {
            m_longPressed = true;
            m_rail->showToolPopup(this);
        });
    }
}

void RailItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cancelled before the position is checked, so letting go outside the item also stops the
    // popup from opening later.
    m_longPress.cancel();
    // After a long press the popup is already open, and the release that ends it must not pick a
    // tool as well.
    if (m_longPressed || !rect().contains(event->position().toPoint()))
        return;
    // A tap on the arrow opens the popup of a selected category. On an unselected one it picks the
    // shown tool if the button is collapsed, and does nothing in an expanded row.
    if (m_isCategory && arrowRect().contains(event->position())) {
        if (m_selected)
            m_rail->showToolPopup(this);
        else if (m_collapsed)
            m_rail->selectTool(displayed().id);
        return;
    }
    m_rail->selectTool(displayed().id);
}

RailToolPopup::RailToolPopup(LateralMenuWidget* rail, const RailItem& button, QWidget* window)
    : QWidget(window)
    , m_rail(rail)
{
    // Covering the whole window brings presses beside the card to this widget, and makes window
    // coordinates equal to the popup's own, which the card's placement below uses.
    setGeometry(window->rect());
    const RailDimensions d = rail->dimensions();
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("railToolPopupCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    const AppTheme& theme = currentTheme();
    // A raised surface: the elevation's shadow sets it off, no outline.
    m_card->setStyleSheet(
        QStringLiteral("#railToolPopupCard { background: %1; border-radius: 12px; }")
            .arg(theme.baseSurface.name(QColor::HexArgb)));
    // The shadow's layer is the popup, not the card, since a child of the card would be cut off at
    // the card's edge.
    m_shadow = new PanelShadow(m_card, this, elevationShadow(8), 12);
    auto* grid = new QGridLayout(m_card);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(2);
    const std::vector<ToolOption>& options = button.options();
    const int columns = popupColumns(static_cast<int>(options.size()));
    // Rounds up: five options in three columns give (5 + 2) / 3 = 2 rows, and the last place in
    // m_cells stays null.
    const int rows = (static_cast<int>(options.size()) + columns - 1) / columns;
    m_cells.assign(static_cast<std::size_t>(rows), std::vector<QWidget*>(columns, nullptr));
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        auto* cell = new PopupCell(rail, options[static_cast<std::size_t>(i)], d, m_card);
        grid->addWidget(cell, i / columns, i % columns);
        m_cells[static_cast<std::size_t>(i / columns)][static_cast<std::size_t>(i % columns)]
            = cell;
    }
    // Equal cells: every column as wide as the widest option.
    int cellWidth = 0;
    // This takes in every widget inside the card, so anything added besides the cells would count
    // towards the column width too.
    for (auto* cell : m_card->findChildren<QWidget*>())
        cellWidth = std::max(cellWidth, cell->sizeHint().width());
    for (int c = 0; c < columns; ++c)
        grid->setColumnMinimumWidth(c, cellWidth);
    // The order matters from here: the size comes from the finished grid, and the shadow can
    // follow only once the card has its final size and place.
    m_card->adjustSize();
    const QPoint origin = button.mapTo(window, QPoint(0, 0));
    // A 40 x 36 button at (0, 100) puts the card at (44, 94): 4 px to its right, with the top 24
    // px above the button's middle.
    m_card->move(origin.x() + button.width() + 4, origin.y() + button.height() / 2 - 24);
    m_shadow->follow();
    raise();
    show();
}

void RailToolPopup::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // PopupCell doesn't handle presses, so those on a cell are passed up to here as well. The card
    // test keeps the popup open for them until the release picks the tool.
    if (!m_card->geometry().contains(event->position().toPoint()))
        m_rail->closeToolPopup();
}

} // namespace velmora
