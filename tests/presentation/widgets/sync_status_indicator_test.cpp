#include "presentation/widgets/sync/sync_status_indicator.h"

#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "support/app_language.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

DateTime minutesBefore(const DateTime& now, int64_t minutes)
{
    return DateTime { now.microsecondsSinceEpoch - minutes * 60'000'000, now.isUtc };
}

TEST(SyncIndicatorFace, TheStateTableWithItsCountsAndBadge)
{
    const DateTime now { 1'700'000'000'000'000, true };
    const QColor primary(0xFF123456);
    using S = SyncIndicatorState;
    struct Row {
        SyncIndicatorInput input;
        const char* tooltip;
        std::optional<int64_t> badge;
        QColor badgeColor;
    };
    const Row rows[] = {
        { { .state = S::idle }, "Tap to sync", std::nullopt, {} },
        { { .state = S::syncing, .queuePending = 2 }, "Syncing...", 2, primary },
        { { .state = S::synced }, "All synced", std::nullopt, {} },
        { { .state = S::synced, .lastSyncTime = minutesBefore(now, 5) }, "Synced 5m ago",
            std::nullopt, {} },
        { { .state = S::error }, "Sync error", std::nullopt, {} },
        { { .state = S::error, .errorMessage = QStringLiteral("No route") }, "No route",
            std::nullopt, {} },
        { { .state = S::conflict, .queuePending = 4, .conflicts = 3 },
            "3 conflicts need resolution", 3, QColor(0xFFFF9800) },
        { { .state = S::offline }, "Offline", std::nullopt, {} },
        { { .state = S::offline, .queuePending = 7 }, "7 changes waiting to sync", 7, primary },
        { { .state = S::partial, .statusPending = 2 }, "2 items still to sync \u2014 will retry",
            std::nullopt, {} },
        // One of each reads in the singular.
        { { .state = S::conflict, .conflicts = 1 }, "1 conflict needs resolution", 1,
            QColor(0xFFFF9800) },
        { { .state = S::offline, .queuePending = 1 }, "1 change waiting to sync", 1, primary },
        { { .state = S::partial, .statusPending = 1 }, "1 item still to sync \u2014 will retry",
            std::nullopt, {} },
    };
    for (const Row& row : rows) {
        const SyncIndicatorFace face = syncIndicatorFace(row.input, now, primary);
        EXPECT_EQ(face.tooltip, QString::fromUtf8(row.tooltip));
        EXPECT_EQ(face.badge, row.badge) << row.tooltip;
        if (row.badge) {
            EXPECT_EQ(face.badgeColor, row.badgeColor) << row.tooltip;
        }
        EXPECT_EQ(face.spins, row.input.state == S::syncing) << row.tooltip;
    }
}

TEST(SyncIndicatorFace, EveryStateHasItsGlyphInItsForm)
{
    using S = SyncIndicatorState;
    const std::pair<S, char32_t> rows[] = {
        { S::idle, ShellIcons::cloudQueue },
        { S::syncing, ShellIcons::sync },
        { S::synced, outlined(ShellIcons::cloudDone) },
        { S::error, ShellIcons::cloudOff },
        { S::conflict, ShellIcons::warning },
        { S::offline, outlined(ShellIcons::cloudOff) },
        { S::partial, ShellIcons::cloudSync },
    };
    for (const auto& [state, glyph] : rows)
        EXPECT_EQ(syncIndicatorFace({ .state = state }, DateTime::now(), QColor()).icon, glyph)
            << int(state);
    EXPECT_EQ(lockedSyncIndicatorFace().icon, ShellIcons::cloudLock);
    EXPECT_EQ(codePointOf(ShellIcons::cloudLock), char32_t(62342));
    EXPECT_EQ(formOf(ShellIcons::cloudLock), IconForm::symbolsOutlined);
}

TEST(SyncIndicatorFace, OfflineWithQueuedChangesNeverShowsSynced)
{
    using S = SyncIndicatorState;
    const struct {
        SyncState state;
        bool online;
        int64_t queued;
        S shown;
    } rows[] = {
        { SyncState::idle, false, 0, S::offline },
        { SyncState::synced, false, 0, S::synced },
        { SyncState::synced, false, 2, S::offline },
        { SyncState::synced, true, 2, S::synced },
        { SyncState::syncing, false, 2, S::syncing },
        { SyncState::conflict, false, 2, S::conflict },
        { SyncState::error, false, 2, S::error },
    };
    for (const auto& row : rows)
        EXPECT_EQ(effectiveSyncIndicatorState(row.state, row.online, row.queued), row.shown)
            << int(row.state) << row.online << row.queued;
}

TEST(SyncIndicatorFace, RelativeTimesCutTowardZero)
{
    const DateTime now { 1'700'000'000'000'000, true };
    const std::pair<int64_t, const char*> rows[] = { { -10, "just now" }, { 0, "just now" },
        { 1, "1m ago" }, { 59, "59m ago" }, { 60, "1h ago" }, { 23 * 60 + 59, "23h ago" },
        { 24 * 60, "1d ago" }, { 3 * 24 * 60 + 5, "3d ago" } };
    for (const auto& [minutes, text] : rows)
        EXPECT_EQ(syncRelativeTime(minutesBefore(now, minutes), now), QString::fromLatin1(text))
            << minutes;
}

// A German window reads every face in German: none of the tooltips is a fixed English text.
TEST(SyncIndicatorFace, EveryTooltipSpeaksTheUsersLanguage)
{
    const DateTime now { 1'700'000'000'000'000, true };
    using S = SyncIndicatorState;
    const std::pair<SyncIndicatorInput, const char*> rows[] = {
        { { .state = S::idle }, "Tippe zum Synchronisieren" },
        { { .state = S::syncing }, "Wird synchronisiert..." },
        { { .state = S::synced }, "Alles synchronisiert" },
        { { .state = S::synced, .lastSyncTime = now }, "Synchronisiert gerade eben" },
        { { .state = S::synced, .lastSyncTime = minutesBefore(now, 5) }, "Synchronisiert vor 5m" },
        { { .state = S::synced, .lastSyncTime = minutesBefore(now, 120) },
            "Synchronisiert vor 2h" },
        { { .state = S::synced, .lastSyncTime = minutesBefore(now, 3 * 24 * 60) },
            "Synchronisiert vor 3T" },
        { { .state = S::error }, "Synchronisierungsfehler" },
        { { .state = S::offline }, "Offline" },
        { { .state = S::offline, .queuePending = 2 },
            "2 \u00C4nderungen warten auf die Synchronisierung" },
        { { .state = S::conflict, .conflicts = 1 }, "1 Konflikt muss gel\u00F6st werden" },
    };
    switchAppLanguage(i18n::AppLocale::de);
    for (const auto& [input, tooltip] : rows)
        EXPECT_EQ(syncIndicatorFace(input, now, QColor()).tooltip, QString::fromUtf8(tooltip));
    EXPECT_EQ(lockedSyncIndicatorFace().tooltip,
        QStringLiteral("Konto gesperrt \u2014 tippe zum Entsperren"));
    switchAppLanguage(i18n::AppLocale::en);
}

TEST(HelpCentreLocation, TopicAndTheWayBackToLessons)
{
    const std::tuple<HelpSource, std::optional<FaqCategory>, const char*> rows[] = {
        { HelpSource::playbook, FaqCategory::templates, "/help-centre?topic=templates" },
        { HelpSource::editor, FaqCategory::editorTools, "/help-centre?topic=editor_tools" },
        { HelpSource::settings, std::nullopt, "/help-centre" },
        { HelpSource::discover, std::nullopt, "/help-centre?back=lessons" },
        { HelpSource::discover, FaqCategory::cloudSync,
            "/help-centre?topic=cloud_sync&back=lessons" },
    };
    for (const auto& [source, topic, location] : rows)
        EXPECT_EQ(helpCentreLocation(source, topic), QString::fromLatin1(location));
    EXPECT_EQ(analytics::wireName(HelpSource::coachHome), QStringLiteral("coach_home"));
    EXPECT_EQ(
        analytics::wireName(FaqCategory::timelineAnimation), QStringLiteral("timeline_animation"));
}

} // namespace
} // namespace velmora::testing
