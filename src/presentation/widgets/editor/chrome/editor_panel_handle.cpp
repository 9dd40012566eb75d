/*
 * Builds the handle from three nested widgets: the handle holds a Zone, and the Zone holds a Pill.
 * The Zone takes the mouse and reports hover and taps to the handle, which runs the hover
 * animation and the tap callback. The animation's listener asks the Pill to refresh, and the Pill
 * reads its colour back through pillFill(). Painting goes down the same chain from the handle's
 * paintEvent(), with the shadow and the pill each kept as a drawing.
 */
#include "presentation/widgets/editor/chrome/editor_panel_handle.h"

#include "presentation/widgets/editor/chrome/chrome_accessibility.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include "presentation/painting/blur_cache.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

// Moves each channel, alpha included, in a straight line from a to b and rounds it: 100 towards
// 200 at t = 0.25 gives 125.
QColor mixColour(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
        mix(a.alpha(), b.alpha()));
}

constexpr QSize zoneSize(32, 72);
constexpr QSize pillSize(20, 56);

} // namespace

// The zone and its pill are painted by the handle.
class EditorPanelHandle::Zone : public PaintedByParent<QWidget> {
public:
    explicit Zone(EditorPanelHandle& handle)
        : PaintedByParent(&handle)
        , m_handle(handle)
    {
        setObjectName(QStringLiteral("editor:panelHandle:zone"));
        setFixedSize(zoneSize);
        setAttribute(Qt::WA_Hover);
    }

    void paintContent(QPainter& target, double ratio) override
    {
        // The pill's shadow: offset (0, 1), blur 4. Painted with the window on every playback
        // step, it changes only with the size and the theme.
        m_drawing.paint(target, size(), ratio, {}, [this](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            const EditorShadow shadow = EditorChrome::editorPanelShadow(QPointF(0, 1), 4.0).front();
            QPainterPath shape;
            // Centring puts the pill at (6, 8) in the zone, and the shadow's offset moves its
            // shape to (6, 9).
            const QRectF pill = QRectF(QPointF(), QSizeF(pillSize))
                                    .translated((width() - pillSize.width()) / 2.0,
                                        (height() - pillSize.height()) / 2.0)
                                    .translated(shadow.offset);
            shape.addRoundedRect(pill, 10, 10);
            // The cache is given half the shadow's blur radius, here 2.
            BlurCache::instance().fill(painter, shape, shadow.color, shadow.blurRadius / 2);
        });
        // The pill is painted after the shadow so that it covers the middle of it. The zone has to
        // pass the painting on itself, as the pill does not paint on its own.
        paintParentPainted(*this, target, rect());
    }

protected:
    void enterEvent(QEnterEvent*) override { m_handle.setHovered(true); }
    void leaveEvent(QEvent*) override { m_handle.setHovered(false); }
    // Accepting the press, whichever button it is, keeps it from travelling on to the parent
    // widgets.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A tap counts when the left button is released inside the zone, so dragging out before
        // letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_handle.tap();
    }

private:
    EditorPanelHandle& m_handle;
    KeptDrawing m_drawing;
};

class EditorPanelHandle::Pill : public PaintedByParent<QWidget> {
public:
    Pill(EditorPanelHandle& handle, QWidget* parent)
        : PaintedByParent(parent)
        , m_handle(handle)
    {
        setObjectName(QStringLiteral("editor:panelHandle:pill"));
        setFixedSize(pillSize);
        // Mouse events pass through to the zone, which alone handles hover and taps; otherwise the
        // pill would take those that land on it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The fill moved on with the hover.
    void fillChanged() { refresh(); }

    void paintContent(QPainter& target, double ratio) override
    {
        // Painted with the window on every playback step; its fill changes only with the hover.
        const QColor fill = m_handle.pillFill();
        // The fill is read once, before the call, so the key and the drawing use the same colour
        // even while the animation runs.
        m_drawing.paint(
            target, size(), ratio, lookKey(fill, m_handle.m_icon), [this, fill](QPainter& painter) {
                const AppTheme& theme = currentTheme();
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath shape;
                // The inset of 0.75 is half the 1.5 pen, so the outline's outer edge ends exactly
                // at the 20 x 56 bounds. The radius of 9.25 plus that half pen makes 10, the
                // radius of the shadow's shape.
                shape.addRoundedRect(QRectF(0.75, 0.75, width() - 1.5, height() - 1.5), 9.25, 9.25);
                painter.fillPath(shape, fill);
                painter.strokePath(shape, QPen(EditorChrome::editorHandleOutline(theme), 1.5));
                paintIcon(
                    painter, rect(), m_handle.m_icon, EditorChrome::editorPanelAccent(theme), 16);
            });
    }

private:
    EditorPanelHandle& m_handle;
    KeptDrawing m_drawing;
};

EditorPanelHandle::EditorPanelHandle(char32_t icon, std::function<void()> onTap,
    const QString& tooltip, const QCursor& cursor, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_onTap(std::move(onTap))
    , m_hover(std::make_unique<AnimationController>(AnimationController::Milliseconds { 150 }))
{
    installEditorChromeAccessibility();
    auto* zone = new Zone(*this);
    m_zone = zone;
    m_pill = new Pill(*this, zone);
    // Gives (6, 8), the same place the zone works out for the shadow; the two must be changed
    // together.
    m_pill->move(
        (zoneSize.width() - pillSize.width()) / 2, (zoneSize.height() - pillSize.height()) / 2);
    zone->setCursor(cursor);
    zone->setToolTip(tooltip);
    setToolTip(tooltip);
    // The accessible button is made for the handle and not for the zone, so the handle needs the
    // name as well.
    setAccessibleName(tooltip);
    zone->setAccessibleName(tooltip);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(zone, 0, 0, Qt::AlignCenter);
    setMinimumSize(zoneSize);
    // release() lets the listener stay without a subscription being stored. The controller belongs
    // to this widget, so the listener needs no separate end.
    m_hover->addListener([this] { static_cast<Pill*>(m_pill)->fillChanged(); }).release();
}

// Defined here because the header only forward-declares AnimationController, and the unique_ptr
// needs the full type to delete it.
EditorPanelHandle::~EditorPanelHandle() = default;

QColor EditorPanelHandle::pillFill() const
{
    const AppTheme& theme = currentTheme();
    const QColor fill = EditorChrome::editorHandleFill(theme);
    // The hovered end is the resting fill with 18 % of the accent over it. The eased animation
    // value picks the point between: 0 gives the resting fill, 1 the full tint.
    const QColor hovered = Tones::blend(EditorChrome::editorPanelAccent(theme), 0.18, fill);
    return mixColour(fill, hovered, Curves::easeOut.transform(m_hover->value()));
}

void EditorPanelHandle::setHovered(bool hovered)
{
    // A repeated report of the same state must not start the animation again.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (hovered)
        m_hover->forward();
    else
        m_hover->reverse();
    // Refreshes at once; the later steps come through the listener set up in the constructor.
    static_cast<Pill*>(m_pill)->fillChanged();
}

void EditorPanelHandle::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintParentPainted(*this, painter, event->rect());
}

} // namespace velmora
