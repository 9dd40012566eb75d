/*
 * Ties a tour stop to its control: it registers the control with the enclosing scope, reports the
 * highlighted rectangle and turns the stop's settings into a finished look. An event filter on the
 * control drives the registration, so a stop may be created before its control has a place in the
 * screen. Look and buttons are worked out afresh on each resolve, from the theme and from the
 * stop's place in the scope's order. The bubble's buttons are built here too, while their click
 * handlers come from the caller.
 */
#include "presentation/widgets/tutorial/themed_showcase.h"

#include "presentation/theme/app_theme.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

namespace velmora {

namespace {
const QString stopNamePrefix = QStringLiteral("tourStop:");
}

QPainterPath TourHighlightShape::pathFor(const QRectF& box) const
{
    QPainterPath path;
    switch (kind) {
    case Kind::rectangle:
        path.addRect(box);
        break;
    case Kind::roundedRectangle:
        path.addRoundedRect(box, radius, radius);
        break;
    case Kind::stadium:
        // Half the shorter side rounds the ends fully: a 120 x 40 box gets a radius of 20.
        path.addRoundedRect(
            box, std::min(box.width(), box.height()) / 2, std::min(box.width(), box.height()) / 2);
        break;
    case Kind::circle: {
        // Half the longer side, so a 120 x 40 box gets a radius of 60 and the circle reaches well
        // above and below it.
        const double r = std::max(box.width(), box.height()) / 2;
        path.addEllipse(box.center(), r, r);
        break;
    }
    }
    return path;
}

ThemedShowcase::ThemedShowcase(QWidget* target, Settings settings)
    : QObject(target)
    , m_target(target)
    , m_settings(std::move(settings))
{
    // This name is how stopsBelow() finds stops, so renaming the object would hide it from that
    // search.
    setObjectName(stopNamePrefix + m_settings.showcaseKey);
    target->installEventFilter(this);
    registerWithScope();
}

QList<ThemedShowcase*> ThemedShowcase::stopsBelow(const QObject* root, bool directChildrenOnly)
{
    QList<ThemedShowcase*> stops;
    // The class declares no Q_OBJECT, so the name prefix stands in for a type check before the
    // static_cast.
    if (!root)
        return stops;
    // Every object named so is one of ours (the name is set only by the constructor).
    for (QObject* child : root->findChildren<QObject*>(QString(),
             directChildrenOnly ? Qt::FindDirectChildrenOnly : Qt::FindChildrenRecursively))
        if (child->objectName().startsWith(stopNamePrefix))
            stops.append(static_cast<ThemedShowcase*>(child));
    return stops;
}

// Runs again on each reparenting and show, and relies on registerTarget() to leave a stop alone
// that is already listed. Without a scope it does nothing and a later event tries again.
void ThemedShowcase::registerWithScope()
{
    if (TourScope* scope = TourScope::maybeOf(m_target))
        scope->registerTarget(key(), this);
}

// On Show the stop registers first and the host is told second, so the scope already lists it when
// the host reacts.
bool ThemedShowcase::eventFilter(QObject* watched, QEvent* event)
{
    // A control built before its screen joined the tour's host registers once it is placed.
    if (watched == m_target
        && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        registerWithScope();
    // A stop waiting for its control on a hidden tab, or shown over one just hidden.
    if (watched == m_target && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        if (ShowcaseWithDismiss* host = ShowcaseWithDismiss::of(m_target))
            host->controlVisibilityChanged();
    return QObject::eventFilter(watched, event);
}

std::optional<QRect> ThemedShowcase::targetRect() const
{
    if (!m_target || m_target->width() <= 0 || m_target->height() <= 0)
        return std::nullopt;
    // The area is asked for on each call, so a painted part may move or vanish between calls; an
    // empty one counts as no target.
    if (m_settings.area) {
        const auto part = m_settings.area();
        if (!part || part->isEmpty())
            return std::nullopt;
        return part;
    }
    return m_target->rect();
}

// Without a shape the default rounded rectangle applies. A plain rectangle drops the outline even
// when the veil has a ring colour.
std::pair<TourHighlightShape, std::optional<QColor>> ThemedShowcase::resolveShape(
    std::optional<TourHighlightShape> shape, std::optional<QColor> outline)
{
    const TourHighlightShape inForce = shape.value_or(TourHighlightShape {});
    if (!inForce.takesOutline())
        return { inForce, std::nullopt };
    return { inForce, outline };
}

ResolvedStop ThemedShowcase::resolve(const AppTheme& theme, const TourScope* scope) const
{
    // An empty optional never equals a key, so a scope without stops makes this stop neither first
    // nor last.
    const bool last = scope && scope->lastStop() == key();
    const bool first = scope && scope->firstStop() == key();
    const bool stepBack = first && scope->onStepBack();

    ResolvedStop stop;
    stop.title = m_settings.title;
    stop.description = m_settings.description;
    const TutorialVeil veil = ThemeContext::tutorialVeil(theme);
    std::tie(stop.shape, stop.outline) = resolveShape(m_settings.shape, veil.ring);
    stop.veil = veil.scrim;
    // On a dark screen the outline needs room to stay visible.
    stop.padding = m_settings.targetPadding.isNull() && theme.isDark() ? QMargins(4, 4, 4, 4)
                                                                       : m_settings.targetPadding;
    stop.blockTarget = blocksTarget();
    stop.disposeOnTap = m_settings.onTargetClick && m_settings.disposeOnTap;
    // On the tour's first stop Previous appears just when the scope can step back, and it then
    // runs that step instead of moving within the sequence.
    stop.showPrevious = m_settings.showPrevious && (!first || stepBack);
    stop.previousStepsBack = first && stepBack;
    stop.showNext = m_settings.showNext;
    stop.nextLabel = browserText(last ? "onboarding.finish" : "onboarding.next");
    return stop;
}

QPushButton* ThemedShowcase::action(const AppTheme& theme, const QString& label, ActionKind kind,
    bool filled, std::function<void()> onTap)
{
    // The button has no parent yet; the caller takes it over, usually by adding it to a layout.
    auto* button = new QPushButton(label);
    button->setObjectName(
        kind == ActionKind::previous ? QStringLiteral("tourPrevious") : QStringLiteral("tourNext"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(ThemeContext::texts(theme).labelLarge.font());
    const ColorScheme& s = theme.scheme;
    QColor border = s.outline;
    border.setAlphaF(0.3f);
    const QColor fill = s.tertiary.isValid() ? s.tertiary : s.secondary;
    const QColor onFill = s.tertiary.isValid() ? s.onTertiary : s.onSecondary;
    // Fully rounded: half the height its label and padding give it, at every text size (Qt
    // rounds no corner at all for a radius above half the height).
    const int radius = (button->fontMetrics().height() + 24) / 2;
    const QString css = filled
        ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                         "border-radius: %3px; padding: 12px 20px; }")
              .arg(fill.name(), onFill.name())
              .arg(radius)
        : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                         "border-radius: %4px; padding: 12px 20px; }")
              .arg(s.surface.name(), s.onSurface.name(), border.name(QColor::HexArgb))
              .arg(radius);
    button->setStyleSheet(css);
    if (onTap)
        QObject::connect(button, &QPushButton::clicked, button, std::move(onTap));
    return button;
}

} // namespace velmora
