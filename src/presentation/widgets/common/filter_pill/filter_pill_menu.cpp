/*
 * Shows the entries of a filter as a popup panel under its pill and reports which row is tapped.
 * openFilterMenu sizes and places the panel, then waits until its route is popped. A mouse release
 * on the list is matched to a row number and handed through tapRow to the owner's callback; the
 * list then repaints and asks the owner again what is selected, since the panel stores no
 * selection itself. Row painting, hit testing and scrolling take their positions from rowRect, and
 * contentHeight must add up the same heights.
 */
#include "presentation/widgets/common/filter_pill/filter_pill_menu.h"

#include "i18n/error_texts.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/common/filter_pill/selection_fade.h"
#include "presentation/widgets/editor/rail/panel_tones.h"

#include "presentation/routing/navigator.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {
constexpr int kMenuRadius = 16;
// Room round the panel for its shadows, the wide one mostly below it.
const QMargins kShadowRoom(12, 8, 12, 20);

QColor menuMutedColor(const ColorScheme& scheme)
{
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}
QColor outlineVariant(const ColorScheme& scheme)
{
    return scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onBackground;
}
} // namespace

// The rows in the list's content, drawn and hit-tested by row number.
class FilterMenuPanel::Rows : public QWidget {
public:
    explicit Rows(FilterMenuPanel* panel)
        : m_panel(panel)
    {
        setObjectName(QStringLiteral("FilterMenuRows"));
    }
    QSize sizeHint() const override { return { 220, m_panel->contentHeight() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        if (m_panel->m_allRow) {
            paintRow(painter, -1, *m_panel->m_allRow);
            QColor line = outlineVariant(theme.scheme);
            line.setAlphaF(0.5);
            // bottom() is the last pixel inside the row, so the divider starts one below it: the
            // all row covers 8 to 51, the line is at 52 and row 0 begins at 53.
            const int y = m_panel->rowRect(-1).bottom() + 1;
            painter.fillRect(QRect(16, y, width() - 32, kDividerHeight), line);
        }
        for (int row = 0; row < m_panel->rowCount(); ++row)
            paintRow(painter, row, m_panel->m_rows[std::size_t(row)]);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        // The list's insets and the divider belong to no row, so a release there matches nothing
        // and is dropped.
        for (int row = m_panel->m_allRow ? -1 : 0; row < m_panel->rowCount(); ++row) {
            if (m_panel->rowRect(row).contains(at)) {
                m_panel->tapRow(row);
                return;
            }
        }
    }

private:
    void paintRow(QPainter& painter, int row, const FilterMenuRow& entry)
    {
        const AppTheme& theme = currentTheme();
        const QRect box = m_panel->rowRect(row).adjusted(0, 0, 0, 0);
        // The owner is asked at each paint; without a callback no row shows as selected.
        const bool selected = m_panel->m_isSelected && m_panel->m_isSelected(row);
        // The ground follows the selection over 150 ms, the mark cross-fades over 200 ms.
        const double lit = m_fill.amount(row, selected);
        if (lit > 0) {
            QColor fill = theme.scheme.primary;
            fill.setAlphaF(0.06 * lit);
            painter.fillRect(box, fill);
        }
        double x = box.left() + 14;
        const double mid = box.center().y() + 0.5;
        const double checked = m_mark.amount(row, selected);
        const QRectF mark(x, mid - 11, 22, 22);
        // Both marks share one square and their opacities add up to 1: at 0.25 the empty circle is
        // drawn at 0.75 and the check at 0.25. The restore below brings back full opacity for the
        // icon and the text.
        painter.save();
        if (checked < 1) {
            painter.setOpacity(1 - checked);
            paintIcon(
                painter, mark, ShellIcons::radioButtonUnchecked, outlineVariant(theme.scheme), 22);
        }
        if (checked > 0) {
            painter.setOpacity(checked);
            paintIcon(painter, mark, rounded(ShellIcons::checkCircle), theme.scheme.onSurface, 22);
        }
        painter.restore();
        x += 22 + 12;
        if (entry.icon)
            entry.icon(painter, QRectF(x, mid - 10, 20, 20));
        x += 20 + 10;
        // The detail is laid out first because it decides how much is left for the label. In a row
        // 300 wide, right starts at 299 - 14 = 285; a detail 40 wide moves it to 237, and the
        // label, starting at 78, gets 159.
        double right = box.right() - 14;
        if (entry.detail) {
            painter.setFont(theme.texts.labelMedium.font());
            const double width = painter.fontMetrics().horizontalAdvance(*entry.detail);
            painter.setPen(menuMutedColor(theme.scheme));
            painter.drawText(QRectF(right - width, box.top(), width, box.height()),
                Qt::AlignRight | Qt::AlignVCenter, *entry.detail);
            right -= width + 8;
        }
        ThemeTextStyle style = theme.texts.bodyMedium;
        style.weight = selected ? 600 : 400;
        const QFont font = style.font();
        painter.setFont(font);
        painter.setPen(selected ? theme.scheme.onSurface : menuMutedColor(theme.scheme));
        const QRectF text(x, box.top(), std::max(0.0, right - x), box.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(entry.label, Qt::ElideRight, int(text.width())));
    }

    FilterMenuPanel* m_panel;
    SelectionFade m_fill { AnimationController::Milliseconds { 150 }, [this] { update(); } };
    SelectionFade m_mark { AnimationController::Milliseconds { 200 }, [this] { update(); } };
};

FilterMenuPanel::FilterMenuPanel(std::vector<FilterMenuRow> rows,
    std::optional<FilterMenuRow> allRow, std::function<bool(int)> isSelected,
    std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
    , m_allRow(std::move(allRow))
    , m_isSelected(std::move(isSelected))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("FilterMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The panel paints the ground: the viewport and the list leave it through.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, "
                                           "QScrollArea > QWidget > QWidget { background: "
                                           "transparent; }"));
    m_list = new Rows(this);
    m_list->setAutoFillBackground(false);
    // The scroll area sizes its widget down to the viewport unless told how tall it must be.
    m_list->setMinimumHeight(contentHeight());
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_fades = new EdgeFadeScrollHint(
        m_scroll, { currentTheme().scheme.surface, Qt::Vertical, 66, 0 }, this);
}

