/*
 * Pins the analytics catalogue: which event names exist, which keys each may carry, how
 * enumeration values are spelled on the wire and which values are accepted. An event class turns
 * its arguments into a name and a map of props; isCatalogued then judges names and keys, and
 * isWellFormed the values as well. The tables here are written out by hand and not derived from
 * the code under test, so any change to a name, a key or a bucket limit has to be made in both
 * places. The bucket tests cover the step before that, where exact durations and counts become
 * coarse labels.
 */
#include "domain/analytics/analytics_events.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"

namespace velmora::analytics {
namespace {

// Joins the allowed keys with commas in the order the catalogue holds them. An unknown name gives
// "(none)" and a known event without keys gives an empty text, so the two cases cannot be
// confused: "team_created" yields "", "made_up" would yield "(none)".
std::string keysOf(const QString& name)
{
    const auto* keys = catalogueKeys(name);
    if (!keys)
        return "(none)";
    std::string out;
    // The comma goes in front of each key but the first, which is recognised by the output still
    // being empty.
    for (const std::string& key : *keys)
        out += (out.empty() ? "" : ",") + key;
    return out;
}

// Names are compared by position, so the order of the catalogue is fixed along with its contents.
// A new event has to be entered at the same place in this table, and both counts below raised.
TEST(AnalyticsCatalogue, SixtyOneWireNamesWithTheirKeySets)
{
    // Key sets sorted by name; optional keys included.
    const std::pair<const char*, const char*> expected[] = {
        { "session_start", "entry" },
        { "session_end", "duration_bucket" },
        { "screen_view", "screen" },
        { "app_first_open", "" },
        { "consent_changed", "analytics,crash" },
        { "role_chosen", "role" },
        { "activity_selected", "activity" },
        { "activity_skipped", "" },
        { "tour_started", "tour" },
        { "tour_step_view", "index,tour" },
        { "tour_ended", "index,outcome,tour" },
        { "tutorial_card_shown", "completed,total,tutorial" },
        { "tutorial_card_open", "tutorial" },
        { "tutorial_card_dismissed", "" },
        { "tutorial_open", "surface,tutorial" },
        { "tutorial_ended", "outcome,step,tutorial" },
        { "help_tab_view", "from,tab" },
        { "help_faq_opened", "question" },
        { "help_centre_opened", "source,topic" },
        { "library_item_viewed", "activity,kind" },
        { "library_item_opened", "activity,kind,surface" },
        { "strategy_created", "activity,source" },
        { "editor_opened", "mode" },
        { "template_used", "starter" },
        { "tool_selected", "tool" },
        { "object_added", "type" },
        { "editor_feature_used", "detail,feature" },
        { "editor_menu_action", "action" },
        { "tempo_set", "scope" },
        { "export_video", "format,framed" },
        { "share_dialog_open", "links,mode" },
        { "share_mode_selected", "mode" },
        { "share_created", "allow_copy,allow_edit,expires_bucket,max_views_bucket,mode" },
        { "share_link_action", "action,link" },
        { "import_attempt", "kind,link_type" },
        { "import_result", "kind,outcome,stage" },
        { "deep_link_received", "link_type" },
        { "share_expired_view", "surface" },
        { "claim_prompt", "outcome" },
        { "sign_up_result", "method,outcome" },
        { "sign_in", "method" },
        { "sync_unlock", "source,stage" },
        { "team_created", "" },
        { "team_invite", "action" },
        { "team_join_result", "outcome" },
        { "study_opened", "" },
        { "study_item_completed", "index" },
        { "exercise_session", "count,source" },
        { "exercise_answered", "kind,level,outcome" },
        { "sync_failed", "state" },
        { "share_retrieve_failed", "error" },
        { "community_report_sent", "category,target" },
        { "community_user_blocked", "" },
        { "community_user_unblocked", "" },
        { "app_message_shown", "kind,slug,surface" },
        { "app_message_dismissed", "kind,reason,slug,surface" },
        { "app_message_answered", "option,slug" },
        { "app_message_cta_opened", "kind,slug" },
        { "app_update_staged", "from,to" },
        { "app_update_applied", "from,to" },
        { "app_update_failed", "stage" },
    };
    // Both sizes are asserted before the loop, since it reads the two lists with one index and a
    // shorter catalogue would be read past its end.
    ASSERT_EQ(catalogueNames().size(), 61u);
    ASSERT_EQ(std::size(expected), 61u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(catalogueNames()[i], QString::fromLatin1(expected[i].first));
        EXPECT_EQ(keysOf(QString::fromLatin1(expected[i].first)), expected[i].second);
    }
    // The class is called TeamJoinAttempt but sends "team_join_result"; the name that would follow
    // from the class is not in the catalogue.
    EXPECT_EQ(catalogueKeys(QStringLiteral("team_join_attempt")), nullptr);
}

// Without an exception the enumerator's name is put into snake case: discoverTip becomes
// "discover_tip". Exceptions cover names the rule would not produce, such as newPlay, which goes
// out as "new", or gt30, which has no capital to split at and still becomes "gt_30" for
// ExpiresBucket. d7 has neither a capital nor an exception and stays as it is.
TEST(AnalyticsCatalogue, WireNamesTakeTheExceptionsFirstThenTheSnakeRule)
{
    const std::pair<QString, const char*> cases[] = {
        { wireName(TourId::discoverTip), "discover_tip" },
        { wireName(ShareModeKind::qrLocal), "qr_local" },
        { wireName(StrategySource::newPlay), "new" },
        { wireName(StrategySource::defaultContent), "default" },
        { wireName(StrategySource::templateCopy), "template" },
        { wireName(DurationBucket::lt1m), "lt_1m" },
        { wireName(DurationBucket::m1To5), "m1_5" },
        { wireName(DurationBucket::m5To15), "m5_15" },
        { wireName(DurationBucket::m15To30), "m15_30" },
        { wireName(DurationBucket::m30To60), "m30_60" },
        { wireName(DurationBucket::gt60m), "gt_60m" },
        { wireName(ExpiresBucket::gt30), "gt_30" },
        { wireName(ExpiresBucket::d7), "d7" },
        { wireName(MaxViewsBucket::le10), "le_10" },
        { wireName(MaxViewsBucket::le100), "le_100" },
        { wireName(MaxViewsBucket::gt100), "gt_100" },
        { wireName(HelpSource::teamHub), "team_hub" },
        { wireName(FaqCategory::timelineAnimation), "timeline_animation" },
        { wireName(TeamJoinOutcome::alreadyMember), "already_member" },
        { wireName(SignUpMethod::emailUpgrade), "email_upgrade" },
        { wireName(EditorFeature::frameMode), "frame_mode" },
        { wireName(ExerciseSessionSource::planDetail), "plan_detail" },
        // The exceptions belong to their enumeration only.
        { wireName("TourId", "gt30"), "gt30" },
    };
    for (const auto& [actual, wire] : cases)
        EXPECT_EQ(actual, QString::fromLatin1(wire));
}

// Tries one value after another in the "screen" prop of an otherwise valid event, so a differing
// result can come only from the value.
TEST(AnalyticsCatalogue, ValueRules)
{
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    struct Case {
        const char* what;
        Json value;
        bool wellFormed;
    };
    // Texts may have up to 64 units, counted in UTF-16 and not in bytes: 64 times U+00E9 takes 128
    // bytes in UTF-8 and still passes. A text that is exactly a UUID is refused in either case of
    // letters, but one more character on either side, even a newline, makes it an ordinary text.
    // Of the other JSON types, integers and booleans pass, while floats, lists, maps and null do
    // not.
    const Case cases[] = {
        { "64 units", std::string(64, 'a'), true },
        { "65 units", std::string(65, 'a'), false },
        { "64 units beyond ASCII", QString(64, QChar(0x00e9)).toStdString(), true },
        { "a lower-case UUID", uuid.toStdString(), false },
        { "an upper-case UUID", uuid.toUpper().toStdString(), false },
        { "a UUID and one more before", ("x" + uuid).toStdString(), true },
        { "a UUID and one more after", (uuid + "x").toStdString(), true },
        { "a UUID and a newline", (uuid + "\n").toStdString(), true },
        { "an integer", 42, true },
        { "a boolean", true, true },
        { "a float", 1.5, false },
        { "a list", Json::array({ 1 }), false },
        { "a map", Json::object(), false },
        { "null", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // storedEvent takes the name and props as given, without refusing anything, which is what
        // lets a bad value reach the two checks. isCatalogued is true for every case here because
        // it looks at the name and keys, not at the value.
        const AnalyticsEvent event
            = storedEvent(QStringLiteral("screen_view"), Json { { "screen", c.value } });
        EXPECT_TRUE(isCatalogued(event));
        EXPECT_EQ(isWellFormed(event), c.wellFormed);
    }
    // "x" is not among the keys of help_tab_view, which are "from" and "tab", so the event is not
    // catalogued although both of its values are of allowed types.
    const AnalyticsEvent extra
        = storedEvent(QStringLiteral("help_tab_view"), Json { { "tab", "library" }, { "x", 1 } });
    EXPECT_FALSE(isCatalogued(extra));
    // "from" is optional: an event without it is well formed, and its props hold no such key.
    EXPECT_TRUE(isWellFormed(HelpTabView(HelpTab::library)));
    EXPECT_EQ(HelpTabView(HelpTab::library).props(), (Json { { "tab", "library" } }));
    // An unknown name is enough to make an event malformed, even with no props to object to.
    EXPECT_FALSE(isWellFormed(storedEvent(QStringLiteral("made_up"), Json::object())));
    EXPECT_EQ(toString(ToolSelected(QStringLiteral("pen"))),
        QStringLiteral("AnalyticsEvent(tool_selected {\"tool\":\"pen\"})"));
}

TEST(AnalyticsCatalogue, Buckets)
{
    // Durations and lifetimes are passed in microseconds, so every unit here builds on that.
    constexpr int64_t second = 1'000'000;
    constexpr int64_t minute = 60 * second;
    constexpr int64_t hour = 60 * minute;
    constexpr int64_t day = 24 * hour;
    // The lower limit belongs to the bucket: exactly 1 minute is "m1_5", 5 minutes "m5_15", 15
    // minutes "m15_30" and 60 minutes "gt_60m". Nothing is rounded up, so 59.9 s is still "lt_1m"
    // and 59 min 59 s still "m30_60". A negative duration, as a clock set back can give, falls
    // into the lowest bucket.
    const std::pair<int64_t, const char*> durations[]
        = { { 59 * minute + 59 * second, "m30_60" }, { 60 * minute, "gt_60m" },
              { 59'900'000, "lt_1m" }, { -5 * minute, "lt_1m" }, { minute, "m1_5" },
              { 5 * minute, "m5_15" }, { 15 * minute, "m15_30" }, { 29 * minute, "m15_30" } };
    for (const auto& [us, wire] : durations)
        EXPECT_EQ(wireName(SessionRules::bucket(us)), QString::fromLatin1(wire)) << us;
    // Lifetimes count in whole days, with the rest dropped: 36 hours are 1 day, 7 days 23 hours
    // are 7, and 30 days 23 hours are still 30, hence "d30". From 31 full days on it is "gt_30". 8
    // days are past "d7" and go to the next bucket up, "d30". No expiry at all is "none".
    const std::pair<std::optional<int64_t>, const char*> lifetimes[]
        = { { 36 * hour, "d1" }, { 7 * day + 23 * hour, "d7" }, { 30 * day + 23 * hour, "d30" },
              { 31 * day, "gt_30" }, { std::nullopt, "none" }, { 8 * day, "d30" } };
    for (const auto& [us, wire] : lifetimes)
        EXPECT_EQ(wireName(bucketExpiry(us)), QString::fromLatin1(wire));
    // Here the upper limit belongs to the bucket: 10 views are "le_10", 11 and 100 are "le_100",
    // 101 is "gt_100". No limit is "none".
    const std::pair<std::optional<int64_t>, const char*> views[] = { { 10, "le_10" },
        { 11, "le_100" }, { 100, "le_100" }, { 101, "gt_100" }, { std::nullopt, "none" } };
    for (const auto& [n, wire] : views)
        EXPECT_EQ(wireName(bucketMaxViews(n)), QString::fromLatin1(wire));
}

// tryFrom gives an event only for an id of the fixed set, and reports that id unchanged as
// "action". A menu entry added elsewhere stays unreported until the set and this list both have
// it.
TEST(AnalyticsCatalogue, EditorMenuActionsOfTheFixedSetOnly)
{
    int reported = 0;
    for (const char* id :
        { "undo", "redo", "share", "export_video", "publish_community", "share_to_team",
            "update_team_share", "set_viewer_frame", "clear_viewer_frame", "needs_clarification",
            "export_json", "zoom_fit", "zoom_100", "duplicate", "properties", "settings",
            "shortcuts", "help", "save_to_playbook", "link_video", "presentation_mode" }) {
        const auto event = EditorMenuAction::tryFrom(QString::fromLatin1(id));
        // An ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(event) << id;
        EXPECT_TRUE(isWellFormed(*event));
        EXPECT_EQ(event->props()["action"], id);
        ++reported;
    }
    EXPECT_EQ(reported, 21);
    // The match is exact and heeds case, so "Undo" is refused although "undo" is in the set. An
    // empty id gives no event either.
    for (const char* id : { "", "delete", "Undo", "zoom_200" })
        EXPECT_FALSE(EditorMenuAction::tryFrom(QString::fromLatin1(id))) << id;
}

// Builds each event class with plausible arguments. A new class needs an entry in this list, or
// the count of names at the end falls short.
TEST(AnalyticsCatalogue, EveryEventClassBuildsAWellFormedEvent)
{
    const QString t = QStringLiteral("rugby");
    // The vector holds plain AnalyticsEvent values, so the checks below see only the name and
    // props that each class hands on.
    const std::vector<AnalyticsEvent> events { SessionStart(SessionEntry::resume),
        SessionEnd(DurationBucket::gt60m), ScreenView(QStringLiteral("home")), AppFirstOpen(),
        ConsentChanged(false), RoleChosen(QStringLiteral("coach")), ActivitySelected(t),
        ActivitySkipped(), TourStarted(TourId::browser), TourStepView(TourId::welcome, 2),
        TourEnded(TourId::discoverTip, TourOutcome::dismissed, 1),
        TutorialCardShown(QStringLiteral("basics"), 1, 4),
        TutorialCardOpen(QStringLiteral("basics")), TutorialCardDismissed(),
        TutorialOpen(QStringLiteral("basics"), TutorialSurface::nudge),
        TutorialEnded(QStringLiteral("basics"), TutorialOutcome::completed, 3),
        HelpTabView(HelpTab::tutorial, LibraryDoor::playbook),
        HelpFaqOpened(QStringLiteral("undo_redo")),
        HelpCentreOpened(HelpSource::playerHome, FaqCategory::cloudSync),
        LibraryItemViewed(DefaultEntryKind::drill, t),
        LibraryItemOpened(DefaultEntryKind::rule, t, LibrarySurface::playbook),
        StrategyCreated(t, StrategySource::defaultContent),
        EditorOpened(QStringLiteral("loadTemplate")), TemplateUsed(true),
        ToolSelected(QStringLiteral("arrow")), ObjectAdded(QStringLiteral("areaHighlight")),
        EditorFeatureUsed(EditorFeature::videoPace, FeatureDetail::off),
        *EditorMenuAction::tryFrom(QStringLiteral("undo")), TempoSet(TempoScope::frame),
        ExportVideo(ExportVideoFormat::story, true),
        ShareDialogOpen(ShareModeKind::qrLocal, ShareLinksFound::ended),
        ShareModeSelected(ShareModeKind::cloudLink),
        ShareCreated(ExpiresBucket::gt30, MaxViewsBucket::none, true, false),
        ShareLinkAction(ShareLinkAct::offlineLink, ShareLinkOrigin::snapshot),
        ImportAttempt(QStringLiteral("unparseable")),
        ImportResult(Outcome::failure, ImportStage::parse),
        DeepLinkReceived(QStringLiteral("team-join")), ShareExpiredView(),
        ClaimPrompt(ClaimPromptOutcome::accepted),
        SignUpResult(SignUpMethod::emailUpgrade, Outcome::success), SignIn(SignInMethod::biometric),
        SyncUnlock(SyncUnlockSource::settings, SyncUnlockStage::failed), TeamCreated(),
        TeamInvite(TeamInviteAct::qrSaved), TeamJoinAttempt(TeamJoinOutcome::maxUses),
        StudyOpened(), StudyItemCompleted(4),
        ExerciseSessionStarted(ExerciseSessionSource::studyCheck, 6),
        ExerciseAnswered(QStringLiteral("ball_next"), 2, QStringLiteral("close")),
        SyncFailed(SyncFailureState::partial),
        ShareRetrieveFailed(QStringLiteral("viewLimitReached")),
        CommunityReportSent(QStringLiteral("post"), QStringLiteral("spam")), CommunityUserBlocked(),
        CommunityUserUnblocked(),
        AppMessageShown(QStringLiteral("spring"), QStringLiteral("poll"), QStringLiteral("card")),
        AppMessageDismissed(QStringLiteral("spring"), QStringLiteral("poll"),
            QStringLiteral("banner"), QStringLiteral("snoozed")),
        AppMessageAnswered(QStringLiteral("spring"), 2),
        AppMessageCtaOpened(QStringLiteral("spring"), QStringLiteral("notice")),
        AppUpdateStaged(QStringLiteral("0.0.0"), QStringLiteral("1.3.0")),
        AppUpdateApplied(QStringLiteral("1.2.0"), QStringLiteral("1.3.0")),
        AppUpdateFailed(QStringLiteral("signature")) };
    // A set counts repeated names once. Since a well-formed event must have a catalogued name, 61
    // different names mean that every entry of the catalogue can be built.
    std::set<QString> names;
    for (const AnalyticsEvent& event : events) {
        EXPECT_TRUE(isWellFormed(event)) << toString(event).toStdString();
        names.insert(event.name);
    }
    EXPECT_EQ(names.size(), 61u);
    // The mode is not an argument: ShareCreated sets it to "cloud_link" itself. Flags that are
    // false are sent as false and not left out.
    EXPECT_EQ(ShareCreated(ExpiresBucket::d1, MaxViewsBucket::le10, false, false).props(),
        (Json { { "mode", "cloud_link" }, { "expires_bucket", "d1" },
            { "max_views_bucket", "le_10" }, { "allow_copy", false }, { "allow_edit", false } }));
    EXPECT_EQ(TeamJoinAttempt(TeamJoinOutcome::other).name, QStringLiteral("team_join_result"));
    // The single argument fills both keys; there is no way here to report the two consents apart.
    EXPECT_EQ(ConsentChanged(true).props(), (Json { { "analytics", true }, { "crash", true } }));
}

TEST(AnalyticsCatalogue, PropslessEventsShareOneEmptyMapAndAbsentOptionsLeaveTheirKeysOut)
{
    // Kept as named variables because the addresses of their props are compared below.
    const AnalyticsEvent first = AppFirstOpen();
    const AnalyticsEvent second = TeamCreated();
    const AnalyticsEvent third = CommunityUserUnblocked();
    // No props means an empty JSON object and not null, so readers can look up keys without a
    // separate check.
    EXPECT_TRUE(first.props().is_object());
    EXPECT_TRUE(first.props().empty());
    // Compares addresses, not contents: events without props refer to one common map. That map
    // must never be changed through one event, as every other would change with it.
    EXPECT_EQ(&first.props(), &second.props());
    EXPECT_EQ(&first.props(), &third.props());
    // The temporary lives until the end of the full expression, so its address is still valid for
    // this comparison.
    EXPECT_NE(&first.props(), &ScreenView(QStringLiteral("home")).props());

    // An absent option leaves its key out. Writing it as null would make the event malformed,
    // since null is not an accepted value, and that is why isWellFormed is checked next to the
    // props.
    const struct {
        AnalyticsEvent event;
        Json props;
    } cases[] = {
        { HelpTabView(HelpTab::library, std::nullopt), Json { { "tab", "library" } } },
        { HelpCentreOpened(HelpSource::teamHub, std::nullopt), Json { { "source", "team_hub" } } },
        { EditorFeatureUsed(EditorFeature::frameMode, std::nullopt),
            Json { { "feature", "frame_mode" } } },
        { ShareDialogOpen(ShareModeKind::cloudLink, std::nullopt),
            Json { { "mode", "cloud_link" } } },
        { ShareLinkAction(ShareLinkAct::showAgain, std::nullopt),
            Json { { "action", "show_again" } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.event.props(), c.props) << toString(c.event).toStdString();
        EXPECT_TRUE(isWellFormed(c.event));
    }
}

} // namespace
} // namespace velmora::analytics
