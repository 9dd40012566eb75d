/*
 * Builds the player's home widgets: a card for the one thing to do now, a two-step setup track,
 * and a slim rail for when one of the two steps is done. The card turns its focus variant into one
 * set of texts, icons and callbacks, then lays them out in a common way; loading and plan study
 * take an early exit with content of their own. Its mouse handlers and its button both end in the
 * callbacks chosen in the constructor. The track is fixed once built, while the rail can be
 * updated in place through setProgress(), which fades its colours and restyles it through
 * paintColours().
 */
#include "presentation/widgets/home/player_cards.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "domain/home/home_texts.h"
#include "i18n/date_skeleton.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/home/home_style.h"
#include "presentation/widgets/team/study/plan_study_hero.h"
#include "presentation/widgets/tutorial/card_style.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/progress_ring.h"
#include "presentation/widgets/tutorial/tutorial_display_info.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QFont boldPlayerFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

// The label is also set as the accessible name, which is what PlayerNowCard::buttonText() reads
// back.
QPushButton* filledButton(QWidget* parent, const QString& key, const QString& label, char32_t glyph)
{
    const AppTheme& theme = currentTheme();
    QPushButton* button = card_style::keyedButton(parent, key, label);
    button->setAccessibleName(label);
    // The button's own icon: drawn beside the text and centred with it on its line, however
    // wide or high the button is laid out.
    button->setIcon(iconOfGlyph(glyph, card_style::onAccent(), 20));
    button->setIconSize(QSize(20, 20));
    button->setProperty("buttonKind", QStringLiteral("filled"));
    button->setStyleSheet(
        card_style::filledButtonSheet(theme.accent(), card_style::onAccent(), 23));
    button->setMinimumHeight(46);
    return button;
}

} // namespace

