/*
 * Builds analytics events and checks them against a fixed catalogue of event names and permitted
 * property keys. The event constructors pass a literal name and a small JSON object through
 * event() to the AnalyticsEvent base, turning enumeration values into text with wire and strings
 * with text. Construction checks nothing: isCatalogued tests the name and keys, and isWellFormed
 * adds the limits on values. A new event therefore needs both a constructor and a catalogue entry
 * that agree on the spelling. The lookup tables are function-local statics, built on first use and
 * not changed afterwards.
 */
#include "domain/analytics/analytics_events.h"

#include "core/json.h"

#include <QRegularExpression>

#include <map>

namespace velmora::analytics {

namespace {

struct CatalogueEntry {
    const char* name;
    // The keys an event may carry, not the ones it must carry: isCatalogued rejects a key outside
    // this set but accepts an event that lacks some of them.
    std::set<std::string> keys;
};

// The one list behind both catalogueIndex and catalogueNames. The index points at the `keys` sets
// inside these entries, so the vector must stay unchanged once built; a reallocation would leave
// those pointers dangling.
const std::vector<CatalogueEntry>& catalogue()
{
    static const std::vector<CatalogueEntry> entries {
        { "session_start", { "entry" } },
        { "session_end", { "duration_bucket" } },
        { "screen_view", { "screen" } },
        { "app_first_open", {} },
        { "consent_changed", { "analytics", "crash" } },
        { "role_chosen", { "role" } },
        { "activity_selected", { "activity" } },
        { "activity_skipped", {} },
        { "tour_started", { "tour" } },
        { "tour_step_view", { "tour", "index" } },
        { "tour_ended", { "tour", "outcome", "index" } },
        { "tutorial_card_shown", { "tutorial", "completed", "total" } },
        { "tutorial_card_open", { "tutorial" } },
        { "tutorial_card_dismissed", {} },
        { "tutorial_open", { "tutorial", "surface" } },
        { "tutorial_ended", { "tutorial", "outcome", "step" } },
        { "help_tab_view", { "tab", "from" } },
        { "help_faq_opened", { "question" } },
        { "help_centre_opened", { "source", "topic" } },
        { "library_item_viewed", { "kind", "activity" } },
        { "library_item_opened", { "kind", "activity", "surface" } },
        { "strategy_created", { "activity", "source" } },
        { "editor_opened", { "mode" } },
        { "template_used", { "starter" } },
        { "tool_selected", { "tool" } },
        { "object_added", { "type" } },
        { "editor_feature_used", { "feature", "detail" } },
        { "editor_menu_action", { "action" } },
        { "tempo_set", { "scope" } },
        { "export_video", { "format", "framed" } },
        { "share_dialog_open", { "mode", "links" } },
        { "share_mode_selected", { "mode" } },
        { "share_created",
            { "mode", "expires_bucket", "max_views_bucket", "allow_copy", "allow_edit" } },
        { "share_link_action", { "action", "link" } },
        { "import_attempt", { "kind", "link_type" } },
        { "import_result", { "kind", "outcome", "stage" } },
        { "deep_link_received", { "link_type" } },
        { "share_expired_view", { "surface" } },
        { "claim_prompt", { "outcome" } },
        { "sign_up_result", { "method", "outcome" } },
        { "sign_in", { "method" } },
        { "sync_unlock", { "source", "stage" } },
        { "team_created", {} },
        { "team_invite", { "action" } },
        { "team_join_result", { "outcome" } },
        { "study_opened", {} },
        { "study_item_completed", { "index" } },
        { "exercise_session", { "source", "count" } },
        { "exercise_answered", { "kind", "level", "outcome" } },
        { "sync_failed", { "state" } },
        { "share_retrieve_failed", { "error" } },
        { "community_report_sent", { "target", "category" } },
        { "community_user_blocked", {} },
        { "community_user_unblocked", {} },
        { "app_message_shown", { "slug", "kind", "surface" } },
        { "app_message_dismissed", { "slug", "kind", "surface", "reason" } },
        { "app_message_answered", { "slug", "option" } },
        { "app_message_cta_opened", { "slug", "kind" } },
        { "app_update_staged", { "from", "to" } },
        { "app_update_applied", { "from", "to" } },
        { "app_update_failed", { "stage" } },
    };
    return entries;
}

// Maps a name to the key set inside catalogue() without copying the set. If a name were listed
// twice, emplace would keep the first entry and ignore the second.
const std::map<QString, const std::set<std::string>*>& catalogueIndex()
{
    static const auto index = [] {
        std::map<QString, const std::set<std::string>*> map;
        for (const CatalogueEntry& entry : catalogue())
            map.emplace(QString::fromLatin1(entry.name), &entry.keys);
        return map;
    }();
    return index;
}

// The pattern is anchored, so just a text that is a UUID as a whole matches, with hex digits in
// either case. A UUID with a prefix or inside a longer text does not match.
bool isUuidText(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return pattern.match(text).hasMatch();
}

// Accepts booleans, integers and short strings. Fractions, null, arrays and nested objects fail.
// The limit of 64 counts UTF-16 units, as QString::size does, so a character outside the basic
// plane takes two of them.
bool valuePasses(const Json& value)
{
    if (value.is_boolean() || value.is_number_integer())
        return true;
    if (!value.is_string())
        return false;
    const QString text = toQString(value.get<std::string>());
    return text.size() <= 64 && !isUuidText(text);
}

// The shared step of the event constructors. The properties are moved into a shared constant
// object, so they cannot be altered through the event once it is built.
AnalyticsEvent event(const char* name, Json props = Json::object())
{
    // No map of its own: `props()` then gives the one shared empty map.
    if (props.empty())
        return { QString::fromLatin1(name), nullptr };
    return { QString::fromLatin1(name), std::make_shared<const Json>(std::move(props)) };
}

// Neither length nor content is checked here; a text that is too long or a bare UUID shows up
// first in isWellFormed.
Json text(const QString& value)
{
    return toJson(value);
}

// Puts an enumeration value into the properties as text rather than as its number, so reordering
// the enumerators does not change what an event carries.
template<typename E> Json wire(E value)
{
    return toJson(wireName(value));
}

} // namespace

// Puts an underscore before each ASCII capital and lowers it: "exportVideo" becomes
// "export_video". Neighbouring capitals are split one by one, so "zoomHD" gives "zoom_h_d", and a
// leading capital gives a leading underscore. Digits and other characters pass unchanged, which is
// why names such as "lt1m" need the exception table in wireName. The reserve leaves room for four
// underscores before the string has to grow.
QString snakeCase(QStringView declaredName)
{
    QString out;
    out.reserve(declaredName.size() + 4);
    for (const QChar c : declaredName) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            out += QLatin1Char('_');
            out += QChar(c.unicode() + ('a' - 'A'));
        } else {
            out += c;
        }
    }
    return out;
}

