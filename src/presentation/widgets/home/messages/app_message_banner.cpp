/*
 * Shows one app message as a tappable notice row, inside a slot that follows the selected message.
 * AppMessageBanner watches the notice provider and swaps the slot's child when the message id
 * changes. The notice sends taps on its row or its button to openAppMessageCta(), and its close
 * button to the controller through dismiss(). It doesn't remove itself after a dismissal: it goes
 * when the provider yields another message or none.
 */
#include "presentation/widgets/home/messages/app_message_banner.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "core/text.h"
#include "domain/analytics/analytics_events.h"
#include "domain/messages/app_message_selection.h"
#include "presentation/analytics/track_on_show.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/collapsing_slot.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/sized_controls.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

AppMessageNotice::AppMessageNotice(state::ProviderContainer& container, AppMessage message,
    QMargins margins, AppMessageCtaTargets targets, AnalyticsReport report, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_message(std::move(message))
    , m_margins(margins)
    , m_targets(std::move(targets))
    , m_report(std::move(report))
{
    const AppTheme& theme = currentTheme();
    const QColor onSurface = theme.scheme.onSurface;
    setObjectName(QStringLiteral("app-message-banner"));
    // A link of nothing but spaces counts as none, the same test that mouseReleaseEvent() makes,
    // so the hand cursor appears just where a tap has a target.
    const bool hasCta = !trimText(m_message.ctaUrl.value_or(QString())).isEmpty();
    if (hasCta)
        setCursor(Qt::PointingHandCursor);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_margins);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 6, 8);
    line->setSpacing(10);
    auto* icon = new IconLabel(ShellIcons::campaign, 18, row);
    icon->setColor(theme.accent());
    line->addWidget(icon, 0, Qt::AlignVCenter);
    QLabel* body = card_style::plainLabel(row, QStringLiteral("app-message-banner-body"));
    const QString text = pickLocalised(m_message.body, appMessageLanguage()).value_or(QString());
    QFont font = ThemeContext::texts(theme).bodySmall.font();
    font.setWeight(QFont::DemiBold);
    body->setFont(font);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(onSurface.name(QColor::HexArgb)));
    // Two lines at most, the rest elided.
    const QFontMetrics metrics(font);
    body->setText(text);
    // The returned label takes the place of the plain one, so the tooltip and the layout below
    // must use the new pointer. The tooltip holds the full text for when the two lines cut it.
    body = linesLabelLike(body, 2);
    body->setToolTip(text);
    line->addWidget(body, 1);
    const std::optional<QString> label = pickLocalised(m_message.ctaLabel, appMessageLanguage());
    // The button needs both a link and a label. With a link but no label there is no button, yet a
    // tap on the row still opens the link.
    if (hasCta && label) {
        // The visible text is cut to 120 px, inside the button's limit of 140, while the
        // accessible name keeps the whole label.
        m_cta = card_style::keyedButton(row, QStringLiteral("app-message-banner-cta"),
            metrics.elidedText(*label, Qt::ElideRight, 120));
        m_cta->setAccessibleName(*label);
        m_cta->setMaximumWidth(140);
        m_cta->setProperty("buttonKind", QStringLiteral("text"));
        m_cta->setStyleSheet(
            card_style::textButtonSheet(card_style::accentOn(theme.scheme.surface)));
        QObject::connect(m_cta, &QPushButton::clicked, this,
            [this] { openAppMessageCta(m_message, m_targets, m_report); });
        line->addWidget(m_cta, 0, Qt::AlignVCenter);
    }
    // A message that always shows gets no close button, so m_close stays null and users of
    // closeButton() must expect that.
    if (m_message.policyOrNull() != AppMessageShowPolicy::always) {
        m_close
            = card_style::keyedButton(row, QStringLiteral("app-message-banner-dismiss"), QString());
        m_close->setToolTip(editorText("general.dismiss"));
        m_close->setAccessibleName(editorText("general.dismiss"));
        m_close->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; "
                           "border-radius: 14px; }"
                           "QPushButton:hover { background: %1; }")
                .arg(card_style::faded(onSurface, 0.08).name(QColor::HexArgb)));
        keepIconButtonSize(m_close, 28);
        auto* x = new IconLabel(ShellIcons::close, 16, m_close);
        x->setColor(card_style::faded(onSurface, 0.7));
        // Centres the 16 px icon in the 28 px button: (28 - 16) / 2 = 6.
        x->move(6, 6);
        // The outcome of the task is read and dropped, so a failed dismissal shows nothing here.
        QObject::connect(m_close, &QPushButton::clicked, this,
            [this] { dismiss().then([](const Task<void>& done) { (void)done.error(); }); });
        line->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    const QString kind = AppMessageKinds::nameOf(kindOf(m_message));
    state::ProviderContainer* c = &m_container;
    // The callback takes a copy of the message and a pointer to the container rather than this
    // widget, so it reads no member of the notice when it runs.
    const AppMessage shownMessage = m_message;
    outer->addWidget(new TrackOnShow(
        analytics::AppMessageShown(m_message.slug, kind, QStringLiteral("banner")), row,
        m_message.id,
        [c, shownMessage] {
            c->notifier(appMessagesControllerProvider)
                ->markShown(shownMessage)
                .then([](const Task<void>& done) { (void)done.error(); });
        },
        m_report));
}

