/*
 * Shows a team's notification preferences as a column of switches and saves them as soon as one is
 * turned. A table ties each switch to its texts, its icon, the getter it shows and the field it
 * changes, and rebuild() walks that table. Which providers are watched depends on the state: the
 * preferences are looked at only once there is a team. A turned switch produces a full set of
 * preferences with one change, which save() passes to the controller in a detached task.
 */
#include "presentation/screens/settings/notification_settings_screen.h"

#include "core/network/error_text.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/notification_preferences_provider.h"
#include "data/providers/team/settings_team_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace velmora {

namespace {

// One row of the page as data. `read` points to a getter and `field` to the matching optional in
// Changes; the two must name the same preference, or a switch would show one and change another.
// The compiler cannot notice a mix-up, as the types are equal.
struct SwitchRow {
    const char* title;
    const char* subtitle;
    char32_t icon;
    bool (NotificationPreferences::*read)() const;
    std::optional<bool> NotificationPreferences::Changes::*field;
};

// Holds text keys instead of translated texts: the table is fixed at compile time, while the
// language can change as the program runs. Rows appear in this order, and adding one means raising
// the count in the type.
constexpr std::array<SwitchRow, 4> kRows { {
    { "notifications.planEvents", "notifications.planEventsDesc", outlined(0xE616),
        &NotificationPreferences::planEvents, &NotificationPreferences::Changes::planEvents },
    { "notifications.strategyEvents", "notifications.strategyEventsDesc", outlined(0xEA30),
        &NotificationPreferences::strategyEvents,
        &NotificationPreferences::Changes::strategyEvents },
    { "notifications.threadEvents", "notifications.threadEventsDesc", outlined(0xE0BF),
        &NotificationPreferences::threadEvents, &NotificationPreferences::Changes::threadEvents },
    { "notifications.reminders", "notifications.remindersDesc", outlined(0xE855),
        &NotificationPreferences::reminders, &NotificationPreferences::Changes::reminders },
} };

} // namespace

NotificationSettingsScreen::NotificationSettingsScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSubpage(container, router, QStringLiteral("NotificationSettingsScreen"),
        settingsText("notifications.title"), parent)
{
    rebuildNow();
}

void NotificationSettingsScreen::rebuild()
{
    // Watches are set anew on each pass because the set differs: with no team the preferences are
    // not watched. Without the clearing, a watch from an earlier pass with a team would remain.
    clearWatches();
    watch(localePreferenceProvider);
    const state::AsyncValue<std::optional<Team>> team = watch(settingsTeamProvider);
    const AppTheme& theme = currentTheme();
    // Tests two layers, in this order: whether the provider has a value at all, then whether the
    // optional inside it holds a team. A team that is still loading for the first time therefore
    // shows the hint too.
    if (!team.hasValue() || !*team.value()) {
        m_body = Body::noTeam;
        auto* hint = new QLabel(settingsText("notifications.noTeamHint"));
        hint->setFont(theme.texts.bodyLarge.font());
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        setBody(centred(hint));
    } else {
        const state::AsyncValue<NotificationPreferences> prefs
            = watch(notificationPreferencesControllerProvider);
        // A present value is tested first, so the switches stay in place while the preferences
        // load again; spinner and error text are for the case with nothing to show.
        if (prefs.hasValue()) {
            m_body = Body::switches;
            // A copy, because the switch callbacks capture it and run long after `prefs` has gone.
            const NotificationPreferences shown = *prefs.value();
            auto* list = new QWidget(this);
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(16, 8, 16, 8);
            rows->setSpacing(0);
            for (const SwitchRow& each : kRows) {
                const QString title = settingsText(each.title);
                const auto field = each.field;
                rows->addWidget(
                    new SettingsRow({ .icon = each.icon,
                                        .title = title,
                                        .subtitle = settingsText(each.subtitle),
                                        .trailing = settingsSwitch((shown.*each.read)(), title,
                                            [this, shown, field](bool on) {
                                                // Sets just the one optional that this row stands
                                                // for. Turning reminders off gives a change with
                                                // `reminders` false and the other fields unset,
                                                // applied to the preferences shown.
                                                NotificationPreferences::Changes change;
                                                change.*field = on;
                                                runDetached(save(shown.copyWith(change)));
                                            }) },
                        list));
            }
            rows->addStretch(1);
            setBody(list);
        } else if (prefs.isLoading()) {
            m_body = Body::loading;
            auto* spinner = new ProgressMark(36);
            spinner->setRunning(true);
            setBody(centred(spinner));
        } else {
            m_body = Body::failed;
            setBody(centred(new QLabel(settingsText("general.error") + QStringLiteral(": ")
                + userErrorText(prefs.error()))));
        }
    }
}

Task<void> NotificationSettingsScreen::save(NotificationPreferences preferences)
{
    // Both are fetched before the wait, while the screen surely exists. It may be closed during
    // the save, so the handler below uses these locals and no member.
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    try {
        co_await container().notifier(notificationPreferencesControllerProvider)->save(preferences);
    } catch (...) {
        // Catching everything ends the failure here, since the detached caller has no one to pass
        // it on to. The message is skipped once the screen is no longer shown.
        if (shown)
            snack.showOutcome(AppSnackKind::error, settingsText("notifications.saveFailed"));
    }
}

void NotificationSettingsScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("notification-settings"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new NotificationSettingsScreen(router.container(), router, parent);
        });
}

} // namespace velmora