// The loading and study shapes return before m_tap is set, so a tap on the card itself does
// nothing there. The other shapes collect their parts in local variables first and build the
// widgets afterwards.
PlayerNowCard::PlayerNowCard(state::ProviderContainer& container, PlayerHomeFocus focus,
    Actions actions, DateTime now, QWidget* parent)
    : QWidget(parent)
    , m_focus(std::move(focus))
{
    setObjectName(QStringLiteral("player-now-card"));
    auto* column = new QVBoxLayout(this);
    if (std::holds_alternative<player::FocusLoading>(m_focus)) {
        column->setContentsMargins(0, 0, 0, 0);
        auto* group = new SkeletonGroup(this);
        auto* inner = new QVBoxLayout(group);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new Skeleton({ .height = double(kLoadingHeight), .radius = 20 }, group));
        column->addWidget(group);
        // The card takes the placeholder's height, so the layout around it does not depend on
        // content that is yet to come.
        setFixedHeight(kLoadingHeight);
        return;
    }
    if (const auto* study = std::get_if<player::FocusStudySession>(&m_focus)) {
        // The plan to study has its own card.
        column->setContentsMargins(0, 0, 0, 0);
        auto* hero = new PlanStudyHero(study->plan, study->standing, actions.study, now, this);
        column->addWidget(hero);
        // The title label belongs to the hero and is looked up by object name, so renaming it
        // there leaves m_title null and titleText() empty. m_titleText stays empty in this shape,
        // which makes titleText() read the label.
        m_title = hero->findChild<QLabel*>(QStringLiteral("plan-study-hero-name"));
        m_button = hero->actionButton();
        return;
    }
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    char32_t eyebrowIcon = 0;
    QString eyebrow, title, body, button;
    char32_t buttonIcon = ShellIcons::arrowForward;
    std::function<void()> main;
    std::function<void()> skip;
    std::optional<StrategyMetadata> play;
    // A ringCompleted of -1 means no progress ring; only a tutorial that has been started sets it.
    int ringCompleted = -1, ringTotal = 0;
    // Each branch fills the locals for one kind of focus. The chain has no final else, so a new
    // alternative without a branch still compiles and gives a card with no texts, no icon and no
    // action.
    std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, player::FocusStudySession>) {
                // Shown by the plan study hero above.
            } else if constexpr (std::is_same_v<F, player::FocusExercisesDue>) {
                eyebrowIcon = ShellIcons::sports;
                // A plan with a date names its weekday, one without falls back to the coach line.
                // The day is taken after the change to local time: 23:30 UTC on a Monday reads as
                // Tuesday at UTC+2.
                eyebrow = f.plan.scheduledAt()
                    ? homeText("home.player.beforeSession",
                        { { "day",
                            i18n::formatDateSkeleton(f.plan.scheduledAt()->toLocal(), u"EEEE") } })
                    : homeText("home.player.fromYourCoach");
                title = homeText("home.player.exercisesDue", { { "n", f.count } });
                body = homeText("home.player.exercisesBody", { { "plan", f.plan.name() } });
                button = homeText("home.player.startExercisesCta");
                buttonIcon = ShellIcons::playArrow;
                main = actions.exercises;
            } else if constexpr (std::is_same_v<F, player::FocusNewTeamPlays>) {
                eyebrowIcon = ShellIcons::inbox;
                eyebrow = homeText("home.player.fromYourCoach");
                title = homeText("home.player.newStrategies", { { "n", f.count } });
                body = homeText("home.player.newStrategiesBody");
                button = homeText("home.player.newStrategiesCta");
                main = actions.teamPlays;
            } else if constexpr (std::is_same_v<F, player::FocusTeamPlaybook>) {
                eyebrowIcon = ShellIcons::group;
                eyebrow = homeText("home.player.fromYourCoach");
                title = homeText("team.teamStrategies");
                body = homeText("team.nSharedStrategies", { { "n", f.count } });
                button = homeText("home.player.openTeamPlaybook");
                main = actions.teamPlays;
            } else if constexpr (std::is_same_v<F, player::FocusResumePlay>) {
                eyebrowIcon = ShellIcons::playCircleOutline;
                eyebrow = homeText("welcome.player.continueLearning");
                // Setting play switches the rest of the constructor to the play layout: a
                // thumbnail, a two-line name, a subtitle made from the play's data, and a body
                // with an action of its own. That is why body stays empty here.
                play = f.strategy;
                title = f.strategy.name();
                button = homeText("home.player.resumeCta");
                // The callback and the id are copied into the lambda, so it does not depend on
                // this constructor's arguments. The lambda itself is never empty, so the check for
                // a missing action has to sit inside it.
                main = [resume = actions.resume, id = f.strategy.id()] {
                    if (resume)
                        resume(id);
                };
            } else if constexpr (std::is_same_v<F, player::FocusCollect>) {
                eyebrowIcon = ShellIcons::qrCodeScanner;
                eyebrow = homeText("home.player.fromYourCoach");
                title = homeText("home.player.collectTitle");
                body = homeText("home.player.collectBody");
                button = homeText("home.player.scanCodeCta");
                buttonIcon = ShellIcons::qrCodeScanner;
                main = actions.scanCode;
            } else if constexpr (std::is_same_v<F, player::FocusLearn>) {
                eyebrowIcon = ShellIcons::school;
                // One finished tutorial is enough to change the whole wording. With 3 of 8 done
                // the card names the current tutorial and shows a ring of 3 out of 8; with 0 done
                // it shows the general introduction and no ring.
                const bool started = f.completed > 0;
                eyebrow = homeText(
                    started ? "home.player.pickUpWhereYouLeftOff" : "home.player.startHere");
                title = started ? tutorialInfoFor(f.tutorialId).title
                                : homeText("home.player.learnTitle");
                body = started ? homeText("home.player.tutorialsDone",
                           { { "done", f.completed }, { "total", f.total } })
                               : homeText("home.player.learnBody");
                if (started) {
                    ringCompleted = int(f.completed);
                    ringTotal = int(f.total);
                }
                button = homeText(
                    started ? "home.player.continueTutorialCta" : "home.player.startTutorialCta");
                buttonIcon = ShellIcons::playArrow;
                main = actions.startTutorial;
                // The only kind of focus with a skip action, and so the only one that can get the
                // link below the button.
                skip = actions.skipTutorials;
            }
        },
        m_focus);

    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* icon = new IconLabel(eyebrowIcon, 16, this);
    // The eyebrow stands on the card itself.
    const QColor eyebrowInk = card_style::accentOn(theme.baseSurface);
    icon->setColor(eyebrowInk);
    top->addWidget(icon);
    // One line, cut with an ellipsis.
    m_eyebrowText = eyebrow;
    auto* eyebrowLine = new OneLineLabel(eyebrow, this);
    eyebrowLine->setObjectName(QStringLiteral("now-eyebrow"));
    // The press goes to the card instead of the label, so mousePressEvent() sees it.
    eyebrowLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_eyebrow = eyebrowLine;
    m_eyebrow->setFont(boldPlayerFont(texts.labelMedium.font()));
    m_eyebrow->setStyleSheet(QStringLiteral("color: %1;").arg(eyebrowInk.name()));
    top->addWidget(m_eyebrow, 1);
    column->addLayout(top);

    // The body, the one tappable part when the card has a second action (the play's).
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("now-body-area"));
    auto* bodyRow = new QHBoxLayout(m_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(12);
    if (play) {
        // Created with the card as parent, but adding it to the body's layout moves it into
        // m_body, so it counts as part of the tappable body.
        auto* thumb = new StrategyThumbnailWidget(
            container, { play->id(), play->activityId(), play->modifiedAt() }, this);
        thumb->setFixedSize(64, 64);
        thumb->setCornerRadii(10, 10);
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        bodyRow->addWidget(thumb);
    }
    auto* texts2 = new QVBoxLayout;
    texts2->setSpacing(2);
    // A play's name takes two lines at most, a text body's title one; both cut with an
    // ellipsis.
    m_titleText = title;
    QLabel* heading = nullptr;
    if (play) {
        auto* name = new LinesLabel(2, title, m_body);
        heading = name;
    } else {
        heading = new OneLineLabel(title, m_body);
    }
    heading->setObjectName(QStringLiteral("now-title"));
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    heading->setFont(boldPlayerFont(texts.titleLarge.font()));
    m_title = heading;
    texts2->addWidget(m_title);
    QString subtitle = body;
    if (play) {
        QStringList parts;
        // An activity the registry does not know is left out, and the subtitle is then the object
        // count alone, without a separator.
        if (const auto activity = ActivityRegistry::instance().tryGet(play->activityId()))
            parts << activity->displayName();
        parts << homeText("welcome.nObjects", { { "count", play->objectCount() } });
        subtitle = parts.join(QStringLiteral(" · "));
    }
    // An empty subtitle adds no label, so no blank line is left under the title.
    if (!subtitle.isEmpty()) {
        // Under a play its one-line subtitle; under a title at most two lines.
        QLabel* text = play ? static_cast<QLabel*>(new OneLineLabel(subtitle, m_body))
                            : static_cast<QLabel*>(new LinesLabel(2, subtitle, m_body));
        text->setObjectName(QStringLiteral("now-body"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setFont(texts.bodyMedium.font());
        text->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
        texts2->addWidget(text);
    }
    bodyRow->addLayout(texts2, 1);
    if (ringCompleted >= 0) {
        const QString label = homeText(
            "home.player.tutorialsDone", { { "done", ringCompleted }, { "total", ringTotal } });
        bodyRow->addWidget(new ProgressRing(ringCompleted, ringTotal, label, 44, 4.0, this));
    }
    column->addWidget(m_body);

    m_button = filledButton(this, QStringLiteral("now-cta"), button, buttonIcon);
    // main may be empty when the caller gave no action for this focus, so it is checked at the
    // click. The button takes its own mouse presses, so a click here does not run the card's m_tap
    // as well.
    QObject::connect(m_button, &QPushButton::clicked, this, [main] {
        if (main)
            main();
    });
    column->addWidget(m_button);
    if (skip) {
        // Turns the -1 that stands for no ring into a count of 0.
        auto* link = new IKnowThisLink(skip, ringCompleted > 0 ? ringCompleted : 0, this);
        column->addWidget(link, 0, Qt::AlignRight);
    }
    // The play body opens the play without playback; elsewhere a tap runs the main action.
    if (play) {
        m_tap = [open = actions.openPlay, id = play->id()] {
            if (open)
                open(id);
        };
        // Limits taps to m_body, because here the body and the button do different things: the
        // body opens the play, the button resumes it. A tap on the card's padding then does
        // nothing.
        m_bodyOnly = true;
    } else {
        m_tap = main;
        // The whole card acts as one control with the same action as its button, so its accessible
        // name joins the eyebrow and the button's label.
        setAccessibleName(eyebrow + QStringLiteral(", ") + button);
        markAsOneButton(this, main, true);
    }
    setCursor(Qt::PointingHandCursor);
}

// Prefers the stored string, which is the full text whatever the one-line label has room for.
// Empty in the loading and study shapes, where no eyebrow is made.
QString PlayerNowCard::eyebrowText() const
{
    if (!m_eyebrowText.isEmpty())
        return m_eyebrowText;
    return m_eyebrow ? m_eyebrow->text() : QString();
}

// Reads the stored title first and the label second; the study shape has only the label, and the
// loading shape has neither and gives an empty string.
QString PlayerNowCard::titleText() const
{
    if (!m_titleText.isEmpty())
        return m_titleText;
    return m_title ? m_title->text() : QString();
}

QString PlayerNowCard::buttonText() const
{
    return m_button ? m_button->accessibleName() : QString();
}

// The placeholder and the study hero fill the card from edge to edge, so no card background is
// painted behind them.
void PlayerNowCard::paintEvent(QPaintEvent*)
{
    if (std::holds_alternative<player::FocusLoading>(m_focus)
        || std::holds_alternative<player::FocusStudySession>(m_focus))
        return;
    QPainter painter(this);
    paintHomeCard(painter, QRectF(rect()));
}

// Remembers whether a left press began in the tappable area. The event is accepted for the other
// buttons too, so it does not travel on to the parent widget.
void PlayerNowCard::mousePressEvent(QMouseEvent* event)
{
    // m_body is a direct child of the card, so its geometry is in the same coordinates as the
    // event's position.
    const QRect area = m_bodyOnly && m_body ? m_body->geometry() : rect();
    m_pressed = event->button() == Qt::LeftButton && area.contains(event->position().toPoint());
    event->accept();
}

// A tap counts only when press and release both fall in the tappable area, so dragging off before
// letting go cancels it.
void PlayerNowCard::mouseReleaseEvent(QMouseEvent* event)
{
    const QRect area = m_bodyOnly && m_body ? m_body->geometry() : rect();
    const bool tap = m_pressed && area.contains(event->position().toPoint());
    // Cleared before the action runs, and nothing follows m_tap(), so the handler does not use the
    // card after an action that may replace it.
    m_pressed = false;
    if (tap && m_tap)
        m_tap();
}

// Step 1 carries the controls, with its wording and ring depending on whether a tutorial is done;
// step 2 is a muted preview without a button. The layout's margins and the circle size are
// repeated as numbers in paintEvent().
PlayerSetupTrack::PlayerSetupTrack(int completed, int total, std::function<void()> onStart,
    std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("player-setup-track"));
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // The radius of 17 is half of the fixed 34-pixel size, which makes the label a circle. It is
    // called only inside this constructor, so capturing the local theme and fonts by reference
    // holds.
    const auto stepNumber = [&](int n, bool active) {
        auto* label = new QLabel(QString::number(n), this);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(34, 34);
        label->setFont(boldPlayerFont(texts.titleSmall.font()));
        const QColor fill = active ? theme.accent() : theme.scheme.surfaceContainerHighest;
        const QColor color = active ? card_style::onAccent() : theme.scheme.onSurfaceVariant;
        label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 17px;")
                                 .arg(fill.name(), color.name()));
        return label;
    };

    auto* one = new QHBoxLayout;
    one->setSpacing(14);
    one->addWidget(stepNumber(1, true), 0, Qt::AlignTop);
    auto* oneBody = new QVBoxLayout;
    oneBody->setSpacing(8);
    auto* heading = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    QLabel* title = card_style::plainLabel(this, QStringLiteral("track-learn-title"), false);
    title->setText(homeText("home.player.learnTitle"));
    title->setFont(boldPlayerFont(texts.titleMedium.font()));
    words->addWidget(title);
    QLabel* body = card_style::plainLabel(this, QStringLiteral("track-learn-body"));
    body->setText(homeText("home.player.learnBody"));
    body->setFont(texts.bodyMedium.font());
    words->addWidget(body);
    heading->addLayout(words, 1);
    // With nothing completed the ring is left out and the button below says start instead of
    // continue.
    if (completed > 0) {
        heading->addWidget(new ProgressRing(completed, total,
            homeText("home.player.tutorialsDone", { { "done", completed }, { "total", total } }),
            44, 4.0, this));
    }
    oneBody->addLayout(heading);
    QPushButton* start = filledButton(this, QStringLiteral("track-start"),
        homeText(
            completed > 0 ? "home.player.continueTutorialCta" : "home.player.startTutorialCta"),
        ShellIcons::playArrow);
    QObject::connect(start, &QPushButton::clicked, this, [onStart] {
        if (onStart)
            onStart();
    });
    oneBody->addWidget(start);
    oneBody->addWidget(new IKnowThisLink(onSkip, completed, this), 0, Qt::AlignRight);
    one->addLayout(oneBody, 1);
    column->addLayout(one);

    auto* two = new QHBoxLayout;
    two->setSpacing(14);
    two->addWidget(stepNumber(2, false), 0, Qt::AlignTop);
    auto* twoBody = new QVBoxLayout;
    QLabel* collect = card_style::plainLabel(this, QStringLiteral("track-collect-title"), false);
    collect->setText(homeText("home.player.collectTitle"));
    collect->setFont(boldPlayerFont(texts.titleMedium.font()));
    collect->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    twoBody->addWidget(collect);
    QLabel* collectBody = card_style::plainLabel(this, QStringLiteral("track-collect-body"));
    collectBody->setText(homeText("home.player.collectBody"));
    collectBody->setFont(texts.bodyMedium.font());
    collectBody->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    twoBody->addWidget(collectBody);
    two->addLayout(twoBody, 1);
    column->addLayout(two);
}

void PlayerSetupTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintHomeCard(painter, QRectF(rect()));
    // The connector from step 1 down to step 2.
    painter.setPen(QPen(currentTheme().scheme.outlineVariant, 2));
    // The x of 37 is the 20-pixel margin plus half of the 34-pixel circle. The y of 58 is 4 below
    // the first circle, which ends at 20 + 34 = 54. The lower end is measured from the bottom, so
    // the line grows with step 1. A change to the margins or the circle size must be carried over
    // here.
    painter.drawLine(QPointF(37, 58), QPointF(37, height() - 78));
}

// Shows the finished step on the left and the open one on the right. When there is no such split,
// it builds no children and takes no height, and the null m_doneSegment marks the rail as empty
// for setProgress().
PlayerSetupRail::PlayerSetupRail(
    PlayerSetupProgress progress, std::function<void()> onTodo, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("player-setup-rail"));
    m_progress = progress;
    if (!showsFor(progress)) {
        setFixedHeight(0);
        return;
    }
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_doneSegment = new QWidget(this);
    m_doneSegment->setObjectName(QStringLiteral("rail-done-segment"));
    // Lets a plain QWidget paint the background, border and rounded corners that paintColours()
    // gives it by style sheet.
    m_doneSegment->setAttribute(Qt::WA_StyledBackground);
    auto* doneRow = new QHBoxLayout(m_doneSegment);
    doneRow->setContentsMargins(8, 0, 8, 0);
    doneRow->setSpacing(6);
    doneRow->addStretch(1);
    m_check = new IconLabel(ShellIcons::check, 18, m_doneSegment);
    doneRow->addWidget(m_check);
    m_done = card_style::plainLabel(m_doneSegment, QStringLiteral("rail-done"), false);
    m_done->setFont(boldPlayerFont(texts.labelLarge.font()));
    doneRow->addWidget(m_done);
    doneRow->addStretch(1);
    // The stretches 2 and 3 share the width after the 8-pixel gap: at 508 pixels the segments get
    // 200 and 300, as long as their contents fit.
    row->addWidget(m_doneSegment, 2);
    m_todo = card_style::keyedButton(this, QStringLiteral("rail-todo"), QString());
    m_todo->setIconSize(QSize(18, 18));
    m_todo->setMinimumHeight(44);
    // Reads m_onTodo at the time of the click, so setProgress() can swap the callback without
    // connecting again.
    QObject::connect(m_todo, &QPushButton::clicked, this, [this] {
        if (m_onTodo)
            m_onTodo();
    });
    row->addWidget(m_todo, 3);
    // Each of the four tweens restyles the whole rail when its colour changes. They are hooked up
    // before the first setProgress(), which gives them their values.
    for (Tweened<QColor>* colour : { &m_doneGround, &m_doneInk, &m_todoGround, &m_todoInk })
        colour->onChanged([this] { paintColours(); });
    setProgress(progress, std::move(onTodo));
}