Task<void> AppMessageNotice::dismiss()
{
    // Copied before the wait, because the dismissal can change the selected message and make the
    // banner replace this notice while the coroutine is suspended. After co_await the code uses
    // locals alone.
    const AppMessage message = m_message;
    const AnalyticsReport report = m_report;
    const bool snoozed
        = co_await m_container.notifier(appMessagesControllerProvider)->dismiss(message);
    sendAnalytics(report,
        analytics::AppMessageDismissed(message.slug, AppMessageKinds::nameOf(kindOf(message)),
            QStringLiteral("banner"),
            snoozed ? QStringLiteral("snoozed") : QStringLiteral("dismissed")));
}

void AppMessageNotice::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(card_style::faded(theme.scheme.outline, 0.35), 1));
    painter.setBrush(theme.scheme.surface);
    // Painted inside the margins, which stay clear. The half pixel inset puts the 1 px outline on
    // whole pixels instead of across two.
    painter.drawRoundedRect(
        QRectF(rect().marginsRemoved(m_margins)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void AppMessageNotice::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores presses by default, which would hand the press, and with it the release, to
    // the parent. Accepting it here brings the release to mouseReleaseEvent().
    event->accept();
}

void AppMessageNotice::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Opens on a left release within the painted row. A release in the margins, or after the
    // pointer has left the row, does nothing.
    if (event->button() == Qt::LeftButton
        && !trimText(m_message.ctaUrl.value_or(QString())).isEmpty()
        && rect().marginsRemoved(m_margins).contains(event->position().toPoint()))
        openAppMessageCta(m_message, m_targets, m_report);
}

AppMessageBanner::AppMessageBanner(state::ProviderContainer& container, bool firstRun,
    QMargins margins, AppMessageCtaTargets targets, AnalyticsReport report, QWidget* parent)
    : HolderWidget(container, parent)
    , m_firstRun(firstRun)
    , m_margins(margins)
    , m_targets(std::move(targets))
    , m_report(std::move(report))
    , m_slot(new CollapsingSlot(this))
{
    setObjectName(QStringLiteral("app-message-banner-slot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slot);
    // Fills the slot at once, so m_slot and the values handed to the notice have to be set before
    // this call.
    rebuild();
}

AppMessageNotice* AppMessageBanner::notice() const
{
    // Null while the slot is empty.
    return dynamic_cast<AppMessageNotice*>(m_slot->child());
}

void AppMessageBanner::rebuild()
{
    clearWatches();
    const std::optional<AppMessage> notice = watch(appMessageNoticeProvider(m_firstRun));
    const std::optional<QString> id = notice ? std::optional<QString>(notice->id) : std::nullopt;
    // Compares ids, so a provider update that yields the same message keeps the present notice and
    // doesn't run its entry again. At the first run with no message both sides are empty and the
    // slot is left alone.
    if (id == m_shownId)
        return;
    m_shownId = id;
    m_slot->setChild(notice
            ? new AppMessageNotice(container(), *notice, m_margins, m_targets, m_report)
            : nullptr);
}

} // namespace velmora
