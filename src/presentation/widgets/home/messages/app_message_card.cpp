/*
 * Lays out a message as a card that ends either in a poll or in a single action button, and keeps
 * the poll in step with the controller. The constructor builds the fixed parts and then calls
 * rebuild(), which watches the controller's state, stores the message's mark and tally, and
 * creates the poll. Votes run from the poll through vote() to the controller, and the resulting
 * state comes back through rebuild(). dismiss() uses the stored mark twice: to word the
 * confirmation, and to restore it on Undo.
 */
#include "presentation/widgets/home/messages/app_message_card.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "core/text.h"
#include "domain/analytics/analytics_events.h"
#include "domain/messages/app_message_selection.h"
#include "presentation/analytics/track_on_show.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/sized_controls.h"
#include "presentation/widgets/home/messages/app_message_poll.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t pollGlyph = 0xE801;

} // namespace

AppMessageCard::AppMessageCard(state::ProviderContainer& container, AppMessage message,
    AppMessageCtaTargets targets, AnalyticsReport report, QWidget* parent)
    : HolderWidget(container, parent)
    , m_message(std::move(message))
    , m_targets(std::move(targets))
    , m_report(std::move(report))
{
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    const QColor onSurface = theme.scheme.onSurface;
    // Picks the icon, the eyebrow text and whether the card ends in a poll or a button.
    const bool poll = kindOf(m_message) == AppMessageKind::poll;
    setObjectName(QStringLiteral("app-message-card"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(16, 10, 8, 14);
    m_content->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new IconLabel(poll ? pollGlyph : ShellIcons::campaign, 18, inner);
    icon->setColor(card_style::onAccentContainer());
    header->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel* eyebrow
        = card_style::plainLabel(inner, QStringLiteral("app-message-card-eyebrow"), false);
    eyebrow->setText(
        editorText(poll ? "appMessages.pollEyebrow" : "appMessages.eyebrow").toUpper());
    QFont eyebrowFont = texts.labelSmall.font();
    eyebrowFont.setWeight(QFont::Bold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    eyebrow->setFont(eyebrowFont);
    eyebrow->setStyleSheet(
        QStringLiteral("color: %1;").arg(card_style::onAccentContainer().name(QColor::HexArgb)));
    header->addWidget(eyebrow, 1, Qt::AlignVCenter);
    auto* close
        = card_style::keyedButton(inner, QStringLiteral("app-message-card-not-now"), QString());
    close->setToolTip(editorText("appMessages.notNow"));
    close->setAccessibleName(editorText("appMessages.notNow"));
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                        "border-radius: 15px; }"
                                        "QPushButton:hover { background: %1; }")
                             .arg(card_style::faded(onSurface, 0.08).name(QColor::HexArgb)));
    keepIconButtonSize(close, 30);
    auto* x = new IconLabel(ShellIcons::close, 16, close);
    x->setColor(card_style::faded(onSurface, 0.7));
    // Centres the 16 px icon in the 30 px button: (30 - 16) / 2 = 7.
    x->move(7, 7);
    QObject::connect(close, &QPushButton::clicked, this, [this] { runDetached(dismiss()); });
    header->addWidget(close, 0, Qt::AlignTop);
    m_content->addLayout(header);

    // A message without a title in a usable language gets no heading, and the body moves up.
    if (const auto title = pickLocalised(m_message.title, appMessageLanguage())) {
        QLabel* heading = card_style::plainLabel(inner, QStringLiteral("app-message-card-title"));
        heading->setText(*title);
        QFont titleFont = texts.titleMedium.font();
        titleFont.setWeight(QFont::DemiBold);
        heading->setFont(titleFont);
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(onSurface.name(QColor::HexArgb)));
        heading = linesLabelLike(heading, 2);
        m_content->addWidget(heading);
    }
    QLabel* body = card_style::plainLabel(inner, QStringLiteral("app-message-card-body"));
    body->setText(pickLocalised(m_message.body, appMessageLanguage()).value_or(QString()));
    body->setFont(texts.bodyMedium.font());
    body->setStyleSheet(
        QStringLiteral("color: %1;").arg(card_style::faded(onSurface, 0.85).name(QColor::HexArgb)));
    m_content->addWidget(body);

    if (poll) {
        // Stays empty until rebuild() puts the poll in it. For other kinds it remains null, which
        // is how rebuild() knows there is no poll to make.
        m_pollSlot = new QWidget(inner);
        auto* slotLayout = new QVBoxLayout(m_pollSlot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_content->addWidget(m_pollSlot);
    } else {
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        const bool hasCta = !trimText(m_message.ctaUrl.value_or(QString())).isEmpty();
        const std::optional<QString> label
            = pickLocalised(m_message.ctaLabel, appMessageLanguage());
        QPushButton* button = nullptr;
        // The call to action needs both a link and a label. With either missing the button reads
        // "Got it" and dismisses the message, so a link without a label isn't offered here. Both
        // buttons carry the same key.
        if (hasCta && label) {
            button = card_style::keyedButton(inner, QStringLiteral("app-message-card-cta"),
                QFontMetrics(font()).elidedText(*label, Qt::ElideRight, 260));
            button->setAccessibleName(*label);
            button->setProperty("buttonKind", QStringLiteral("filled"));
            button->setStyleSheet(
                card_style::filledButtonSheet(theme.accent(), card_style::onAccent()));
            QObject::connect(button, &QPushButton::clicked, this,
                [this] { openAppMessageCta(m_message, m_targets, m_report); });
        } else {
            button = card_style::keyedButton(
                inner, QStringLiteral("app-message-card-cta"), editorText("appMessages.gotIt"));
            button->setProperty("buttonKind", QStringLiteral("text"));
            button->setStyleSheet(card_style::textButtonSheet(card_style::onAccentContainer()));
            QObject::connect(
                button, &QPushButton::clicked, this, [this] { runDetached(dismiss()); });
        }
        actions->addWidget(button);
        m_content->addLayout(actions);
    }

    state::ProviderContainer* c = &this->container();
    // Copied for the callback, which works with the container and this copy and reads no member of
    // the card.
    const AppMessage shownMessage = m_message;
    outer->addWidget(new TrackOnShow(
        analytics::AppMessageShown(
            m_message.slug, AppMessageKinds::nameOf(kindOf(m_message)), QStringLiteral("card")),
        inner, m_message.id,
        [c, shownMessage] {
            runDetached(c->notifier(appMessagesControllerProvider)->markShown(shownMessage));
        },
        m_report));
    // Has to come last, since it needs m_pollSlot and its layout to exist.
    rebuild();
}

void AppMessageCard::rebuild()
{
    clearWatches();
    const AppMessagesState& state = watch(appMessagesControllerProvider);
    const std::optional<AppMessageMark> mark = state.marks.value(m_message.id);
    const std::optional<AppMessageTally> tally = state.tallies.value(m_message.id);
    // Reduces a mark to its answer, so that a missing mark and a mark without an answer count as
    // equal. A change in the snooze count alone therefore doesn't replace the poll.
    const auto optionOf
        = [](const std::optional<AppMessageMark>& m) { return m ? m->option : std::nullopt; };
    // Only a new answer or new results replace the poll, so a choice in progress stays.
    const bool pollChanged = !m_built || optionOf(m_mark) != optionOf(mark) || tally != m_tally;
    // Stored even when the poll stays as it is, and for messages without a poll, because
    // dismissalText() and dismiss() read the mark.
    m_mark = mark;
    m_tally = tally;
    m_built = true;
    if (!m_pollSlot || !pollChanged)
        return;
    // Deleting the old poll also takes it out of the slot's layout. On the first run the pointer
    // is null and this does nothing.
    delete m_poll;
    QStringList options;
    // An option without a usable text becomes an empty string instead of being skipped, so the
    // list keeps the order and number of the message's options.
    for (const LocalisedTexts& option : m_message.options.value_or(std::vector<LocalisedTexts> {}))
        options.push_back(pickLocalised(option, appMessageLanguage()).value_or(QString()));
    m_poll = new AppMessagePoll(
        options, mark ? mark->option : std::nullopt, tally,
        [this](int64_t option) { return vote(option); }, m_pollSlot);
    m_pollSlot->layout()->addWidget(m_poll);
}

QString AppMessageCard::dismissalText() const
{
    // A message not yet marked counts as never snoozed.
    const int64_t snoozes = m_mark ? m_mark->snoozeCount : 0;
    // With snoozeDays at 3, a snoozeCount of 0 or 1 gives the snoozed text and 2 gives the
    // dismissed one. With snoozeDays at 0 it is the dismissed text whatever the count.
    return editorText(
        m_message.snoozeDays < 1 || snoozes >= 2 ? "appMessages.dismissed" : "appMessages.snoozed");
}

Task<void> AppMessageCard::dismiss()
{
    // Taken before the controller changes anything, as rebuild() overwrites m_mark with the new
    // mark. It is empty when the message had none, and Undo hands that back too.
    const std::optional<AppMessageMark> before = m_mark;
    const AppMessage message = m_message;
    const AnalyticsReport report = m_report;
    state::ProviderContainer& c = container();
    // Shown before the controller is asked, so the wording rests on the mark as it was and the
    // user needn't wait for the dismissal. The answer is collected further down.
    Task<bool> answer = showUndoSnackBar(this, dismissalText(), editorText("general.undo"));
    // Fetched before the first wait, so that restore() later doesn't have to go through the card,
    // which the dismissal may have taken off the screen.
    const auto controller = c.notifier(appMessagesControllerProvider);
    const bool snoozed = co_await controller->dismiss(message);
    // Sent as soon as the controller has answered, without waiting for the snack bar, so a
    // dismissal that is then undone is reported as well.
    sendAnalytics(report,
        analytics::AppMessageDismissed(message.slug, AppMessageKinds::nameOf(kindOf(message)),
            QStringLiteral("card"),
            snoozed ? QStringLiteral("snoozed") : QStringLiteral("dismissed")));
    // False means Undo was chosen. The restore comes after the dismissal has finished, so the two
    // can't overlap.
    const bool stands = co_await answer;
    if (!stands)
        co_await controller->restore(message, before);
}

Task<AnswerResult> AppMessageCard::vote(int64_t option)
{
    // Copied, since the message and the report are needed after the wait.
    const AppMessage message = m_message;
    const AnalyticsReport report = m_report;
    const AnswerResult result
        = co_await container().notifier(appMessagesControllerProvider)->answer(message, option);
    // Reports the option that the controller recorded, not the one passed in. Other results go
    // back to the caller without a report.
    if (const auto* recorded = std::get_if<AnswerRecorded>(&result))
        sendAnalytics(report, analytics::AppMessageAnswered(message.slug, recorded->option));
    co_return result;
}

void AppMessageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // When this returns true the ground is already painted, and the plain fill is skipped.
    if (paintContrastCard(painter, QRectF(rect()), card_style::accentContainer(), 12))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(card_style::accentContainer());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace velmora
