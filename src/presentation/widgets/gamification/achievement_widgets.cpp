/*
 * Draws achievements as gallery badges and as two dialogs, one for locked and one for earned
 * entries. A left click on a badge hands a copy of its content to openBadgeDialog, which picks the
 * dialog by the unlocked flag and waits until it closes. Queued celebrations reach the earned
 * dialog by another way: after the next frame the pending queue is taken whole and shown one by
 * one. The badge and the earned dialog paint their icon through the same disc widget, and both the
 * disc's ring and the locked dialog's bar take their fill from progressFill.
 */
#include "presentation/widgets/gamification/achievement_widgets.h"

#include "data/providers/gamification/gamification_state.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/still_shown.h"

#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"
#include "core/async/scheduler.h"
#include "core/state/provider_container.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::gamification {

namespace {

// Replaces the colour's own alpha instead of multiplying it.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// The local day of an instant: the badge and its dialog tell the same day, the user's own.
QDate dateOf(const DateTime& at)
{
    // Without a zone argument Qt gives local time, so an unlock at 23:30 UTC falls on the next day
    // for a user at UTC+2.
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

// Badges draw their glyph in the icon set's rounded form.
char32_t badgeGlyph(const AchievementDefinition& definition)
{
    return rounded(definition.icon().codePoint);
}

// The label has no parent until a layout takes it. Plain text keeps angle brackets in a
// description from being read as markup, and HexArgb carries the colour's alpha into the style
// sheet.
QLabel* centredLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

double progressFill(int64_t progress, int64_t target)
{
    // A target of 0 would divide by zero and a negative one would turn the sign, so both count as
    // no progress.
    if (target < 1)
        return 0.0;
    // The casts keep the fraction that integer division would drop: 12 of 25 gives 0.48, 30 of 25
    // is cut to 1.0 and a negative progress to 0.0.
    return std::clamp(static_cast<double>(progress) / static_cast<double>(target), 0.0, 1.0);
}

QString dayMonth(const DateTime& at)
{
    const QDate day = dateOf(at);
    return QStringLiteral("%1/%2").arg(day.day()).arg(day.month());
}

QString dayMonthYear(const DateTime& at)
{
    const QDate day = dateOf(at);
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

AchievementDisc::AchievementDisc(char32_t icon, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_diameter(diameter)
{
    // The 8 extra pixels leave 4 on each side for the ring. With a diameter of 56 the widget is 64
    // wide; the ring's radius is 28 + 2.5 = 30.5, and half of its 3 px pen takes it to 32, just
    // the widget's edge.
    setFixedSize(diameter + 8, diameter + 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AchievementDisc::setUnlocked(bool unlocked)
{
    m_unlocked = unlocked;
    update();
}

// Without a value no ring is drawn. An unlocked disc ignores the value, so the order of this call
// and setUnlocked does not matter.
void AchievementDisc::setRing(std::optional<double> fill)
{
    m_ring = fill;
    update();
}

// Only the painting is scaled: the widget keeps its fixed size, so the layout around it does not
// move during the entrance.
void AchievementDisc::setScale(double scale)
{
    m_scale = scale;
    update();
}

void AchievementDisc::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // With the origin at the centre, disc, ring and glyph scale in place instead of from the top
    // left corner.
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    const double r = m_diameter / 2.0;
    const QRectF disc(-r, -r, 2 * r, 2 * r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_unlocked ? scheme.primary : scheme.surfaceContainerHighest);
    painter.drawEllipse(disc);
    if (!m_unlocked && m_ring) {
        QPen track(withAlpha(scheme.outlineVariant, 0.6), 3.0);
        painter.setPen(track);
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = disc.adjusted(-2.5, -2.5, 2.5, 2.5);
        painter.drawEllipse(ring);
        // A round cap could leave a dot even on an arc of no length, so at 0 the track stands
        // alone.
        if (*m_ring > 0.0) {
            QPen fill(withAlpha(scheme.primary, 0.5), 3.0);
            fill.setCapStyle(Qt::RoundCap);
            painter.setPen(fill);
            // Qt counts arcs in sixteenths of a degree from three o'clock, counter-clockwise when
            // positive. The fill thus starts at the top and runs clockwise: 0.25 gives a span of
            // -1440, a quarter turn.
            painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(*m_ring * 360.0 * 16)));
        }
    }
    paintIcon(painter, disc, m_icon,
        m_unlocked ? scheme.onPrimary : withAlpha(scheme.onSurfaceVariant, 0.7),
        static_cast<int>(m_diameter * 0.5));
}

// The content must hold a definition: the constructor, smallLine and the tap's dialog read it
// without a check.
AchievementBadge::AchievementBadge(Content content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    const AppTheme& theme = currentTheme();
    const AchievementDefinition& definition = *m_content.definition;
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(definition.name());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* disc = new AchievementDisc(badgeGlyph(definition), 56, this);
    disc->setUnlocked(m_content.unlocked);
    if (!m_content.unlocked)
        disc->setRing(progressFill(m_content.progress, m_content.target));
    column->addWidget(disc, 0, Qt::AlignHCenter);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* name = new QLabel(this);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setFont(weighted(theme.texts.labelLarge.font(), QFont::DemiBold));
    name->setStyleSheet(QStringLiteral("color: %1;")
                            .arg((m_content.unlocked ? theme.scheme.onSurface : muted).name()));
    // 112 is the hinted width of 120 less the 4 px margins on both sides. The font must be set
    // before this, as the text is measured with it; the accessible name keeps the full text.
    name->setText(QFontMetrics(name->font()).elidedText(definition.name(), Qt::ElideRight, 112));
    name->setToolTip(definition.name());
    column->addWidget(name);
    auto* line = new QLabel(smallLine(), this);
    line->setAlignment(Qt::AlignCenter);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setFont(theme.texts.labelSmall.font());
    line->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    column->addWidget(line);
    column->addStretch(1);
}

// The order decides: "coming soon" wins even over an unlocked entry, and an unlocked entry without
// a date falls through to its progress, such as "12/25" where the definition formats values as
// plain numbers.
QString AchievementBadge::smallLine() const
{
    if (m_content.comingSoon)
        return browserText("gamification.comingSoon");
    if (m_content.unlocked && m_content.unlockedAt)
        return dayMonth(*m_content.unlockedAt);
    const AchievementDefinition& definition = *m_content.definition;
    return definition.formatValue(m_content.progress) + u'/'
        + definition.formatValue(m_content.target);
}

void AchievementBadge::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the badge and released outside opens nothing; such releases and those of
    // other buttons go to the base class.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Nobody awaits this task, so its outcome is taken in the continuation.
    openBadgeDialog(this, m_content).then([](const Task<void>& done) { (void)done.error(); });
}

BrowserDialogFrame* makeLockedDialog(
    const AchievementDefinition& definition, int64_t progress, int64_t target)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new BrowserDialogFrame(definition.name(), 380);
    dialog->setObjectName(QStringLiteral("lockedAchievementDialog"));
    QVBoxLayout* column = dialog->column();
    auto* icon = new IconLabel(badgeGlyph(definition), 48);
    icon->setColor(theme.scheme.onSurfaceVariant);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(centredLabel(
        definition.description(), theme.texts.bodyMedium.font(), theme.scheme.onSurface));
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("achievementProgress"));
    bar->setRange(0, 1000);
    // The bar counts in thousandths, so it moves finely whatever the target's size: 12 of 25 sets
    // 480, and progress beyond the target stays at 1000.
    bar->setValue(static_cast<int>(std::lround(progressFill(progress, target) * 1000.0)));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    column->addWidget(bar);
    column->addWidget(centredLabel(
        definition.formatValue(progress) + QStringLiteral(" / ") + definition.formatValue(target),
        theme.texts.bodySmall.font(), theme.scheme.onSurfaceVariant));
    column->addWidget(centredLabel(
        browserText("gamification.nPtsReward", { { "n", QString::number(definition.points()) } }),
        weighted(theme.texts.bodyMedium.font(), QFont::DemiBold), theme.scheme.onSurface));
    QPushButton* ok = dialog->addButton(browserText("general.ok"), true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    return dialog;
}

// Builds the frame in its starting state, with the disc at scale 0 and the texts transparent, and
// ties one animation to it that brings both to their end state.
BrowserDialogFrame* AchievementUnlockedDialog::make(
    const AchievementDefinition& definition, std::optional<DateTime> unlockedAt)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new BrowserDialogFrame(definition.name(), 380);
    dialog->setObjectName(QStringLiteral("achievementUnlockedDialog"));
    QVBoxLayout* column = dialog->column();
    auto* disc = new AchievementDisc(badgeGlyph(definition), 64);
    disc->setUnlocked(true);
    disc->setScale(0.0);
    column->addWidget(disc, 0, Qt::AlignHCenter);
    // The lines share one container so that a single opacity effect fades them together.
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(centredLabel(browserText("gamification.achievementUnlocked"),
        weighted(theme.texts.titleMedium.font(), QFont::Bold), theme.scheme.onSurface));
    lines->addWidget(centredLabel(
        definition.description(), theme.texts.bodyMedium.font(), theme.scheme.onSurface));
    lines->addWidget(centredLabel(
        browserText("gamification.nPtsEarned", { { "n", QString::number(definition.points()) } }),
        weighted(theme.texts.bodyMedium.font(), QFont::DemiBold), theme.accentText()));
    if (unlockedAt)
        lines->addWidget(centredLabel(
            browserText("gamification.unlockedOn", { { "date", dayMonthYear(*unlockedAt) } }),
            theme.texts.bodySmall.font(), theme.scheme.onSurfaceVariant));
    auto* fade = new QGraphicsOpacityEffect(texts);
    fade->setOpacity(0.0);
    texts->setGraphicsEffect(fade);
    column->addWidget(texts);
    // The title fades in with the content: a widget takes one effect, so it has its own.
    QPointer<QGraphicsOpacityEffect> titleFade;
    // The title is looked up by object name; if it is not found, titleFade stays null and the
    // listener skips it.
    if (auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))) {
        titleFade = new QGraphicsOpacityEffect(title);
        titleFade->setOpacity(0.0);
        title->setGraphicsEffect(titleFade);
    }
    QPushButton* nice = dialog->addButton(browserText("gamification.nice"), true);
    QObject::connect(nice, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });

    // One controller for the frame's life: released with it when the dialog closes.
    auto controller
        = std::make_shared<AnimationController>(AnimationController::Milliseconds { animationMs });
    // The listener gets a plain pointer: a shared one, held by the controller's own listener,
    // would keep the controller alive through itself.
    AnimationController* running = controller.get();
    auto listening
        = std::make_shared<Subscription>(controller->addListener([running, disc, fade, titleFade] {
              // elasticOut passes 1 before it settles, so the disc briefly grows beyond its full
              // size. The opacity uses easeIn instead, which stays within 0 and 1.
              disc->setScale(elasticOut(running->value()));
              const double opacity = Curves::easeIn.transform(running->value());
              fade->setOpacity(opacity);
              if (titleFade)
                  titleFade->setOpacity(opacity);
          }));
    // This connection holds the controller and the subscription for as long as the dialog lives.
    // The subscription is reset first, so stopping the controller can no longer reach the disc or
    // the effects, which go with the dialog.
    QObject::connect(dialog, &QObject::destroyed, [controller, listening] {
        listening->reset();
        controller->stop();
    });
    // Runs forward once the frame is first shown.
    Scheduler::current().addPostFrameCallback([controller, guard = QPointer<QWidget>(dialog)] {
        // The callback keeps the controller alive by itself, so the guard is what stops an
        // animation from starting for a dialog that is already gone.
        if (guard)
            controller->forward(0.0);
    });
    return dialog;
}

