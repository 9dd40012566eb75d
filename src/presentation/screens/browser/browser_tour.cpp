#include "presentation/screens/browser/browser_tour.h"

#include "data/repositories/storage/user_role.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/tutorial/onboarding_state.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"
#include "presentation/widgets/widget_lookup.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace browser_tour {

std::vector<TourStop> stops(UserRole role)
{
    const bool coach = role == UserRole::coach;
    const Qt::Alignment bottomRight = Qt::AlignBottom | Qt::AlignRight;
    const QMargins aboveNavigation(0, 0, 16, 96);
    return {
        { tabBarKey, browserText("strategies.strategyCollections"),
            browserText(coach ? "strategies.browseCoachDesc" : "strategies.browsePlayerDesc"),
            TourHighlightShape::rectangle, bottomRight, aboveNavigation },
        { activityFilterKey, browserText("strategies.activityFilterTitle"),
            browserText("strategies.filterActivityDesc"), TourHighlightShape::stadium, bottomRight,
            aboveNavigation },
        { viewToggleKey, browserText("strategies.viewModeTitle"),
            browserText("strategies.viewModeDesc"), TourHighlightShape::circle, bottomRight,
            aboveNavigation },
        { trashKey, browserText("strategies.recentlyDeletedTourTitle"),
            browserText("strategies.recentlyDeletedTourDesc"), TourHighlightShape::circle,
            bottomRight, aboveNavigation },
        { centerButtonKey,
            browserText(coach ? "navigation.quickActions" : "navigation.letsGetStarted"),
            browserText(coach ? "navigation.quickActionsDesc" : "navigation.letsGetStartedDesc"),
            TourHighlightShape::circle, Qt::AlignTop | Qt::AlignRight, QMargins(0, 16, 16, 0) },
    };
}

bool shouldStart(std::optional<UserRole> role, const OnboardingFlags& flags)
{
    return role && flags.needsOnboarding && flags.browser == false;
}

} // namespace browser_tour

namespace {

constexpr int bubbleWidth = 300;
constexpr int highlightPadding = 6;

QPainterPath highlightPath(const QRectF& box, TourHighlightShape shape)
{
    QPainterPath path;
    switch (shape) {
    case TourHighlightShape::rectangle:
        path.addRect(box);
        break;
    case TourHighlightShape::stadium:
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        break;
    case TourHighlightShape::circle: {
        const double radius = std::max(box.width(), box.height()) / 2;
        path.addEllipse(box.center(), radius, radius);
        break;
    }
    }
    return path;
}

// The stop's card: rounded, on the theme's base surface.
class Bubble : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(card, currentTheme().baseSurface);
        painter.setPen(QPen(currentTheme().scheme.primary, 1.5));
        painter.drawPath(card);
    }
};

} // namespace

GuidedTour::GuidedTour(QWidget* screen, std::vector<TourStop> stops, Hooks hooks)
    : QWidget(screen)
    , m_screen(screen)
    , m_stops(std::move(stops))
    , m_hooks(std::move(hooks))
    , m_bubble(new Bubble(this))
    , m_title(new QLabel(m_bubble))
    , m_text(new QLabel(m_bubble))
    , m_pill(new QPushButton(browserText("general.skip"), this))
{
    setObjectName(QStringLiteral("guidedTour"));
    const AppTheme& theme = currentTheme();
    m_bubble->setObjectName(QStringLiteral("tourBubble"));
    QPalette palette = m_bubble->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    m_bubble->setPalette(palette);
    auto* column = new QVBoxLayout(m_bubble);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(6);
    m_title->setObjectName(QStringLiteral("tourTitle"));
    m_title->setFont(ThemeContext::texts(theme).titleMedium.font());
    m_title->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("tourText"));
    m_text->setFont(ThemeContext::texts(theme).bodyMedium.font());
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);
    m_pill->setObjectName(QStringLiteral("tourDismiss"));
    m_pill->setCursor(Qt::PointingHandCursor);
    m_pill->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "border-radius: 16px; padding: 6px 18px; "
                                         "font-weight: 600; }")
                              .arg(theme.baseSurface.name(), theme.scheme.onSurface.name()));
    QObject::connect(m_pill, &QPushButton::clicked, this, [this] { dismiss(); });
    if (screen)
        screen->installEventFilter(this);
    QWidget::hide();
}

