/*
 * Builds the coach's card for one focus, and the greeting that puts the same focus into words.
 * Construction does the work: buildShell first turns the focus variant into one plain Shell of
 * texts, icons and callbacks, then lays out widgets from that Shell alone, so the layout code
 * never asks which focus it has. A loading focus leaves early with a skeleton in place of those
 * parts. The widgets are not refreshed afterwards, so another focus or another time needs a new
 * card. The text getters read the finished widgets back, and clicks run copies of the caller's
 * callbacks.
 */
#include "presentation/widgets/home/coach_home_card.h"

#include "domain/home/home_texts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/home/home_style.h"
#include "presentation/widgets/tutorial/card_style.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t eventGlyph = 0xE878;
constexpr char32_t personAddGlyph = 0xE7FE;
constexpr char32_t monthGlyph = 0xEBCC;

// What the shell shows for one focus.
struct Shell {
    // Zero means no icon, here and in buttonIcon. An empty string likewise leaves out the eyebrow,
    // meta, tally or body, so a focus fills in just the parts it wants shown.
    char32_t eyebrowIcon = 0;
    QString eyebrow;
    QString title;
    // Must be set whenever `meta` is: the layout dereferences it for any non-empty meta line
    // without a further check.
    std::optional<PlanSource> metaSource;
    QString meta;
    QString tally;
    QString body;
    QString button;
    char32_t buttonIcon = 0;
    std::function<void()> action;
    bool inlineButton = false;
    // Drawn only in the stacked layout, under the button; an inline card would ignore it.
    std::function<void()> skip;
    std::function<void()> seeWho;
};

// Works on its own copy of the font, so the theme's text styles keep their weight.
QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

// The members are filled before buildShell runs because it reads the focus, the time, the actions
// and the draft days from them, not from the parameters, which have been moved from by then.
CoachHomeCard::CoachHomeCard(CoachHomeFocus focus, QWidget* weekStrip, DateTime now,
    Actions actions, std::vector<DateTime> draftDays, QWidget* parent)
    : QWidget(parent)
    , m_focus(std::move(focus))
    , m_weekStrip(weekStrip)
    , m_now(now)
    , m_actions(std::move(actions))
    , m_draftDays(std::move(draftDays))
{
    setObjectName(QStringLiteral("coach-home-card"));
    buildShell();
}