// Updates texts, callback and colours in place. Progress that showsFor() refuses leaves the rail
// as it was, the old callback included.
void PlayerSetupRail::setProgress(PlayerSetupProgress progress, std::function<void()> onTodo)
{
    // A rail made for no progress to show stays empty: the home makes a new one.
    if (!m_doneSegment || !showsFor(progress))
        return;
    // A tween that was never given a colour has an invalid target, which tells the constructor's
    // call from later ones. It has to be read before the tweens are set below.
    const bool first = !m_doneGround.target().isValid();
    m_progress = progress;
    m_onTodo = std::move(onTodo);
    m_learned = progress.learned;
    const AppTheme& theme = currentTheme();
    // showsFor() has made sure that exactly one step is done, so learned alone decides both texts:
    // if it is false, the plays were collected and learning is the open step.
    m_done->setText(
        homeText(progress.learned ? "home.player.railLearned" : "home.player.railCollected"));
    const QString todo
        = homeText(progress.learned ? "home.player.railAddPlays" : "home.player.railKeepLearning");
    m_todo->setText(todo);
    m_todo->setAccessibleName(todo);
    // Without a callback the segment still names the open step, but it cannot be pressed.
    m_todo->setEnabled(bool(m_onTodo));
    // The done step in the success colour's container (the calm neutral one without it); the
    // step to do in the accent while it takes a tap, muted while it does not. Both stand on the
    // page, apart from it.
    const ContainerColours done = Tones::containerOn(
        theme.semantic ? theme.semantic->success : theme.scheme.onSurfaceVariant,
        theme.scaffoldBackground);
    const ContainerColours muted
        = Tones::containerOn(theme.scheme.onSurfaceVariant, theme.scaffoldBackground);
    // The outlines are not animated and switch at once. They are stored before the tweens start,
    // because a tween's change calls paintColours(), which reads them along with m_onTodo and
    // m_learned.
    m_doneOutline = done.outline;
    m_todoOutline = m_onTodo ? std::nullopt : muted.outline;
    const QColor doneGround = done.fill;
    const QColor doneInk = done.ink;
    const QColor todoGround = m_onTodo ? theme.accent() : muted.fill;
    const QColor todoInk = m_onTodo ? card_style::onAccent() : muted.ink;
    // The first colours go from a value to itself, so the rail appears without a fade; later
    // updates fade to the new colours.
    if (first) {
        m_doneGround.animate(doneGround, doneGround);
        m_doneInk.animate(doneInk, doneInk);
        m_todoGround.animate(todoGround, todoGround);
        m_todoInk.animate(todoInk, todoInk);
    } else {
        m_doneGround.animateTo(doneGround);
        m_doneInk.animateTo(doneInk);
        m_todoGround.animateTo(todoGround);
        m_todoInk.animateTo(todoInk);
    }
    // Needed even when no colour changes, since the icon and the outlines can change without any
    // tween noticing.
    paintColours();
}