// Gives the text an enumerator is reported under. The result follows the declared spelling, so
// renaming an enumerator changes the reported text unless a row in the table maps the new name to
// the old text.
QString wireName(const char* enumeration, const char* declaredName)
{
    struct Exception {
        const char* enumeration;
        const char* value;
        const char* wire;
    };
    // Holds the values whose reported text snakeCase would not produce: "m1To5" would become
    // "m1_to5" instead of "m1_5", and "gt30" would stay "gt30" instead of "gt_30". The
    // enumeration's name is part of the match, so another enumeration can use the same value name
    // without being affected.
    static constexpr Exception exceptions[] = {
        { "StrategySource", "newPlay", "new" },
        { "StrategySource", "defaultContent", "default" },
        { "DurationBucket", "lt1m", "lt_1m" },
        { "DurationBucket", "m1To5", "m1_5" },
        { "DurationBucket", "m5To15", "m5_15" },
        { "DurationBucket", "m15To30", "m15_30" },
        { "DurationBucket", "m30To60", "m30_60" },
        { "DurationBucket", "gt60m", "gt_60m" },
        { "ExpiresBucket", "gt30", "gt_30" },
        { "MaxViewsBucket", "le10", "le_10" },
        { "MaxViewsBucket", "le100", "le_100" },
        { "MaxViewsBucket", "gt100", "gt_100" },
    };
    for (const Exception& e : exceptions) {
        if (qstrcmp(e.enumeration, enumeration) == 0 && qstrcmp(e.value, declaredName) == 0)
            return QString::fromLatin1(e.wire);
    }
    return snakeCase(QString::fromLatin1(declaredName));
}

