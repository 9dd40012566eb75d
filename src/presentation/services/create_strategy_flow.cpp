/*
 * Leads from the name dialog to a stored play open in the editor. The dialog's answer is turned
 * into a play, the storage repository is awaited and written to, the cached list is invalidated,
 * and the router moves on. The context widget is watched through a weak pointer, since it may go
 * during any of the waits. Errors after the dialog end in a snack bar and do not leave the task.
 */
#include "presentation/services/create_strategy_flow.h"
#include "domain/analytics/analytics_events.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "core/analytics/analytics_service.h"
#include "core/json.h"
#include "core/network/error_text.h"
#include "core/state/future_provider.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/activity_choice_fields.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace velmora {

Task<void> createStrategyFlow(
    QWidget* context, state::ProviderContainer& container, routing::AppRouter& router)
{
    const QPointer<QWidget> shown = context;
    if (!shown)
        co_return;
    std::optional<QString> preferred;
    // The preferred sport only sets the preselection, so a failure to read it leaves the value
    // empty and the dialog still opens.
    try {
        preferred = container.read(selectedActivityProvider);
    } catch (...) {
    }
    StrategyNameDialog::Options options;
    options.hintText = i18n::currentText(QStringLiteral("strategies.enterName"));
    options.showActivitySelection = true;
    options.initialActivityId = preferred;
    const auto chosen = co_await StrategyNameDialog::showForCreation(shown,
        i18n::currentText(QStringLiteral("strategies.newStrategy")),
        i18n::currentText(QStringLiteral("general.create")),
        i18n::currentText(QStringLiteral("home.myStrategy")), options);
    // Covers both a dialog closed without a choice and a widget that went while it was open.
    if (!chosen || !shown)
        co_return;
    try {
        std::optional<FieldConfiguration> field;
        const auto activity = ActivityRegistry::instance().tryGet(chosen->activityId);
        // The dialog's flag alone is not enough: the sport must be registered and support half a
        // field. Otherwise `field` stays empty.
        if (chosen->halfFieldMode && activity && activitySupportsHalfField(chosen->activityId)) {
            const FieldConfiguration base = activity->createDefaultFieldConfiguration();
            // The flag is added to a copy of the sport's default properties so that the others
            // survive: {"a": 1} becomes {"a": 1, "halfFieldMode": true}.
            Json settings = base.sportSpecificProperties().json();
            settings["halfFieldMode"] = true;
            field = base.copyWith({ .sportSpecificProperties = JsonMap(settings) });
        }
        const Strategy play = createStrategy(chosen->name, chosen->activityId, field);
        const auto storage = co_await container.readFuture(roleAwareStorageRepositoryProvider);
        co_await storage->strategies().createStrategy(play);
        // Must follow the write; invalidated earlier, the list could be loaded again without the
        // new play and kept that way.
        container.invalidate(strategiesMetadataCacheProvider);
        track(analytics::StrategyCreated(chosen->activityId, analytics::StrategySource::newPlay));
        // If the widget went during the waits, the play is stored and counted all the same; only
        // the move to the editor is left out.
        if (shown)
            router.go(QStringLiteral("/strategy-editor?id=") + routing::encodeComponent(play.id()));
    } catch (...) {
        if (shown) {
            showAppSnackBar(shown, AppSnackKind::error,
                i18n::currentText(QStringLiteral("strategies.failedToCreate"),
                    userErrorText(std::current_exception())));
        }
    }
}

} // namespace velmora
