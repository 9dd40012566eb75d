#pragma once

#include "core/analytics/analytics_service.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

// The closed vocabulary of usage events: every event the application uploads is one of the
// classes below, built from typed fields and handed to `track`. The catalogue fixes the prop keys
// each wire name may carry; `isWellFormed` adds the value rules.
namespace velmora::analytics {

// Enumerations whose values travel through `wireName` (declared order kept).
enum class DurationBucket { lt1m, m1To5, m5To15, m15To30, m30To60, gt60m };
enum class ExpiresBucket { none, d1, d7, d30, gt30 };
enum class MaxViewsBucket { none, le10, le100, gt100 };
enum class TourId { welcome, browser, discoverTip };
enum class TourOutcome { finished, dismissed };
enum class TutorialSurface { card, discover, hero, nudge };
enum class TutorialOutcome { completed, dismissed };
enum class HelpTab { community, library, tutorial };
enum class LibraryDoor { home, playbook };
enum class HelpSource { coachHome, discover, editor, playbook, playerHome, settings, teamHub };
enum class FaqCategory {
    gettingStarted,
    editorTools,
    timelineAnimation,
    sharing,
    templates,
    cloudSync,
    account
};
enum class DefaultEntryKind { drill, play, rule };
enum class LibrarySurface { home, library, playbook };
enum class StrategySource { newPlay, defaultContent, duplicate, import, sandbox, templateCopy };
enum class EditorFeature {
    branch,
    frameMode,
    perspective,
    playback,
    videoFollow,
    videoPace,
    visibilityPreset
};
enum class FeatureDetail { create, adjust, on, off };
enum class TempoScope { all, frame };
enum class ExportVideoFormat { story, landscape };
enum class ShareModeKind { cloudLink, qrLocal };
enum class ShareLinksFound { none, live, ended };
enum class ShareLinkAct { copy, offlineLink, qrSaved, regenerate, share, showAgain };
enum class ShareLinkOrigin { fresh, again, snapshot };
enum class Outcome { success, failure };
enum class ImportStage { parse, store, other };
enum class ClaimPromptOutcome { shown, dismissed, accepted };
enum class SignUpMethod { email, emailUpgrade };
enum class SignInMethod { password, biometric };
enum class SyncUnlockSource { banner, settings };
enum class SyncUnlockStage { prompted, unlocked, failed };
enum class TeamInviteAct { generated, showAgain, qrSaved, shared };
enum class TeamJoinOutcome { success, alreadyMember, expired, maxUses, other };
enum class ExerciseSessionSource { studyCheck, home, planDetail };

// The declared name of a value ("discoverTip"); for the enumerations above and core's
// SessionEntry and SyncFailureState.
template<typename E> struct EnumNames;
// The wire text of a value: the fixed exceptions of StrategySource and the three buckets, else
// the declared name with every ASCII capital turned into "_" and its lower case.
QString wireName(const char* enumeration, const char* declaredName);
template<typename E> QString wireName(E value)
{
    return wireName(EnumNames<E>::type, EnumNames<E>::names[static_cast<int>(value)]);
}
// The snake rule alone.
QString snakeCase(QStringView declaredName);

// Bucket rules; divisions truncate toward zero.
namespace SessionRules {
DurationBucket bucket(int64_t microseconds);
} // namespace SessionRules
ExpiresBucket bucketExpiry(std::optional<int64_t> lifetimeMicroseconds);
MaxViewsBucket bucketMaxViews(std::optional<int64_t> maxViews);

// The prop keys of a catalogued wire name; null for a name outside the catalogue.
const std::set<std::string>* catalogueKeys(const QString& name);
// Every catalogued wire name, in catalogue order.
const std::vector<QString>& catalogueNames();
// The name is catalogued and every prop key is allowed for it.
bool isCatalogued(const AnalyticsEvent& event);
// Catalogued, and every prop value is an integer, a boolean or a text of at most 64 UTF-16 units
// that is not a whole UUID.
bool isWellFormed(const AnalyticsEvent& event);
// "AnalyticsEvent(<name> <props>)".
QString toString(const AnalyticsEvent& event);

// The link type texts of app links.
namespace link_types {
inline constexpr const char* unknown = "unknown";
inline constexpr const char* unparseable = "unparseable";
} // namespace link_types

// One class per wire name. Each is an AnalyticsEvent value with the name and props fixed at
// construction; an optional field left out leaves its key out.
#define VELMORA_EVENT(Class, ...)                                                                  \
    struct Class : AnalyticsEvent {                                                                \
        explicit Class(__VA_ARGS__);                                                               \
    }
#define VELMORA_EVENT0(Class)                                                                      \
    struct Class : AnalyticsEvent {                                                                \
        Class();                                                                                   \
    }

// Session
VELMORA_EVENT(SessionStart, SessionEntry entry);
VELMORA_EVENT(SessionEnd, DurationBucket bucket);
VELMORA_EVENT(ScreenView, const QString& screen);
VELMORA_EVENT0(AppFirstOpen);
VELMORA_EVENT(ConsentChanged, bool crash);
// Onboarding and guidance
VELMORA_EVENT(RoleChosen, const QString& role);
VELMORA_EVENT(ActivitySelected, const QString& activity);
VELMORA_EVENT0(ActivitySkipped);
VELMORA_EVENT(TourStarted, TourId tour);
VELMORA_EVENT(TourStepView, TourId tour, int64_t index);
VELMORA_EVENT(TourEnded, TourId tour, TourOutcome outcome, int64_t index);
VELMORA_EVENT(TutorialCardShown, const QString& tutorial, int64_t completed, int64_t total);
VELMORA_EVENT(TutorialCardOpen, const QString& tutorial);
VELMORA_EVENT0(TutorialCardDismissed);
VELMORA_EVENT(TutorialOpen, const QString& tutorial, TutorialSurface surface);
VELMORA_EVENT(TutorialEnded, const QString& tutorial, TutorialOutcome outcome, int64_t step);
// Help
VELMORA_EVENT(HelpTabView, HelpTab tab, std::optional<LibraryDoor> from = {});
// question: the snake_case name of the help centre's question.
VELMORA_EVENT(HelpFaqOpened, const QString& question);
VELMORA_EVENT(HelpCentreOpened, HelpSource source, std::optional<FaqCategory> topic = {});
// Built-in library
VELMORA_EVENT(LibraryItemViewed, DefaultEntryKind kind, const QString& activity);
VELMORA_EVENT(
    LibraryItemOpened, DefaultEntryKind kind, const QString& activity, LibrarySurface surface);
// Editor
VELMORA_EVENT(StrategyCreated, const QString& activity, StrategySource source);
// mode: the load mode's declared name ("createNew", ...).
VELMORA_EVENT(EditorOpened, const QString& mode);
VELMORA_EVENT(TemplateUsed, bool starter);
VELMORA_EVENT(ToolSelected, const QString& tool);
// type: the object kind's declared name ("areaHighlight").
VELMORA_EVENT(ObjectAdded, const QString& type);
VELMORA_EVENT(EditorFeatureUsed, EditorFeature feature, std::optional<FeatureDetail> detail = {});
struct EditorMenuAction : AnalyticsEvent {
    // An event for one of the 21 reported menu action ids, else none.
    static std::optional<EditorMenuAction> tryFrom(const QString& actionId);

private:
    explicit EditorMenuAction(const QString& action);
};
VELMORA_EVENT(TempoSet, TempoScope scope);
VELMORA_EVENT(ExportVideo, ExportVideoFormat format, bool framed);
// Sharing and links
VELMORA_EVENT(ShareDialogOpen, ShareModeKind mode, std::optional<ShareLinksFound> links = {});
VELMORA_EVENT(ShareModeSelected, ShareModeKind mode);
VELMORA_EVENT(
    ShareCreated, ExpiresBucket expires, MaxViewsBucket maxViews, bool allowCopy, bool allowEdit);
VELMORA_EVENT(ShareLinkAction, ShareLinkAct action, std::optional<ShareLinkOrigin> link = {});
// linkType: a link type text or "unparseable".
VELMORA_EVENT(ImportAttempt, const QString& linkType);
VELMORA_EVENT(ImportResult, Outcome outcome, ImportStage stage);
VELMORA_EVENT(DeepLinkReceived, const QString& linkType);
VELMORA_EVENT0(ShareExpiredView);
// Account, team and learning
VELMORA_EVENT(ClaimPrompt, ClaimPromptOutcome outcome);
VELMORA_EVENT(SignUpResult, SignUpMethod method, Outcome outcome);
VELMORA_EVENT(SignIn, SignInMethod method);
VELMORA_EVENT(SyncUnlock, SyncUnlockSource source, SyncUnlockStage stage);
VELMORA_EVENT0(TeamCreated);
VELMORA_EVENT(TeamInvite, TeamInviteAct action);
VELMORA_EVENT(TeamJoinAttempt, TeamJoinOutcome outcome);
VELMORA_EVENT0(StudyOpened);
VELMORA_EVENT(StudyItemCompleted, int64_t index);
VELMORA_EVENT(ExerciseSessionStarted, ExerciseSessionSource source, int64_t count);
// kind and outcome: the exercise kind's and outcome's keys; level: the level's position.
VELMORA_EVENT(ExerciseAnswered, const QString& kind, int64_t level, const QString& outcome);
VELMORA_EVENT(SyncFailed, SyncFailureState state);
// error: the share error's declared name ("viewLimitReached").
VELMORA_EVENT(ShareRetrieveFailed, const QString& error);
// Community; target "post" or "profile", category the report category's wire name.
VELMORA_EVENT(CommunityReportSent, const QString& target, const QString& category);
VELMORA_EVENT0(CommunityUserBlocked);
VELMORA_EVENT0(CommunityUserUnblocked);
// In-app messages; kind, surface and reason are declared names.
VELMORA_EVENT(AppMessageShown, const QString& slug, const QString& kind, const QString& surface);
VELMORA_EVENT(AppMessageDismissed, const QString& slug, const QString& kind, const QString& surface,
    const QString& reason);
VELMORA_EVENT(AppMessageAnswered, const QString& slug, int64_t option);
VELMORA_EVENT(AppMessageCtaOpened, const QString& slug, const QString& kind);
// Updates; from is "0.0.0" when the running version is not available.
VELMORA_EVENT(AppUpdateStaged, const QString& from, const QString& to);
VELMORA_EVENT(AppUpdateApplied, const QString& from, const QString& to);
// stage: the update stage's declared name.
VELMORA_EVENT(AppUpdateFailed, const QString& stage);

#undef VELMORA_EVENT
#undef VELMORA_EVENT0

// A stored event read back from the outbox: the name and a copy of its props.
AnalyticsEvent storedEvent(const QString& name, const nlohmann::ordered_json& props);

#define VELMORA_ENUM_NAMES(E, ...)                                                                 \
    template<> struct EnumNames<E> {                                                               \
        static constexpr const char* type = #E;                                                    \
        static constexpr const char* names[] = { __VA_ARGS__ };                                    \
    }
VELMORA_ENUM_NAMES(DurationBucket, "lt1m", "m1To5", "m5To15", "m15To30", "m30To60", "gt60m");
VELMORA_ENUM_NAMES(ExpiresBucket, "none", "d1", "d7", "d30", "gt30");
VELMORA_ENUM_NAMES(MaxViewsBucket, "none", "le10", "le100", "gt100");
VELMORA_ENUM_NAMES(TourId, "welcome", "browser", "discoverTip");
VELMORA_ENUM_NAMES(TourOutcome, "finished", "dismissed");
VELMORA_ENUM_NAMES(TutorialSurface, "card", "discover", "hero", "nudge");
VELMORA_ENUM_NAMES(TutorialOutcome, "completed", "dismissed");
VELMORA_ENUM_NAMES(HelpTab, "community", "library", "tutorial");
VELMORA_ENUM_NAMES(LibraryDoor, "home", "playbook");
VELMORA_ENUM_NAMES(
    HelpSource, "coachHome", "discover", "editor", "playbook", "playerHome", "settings", "teamHub");
VELMORA_ENUM_NAMES(FaqCategory, "gettingStarted", "editorTools", "timelineAnimation", "sharing",
    "templates", "cloudSync", "account");
VELMORA_ENUM_NAMES(DefaultEntryKind, "drill", "play", "rule");
VELMORA_ENUM_NAMES(LibrarySurface, "home", "library", "playbook");
VELMORA_ENUM_NAMES(
    StrategySource, "newPlay", "defaultContent", "duplicate", "import", "sandbox", "template");
VELMORA_ENUM_NAMES(EditorFeature, "branch", "frameMode", "perspective", "playback", "videoFollow",
    "videoPace", "visibilityPreset");
VELMORA_ENUM_NAMES(FeatureDetail, "create", "adjust", "on", "off");
VELMORA_ENUM_NAMES(TempoScope, "all", "frame");
VELMORA_ENUM_NAMES(ExportVideoFormat, "story", "landscape");
VELMORA_ENUM_NAMES(ShareModeKind, "cloudLink", "qrLocal");
VELMORA_ENUM_NAMES(ShareLinksFound, "none", "live", "ended");
VELMORA_ENUM_NAMES(
    ShareLinkAct, "copy", "offlineLink", "qrSaved", "regenerate", "share", "showAgain");
VELMORA_ENUM_NAMES(ShareLinkOrigin, "fresh", "again", "snapshot");
VELMORA_ENUM_NAMES(Outcome, "success", "failure");
VELMORA_ENUM_NAMES(ImportStage, "parse", "store", "other");
VELMORA_ENUM_NAMES(ClaimPromptOutcome, "shown", "dismissed", "accepted");
VELMORA_ENUM_NAMES(SignUpMethod, "email", "emailUpgrade");
VELMORA_ENUM_NAMES(SignInMethod, "password", "biometric");
VELMORA_ENUM_NAMES(SyncUnlockSource, "banner", "settings");
VELMORA_ENUM_NAMES(SyncUnlockStage, "prompted", "unlocked", "failed");
VELMORA_ENUM_NAMES(TeamInviteAct, "generated", "showAgain", "qrSaved", "shared");
VELMORA_ENUM_NAMES(TeamJoinOutcome, "success", "alreadyMember", "expired", "maxUses", "other");
VELMORA_ENUM_NAMES(ExerciseSessionSource, "studyCheck", "home", "planDetail");
VELMORA_ENUM_NAMES(SessionEntry, "cold", "deeplink", "resume");
VELMORA_ENUM_NAMES(SyncFailureState, "error", "conflict", "partial");
#undef VELMORA_ENUM_NAMES

} // namespace velmora::analytics
