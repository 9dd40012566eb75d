/*
 * Drives one video export as a sequence of states: an optional share link comes first, then the
 * frames are rendered and encoded, and the run ends as done or failed. A link that cannot be made
 * does not stop the export; the reason travels with the finished result instead. The state itself
 * guards against a second run, and after each wait the run checks that its holder is still mounted
 * before it writes state again.
 */
#include "presentation/services/export/export_video_controller.h"

#include "presentation/services/export/strategy_video_exporter.h"

#include "domain/analytics/analytics_events.h"

#include "data/providers/auth_provider.h"
#include "data/providers/sharing/share_provider.h"

#include "core/analytics/analytics_service.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

namespace velmora {

const state::Provider<SharedExportShareCreator> exportShareCreatorProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        // The function captures this pointer, so the notifier object lives at least as long as the
        // function made from it.
        const std::shared_ptr<CreateShare> creator = ref.notifier(createShareProvider);
        return std::make_shared<const ExportShareCreator>(
            [creator](Strategy strategy, ShareOptions options) {
                return creator->create(std::move(strategy), std::move(options));
            });
    }
};

const state::NotifierProvider<ExportVideoController> exportVideoControllerProvider {
    state::Lifetime::autoDispose
};

Task<void> ExportVideoController::run(
    QString branchId, QString linkName, ExportVideoOptions options, Strategy strategy)
{
    using Kind = ExportVideoProgress::Kind;
    const Kind now = state().kind;
    // Both paths below set a busy kind before their first co_await, so a second call made during
    // that wait returns here.
    if (now != Kind::idle && now != Kind::done && now != Kind::failed)
        co_return;
    const auto alive = keepAlive();
    std::optional<QString> link;
    std::optional<ExportLinkFallback> fallback;
    if (!options.includeLink) {
        fallback = ExportLinkFallback::declined;
    } else if (!ref().read(isSignedInProvider)) {
        fallback = ExportLinkFallback::guest;
    } else {
        setState(ExportVideoProgress::creatingLink());
        const SharedExportShareCreator create = ref().read(exportShareCreatorProvider);
        ShareOptions share;
        share.name = linkName;
        share.permissions = SharePermissions { false, false };
        try {
            if (!create || !*create)
                throw StateError(QStringLiteral("Sharing is not available"));
            Task<ShareResult> creating = (*create)(strategy, share);
            const ShareResult result = co_await creating;
            link = result.shareUrl;
            std::optional<int64_t> lifetime;
            if (result.expiresAt)
                lifetime = result.expiresAt->microsecondsSinceEpoch
                    - result.createdAt.microsecondsSinceEpoch;
            track(analytics::ShareCreated(analytics::bucketExpiry(lifetime),
                analytics::bucketMaxViews(std::nullopt), false, false));
        } catch (...) {
            // The link may already be set when a later statement in the block throws; clearing it
            // keeps the stamp in step with the fallback.
            link.reset();
            fallback = ExportLinkFallback::failed;
        }
        if (!mounted())
            co_return;
    }
    setState(ExportVideoProgress::rendering(0.0));
    const std::shared_ptr<const StrategyVideoExporter> exporter
        = ref().read(strategyVideoExporterProvider);
    const std::weak_ptr<const void> weak = alive;
    // The callback holds the keep-alive weakly, so it does not prolong it. The weak pointer is
    // tested first because mounted() already reads `this`. A fraction of 0.5 reports
    // rendering(0.5), and 1.0 switches to encoding.
    const auto onProgress = [this, weak](double fraction) {
        if (weak.expired() || !mounted())
            return;
        setState(fraction < 1.0 ? ExportVideoProgress::rendering(fraction)
                                : ExportVideoProgress::encoding());
    };
    try {
        const ExportStamp stamp { link };
        const QString path
            = co_await exporter->exportVideo(branchId, onProgress, options, stamp, strategy);
        if (!mounted())
            co_return;
        track(analytics::ExportVideo(options.format == ExportVideoFormat::landscape
                ? analytics::ExportVideoFormat::landscape
                : analytics::ExportVideoFormat::story,
            options.viewerFrame.has_value()));
        setState(ExportVideoProgress::done(path, fallback));
    } catch (...) {
        // Taken inside the handler, where std::current_exception() still refers to the error that
        // was caught.
        const QString message = exportFailureText(std::current_exception());
        if (!mounted())
            co_return;
        setState(ExportVideoProgress::failed(message));
    }
}

} // namespace velmora