// Works in the navigator's coordinates. A pill at 100, 50 that is 120 by 34 has bottom() 83, so
// the panel's top is 88. On a screen of 800 by 600 the width is 684 clamped to 300 and the height
// limit 480 clamped to 420.
QRect FilterMenuPanel::placement(QSize screen, QRect anchor, int contentHeight)
{
    const int top = anchor.bottom() + 1 + 4;
    const int width = std::clamp(screen.width() - anchor.left() - 16, 220, 300);
    const int heightLimit = std::clamp(screen.height() - top - 32, 0, 420);
    return QRect(anchor.left(), top, width, std::min(contentHeight, heightLimit));
}

// Three rows need 2 * 8 + 3 * 44 = 148; an all row with its divider adds 45 and makes 193. This
// must stay in step with rowRect, or the last row is cut off or followed by a gap.
int FilterMenuPanel::contentHeight() const
{
    int height = 2 * kListInset + rowCount() * kRowHeight;
    if (m_allRow)
        height += kRowHeight + kDividerHeight;
    return height;
}

// A negative number means the all row. Row 0 starts at 8, or at 8 + 45 = 53 below an all row.
QRect FilterMenuPanel::rowRect(int row) const
{
    const int width = m_list->width();
    if (row < 0)
        return QRect(0, kListInset, width, kRowHeight);
    int top = kListInset + row * kRowHeight;
    if (m_allRow)
        top += kRowHeight + kDividerHeight;
    return QRect(0, top, width, kRowHeight);
}

