/*
 * Builds the library's guided tour in three steps. shouldStart decides whether it is due, stops
 * lists the bubbles in tour order with wording for the role, and markStops attaches a
 * ThemedShowcase to each control that a stop's key names. The key ties the steps together: it is
 * an object name to search for, and also what tells a marked control from an unmarked one. The
 * controls must therefore exist below the screen before markStops runs.
 */
#include "presentation/screens/browser/browser_tour.h"

#include "data/repositories/recovery/trash_cleanup_service.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/tutorial/onboarding_state.h"
#include "presentation/widgets/widget_lookup.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

namespace browser_tour {

std::vector<TourStop> stops(UserRole role)
{
    using Kind = TourHighlightShape::Kind;
    using Alignment = DismissButtonPosition::Alignment;
    // Any role other than coach gets the player's wording.
    const bool coach = role == UserRole::coach;
    // The pill sits 16 from the right and 96 from the bottom. The last stop uses the top right
    // instead, because its target is in the bottom navigation.
    const DismissButtonPosition aboveNavigation { Alignment::bottomRight, QMargins(0, 0, 16, 96) };
    return {
        { tabBarKey, browserText("strategies.strategyCollections"),
            browserText(coach ? "strategies.browseCoachDesc" : "strategies.browsePlayerDesc"),
            { Kind::rectangle }, aboveNavigation },
        { activityFilterKey, browserText("strategies.activityFilterTitle"),
            browserText("strategies.filterActivityDesc"), { Kind::stadium }, aboveNavigation },
        { viewToggleKey, browserText("strategies.viewModeTitle"),
            browserText("strategies.viewModeDesc"), { Kind::circle }, aboveNavigation },
        { trashKey, browserText("strategies.recentlyDeletedTourTitle"),
            browserText("strategies.recentlyDeletedTourDesc",
                { { QStringLiteral("days"), int64_t(TrashCleanupService::retentionDays) } }),
            { Kind::circle }, aboveNavigation },
        { centerButtonKey,
            browserText(coach ? "navigation.quickActions" : "navigation.letsGetStarted"),
            browserText(coach ? "navigation.quickActionsDesc" : "navigation.letsGetStartedDesc"),
            { Kind::circle }, { Alignment::topRight, QMargins(0, 16, 16, 0) },
            // A player ends this stop only by tapping the button, which opens the import.
            coach },
    };
}

bool shouldStart(std::optional<UserRole> role, const OnboardingFlags& flags)
{
    return role && flags.needsOnboarding && flags.browser == false;
}

void markStops(
    QWidget* screen, const std::vector<TourStop>& stops, std::function<void()> onCenterTap)
{
    for (const TourStop& stop : stops) {
        ThemedShowcase::Settings settings;
        settings.showcaseKey = stop.key;
        settings.title = stop.title;
        settings.description = stop.text;
        settings.shape = stop.shape;
        settings.showNext = stop.asksNext;
        settings.showPrevious = true;
        QList<QWidget*> controls;
        if (stop.key == centerButtonKey) {
            // Without a bottom navigation below the screen this stop is left out and the loop goes
            // on with the others.
            auto* nav = findWidget<AppBottomNav>(screen);
            if (!nav)
                continue;
            // The area function is called later, when the navigation may be gone, so it holds a
            // guarded pointer and then reports no area.
            QPointer<AppBottomNav> guarded(nav);
            settings.area = [guarded]() -> std::optional<QRect> {
                if (!guarded)
                    return std::nullopt;
                return guarded->centerButtonRect();
            };
            settings.onTargetClick = onCenterTap;
            controls.append(nav);
        } else {
            // The search covers all levels below the screen, and each control found under the name
            // gets its own showcase.
            controls = screen->findChildren<QWidget*>(stop.key);
        }
        for (QWidget* control : controls) {
            // A second call finds the key of the first one here and adds nothing, so markStops can
            // be repeated after new controls appear.
            const auto marked = ThemedShowcase::stopsBelow(control, true);
            if (std::none_of(marked.begin(), marked.end(),
                    [&](const ThemedShowcase* known) { return known->key() == stop.key; }))
                new ThemedShowcase(control, settings);
        }
    }
}

} // namespace browser_tour

} // namespace velmora
