#pragma once

#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace velmora {

enum class UserRole;
struct OnboardingFlags;

// One stop of a guided tour: the object name of its control below the screen, what the bubble
// says, the highlight's shape and where the dismiss pill sits.
struct TourStop {
    QString key;
    QString title;
    QString text;
    TourHighlightShape shape;
    DismissButtonPosition pill;
    // Whether the bubble offers the next (or finish) action.
    bool asksNext = true;
};

namespace browser_tour {
// The object names of the five anchors; the last is the bottom navigation, whose centre
// button is the target.
inline const QString tabBarKey = QStringLiteral("browserTabBar");
inline const QString activityFilterKey = QStringLiteral("activityFilter");
inline const QString viewToggleKey = QStringLiteral("viewModeToggle");
inline const QString trashKey = QStringLiteral("openTrash");
inline const QString centerButtonKey = QStringLiteral("AppBottomNav");

// The library's five stops in order, worded for the role.
std::vector<TourStop> stops(UserRole role);
// Whether the library's tour is due: a role, onboarding not done and the tour not done.
bool shouldStart(std::optional<UserRole> role, const OnboardingFlags& flags);
// Marks the stops' controls below `screen` (the bottom navigation's centre button for the last)
// as stops of its tour; `onCenterTap` answers a tap on the centre button while its stop shows
// (none: the tap is swallowed). Controls marked already are left as they are.
void markStops(
    QWidget* screen, const std::vector<TourStop>& stops, std::function<void()> onCenterTap);
} // namespace browser_tour

} // namespace velmora