void FilterMenuPanel::revealRow(int row)
{
    const QRect box = rowRect(row);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int viewport = m_scroll->viewport()->height();
    // The range may not have followed the list's size yet before the first frame.
    bar->setRange(0, std::max(0, m_list->height() - viewport));
    // The offset at which the row would sit at the viewport's bottom edge.
    const int atBottom = box.bottom() + 1 - viewport;
    // Rows already in view stop here, and so do rows above the visible part, whose offset is
    // smaller still.
    if (atBottom <= bar->value())
        return;
    // The range limits the centring: with 12 rows, 544 high, in a viewport of 420, row 11 would
    // need 513 - 210 = 303 and stops at 124.
    bar->setValue(std::clamp(box.center().y() - viewport / 2, bar->minimum(), bar->maximum()));
}

void FilterMenuPanel::tapRow(int row)
{
    if (m_onTap)
        m_onTap(row);
    // The callback may have changed the selection, so the repaint has to follow it.
    m_list->update();
}

void FilterMenuPanel::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widget is larger than the visible panel; painting, resizing and the press test must take
    // off the same margins.
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
    // Two soft shadows: a wide one (8 %, 8 down, blur 20, spread 2) and a close one (4 %, 2
    // down, blur 6).
    paintPanelShadow(painter, panel.adjusted(-2, -2, 2, 2), kMenuRadius + 2,
        { EditorShadow { QColor(0, 0, 0, 20), QPointF(0, 8), 20 } });
    paintPanelShadow(
        painter, panel, kMenuRadius, { EditorShadow { QColor(0, 0, 0, 10), QPointF(0, 2), 6 } });
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(panel, kMenuRadius, kMenuRadius);
}

void FilterMenuPanel::resizeEvent(QResizeEvent*)
{
    m_fades->setGeometry(rect().marginsRemoved(kShadowRoom));
    // The rows and their fades fill a square box: the panel's corners cut them.
    RoundedClip::apply(m_fades, kMenuRadius);
}

void FilterMenuPanel::mousePressEvent(QMouseEvent* event)
{
    // Taps on the panel itself never reach the barrier; the room of its shadows is outside.
    event->accept();
    // A panel of 300 by 193 sits in a widget of 324 by 221. A press in that margin looks like one
    // beside the menu, so it closes the menu.
    if (!rect().marginsRemoved(kShadowRoom).contains(event->position().toPoint()))
        closeFilterMenu(this);
}

Task<void> openFilterMenu(QWidget* context, QRect anchor, FilterMenuPanel* panel)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator) {
        // The panel is owned from the call on, so it is destroyed here; a QPointer to it, such as
        // the guard in openFilterSelection, then reads null.
        delete panel;
        co_return;
    }
    const QRect local(navigator->mapFromGlobal(anchor.topLeft()), anchor.size());
    // The panel's box plus the room its shadows take around it.
    const QRect box = FilterMenuPanel::placement(navigator->size(), local, panel->contentHeight());
    // The widget's corner is the box's moved back by the left and top margins: for a box at 100,
    // 88 the widget goes to 88, 80 and the painted panel lands on the box.
    panel->setFixedSize(box.size().grownBy(kShadowRoom));
    Task<std::any> shown
        = navigator->showModal(routing::Navigator::ModalKind::popup, QStringLiteral("filter-menu"),
            panel, true, box.topLeft() - QPoint(kShadowRoom.left(), kShadowRoom.top()));
    // The barrier round the panel closes it: assistive tools read it as such.
    if (QWidget* barrier = panel->parentWidget())
        barrier->setAccessibleName(i18n::currentText(QStringLiteral("general.dismiss")));
    co_await shown;
}

void closeFilterMenu(FilterMenuPanel* panel)
{
    // Popping the route lets the wait in openFilterMenu finish; without a navigator nothing
    // happens.
    if (routing::Navigator* navigator = navigatorOf(panel))
        navigator->popRoute(panel);
}

} // namespace velmora
