#include "presentation/app/app_screens.h"

#include "presentation/screens/activity_selection_screen.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/screens/browser/recently_deleted_screen.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/community/community_post_screen.h"
#include "presentation/screens/community/my_reports_screen.h"
#include "presentation/screens/device/device_routes.h"
#include "presentation/screens/discover/discover_screen.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/screens/gamification/achievement_gallery_screen.h"
#include "presentation/screens/help/help_centre_screen.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/screens/initialization_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/screens/role_selection_screen.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/screens/sharing/deeplink_import_screen.h"
#include "presentation/screens/sharing/received_share_screen.h"
#include "presentation/screens/sharing/share_management_screen.h"
#include "presentation/screens/team/exercises/exercise_session_screen.h"
#include "presentation/screens/team/study/plan_study_screen.h"
#include "presentation/screens/team/study/training_plan_detail_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"

namespace velmora {

void registerAppScreens()
{
    InitializationScreen::registerRoute();
    ActivitySelectionScreen::registerRoute();
    RoleSelectionScreen::registerRoute();
    registerNavHostRoutes();
    TeamHubScreen::registerRoutes();
    CoachWelcomeScreenV2::registerRoute();
    PlayerWelcomeScreenV2::registerRoute();
    ExerciseSessionScreen::registerRoute();
    PlanStudyScreen::registerRoute();
    TrainingPlanDetailScreen::registerRoute();
    DiscoverScreen::registerRoute();
    CommunityPostScreen::registerRoutes();
    MyReportsScreen::registerRoute();
    PersonalPlanListScreen::registerRoutes();
    SettingsScreen::registerRoute();
    AchievementGalleryScreen::registerRoutes();
    AuthScreen::registerRoute();
    HelpCentreScreen::registerRoute();
    registerDeviceRoutes();
    StrategyEditorScreen::registerRoutes();
    StrategyBrowserScreen::registerRoute();
    RecentlyDeletedScreen::registerRoute();
    ReceivedShareScreen::registerRoute();
    ShareManagementScreen::registerRoute();
    DeeplinkImportScreen::registerRoute();
}

} // namespace velmora
