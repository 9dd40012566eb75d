/*
 * Builds three parts of the home screen: a card offering to keep a playbook, a card inviting the
 * user to ask their coach, and a sideways-scrolling row of recent plays. Each lays itself out once
 * in its constructor and passes clicks to the callbacks it was given, keeping no state that a
 * click could change. The two cards paint their own background or outline beneath their child
 * widgets; the row paints nothing and stands directly on the page, which is why its colours are
 * chosen against the page background.
 */
#include "presentation/widgets/home/home_cards.h"

#include "presentation/widgets/foundation/dashed_border.h"

#include "domain/home/home_texts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/home/home_style.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

QFont bold(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// Either callback may be empty: its button is still shown, and the click then does nothing. The
// card neither closes nor hides itself after a click, so the owner has to take it away.
ClaimPlaybookCard::ClaimPlaybookCard(
    std::function<void()> onKeep, std::function<void()> onNotNow, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("claim-playbook-card"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 12, 12);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    // The plays live on this machine: a computer.
    auto* icon = new IconLabel(ShellIcons::computer, 16, this);
    icon->setColor(card_style::onAccentContainer());
    top->addWidget(icon);
    QLabel* eyebrow = card_style::plainLabel(this, QStringLiteral("claim-eyebrow"), false);
    // toUpper() ignores the user's locale, so an "i" becomes a plain "I" under Turkish settings as
    // well.
    eyebrow->setText(homeText("home.coach.claim.eyebrow").toUpper());
    QFont eyebrowFont = bold(theme.texts.labelSmall.font());
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    eyebrow->setFont(eyebrowFont);
    eyebrow->setStyleSheet(
        QStringLiteral("color: %1;").arg(card_style::onAccentContainer().name()));
    top->addWidget(eyebrow, 1);
    column->addLayout(top);
    QLabel* title = card_style::plainLabel(this, QStringLiteral("claim-title"));
    title->setText(homeText("home.coach.claim.title"));
    title->setFont(bold(theme.texts.titleMedium.font()));
    // Two lines at most, the second ending in an ellipsis when the title runs on.
    title = linesLabelLike(title, 2);
    // `title` now points to the label that linesLabelLike returned, and that is the one to lay
    // out.
    column->addWidget(title);
    QLabel* body = card_style::plainLabel(this, QStringLiteral("claim-body"));
    body->setText(homeText("home.coach.claim.body"));
    body->setFont(theme.texts.bodyMedium.font());
    column->addWidget(body);
    auto* actions = new QHBoxLayout;
    // The stretch comes first, so it takes the spare width and pushes both buttons to the right
    // edge.
    actions->addStretch(1);
    QPushButton* notNow = card_style::keyedButton(
        this, QStringLiteral("claim_playbook_not_now"), homeText("home.coach.claim.notNow"));
    notNow->setProperty("buttonKind", QStringLiteral("text"));
    notNow->setStyleSheet(card_style::textButtonSheet(card_style::onAccentContainer()));
    QPushButton* keep = card_style::keyedButton(
        this, QStringLiteral("claim_playbook_keep"), homeText("home.coach.claim.keep"));
    keep->setProperty("buttonKind", QStringLiteral("filled"));
    keep->setStyleSheet(card_style::filledButtonSheet(theme.accent(), card_style::onAccent(), 18));
    keep->setMinimumHeight(36);
    actions->addWidget(notNow);
    actions->addWidget(keep);
    column->addLayout(actions);
    // The callbacks are moved into the connections, so the parameters must not be used below these
    // lines. The connections, and the callbacks with them, last as long as the card and its
    // buttons.
    QObject::connect(keep, &QPushButton::clicked, this, [onKeep = std::move(onKeep)] {
        if (onKeep)
            onKeep();
    });
    QObject::connect(notNow, &QPushButton::clicked, this, [onNotNow = std::move(onNotNow)] {
        if (onNotNow)
            onNotNow();
    });
}

void ClaimPlaybookCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A true result ends the painting here; the plain borderless fill below is drawn only when
    // paintContrastCard returns false.
    if (paintContrastCard(painter, QRectF(rect()), card_style::accentContainer(), 16))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(card_style::accentContainer());
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

// `compact` changes two things: the padding here, 12 instead of 16, and the value given to the
// dashed outline in paintEvent, 16 instead of 20. Texts and fonts are the same in both forms.
TeamInvitationCard::TeamInvitationCard(bool compact, std::function<void()> onAsk, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("team-invitation-card"));
    const AppTheme& theme = currentTheme();
    const int padding = compact ? 12 : 16;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* icon = new IconLabel(ShellIcons::group, 20, this);
    icon->setColor(theme.accent());
    top->addWidget(icon);
    QLabel* title = card_style::plainLabel(this, QStringLiteral("invite-title"), false);
    title->setText(homeText("home.player.teamInviteTitle"));
    title->setFont(bold(theme.texts.titleSmall.font()));
    top->addWidget(title, 1);
    column->addLayout(top);
    QLabel* body = card_style::plainLabel(this, QStringLiteral("invite-body"));
    body->setText(homeText("home.player.teamInviteBody"));
    body->setFont(theme.texts.bodyMedium.font());
    body->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    column->addWidget(body);
    QPushButton* ask = card_style::keyedButton(
        this, QStringLiteral("ask-my-coach"), homeText("home.player.askMyCoach"));
    // The leading spaces keep the label clear of the glyph, which is a child widget laid over the
    // button and not the button's own icon. The button's text() therefore includes the spaces.
    ask->setText(QStringLiteral("      ") + ask->text());
    // The card shows the page through its dashes: the pill takes its container on the page.
    const ContainerColours pill
        = Tones::containerOn(theme.scheme.onSurfaceVariant, theme.scaffoldBackground);
    auto* glyph = new IconLabel(ShellIcons::send, 16, ask);
    glyph->setColor(pill.ink);
    // Mouse events over the glyph go to the button beneath it, so the whole pill reacts as one.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placed by hand, outside any layout: 10 above, 16 of glyph and 10 below make up the button's
    // minimum height of 36. A different height or glyph size needs a new offset to stay centred.
    glyph->move(14, 10);
    ask->setProperty("buttonKind", QStringLiteral("filled"));
    // The border rule is appended last, so it wins over an equally specific rule earlier in the
    // sheet. It is added only when the tone comes with an outline.
    ask->setStyleSheet(card_style::filledButtonSheet(pill.fill, pill.ink, 18)
        + (pill.outline
                ? QStringLiteral(" QPushButton { border: 1px solid %1; }").arg(pill.outline->name())
                : QString()));
    ask->setMinimumHeight(36);
    column->addWidget(ask, 0, Qt::AlignLeft);
    QObject::connect(ask, &QPushButton::clicked, this, [onAsk = std::move(onAsk)] {
        if (onAsk)
            onAsk();
    });
}