// Rebuilds the style sheets and the icon from the tweens' current values, so it runs again for
// each step of a fade and must not start one itself.
void PlayerSetupRail::paintColours()
{
    const QColor ink = m_doneInk.value();
    const auto border = [](const std::optional<QColor>& outline) {
        return outline ? QStringLiteral("1px solid ") + outline->name() : QStringLiteral("none");
    };
    // The id selector keeps the background and border off the icon and label inside the segment.
    // It must match the object name set in the constructor.
    m_doneSegment->setStyleSheet(
        QStringLiteral("#rail-done-segment { background: %1; border: %2; border-radius: 12px; }")
            .arg(m_doneGround.value().name(QColor::HexArgb), border(m_doneOutline)));
    m_check->setColor(ink);
    m_done->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
    const QColor todoInk = m_todoInk.value();
    // The glyph is drawn in the ink colour, so a new icon is needed whenever that colour moves.
    m_todo->setIcon(
        iconOfGlyph(m_learned ? ShellIcons::qrCodeScanner : ShellIcons::school, todoInk, 18));
    // The accent look goes with a callback; without one, the muted fill and its optional outline
    // are used, with the same 12-pixel corners as the finished segment.
    m_todo->setStyleSheet(m_onTodo
            ? card_style::filledButtonSheet(m_todoGround.value(), todoInk, 12)
            : QStringLiteral("QPushButton { background: %1; color: %2; border: %3; "
                             "border-radius: 12px; }")
                  .arg(m_todoGround.value().name(QColor::HexArgb), todoInk.name(QColor::HexArgb),
                      border(m_todoOutline)));
}

// True when exactly one of the two steps is done. With neither done or both done there is no
// finished and open step to set side by side.
bool PlayerSetupRail::showsFor(const PlayerSetupProgress& progress)
{
    return progress.learned != progress.collected;
}

// Empty for a rail built without segments.
QString PlayerSetupRail::doneText() const
{
    return m_done ? m_done->text() : QString();
}

// Reads the accessible name, which setProgress() keeps equal to the button's text; empty for a
// rail built without segments.
QString PlayerSetupRail::todoText() const
{
    return m_todo ? m_todo->accessibleName() : QString();
}

} // namespace velmora