// Runs once, from the constructor; a second run would try to install a second layout on the same
// widget. The order of the blocks below is the order of the parts from top to bottom.
void CoachHomeCard::buildShell()
{
    auto* column = new QVBoxLayout(this);
    if (std::holds_alternative<coach::FocusLoading>(m_focus)) {
        column->setContentsMargins(0, 0, 0, 0);
        auto* group = new SkeletonGroup(this);
        auto* inner = new QVBoxLayout(group);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new Skeleton({ .height = double(kLoadingHeight), .radius = 20 }, group));
        column->addWidget(group);
        setFixedHeight(kLoadingHeight);
        // A loading card does not adopt the strip: it stays with its present parent, hidden, and
        // weekStrip() answers null from here on.
        if (m_weekStrip)
            m_weekStrip->hide();
        m_weekStrip = nullptr;
        // Leaving here keeps the label and button pointers null, which is why the text getters
        // test them and return empty strings for a loading card.
        return;
    }
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    const QColor accent = theme.accent();
    const QColor onAccent = card_style::onAccent();
    // The eyebrow stands on the card itself.
    const QColor eyebrowInk = card_style::accentOn(theme.baseSurface);
    const QColor onSurface = theme.scheme.onSurface;
    const QColor muted = theme.scheme.onSurfaceVariant;

    Shell shell;
    const Actions& a = m_actions;
    // The branches are `if constexpr` because the alternatives have different fields: a plain `if`
    // would have to compile f.session for a focus that has none. The visitor is also compiled for
    // the loading focus, which matches no branch but has already returned above. A new alternative
    // without a branch would compile too, and give a card with an empty title and button.
    std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, coach::FocusSessionSoon>) {
                shell.eyebrowIcon = ShellIcons::bolt;
                shell.eyebrow = sessionEyebrow(f.session, m_now);
                shell.title = f.session.name;
                shell.metaSource = f.session.source;
                shell.meta = sessionMetaText(f.session);
                // A tally is shown for team sessions only; a session from another source gets
                // neither the tally nor the "see who" button, even when a tally is present.
                if (f.tally && f.session.source == PlanSource::team) {
                    shell.tally = tallyText(*f.tally, f.readyCount);
                    // The callback and the session are copied in, so the click needs nothing from
                    // this call's locals. The wrapper itself is never empty, hence the test of
                    // `open` inside it.
                    shell.seeWho = [open = a.seeWho, session = f.session] {
                        if (open)
                            open(session);
                    };
                }
                shell.button = homeText("home.coach.openCta");
                shell.action = [open = a.openSession, session = f.session] {
                    if (open)
                        open(session);
                };
                // The one focus that can put its button beside the title; the session's name
                // decides. The others leave inlineButton false and get the button at full width
                // below the body.
                shell.inlineButton = sessionTitleInline(f.session.name);
            } else if constexpr (std::is_same_v<F, coach::FocusDraftsToPublish>) {
                shell.eyebrowIcon = ShellIcons::schedule;
                shell.eyebrow = homeText("home.coach.eyebrowReady");
                shell.title = draftsTitle(f.count, m_draftDays);
                // An empty optional compares less than 0, so a missing count and a count of 0 both
                // take the plain text, and the dereference is reached only with a value: 12
                // players give the squad text with n = 12.
                shell.body = f.playerCount > 0
                    ? homeText("home.coach.draftsBodySquad", { { "n", *f.playerCount } })
                    : homeText("home.coach.draftsBody");
                shell.button = homeText("home.coach.reviewAndPublishCta");
                shell.buttonIcon = ShellIcons::send;
                shell.action = a.reviewDrafts;
            } else if constexpr (std::is_same_v<F, coach::FocusEmptySession>) {
                shell.eyebrowIcon = eventGlyph;
                shell.eyebrow = homeText("home.coach.eyebrowOnTheBoard");
                shell.title = f.session.name;
                shell.body = homeText("home.coach.emptySessionBody");
                shell.button = homeText("home.coach.addPlaysCta");
                shell.buttonIcon = ShellIcons::add;
                shell.action = [open = a.openSession, session = f.session] {
                    if (open)
                        open(session);
                };
            } else if constexpr (std::is_same_v<F, coach::FocusTeamNoMembers>) {
                shell.eyebrowIcon = ShellIcons::group;
                shell.eyebrow = homeText("home.coach.eyebrowYourSquad");
                shell.title = homeText("home.coach.teamNoMembersTitle");
                shell.body = homeText("home.coach.teamNoMembersBody");
                shell.button = homeText("home.coach.invitePlayersCta");
                shell.buttonIcon = personAddGlyph;
                shell.action = a.invitePlayers;
            } else if constexpr (std::is_same_v<F, coach::FocusFirstPlay>) {
                // No eyebrow is set here, so that row is left out and the title becomes the first
                // line of the card.
                shell.title = homeText("home.coach.firstPlayTitle");
                shell.body = homeText("home.coach.firstPlayBody");
                if (a.startGuide) {
                    shell.button = homeText("home.coach.firstPlayGuidedCta");
                    shell.buttonIcon = ShellIcons::playArrow;
                    shell.action = a.startGuide;
                    shell.skip = a.skipGuide;
                } else {
                    shell.button = homeText("home.coach.newPlayCta");
                    shell.buttonIcon = ShellIcons::add;
                    shell.action = a.newPlay;
                }
            } else if constexpr (std::is_same_v<F, coach::FocusPlanNextSession>) {
                shell.eyebrowIcon = monthGlyph;
                shell.eyebrow = homeText("home.coach.eyebrowNothingScheduled");
                shell.title = homeText("home.coach.planNextTitle");
                // As for the drafts, an unknown count and a count of 0 both fall to the text that
                // names no number.
                shell.body = f.playerCount > 0
                    ? homeText("home.coach.planNextBodySquad", { { "n", *f.playerCount } })
                    : homeText("home.coach.planNextBody");
                shell.button = homeText("home.coach.planSessionCta");
                shell.buttonIcon = ShellIcons::add;
                shell.action = a.planSession;
            }
        },
        m_focus);
    m_inline = shell.inlineButton;

    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    if (!shell.eyebrow.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        if (shell.eyebrowIcon) {
            auto* icon = new IconLabel(shell.eyebrowIcon, 16, this);
            icon->setColor(eyebrowInk);
            row->addWidget(icon, 0, Qt::AlignVCenter);
        }
        // Created only inside this block, so m_eyebrow stays null for a focus without an eyebrow
        // and eyebrowText() is empty.
        m_eyebrow = card_style::plainLabel(this, QStringLiteral("coach-home-eyebrow"), false);
        m_eyebrow->setText(shell.eyebrow);
        QFont font = weighted(texts.labelSmall.font(), QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        m_eyebrow->setFont(font);
        // HexArgb keeps the colour's alpha in the style sheet, as in "#80000000" for
        // half-transparent black; the default name() would drop it and draw the ink opaque.
        m_eyebrow->setStyleSheet(
            QStringLiteral("color: %1;").arg(eyebrowInk.name(QColor::HexArgb)));
        row->addWidget(m_eyebrow, 1, Qt::AlignVCenter);
        column->addLayout(row);
    }

    // Text, font and colour are set before the label is handed to linesLabelLike. From then on
    // m_title is the label it returned, and `title` is not used again.
    QLabel* title = card_style::plainLabel(this, QStringLiteral("coach-home-title"));
    title->setText(shell.title);
    title->setFont(weighted(texts.headlineSmall.font(), QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(onSurface.name(QColor::HexArgb)));
    // Two lines at most, the second cut with an ellipsis, never a line cut through.
    m_title = linesLabelLike(title, 2);

    // Made before the layout is chosen, since it goes into exactly one of two places: the title's
    // row when inline, or the column after the body.
    m_button = card_style::keyedButton(this, QStringLiteral("coach-home-cta"), shell.button);
    if (shell.buttonIcon) {
        // The button's own icon: drawn beside the text, centred with it on its line.
        m_button->setIcon(iconOfGlyph(shell.buttonIcon, onAccent, 20));
        m_button->setIconSize(QSize(20, 20));
    }
    m_button->setAccessibleName(shell.button);
    m_button->setProperty("buttonKind", QStringLiteral("filled"));
    // The 23 is half the minimum height of 46 set below, the same ratio as 18 to 36 on the claim
    // card; change the two together.
    m_button->setStyleSheet(card_style::filledButtonSheet(accent, onAccent, 23));
    m_button->setMinimumHeight(46);
    // Captures a copy of the action because `shell` is gone when this function returns. An action
    // the caller left empty makes the click do nothing.
    QObject::connect(m_button, &QPushButton::clicked, this, [action = shell.action] {
        if (action)
            action();
    });

    // The title's stretch of 1 takes the spare width, while the fixed policy holds the button at
    // its own size, at least 96 wide.
    if (m_inline) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(m_title, 1);
        m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_button->setMinimumWidth(96);
        row->addWidget(m_button, 0, Qt::AlignVCenter);
        column->addLayout(row);
    } else {
        column->addWidget(m_title);
    }

    if (!shell.meta.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(
            new PlanSourceMark(*shell.metaSource, 6, muted, 1.0, this), 0, Qt::AlignVCenter);
        QLabel* meta = card_style::plainLabel(this, QStringLiteral("coach-home-meta"), false);
        meta->setFont(texts.bodyMedium.font());
        meta->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name(QColor::HexArgb)));
        // The text is measured with the label's own font, so setFont has to come before this line.
        // The limit is a fixed 560 pixels, and a longer line ends in an ellipsis.
        meta->setText(QFontMetrics(meta->font()).elidedText(shell.meta, Qt::ElideRight, 560));
        row->addWidget(meta, 1);
        column->addLayout(row);
    }
    if (!shell.tally.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* icon = new IconLabel(ShellIcons::school, 16, this);
        icon->setColor(muted);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        QLabel* tally = card_style::plainLabel(this, QStringLiteral("coach-home-tally"), false);
        tally->setText(shell.tally);
        tally->setFont(texts.bodyMedium.font());
        row->addWidget(tally, 1);
        auto* seeWho = card_style::keyedButton(
            this, QStringLiteral("coach_home_see_who"), homeText("home.coach.seeWhoCta"));
        seeWho->setProperty("buttonKind", QStringLiteral("text"));
        seeWho->setStyleSheet(card_style::textButtonSheet(accent));
        QObject::connect(seeWho, &QPushButton::clicked, this, [open = shell.seeWho] {
            if (open)
                open();
        });
        row->addWidget(seeWho);
        column->addLayout(row);
    }
    if (!shell.body.isEmpty()) {
        m_body = card_style::plainLabel(this, QStringLiteral("coach-home-body"));
        m_body->setText(shell.body);
        m_body->setFont(texts.bodyMedium.font());
        m_body->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name(QColor::HexArgb)));
        column->addWidget(m_body);
    }
    // An inline card already has its button in the title's row; adding it here as well would move
    // it out of that row.
    if (!m_inline) {
        column->addSpacing(4);
        column->addWidget(m_button);
        // An empty skipGuide was copied as an empty function, so this test also covers a caller
        // who gave a start guide but no way to skip it.
        if (shell.skip) {
            auto* link = new IKnowThisLink(shell.skip, 0, this);
            column->addWidget(link, 0, Qt::AlignRight);
        }
    }
    if (m_weekStrip) {
        column->addSpacing(8);
        // The card becomes the strip's parent and deletes it along with itself, so the caller must
        // not delete it or count on it after the card has gone.
        m_weekStrip->setParent(this);
        column->addWidget(m_weekStrip);
    }
}