void TeamInvitationCard::paintEvent(QPaintEvent*)
{
    // The shared dashed outline of a card that stands for something not there yet.
    const QPainterPath path = DashedBorder::dashes(size(), m_compact ? 16 : 20);
    // With no dashes to draw, the card paints nothing at all.
    if (path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentTheme().scheme.outlineVariant, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// `plays` is moved into m_plays before the body runs, so everything below must read m_plays; the
// parameter can no longer be relied on for its contents.
RecentStrategiesRow::RecentStrategiesRow(state::ProviderContainer& container, QString title,
    std::vector<StrategyMetadata> plays, std::function<void(const QString& id)> onOpen,
    std::function<void()> onViewAll, DateTime now, int height, QWidget* parent)
    : QWidget(parent)
    , m_plays(std::move(plays))
{
    setObjectName(QStringLiteral("recent-strategies"));
    // Without plays the row has no children and a height of 0, but it remains a widget in its
    // parent's layout.
    if (m_plays.empty()) {
        setFixedHeight(0);
        return;
    }
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    QLabel* heading = card_style::plainLabel(this, QStringLiteral("recent-title"));
    heading->setText(title);
    heading->setFont(bold(theme.texts.titleMedium.font()));
    header->addWidget(linesLabelLike(heading, 2), 1, Qt::AlignVCenter);
    if (onViewAll) {
        QPushButton* all = card_style::keyedButton(
            this, QStringLiteral("recent-view-all"), homeText("home.viewAll"));
        all->setProperty("buttonKind", QStringLiteral("text"));
        all->setStyleSheet(
            card_style::textButtonSheet(card_style::accentOn(theme.scaffoldBackground)));
        // The button exists only when onViewAll is set, so the copy captured here can be called
        // without a test.
        QObject::connect(all, &QPushButton::clicked, this, [onViewAll] { onViewAll(); });
        header->addWidget(all);
    }
    column->addLayout(header);
    // The extra 4 matches the margins of 2 above and below the cards: cards 120 high need an area
    // of 124, or they would be cut.
    QScrollArea* scroll = cardRowScrollArea(height + 4);
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(2, 2, 2, 2);
    cards->setSpacing(12);
    // Each card holds its own copy of onOpen and of its play's id, so a click does not depend on
    // the loop variable or on m_plays.
    for (const StrategyMetadata& play : m_plays) {
        auto* card = new StrategyPreviewCard(
            container, play,
            [onOpen, id = play.id()] {
                if (onOpen)
                    onOpen(id);
            },
            now, row);
        card->setFixedHeight(height);
        cards->addWidget(card);
    }
    // The trailing stretch keeps a few cards together at the left when they do not fill the width.
    cards->addStretch(1);
    // Called after the row has its layout, as QScrollArea requires: a layout added later would
    // leave the row invisible. The area also takes ownership of `row`, which was created without a
    // parent.
    scroll->setWidget(row);
    column->addWidget(fadedCardRow(scroll, theme.scaffoldBackground, 16, this));
}

} // namespace velmora