// The division drops the fraction and the upper bounds are exclusive: 59,999,999 microseconds are
// 0 minutes and give lt1m, while exactly 5 minutes give m5To15. A negative duration lands in lt1m.
DurationBucket SessionRules::bucket(int64_t microseconds)
{
    const int64_t minutes = microseconds / 60'000'000;
    if (minutes < 1)
        return DurationBucket::lt1m;
    if (minutes < 5)
        return DurationBucket::m1To5;
    if (minutes < 15)
        return DurationBucket::m5To15;
    if (minutes < 30)
        return DurationBucket::m15To30;
    if (minutes < 60)
        return DurationBucket::m30To60;
    return DurationBucket::gt60m;
}

// No lifetime gives `none`. Whole days are counted with the fraction dropped and the limits are
// inclusive, so 1 day and 23 hours still give d1, 7 days and 12 hours give d7, and gt30 starts at
// 31 full days. A zero or negative lifetime also gives d1.
ExpiresBucket bucketExpiry(std::optional<int64_t> lifetimeMicroseconds)
{
    if (!lifetimeMicroseconds)
        return ExpiresBucket::none;
    const int64_t days = *lifetimeMicroseconds / 86'400'000'000;
    if (days <= 1)
        return ExpiresBucket::d1;
    if (days <= 7)
        return ExpiresBucket::d7;
    if (days > 30)
        return ExpiresBucket::gt30;
    return ExpiresBucket::d30;
}

// No limit gives `none`, which differs from a limit of zero: that falls into le10. The bounds are
// inclusive, so 10 gives le10, 11 gives le100 and 101 gives gt100.
MaxViewsBucket bucketMaxViews(std::optional<int64_t> maxViews)
{
    if (!maxViews)
        return MaxViewsBucket::none;
    if (*maxViews <= 10)
        return MaxViewsBucket::le10;
    if (*maxViews <= 100)
        return MaxViewsBucket::le100;
    return MaxViewsBucket::gt100;
}

// A null result means the name is unknown; a pointer to an empty set means the event is known but
// may carry no properties. Callers have to keep the two apart. The pointer refers to static data
// and is not the caller's to delete.
const std::set<std::string>* catalogueKeys(const QString& name)
{
    const auto& index = catalogueIndex();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// The names keep the order of the catalogue, unlike catalogueIndex, which sorts them.
const std::vector<QString>& catalogueNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        for (const CatalogueEntry& entry : catalogue())
            out.push_back(QString::fromLatin1(entry.name));
        return out;
    }();
    return names;
}

// Checks the name and keys but not the values. A "tour_ended" event without "index" passes, while
// one with an additional "screen" key fails.
bool isCatalogued(const AnalyticsEvent& event)
{
    const std::set<std::string>* keys = catalogueKeys(event.name);
    if (!keys)
        return false;
    const Json& props = event.props();
    // Matters for events from storedEvent, whose properties can be any JSON value; the loop below
    // needs an object, because it.key() throws on an array iterator.
    if (!props.is_object())
        return false;
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (!keys->contains(it.key()))
            return false;
    }
    return true;
}

// The catalogue check has to come first: it ensures that the properties are an object, so the loop
// below visits the member values. A single value that valuePasses refuses, such as a text of 65
// characters, fails the whole event.
bool isWellFormed(const AnalyticsEvent& event)
{
    if (!isCatalogued(event))
        return false;
    for (const Json& value : event.props()) {
        if (!valuePasses(value))
            return false;
    }
    return true;
}