GuidedTour::~GuidedTour()
{
    if (m_screen)
        m_screen->removeEventFilter(this);
}

void GuidedTour::start()
{
    if (isRunning() || !m_screen)
        return;
    show(0);
}

void GuidedTour::next()
{
    if (isRunning())
        show(m_index + 1);
}

void GuidedTour::dismiss()
{
    if (isRunning())
        finish();
}

void GuidedTour::show(int index)
{
    while (index < int(m_stops.size()) && !targetOf(m_stops[size_t(index)]))
        ++index;
    if (index >= int(m_stops.size())) {
        finish(true);
        return;
    }
    m_index = index;
    const TourStop& stop = m_stops[size_t(index)];
    m_title->setText(stop.title);
    m_text->setText(stop.text);
    place();
    QWidget::show();
    raise();
    if (m_hooks.onStep)
        m_hooks.onStep(index, stop.key);
}

void GuidedTour::finish(bool ranOut)
{
    const int index = std::max(m_index, 0);
    const bool finished = ranOut || m_index == int(m_stops.size()) - 1;
    m_index = -1;
    QWidget::hide();
    if (m_hooks.onEnded)
        m_hooks.onEnded(finished, index);
    if (m_hooks.onFinish)
        m_hooks.onFinish();
}

std::optional<QRect> GuidedTour::targetOf(const TourStop& stop) const
{
    if (m_hooks.targetRect)
        if (auto rect = m_hooks.targetRect(stop.key))
            return rect;
    for (QWidget* widget : tutorial_targets::widgetsNamed(m_screen, stop.key))
        if (const auto target = tutorial_targets::spotlightTargetOf(widget, m_screen))
            if (!target->visible.isEmpty())
                return target->visible;
    return std::nullopt;
}

QWidget* GuidedTour::pill() const
{
    return m_pill;
}

std::optional<QRect> GuidedTour::highlight() const
{
    if (!isRunning())
        return std::nullopt;
    return targetOf(m_stops[size_t(m_index)]);
}

void GuidedTour::place()
{
    if (!m_screen || !isRunning())
        return;
    setGeometry(m_screen->rect());
    const TourStop& stop = m_stops[size_t(m_index)];
    const QRect target = targetOf(stop).value_or(QRect());
    const int width = std::min(bubbleWidth, this->width() - 32);
    const int height = m_bubble->layout()->heightForWidth(width);
    // Below the target when it fits, else above it; kept inside the screen.
    int top = target.y() + target.height() + highlightPadding + 12;
    if (top + height > this->height() - 16)
        top = target.y() - highlightPadding - 12 - height;
    const int left = std::clamp(target.center().x() - width / 2, 16, this->width() - 16 - width);
    m_bubble->setGeometry(left, std::max(16, top), width, height);
    const QSize pill = m_pill->sizeHint();
    const QMargins& m = stop.pillMargins;
    const int x
        = stop.pillAlignment & Qt::AlignLeft ? m.left() : this->width() - m.right() - pill.width();
    const int y
        = stop.pillAlignment & Qt::AlignTop ? m.top() : this->height() - m.bottom() - pill.height();
    m_pill->setGeometry(x, y, pill.width(), pill.height());
    update();
}

bool GuidedTour::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void GuidedTour::paintEvent(QPaintEvent*)
{
    const auto target = highlight();
    if (!target)
        return;
    const TourStop& stop = m_stops[size_t(m_index)];
    const QRectF box = QRectF(*target).adjusted(
        -highlightPadding, -highlightPadding, highlightPadding, highlightPadding);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath veil;
    veil.addRect(rect());
    const QPainterPath hole = highlightPath(box, stop.shape);
    painter.fillPath(veil.subtracted(hole), ThemeContext::tutorialVeil(currentTheme()).scrim);
    painter.setPen(QPen(currentTheme().scheme.primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hole);
}

void GuidedTour::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!isRunning())
        return;
    const QPoint at = event->position().toPoint();
    if (const auto target = highlight();
        target && target->contains(at) && m_hooks.onTargetTap && m_hooks.onTargetTap(m_index, at))
        return;
    next();
}

} // namespace velmora
