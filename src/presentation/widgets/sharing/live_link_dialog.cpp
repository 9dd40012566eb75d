/*
 * Builds the dialog that shows an existing live link again and opens it as a modal route. The
 * constructor stacks a header, a divider, a LiveLinkCard and a footer; only then does it measure
 * what they leave and let the card's column size the QR code to that. Both closing buttons go
 * through the navigator, which ends the modal task that showLiveLinkDialog awaits. The QR card
 * belongs to the LiveLinkCard's widget tree, and the dialog keeps just a plain pointer to it for
 * copying.
 */
#include "presentation/widgets/sharing/live_link_dialog.h"

#include "presentation/widgets/sharing/scaled_action_row.h"

#include "presentation/routing/navigator.h"
#include "presentation/screens/sharing/share_management.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sharing/qr_export.h"
#include "presentation/widgets/sharing/qr_widgets.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include "domain/analytics/analytics_events.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

// The dialog widget itself tells the navigator which route to pop, so `content` has to be the
// widget that was handed to showModal. Without a navigator above it the call does nothing.
void closeModal(QWidget* content)
{
    if (routing::Navigator* navigator = navigatorOf(content))
        navigator->popRoute(content);
}

} // namespace

LiveLinkDialog::LiveLinkDialog(Inputs inputs, QSize screen, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("live_link_dialog"));
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    SharingParts::paintDialogGround(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    setPalette(palette);
    setFixedWidth(liveLinkDialogWidth(screen.width()));
    // This cap is also the height budget for the fitting at the end of the constructor: in a
    // window 1000 pixels high the dialog gets at most 880.
    setMaximumHeight(static_cast<int>(screen.height() * 0.88));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 8, 12);
    header->setSpacing(10);
    auto* icon = new IconLabel(Icons::link, 22, this);
    icon->setColor(currentTheme().accentText());
    header->addWidget(icon);
    // A long play name stays on its one line, cut with an ellipsis.
    QLabel* styled = SharingParts::label(m_inputs.playName, scheme.onSurface, 18, 700);
    auto* title = new ElidedLabel(m_inputs.playName, this);
    title->setObjectName(QStringLiteral("live_link_title"));
    title->setFont(styled->font());
    title->setPalette(styled->palette());
    // The label only lent its font and palette and never enters a layout, so it goes as soon as
    // both are copied.
    delete styled;
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setIcon(SharingParts::glyphIcon(Icons::close, scheme.onSurface, 22));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setToolTip(SharingParts::text("sharing.close"));
    close->setAccessibleName(SharingParts::text("sharing.close"));
    QObject::connect(close, &QToolButton::clicked, this, [this] { closeModal(this); });
    header->addWidget(close);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
    column->addWidget(divider);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 12, 20, 8);
    LiveLinkCard::Inputs card;
    card.result = m_inputs.result;
    card.shownAgain = true;
    // The card prefers the share's own name for the lightbox title and the shared text, while the
    // dialog's title and the copied image keep the play's name.
    card.name = m_inputs.shareName.value_or(m_inputs.playName);
    card.now = m_inputs.now;
    auto* live = new LiveLinkCard(card, body);
    m_card = live->qrCard();
    bodyColumn->addWidget(live);
    column->addWidget(body, 1);

    auto* frame = new QVBoxLayout;
    frame->setContentsMargins(20, 8, 20, 16);
    auto* footer = new ScaledActionRow(this);
    frame->addWidget(footer);
    footer->addStretch(1);
    QPushButton* copy
        = SharingParts::textButton(SharingParts::text("sharing.copyQR"), Icons::copy, this);
    QObject::connect(copy, &QPushButton::clicked, this, [this] { copyQr(); });
    footer->addWidget(copy);
    QPushButton* done
        = SharingParts::filledButton(SharingParts::text("sharing.done"), Icons::check, this);
    QObject::connect(done, &QPushButton::clicked, this, [this] { closeModal(this); });
    footer->addWidget(done);
    column->addLayout(frame);
    // The QR card takes what the dialog's height leaves beside its header and footer.
    const int inner = width() - 40;
    const auto heightOf = [inner](QLayoutItem* part) {
        return part->hasHeightForWidth() ? part->heightForWidth(inner) : part->sizeHint().height();
    };
    // Runs last because it needs the finished header and footer. `inner` is the dialog's width
    // less the body's side margins of 20 each, and the closing 12 and 8 are the body's top and
    // bottom margins; a change to those margins has to be repeated here, or the QR card is sized
    // for room that isn't there.
    live->column()->fitWithin(
        inner, maximumHeight() - heightOf(header) - divider->height() - heightOf(frame) - 12 - 8);
}

void LiveLinkDialog::copyQr()
{
    copyQrImage(this, m_card,
        analytics::ShareLinkAction(
            analytics::ShareLinkAct::qrSaved, analytics::ShareLinkOrigin::again),
        m_inputs.playName);
}

// The strings and the result come by value because a coroutine can outlive its caller's arguments.
// `context` is used only before the await, so it may go away while the dialog is open. Without a
// navigator the task completes at once and shows nothing.
Task<void> showLiveLinkDialog(QWidget* context, ShareResult result,
    std::optional<QString> shareName, DateTime serverNow, QString playName)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator)
        co_return;
    const QWidget* window = context->window();
    auto* dialog = new LiveLinkDialog({ .result = std::move(result),
                                          .playName = std::move(playName),
                                          .shareName = std::move(shareName),
                                          .now = serverNow },
        window->size());
    dialog->adjustSize();
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("live-link"), dialog, true);
    co_await shown;
}

} // namespace velmora