Task<void> AchievementUnlockedDialog::show(
    QWidget* context, const AchievementDefinition& definition, std::optional<DateTime> unlockedAt)
{
    // The definition is read only here, before the wait; the frame keeps no reference to it.
    BrowserDialogFrame* dialog = make(definition, unlockedAt);
    (void)co_await showBrowserDialog(context, QStringLiteral("achievement-unlocked"), dialog);
}

// Content is taken by value so that it lives in the coroutine: the reference to its definition has
// to stay valid across the wait, even if the badge is rebuilt meanwhile.
Task<void> openBadgeDialog(QWidget* context, AchievementBadge::Content content)
{
    const AchievementDefinition& definition = *content.definition;
    if (content.unlocked) {
        co_await AchievementUnlockedDialog::show(context, definition, content.unlockedAt);
        co_return;
    }
    BrowserDialogFrame* dialog = makeLockedDialog(definition, content.progress, content.target);
    (void)co_await showBrowserDialog(context, QStringLiteral("achievement-locked"), dialog);
}

namespace {

Task<void> showCelebrations(StillShown shown, state::ProviderContainer* container)
{
    // The screen may have gone between the request and the frame, so this is tested before the
    // container is touched and the queue emptied.
    if (!shown)
        co_return;
    const std::vector<AchievementDefinition> queued
        = container->notifier(pendingCelebrationsProvider)->takeAll();
    // The local vector keeps the definitions alive across the waits. The screen is tested again
    // before each dialog, as it can go while the previous one is open.
    for (const AchievementDefinition& definition : queued) {
        if (!shown)
            co_return;
        co_await AchievementUnlockedDialog::show(shown.widget(), definition, std::nullopt);
    }
}

} // namespace

void AchievementCelebrationMixin::showPendingCelebrations(HolderWidget& screen)
{
    // Both values are taken now, because the callback runs later and must not use the reference to
    // the screen.
    StillShown shown = screen.stillShown();
    state::ProviderContainer* container = &screen.container();
    Scheduler::current().addPostFrameCallback([shown, container] {
        showCelebrations(shown, container).then([](const Task<void>& done) { (void)done.error(); });
    });
}

} // namespace velmora::gamification
