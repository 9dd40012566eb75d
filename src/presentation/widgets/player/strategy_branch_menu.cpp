/*
 * Shows the current branch's name on a dark pill and lets the user pick another from a menu. A
 * change of branches or selection goes through refresh(), which rebuilds the sorted list of
 * visible branches that label, size and menu are taken from. A pick is only reported to the
 * callback: the pill shows it once the host sets the selected id. The menu's rows draw themselves
 * and trigger their action when clicked.
 */
#include "presentation/widgets/player/strategy_branch_menu.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/timeline/branch_label.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>

#include <algorithm>

namespace velmora {

namespace {

// sizeHint() and paintEvent() both cap the label at this width and must agree, or the arrow would
// leave its place.
constexpr int labelMaxWidth = 140;

// Used for measuring in sizeHint() and for drawing in paintEvent(), so that the pill fits the text
// it shows.
QFont labelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor dotColor(const BranchNode& branch)
{
    // The stored number is read as ARGB, alpha included: 0xFF0000FF is opaque blue. A branch
    // without a colour gets white at 97 of 255, about 38 %.
    return branch.color() ? QColor::fromRgba(static_cast<QRgb>(*branch.color()))
                          : QColor(255, 255, 255, 97);
}

// One 48 px branch row of the menu: the branch's dot, its label and, after the label of the
// branch on show, a check mark. A press anywhere on it picks the branch.
class BranchRow final : public QWidget {
public:
    BranchRow(QAction* action, QColor dot, bool shown, QWidget* parent)
        : QWidget(parent)
        , m_action(action)
        , m_dot(std::move(dot))
        , m_shown(shown)
    {
        setFixedHeight(rowHeight);
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        QFont label = font();
        label.setPixelSize(14);
        // Has to come before sizeHint() below, which measures the label in the row's font.
        setFont(label);
        // The menu is as wide as its widest row: a label is cut only past its room.
        setMinimumWidth(sizeHint().width());
    }
    QSize sizeHint() const override
    {
        // A pixel to spare: text measured to the pixel may still be cut.
        const int label
            = std::min(labelRoom, fontMetrics().horizontalAdvance(m_action->text()) + 1);
        // Room for the check mark is counted on every row, so the menu's width does not depend on
        // which branch is on show. A label measured at 99 takes 100, and the row 32 + 100 + 8 + 16
        // + 16 = 172.
        return { labelLeft + label + checkGap + checkSize + 16, rowHeight };
    }
    static constexpr int rowHeight = 48;
    static constexpr int labelLeft = 32;
    static constexpr int labelRoom = 240;
    static constexpr int checkGap = 8;
    static constexpr int checkSize = 16;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& scheme = currentTheme().scheme;
        if (underMouse())
            painter.fillRect(rect(), withAlpha(scheme.onSurface, 0.08));
        const double middle = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot);
        painter.drawEllipse(QPointF(16, middle), 4, 4);
        // The sum of sizeHint() in reverse: a row 172 wide leaves 100 for the label. A wider row
        // still cuts the label at labelRoom.
        const int room = std::max(0, width() - labelLeft - checkGap - checkSize - 16);
        const QString label
            = fontMetrics().elidedText(m_action->text(), Qt::ElideRight, std::min(room, labelRoom));
        const int labelWidth = fontMetrics().horizontalAdvance(label);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(labelLeft, 0, labelWidth + 1, height()),
            Qt::AlignVCenter | Qt::AlignLeft, label);
        if (m_shown)
            paintIcon(painter,
                QRectF(labelLeft + labelWidth + checkGap, middle - checkSize / 2.0, checkSize,
                    checkSize),
                ShellIcons::check, currentTheme().accentText(), checkSize);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release, so dragging off the row before letting go cancels the pick.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // The menu deletes itself on close, and the row and its action go with it. The guarded
        // local copy avoids reading a member after close() and tells whether the action is still
        // there. Closing first means the callback runs with the menu already off the screen.
        QPointer<QAction> action = m_action;
        if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
            menu->close();
        if (action)
            action->trigger();
    }
    // paintEvent() draws the hover tint from underMouse(), so entering and leaving have to ask for
    // a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QPointer<QAction> m_action;
    QColor m_dot;
    bool m_shown;
};

} // namespace

std::vector<BranchNode> visibleBranchesOf(const OrderedMap<QString, BranchNode>& branches)
{
    std::vector<BranchNode> visible;
    for (const auto& [id, node] : branches)
        if (node.isVisible())
            visible.push_back(node);
    // The main branch comes first even if others are older; the rest follow by creation time.
    // Being stable, the sort keeps the map's order for equal times.
    std::stable_sort(visible.begin(), visible.end(), [](const BranchNode& a, const BranchNode& b) {
        const bool aMain = a.id() == BranchNode::mainId;
        const bool bMain = b.id() == BranchNode::mainId;
        if (aMain != bMain)
            return aMain;
        return a.createdAt().microsecondsSinceEpoch < b.createdAt().microsecondsSinceEpoch;
    });
    return visible;
}