QString CoachHomeCard::eyebrowText() const
{
    return m_eyebrow ? m_eyebrow->text() : QString();
}

QString CoachHomeCard::titleText() const
{
    return m_title ? m_title->text() : QString();
}

QString CoachHomeCard::bodyText() const
{
    return m_body ? m_body->text() : QString();
}

// Reads the accessible name, which buildShell sets to the same wording as the button's label.
QString CoachHomeCard::buttonText() const
{
    return m_button ? m_button->accessibleName() : QString();
}

void CoachHomeCard::paintEvent(QPaintEvent*)
{
    // While loading, the skeleton is all there is to see, so no card surface is drawn behind it.
    if (std::holds_alternative<coach::FocusLoading>(m_focus))
        return;
    QPainter painter(this);
    paintHomeCard(painter, QRectF(rect()));
}

// The focus and the time are used for the wording here and not kept. Both labels are created in
// every case, so the getters below can use them without a null test.
CoachGreeting::CoachGreeting(std::optional<QString> firstName, const CoachHomeFocus& focus,
    const DateTime& now, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coach-greeting"));
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_headline = card_style::plainLabel(this, QStringLiteral("coach-greeting-headline"), false);
    m_headline->setText(coachGreetingHeadline(firstName, focus, now));
    m_headline->setFont(weighted(texts.headlineMedium.font(), QFont::Bold));
    m_headline->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name(QColor::HexArgb)));
    column->addWidget(m_headline);
    QLabel* plainLine = card_style::plainLabel(this, QStringLiteral("coach-greeting-line"));
    const std::optional<QString> line = coachGreetingLine(focus);
    plainLine->setText(line.value_or(QString()));
    plainLine->setFont(texts.bodyLarge.font());
    plainLine->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    m_line = linesLabelLike(plainLine, 2);
    // The second label is hidden, not left out, when the focus has no line; a hidden widget takes
    // no room in the layout.
    m_line->setVisible(line.has_value());
    column->addWidget(m_line);
}

QString CoachGreeting::headlineText() const
{
    return m_headline->text();
}

QString CoachGreeting::lineText() const
{
    // isHidden() is true only after an explicit hide, whereas isVisible() would also be false
    // until the greeting itself is on screen, and the text would then read as empty too early.
    return m_line->isHidden() ? QString() : m_line->text();
}

} // namespace velmora
