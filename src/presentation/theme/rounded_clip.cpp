#include "presentation/theme/rounded_clip.h"

#include "presentation/theme/theme_host.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

namespace velmora {

namespace {

constexpr const char* kRadius = "velmoraRoundedRadius";

// Paints the rounded ground under the dialog's own painting, and keeps a dialog of its own
// window cut to that shape as it resizes.
class DialogGround final : public QObject {
public:
    DialogGround(QWidget* dialog, int radius, std::optional<QColor> ground)
        : QObject(dialog)
        , m_radius(radius)
        , m_ground(ground)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint) {
            QPainter painter(dialog);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_ground.value_or(currentTheme().baseSurface));
            painter.drawRoundedRect(QRectF(dialog->rect()), m_radius, m_radius);
        } else if (event->type() == QEvent::Resize && dialog->isWindow()) {
            // Where no compositor blends the see-through corners, the shape cuts them away.
            QPainterPath shape;
            shape.addRoundedRect(QRectF(dialog->rect()), m_radius, m_radius);
            dialog->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_radius;
    std::optional<QColor> m_ground;
};

// Rewrites the button's radius for its height whenever its size changes.
class RoundedButtonFilter final : public QObject {
public:
    static RoundedButtonFilter& instance()
    {
        static auto* filter = new RoundedButtonFilter;
        return *filter;
    }
    static void fit(QPushButton* button)
    {
        const int wanted = button->property(kRadius).toInt();
        const int radius = std::max(0, std::min(wanted, (button->height() - 1) / 2));
        static const QRegularExpression rule(QStringLiteral("border-radius:\\s*\\d+px"));
        const QString sheet = button->styleSheet();
        QString fitted = sheet;
        fitted.replace(rule, QStringLiteral("border-radius: %1px").arg(radius));
        if (!sheet.contains(rule))
            fitted += QStringLiteral(" QPushButton { border-radius: %1px; }").arg(radius);
        if (fitted != sheet)
            button->setStyleSheet(fitted);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto* button = qobject_cast<QPushButton*>(watched))
                fit(button);
        return false;
    }
};

} // namespace

void paintRoundedDialogGround(QWidget* dialog, int radius, std::optional<QColor> ground)
{
    dialog->setAutoFillBackground(false);
    dialog->setAttribute(Qt::WA_StyledBackground, false);
    // A window's backing store starts see-through instead of in the palette's window colour, which
    // would fill the square corners around the rounded ground.
    if (dialog->isWindow())
        dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setProperty("paintsOwnGround", true);
    new DialogGround(dialog, radius, ground);
}

void keepRounded(QPushButton* button, int radius)
{
    const bool first = !button->property(kRadius).isValid();
    button->setProperty(kRadius, radius);
    if (first)
        button->installEventFilter(&RoundedButtonFilter::instance());
    RoundedButtonFilter::fit(button);
}

void leaveScrollUnpainted(QScrollArea* scroll)
{
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    if (QWidget* page = scroll->widget())
        page->setAutoFillBackground(false);
}

RoundedClip* RoundedClip::apply(
    QWidget* panel, double radius, std::optional<QColor> behind, Corners corners)
{
    // Without a meta-object of its own, an overlay is told from the panel's other children by type.
    for (QObject* child : panel->children()) {
        if (auto* existing = dynamic_cast<RoundedClip*>(child)) {
            existing->m_radius = radius;
            existing->m_corners = corners;
            existing->setBehind(behind);
            return existing;
        }
    }
    return new RoundedClip(panel, radius, behind, corners);
}

RoundedClip::RoundedClip(
    QWidget* panel, double radius, std::optional<QColor> behind, Corners corners)
    : QWidget(panel)
    , m_radius(radius)
    , m_corners(corners)
    , m_behind(behind)
{
    setObjectName(QStringLiteral("roundedClip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    panel->installEventFilter(this);
    setGeometry(panel->rect());
    raise();
    show();
    fit();
}

void RoundedClip::setBehind(std::optional<QColor> behind)
{
    m_behind = behind;
    fit();
    update();
}

void RoundedClip::fit()
{
    QWidget* panel = parentWidget();
    setGeometry(panel->rect());
    if (m_behind) {
        panel->clearMask();
        return;
    }
    // Nothing known lies behind: the panel is cut to its rounded shape, its children with it.
    panel->setMask(QRegion(inside().toFillPolygon().toPolygon()));
}

QPainterPath RoundedClip::inside() const
{
    const QRectF box(parentWidget()->rect());
    QPainterPath path;
    if (m_corners == Corners::all) {
        path.addRoundedRect(box, m_radius, m_radius);
        return path;
    }
    // Rounded on one side, square on the other: a half of the box takes the square corners.
    path.addRoundedRect(box, m_radius, m_radius);
    QPainterPath square;
    square.addRect(m_corners == Corners::top ? box.adjusted(0, box.height() / 2, 0, 0)
                                             : box.adjusted(box.width() / 2, 0, 0, 0));
    return path.united(square);
}

bool RoundedClip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            fit();
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            // A child added later would stand over the corners.
            raise();
            break;
        default:
            break;
        }
    }
    return false;
}

void RoundedClip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    outside = outside.subtracted(inside());
    if (m_behind)
        painter.fillPath(outside, *m_behind);
}

} // namespace velmora