StrategyBranchMenu::StrategyBranchMenu(OrderedMap<QString, BranchNode> branches,
    QString selectedBranchId, std::function<void(const QString&)> onSelected, QWidget* parent)
    : QWidget(parent)
    , m_branches(std::move(branches))
    , m_selected(std::move(selectedBranchId))
    , m_onSelected(std::move(onSelected))
{
    setToolTip(editorText("timeline.switchBranch"));
    setCursor(Qt::PointingHandCursor);
    refresh();
}

void StrategyBranchMenu::setBranches(OrderedMap<QString, BranchNode> branches)
{
    m_branches = std::move(branches);
    refresh();
}

void StrategyBranchMenu::setSelectedBranchId(QString branchId)
{
    m_selected = std::move(branchId);
    refresh();
}

void StrategyBranchMenu::refresh()
{
    // Comes first, since the label and size hint below are taken from this list.
    m_visible = visibleBranchesOf(m_branches);
    // With fewer than two visible branches there is nothing to switch to. A pill without a parent
    // is not shown here, as it would open as a window of its own.
    if (m_visible.size() < 2)
        hide();
    else if (parentWidget())
        show();
    setAccessibleName(shownLabel());
    // The width follows the label, so the pill sizes itself after each change.
    resize(sizeHint());
    update();
}

QString StrategyBranchMenu::shownBranchId() const
{
    for (const BranchNode& node : m_visible)
        if (node.id() == m_selected)
            return node.id();
    // Reached when the selected branch is hidden or gone: the first visible one stands in, which
    // is the main branch if that is visible. m_selected is kept, so the selected branch returns as
    // soon as it is visible again.
    return m_visible.empty() ? QString() : m_visible.front().id();
}

QString StrategyBranchMenu::shownLabel() const
{
    const QString id = shownBranchId();
    for (const BranchNode& node : m_visible)
        if (node.id() == id)
            return branchLabel(node.id(), node.name());
    return {};
}

QSize StrategyBranchMenu::sizeHint() const
{
    const QFontMetrics metrics(labelFont(font()));
    const int label = std::min(labelMaxWidth, metrics.horizontalAdvance(shownLabel()));
    // Left margin, icon, gap, label, gap, arrow and right margin: a label of 60 gives 115, and the
    // cap of 140 gives 195. The first three add up to 29, where paintEvent() starts the label.
    return { 10 + 13 + 6 + label + 2 + 16 + 8, 28 };
}

void StrategyBranchMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    // A radius of 14 is half the height of 28, which makes the ends fully round.
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    const double middle = height() / 2.0;
    paintIcon(painter, QRectF(10, middle - 6.5, 13, 13), ShellIcons::accountTree, Qt::white, 13);
    const QFont font = labelFont(painter.font());
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(font);
    const QString label = metrics.elidedText(shownLabel(), Qt::ElideRight, labelMaxWidth);
    const int labelWidth = std::min(labelMaxWidth, metrics.horizontalAdvance(label));
    painter.drawText(QRectF(29, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    paintIcon(painter, QRectF(29 + labelWidth + 2, middle - 8, 16, 16), ShellIcons::arrowDropDown,
        Qt::white, 16);
}

void StrategyBranchMenu::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so that a press on the pill does not go on to the widget beneath;
    // only the left one opens the menu.
    event->accept();
    if (event->button() == Qt::LeftButton)
        openMenu();
}

void StrategyBranchMenu::openMenu()
{
    // One menu at a time: a further press while it exists does not stack a second.
    if (m_menu)
        return;
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString shown = shownBranchId();
    QAction* current = nullptr;
    for (const BranchNode& node : m_visible) {
        auto* action = new QWidgetAction(m_menu);
        // Set before the row is made, because the row's constructor measures the action's text for
        // its minimum width.
        action->setText(branchLabel(node.id(), node.name()));
        action->setCheckable(true);
        action->setChecked(node.id() == shown);
        action->setDefaultWidget(new BranchRow(action, dotColor(node), node.id() == shown, m_menu));
        m_menu->addAction(action);
        if (node.id() == shown)
            current = action;
        // Copied for the lambda: refresh() may replace m_visible while the menu is open, and a
        // reference to the node would then dangle.
        const QString id = node.id();
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_onSelected)
                m_onSelected(id);
        });
    }
    // Opens on the chosen branch, never through a nested loop.
    m_menu->popup(mapToGlobal(QPoint(0, height())), current);
}

} // namespace velmora