// Both placeholders are filled by one arg call, so a "%1" or "%2" inside the name or the JSON is
// printed as it is and not substituted again.
QString toString(const AnalyticsEvent& event)
{
    return QStringLiteral("AnalyticsEvent(%1 %2)")
        .arg(event.name, toQString(dumpJson(event.props())));
}

// Makes an event from a name and properties known just at run time. Nothing is validated, so an
// unknown name or a wrong key is kept until isWellFormed or isCatalogued is asked. Unlike event(),
// it allocates an object of its own even for empty properties.
AnalyticsEvent storedEvent(const QString& name, const Json& props)
{
    return { name, std::make_shared<const Json>(props) };
}

// As in the constructors below, the name and key literals must match a catalogue entry letter for
// letter. The compiler does not compare them; a typo shows up when isCatalogued returns false.
SessionStart::SessionStart(SessionEntry entry)
    : AnalyticsEvent(event("session_start", { { "entry", wire(entry) } }))
{
}
SessionEnd::SessionEnd(DurationBucket bucket)
    : AnalyticsEvent(event("session_end", { { "duration_bucket", wire(bucket) } }))
{
}
ScreenView::ScreenView(const QString& screen)
    : AnalyticsEvent(event("screen_view", { { "screen", text(screen) } }))
{
}
AppFirstOpen::AppFirstOpen()
    : AnalyticsEvent(event("app_first_open"))
{
}
// "analytics" is fixed to true, so this event cannot express that analytics was declined; only the
// crash choice varies.
ConsentChanged::ConsentChanged(bool crash)
    : AnalyticsEvent(event("consent_changed", { { "analytics", true }, { "crash", crash } }))
{
}
RoleChosen::RoleChosen(const QString& role)
    : AnalyticsEvent(event("role_chosen", { { "role", text(role) } }))
{
}
ActivitySelected::ActivitySelected(const QString& activity)
    : AnalyticsEvent(event("activity_selected", { { "activity", text(activity) } }))
{
}
ActivitySkipped::ActivitySkipped()
    : AnalyticsEvent(event("activity_skipped"))
{
}
TourStarted::TourStarted(TourId tour)
    : AnalyticsEvent(event("tour_started", { { "tour", wire(tour) } }))
{
}
TourStepView::TourStepView(TourId tour, int64_t index)
    : AnalyticsEvent(event("tour_step_view", { { "tour", wire(tour) }, { "index", index } }))
{
}
// Shares the "tour" and "index" keys with TourStepView, so both events describe a position in the
// same terms, and adds the outcome.
TourEnded::TourEnded(TourId tour, TourOutcome outcome, int64_t index)
    : AnalyticsEvent(event(
        "tour_ended", { { "tour", wire(tour) }, { "outcome", wire(outcome) }, { "index", index } }))
{
}
TutorialCardShown::TutorialCardShown(const QString& tutorial, int64_t completed, int64_t total)
    : AnalyticsEvent(event("tutorial_card_shown",
        { { "tutorial", text(tutorial) }, { "completed", completed }, { "total", total } }))
{
}
TutorialCardOpen::TutorialCardOpen(const QString& tutorial)
    : AnalyticsEvent(event("tutorial_card_open", { { "tutorial", text(tutorial) } }))
{
}
TutorialCardDismissed::TutorialCardDismissed()
    : AnalyticsEvent(event("tutorial_card_dismissed"))
{
}
TutorialOpen::TutorialOpen(const QString& tutorial, TutorialSurface surface)
    : AnalyticsEvent(
        event("tutorial_open", { { "tutorial", text(tutorial) }, { "surface", wire(surface) } }))
{
}
TutorialEnded::TutorialEnded(const QString& tutorial, TutorialOutcome outcome, int64_t step)
    : AnalyticsEvent(event("tutorial_ended",
        { { "tutorial", text(tutorial) }, { "outcome", wire(outcome) }, { "step", step } }))
{
}
namespace {
// The props of a required enumeration value and an optional one whose absence leaves its key out.
template<typename E, typename O>
Json withOptional(const char* key, E value, const char* optionalKey, const std::optional<O>& option)
{
    Json props { { key, wire(value) } };
    // An absent option leaves no key at all rather than a null value, since valuePasses refuses
    // null and isWellFormed would then reject the event. The catalogue check accepts the missing
    // key.
    if (option)
        props[optionalKey] = wire(*option);
    return props;
}
} // namespace
// With no `from`, the properties hold just "tab".
HelpTabView::HelpTabView(HelpTab tab, std::optional<LibraryDoor> from)
    : AnalyticsEvent(event("help_tab_view", withOptional("tab", tab, "from", from)))
{
}
// `question` is subject to the limit of 64 units, so a longer wording makes the event fail
// isWellFormed.
HelpFaqOpened::HelpFaqOpened(const QString& question)
    : AnalyticsEvent(event("help_faq_opened", { { "question", text(question) } }))
{
}
HelpCentreOpened::HelpCentreOpened(HelpSource source, std::optional<FaqCategory> topic)
    : AnalyticsEvent(event("help_centre_opened", withOptional("source", source, "topic", topic)))
{
}
LibraryItemViewed::LibraryItemViewed(DefaultEntryKind kind, const QString& activity)
    : AnalyticsEvent(
        event("library_item_viewed", { { "kind", wire(kind) }, { "activity", text(activity) } }))
{
}
LibraryItemOpened::LibraryItemOpened(
    DefaultEntryKind kind, const QString& activity, LibrarySurface surface)
    : AnalyticsEvent(event("library_item_opened",
        { { "kind", wire(kind) }, { "activity", text(activity) }, { "surface", wire(surface) } }))
{
}
// The source is one of the values with a spelling of its own: the table in wireName maps
// StrategySource's "newPlay" to "new" and "defaultContent" to "default".
StrategyCreated::StrategyCreated(const QString& activity, StrategySource source)
    : AnalyticsEvent(
        event("strategy_created", { { "activity", text(activity) }, { "source", wire(source) } }))
{
}
EditorOpened::EditorOpened(const QString& mode)
    : AnalyticsEvent(event("editor_opened", { { "mode", text(mode) } }))
{
}
TemplateUsed::TemplateUsed(bool starter)
    : AnalyticsEvent(event("template_used", { { "starter", starter } }))
{
}
ToolSelected::ToolSelected(const QString& tool)
    : AnalyticsEvent(event("tool_selected", { { "tool", text(tool) } }))
{
}
ObjectAdded::ObjectAdded(const QString& type)
    : AnalyticsEvent(event("object_added", { { "type", text(type) } }))
{
}
EditorFeatureUsed::EditorFeatureUsed(EditorFeature feature, std::optional<FeatureDetail> detail)
    : AnalyticsEvent(
        event("editor_feature_used", withOptional("feature", feature, "detail", detail)))
{
}
EditorMenuAction::EditorMenuAction(const QString& action)
    : AnalyticsEvent(event("editor_menu_action", { { "action", text(action) } }))
{
}
// Filters menu actions by a fixed list, so an id outside it yields no event. The comparison is
// exact, including case, and the id is reported unchanged. The constructor itself does not consult
// the list, so go through this function when the id may be any menu action.
std::optional<EditorMenuAction> EditorMenuAction::tryFrom(const QString& actionId)
{
    // A new menu action stays unreported until its id is added here; the catalogue restricts the
    // key "action" but not its values.
    static const std::set<QString> reported { QStringLiteral("undo"), QStringLiteral("redo"),
        QStringLiteral("share"), QStringLiteral("export_video"),
        QStringLiteral("publish_community"), QStringLiteral("share_to_team"),
        QStringLiteral("update_team_share"), QStringLiteral("set_viewer_frame"),
        QStringLiteral("clear_viewer_frame"), QStringLiteral("needs_clarification"),
        QStringLiteral("export_json"), QStringLiteral("zoom_fit"), QStringLiteral("zoom_100"),
        QStringLiteral("duplicate"), QStringLiteral("properties"), QStringLiteral("settings"),
        QStringLiteral("shortcuts"), QStringLiteral("help"), QStringLiteral("save_to_playbook"),
        QStringLiteral("link_video"), QStringLiteral("presentation_mode") };
    if (!reported.contains(actionId))
        return std::nullopt;
    return EditorMenuAction(actionId);
}
TempoSet::TempoSet(TempoScope scope)
    : AnalyticsEvent(event("tempo_set", { { "scope", wire(scope) } }))
{
}
ExportVideo::ExportVideo(ExportVideoFormat format, bool framed)
    : AnalyticsEvent(event("export_video", { { "format", wire(format) }, { "framed", framed } }))
{
}
ShareDialogOpen::ShareDialogOpen(ShareModeKind mode, std::optional<ShareLinksFound> links)
    : AnalyticsEvent(event("share_dialog_open", withOptional("mode", mode, "links", links)))
{
}
ShareModeSelected::ShareModeSelected(ShareModeKind mode)
    : AnalyticsEvent(event("share_mode_selected", { { "mode", wire(mode) } }))
{
}
// The mode is always "cloud_link". Lifetime and view limit arrive as buckets, so the event does
// not hold the exact numbers: by bucketExpiry and bucketMaxViews, 3 days and 50 views are d7 and
// le100.
ShareCreated::ShareCreated(
    ExpiresBucket expires, MaxViewsBucket maxViews, bool allowCopy, bool allowEdit)
    : AnalyticsEvent(event("share_created",
        { { "mode", "cloud_link" }, { "expires_bucket", wire(expires) },
            { "max_views_bucket", wire(maxViews) }, { "allow_copy", allowCopy },
            { "allow_edit", allowEdit } }))
{
}
ShareLinkAction::ShareLinkAction(ShareLinkAct action, std::optional<ShareLinkOrigin> link)
    : AnalyticsEvent(event("share_link_action", withOptional("action", action, "link", link)))
{
}
// The kind is always "deeplink", here and in ImportResult, so the two events can be matched on it.
// The link type is carried by the attempt alone.
ImportAttempt::ImportAttempt(const QString& linkType)
    : AnalyticsEvent(
        event("import_attempt", { { "kind", "deeplink" }, { "link_type", text(linkType) } }))
{
}
ImportResult::ImportResult(Outcome outcome, ImportStage stage)
    : AnalyticsEvent(event("import_result",
        { { "kind", "deeplink" }, { "outcome", wire(outcome) }, { "stage", wire(stage) } }))
{
}
DeepLinkReceived::DeepLinkReceived(const QString& linkType)
    : AnalyticsEvent(event("deep_link_received", { { "link_type", text(linkType) } }))
{
}
// "surface" is a constant here, whereas TutorialOpen and LibraryItemOpened fill the same key from
// an enumeration.
ShareExpiredView::ShareExpiredView()
    : AnalyticsEvent(event("share_expired_view", { { "surface", "app" } }))
{
}
ClaimPrompt::ClaimPrompt(ClaimPromptOutcome outcome)
    : AnalyticsEvent(event("claim_prompt", { { "outcome", wire(outcome) } }))
{
}
SignUpResult::SignUpResult(SignUpMethod method, Outcome outcome)
    : AnalyticsEvent(
        event("sign_up_result", { { "method", wire(method) }, { "outcome", wire(outcome) } }))
{
}
SignIn::SignIn(SignInMethod method)
    : AnalyticsEvent(event("sign_in", { { "method", wire(method) } }))
{
}
SyncUnlock::SyncUnlock(SyncUnlockSource source, SyncUnlockStage stage)
    : AnalyticsEvent(event("sync_unlock", { { "source", wire(source) }, { "stage", wire(stage) } }))
{
}
TeamCreated::TeamCreated()
    : AnalyticsEvent(event("team_created"))
{
}
TeamInvite::TeamInvite(TeamInviteAct action)
    : AnalyticsEvent(event("team_invite", { { "action", wire(action) } }))
{
}
// The type is called an attempt, but the event is reported as "team_join_result"; search for the
// literal, not the type name, when following it.
TeamJoinAttempt::TeamJoinAttempt(TeamJoinOutcome outcome)
    : AnalyticsEvent(event("team_join_result", { { "outcome", wire(outcome) } }))
{
}
StudyOpened::StudyOpened()
    : AnalyticsEvent(event("study_opened"))
{
}
StudyItemCompleted::StudyItemCompleted(int64_t index)
    : AnalyticsEvent(event("study_item_completed", { { "index", index } }))
{
}
// Reported as "exercise_session", without the "started" of the type name.
ExerciseSessionStarted::ExerciseSessionStarted(ExerciseSessionSource source, int64_t count)
    : AnalyticsEvent(event("exercise_session", { { "source", wire(source) }, { "count", count } }))
{
}
// The outcome is plain text here, while the tour, tutorial and import events take an enumeration.
// It does not pass through wireName, so the caller must supply the final spelling.
ExerciseAnswered::ExerciseAnswered(const QString& kind, int64_t level, const QString& outcome)
    : AnalyticsEvent(event("exercise_answered",
        { { "kind", text(kind) }, { "level", level }, { "outcome", text(outcome) } }))
{
}
SyncFailed::SyncFailed(SyncFailureState state)
    : AnalyticsEvent(event("sync_failed", { { "state", wire(state) } }))
{
}
// `error` must be a short code: a message of more than 64 units would make the event fail
// isWellFormed.
ShareRetrieveFailed::ShareRetrieveFailed(const QString& error)
    : AnalyticsEvent(event("share_retrieve_failed", { { "error", text(error) } }))
{
}
CommunityReportSent::CommunityReportSent(const QString& target, const QString& category)
    : AnalyticsEvent(event(
        "community_report_sent", { { "target", text(target) }, { "category", text(category) } }))
{
}
CommunityUserBlocked::CommunityUserBlocked()
    : AnalyticsEvent(event("community_user_blocked"))
{
}
CommunityUserUnblocked::CommunityUserUnblocked()
    : AnalyticsEvent(event("community_user_unblocked"))
{
}
AppMessageShown::AppMessageShown(const QString& slug, const QString& kind, const QString& surface)
    : AnalyticsEvent(event("app_message_shown",
        { { "slug", text(slug) }, { "kind", text(kind) }, { "surface", text(surface) } }))
{
}
// Carries the same three keys as AppMessageShown plus the reason, so a dismissal can be set
// against the display it ended.
AppMessageDismissed::AppMessageDismissed(
    const QString& slug, const QString& kind, const QString& surface, const QString& reason)
    : AnalyticsEvent(event("app_message_dismissed",
        { { "slug", text(slug) }, { "kind", text(kind) }, { "surface", text(surface) },
            { "reason", text(reason) } }))
{
}
// The answer is reported as a number, not as the wording of the option.
AppMessageAnswered::AppMessageAnswered(const QString& slug, int64_t option)
    : AnalyticsEvent(
        event("app_message_answered", { { "slug", text(slug) }, { "option", option } }))
{
}
AppMessageCtaOpened::AppMessageCtaOpened(const QString& slug, const QString& kind)
    : AnalyticsEvent(
        event("app_message_cta_opened", { { "slug", text(slug) }, { "kind", text(kind) } }))
{
}
AppUpdateStaged::AppUpdateStaged(const QString& from, const QString& to)
    : AnalyticsEvent(event("app_update_staged", { { "from", text(from) }, { "to", text(to) } }))
{
}
AppUpdateApplied::AppUpdateApplied(const QString& from, const QString& to)
    : AnalyticsEvent(event("app_update_applied", { { "from", text(from) }, { "to", text(to) } }))
{
}
// The stage is free text, unlike the enumerated stages of ImportResult and SyncUnlock, so a
// misspelt stage still passes isWellFormed.
AppUpdateFailed::AppUpdateFailed(const QString& stage)
    : AnalyticsEvent(event("app_update_failed", { { "stage", text(stage) } }))
{
}

} // namespace velmora::analytics
