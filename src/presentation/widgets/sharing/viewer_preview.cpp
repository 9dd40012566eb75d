#include "presentation/widgets/sharing/viewer_preview.h"

#include "data/models/strategy.h"
#include "data/providers/auth_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include "core/state/provider_container.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using SharingParts::text;

namespace {

constexpr char32_t cropIcon = 0xE3BE;
constexpr char32_t autoFix = 0xE663;

} // namespace

QString ViewerPreviewIntroSeen::keyFor(const std::optional<QString>& userId)
{
    return QStringLiteral("viewer_preview_intro_seen_")
        + (userId && !userId->isEmpty() ? *userId : QStringLiteral("guest"));
}

Task<bool> ViewerPreviewIntroSeen::build()
{
    const QString key = keyFor(ref().watch(currentUserIdProvider));
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(storageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (!storage || !storage->isInitialized())
            co_return true;
        Task<std::optional<bool>> reading = storage->metadata().getValue<bool>(key);
        const std::optional<bool> seen = co_await reading;
        co_return seen.value_or(false);
    } catch (...) {
        co_return true;
    }
}

Task<void> ViewerPreviewIntroSeen::markSeen()
{
    if (!state().hasValue() || *state().value())
        co_return;
    setState(state::AsyncValue<bool>::data(true));
    const auto alive = keepAlive();
    const QString key = keyFor(ref().read(currentUserIdProvider));
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(storageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (storage && storage->isInitialized()) {
            Task<void> writing = storage->metadata().setValue(key, true);
            co_await writing;
        }
    } catch (...) {
        // Seen for this run all the same.
    }
}

const state::AsyncNotifierProvider<ViewerPreviewIntroSeen> viewerPreviewIntroSeenProvider {
    state::Lifetime::kept
};

bool frameGateNeeded(FrameFit fit, bool introduce, bool seen)
{
    return fit == FrameFit::clips || (introduce && !seen);
}

std::vector<GateButton> gateButtons(
    bool clipping, const QString& sendLabel, bool canAdjust, bool canReset)
{
    const QString adjust = text("sharing.viewerPreviewAdjustFraming");
    const QString automatic = text("sharing.viewerPreviewAutomaticFraming");
    const QString anyway = text("sharing.viewerPreviewSendAnyway");
    // Automatic framing only undoes a frame that cuts something off.
    const bool reset = canReset && clipping;
    std::vector<GateButton> buttons;
    if (clipping && canAdjust) {
        buttons.push_back({ PreviewExit::send, anyway, false });
        if (reset)
            buttons.push_back({ PreviewExit::reset, automatic, false });
        buttons.push_back({ PreviewExit::adjust, adjust, true });
        return buttons;
    }
    if (reset)
        buttons.push_back({ PreviewExit::reset, automatic, false });
    if (canAdjust)
        buttons.push_back({ PreviewExit::adjust, adjust, false });
    buttons.push_back({ PreviewExit::send, clipping ? anyway : sendLabel, true });
    return buttons;
}

ViewerPreviewGate::ViewerPreviewGate(FrameFit fit, PreviewDestination destination, bool canAdjust,
    const QString& sendLabel, std::function<void(PreviewExit)> onExit, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("viewer_preview_gate"));
    const ColorScheme& scheme = currentTheme().scheme;
    const bool clipping = fit == FrameFit::clips;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 20);
    column->setSpacing(12);
    column->addWidget(
        SharingParts::label(text("sharing.viewerPreviewLabel"), scheme.onSurface, 18, 700, this));
    if (clipping)
        column->addWidget(
            SharingParts::label(text("sharing.viewerPreviewClips"), scheme.error, 14, 600, this));
    else
        column->addWidget(SharingParts::label(
            text("sharing.viewerPreviewIntro"), scheme.onSurface, 14, 400, this));
    const bool automatic = fit == FrameFit::automatic;
    const bool link = destination == PreviewDestination::link;
    const char* explain = link ? (automatic ? "sharing.viewerPreviewExplainAutomaticLink"
                                            : "sharing.viewerPreviewExplainLink")
                               : (automatic ? "sharing.viewerPreviewExplainAutomaticStudy"
                                            : "sharing.viewerPreviewExplainStudy");
    column->addWidget(SharingParts::label(text(explain), scheme.onSurfaceVariant, 13, 400, this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const GateButton& button : gateButtons(clipping, sendLabel, canAdjust, canAdjust)) {
        const char32_t icon = button.exit == PreviewExit::adjust ? cropIcon
            : button.exit == PreviewExit::reset                  ? autoFix
                                                                 : 0;
        QPushButton* shown = button.main ? SharingParts::filledButton(button.label, icon, this)
                                         : SharingParts::textButton(button.label, icon, this);
        const PreviewExit exit = button.exit;
        QObject::connect(shown, &QPushButton::clicked, this, [onExit, exit] {
            if (onExit)
                onExit(exit);
        });
        row->addWidget(shown);
    }
    column->addLayout(row);
}

Task<std::optional<FrameGate>> checkFrameBeforeSending(QWidget* context,
    state::ProviderContainer& container, bool canAdjust, PreviewDestination destination,
    QString sendLabel, Strategy strategy, bool introduce)
{
    const QPointer<QWidget> shownFrom(context);
    const FrameFit fit = FrameFits::ofStrategy(strategy);
    bool seen = true;
    if (introduce) {
        try {
            Task<bool> reading = container.readFuture(viewerPreviewIntroSeenProvider);
            seen = co_await reading;
        } catch (...) {
            seen = true;
        }
    }
    if (!frameGateNeeded(fit, introduce, seen))
        co_return FrameGate::proceed;
    if (!shownFrom)
        co_return std::nullopt;
    // A window of its own over whatever asks, the share dialog included: a sheet in the main
    // window would sit under a modal dialog.
    auto* dialog = new QDialog(shownFrom->window());
    dialog->setObjectName(QStringLiteral("viewer_preview_dialog"));
    dialog->setWindowTitle(text("sharing.viewerPreviewLabel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    const AppTheme& theme = currentTheme();
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    dialog->setFixedWidth(460);
    auto chosen = std::make_shared<std::optional<PreviewExit>>();
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    const QPointer<QDialog> open(dialog);
    column->addWidget(new ViewerPreviewGate(
        fit, destination, canAdjust, sendLabel,
        [chosen, open](PreviewExit exit) {
            *chosen = exit;
            if (open)
                open->accept();
        },
        dialog));
    Task<int> asking = openDialog(*dialog);
    co_await asking;
    container.notifier(viewerPreviewIntroSeenProvider)->markSeen().then([](const Task<void>& done) {
        (void)done.error();
    });
    if (!*chosen)
        co_return std::nullopt;
    switch (**chosen) {
    case PreviewExit::adjust:
        co_return FrameGate::adjust;
    case PreviewExit::reset:
        co_return FrameGate::reset;
    case PreviewExit::send:
        break;
    }
    co_return FrameGate::proceed;
}

} // namespace velmora
