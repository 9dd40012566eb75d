/*
 * Checks which badge and subtitle a library entry gets from its metadata, its preset count and the
 * update status of a received share. Entries are built in memory and passed to the badge and
 * subtitle functions, and the slots, texts and colours that come back are compared with expected
 * values. One test instead puts a badge over a provider container and lets the shares arrive
 * later, so it has to run microtasks and Qt events itself before it looks again.
 */
#include "presentation/screens/browser/library_share_links.h"
#include "presentation/screens/browser/strategy_browser_mapping.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"
#include "presentation/widgets/browser/parts/browser_badges.h"

#include <QCoreApplication>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmora {
namespace {

// The id is the same for every entry, so a test that needs a share to match an entry has to point
// at strategy_a, as FollowsTheSharesState does through play.id().
StrategyMetadata entry(Json metadata, int64_t presets = 0)
{
    return StrategyMetadata(StrategyMetadata::Fields { .id = QStringLiteral("strategy_a"),
        .name = QStringLiteral("A"),
        .createdAt = DateTime::now(),
        .metadata = JsonMap(std::move(metadata)),
        .visibilityPresetsCount = presets,
        .activityId = QStringLiteral("soccer") });
}

TEST(ReceivedShareBadge, TheFirstRowThatAppliesNamesTheBadge)
{
    struct Case {
        bool staticCopy;
        std::optional<ShareUpdateStatus> status;
        const char* text;
    };
    // Static copy outranks the status: true with shareRevoked still gives STATIC. Without a static
    // copy, a missing status, upToDate and offline all fall back to SHARED.
    const Case cases[] = {
        { true, ShareUpdateStatus::updateAvailable, "STATIC" },
        { true, ShareUpdateStatus::shareRevoked, "STATIC" },
        { false, std::nullopt, "SHARED" },
        { false, ShareUpdateStatus::updateAvailable, "UPDATE" },
        { false, ShareUpdateStatus::shareRevoked, "REVOKED" },
        { false, ShareUpdateStatus::shareExpired, "EXPIRED" },
        { false, ShareUpdateStatus::sharePaused, "PAUSED" },
        { false, ShareUpdateStatus::upToDate, "SHARED" },
        { false, ShareUpdateStatus::offline, "SHARED" },
    };
    for (const Case& c : cases) {
        const StrategyMetadata play
            = entry({ { "isReceivedShare", true }, { "isStaticCopy", c.staticCopy } });
        EXPECT_EQ(receivedShareBadgeLook(play, c.status).text, QString::fromLatin1(c.text))
            << c.text;
    }
    // Compares the two colours with each other and not with fixed values, so a palette change
    // passes as long as revoked and paused stay distinct.
    EXPECT_NE(receivedShareBadgeLook(entry(Json::object()), ShareUpdateStatus::shareRevoked).color,
        receivedShareBadgeLook(entry(Json::object()), ShareUpdateStatus::sharePaused).color);
}

// The received shares, loaded when the test says so.
struct PendingCache final : ReceivedSharesCache {
    Completer<ReceivedSharesState> loaded;
    Task<ReceivedSharesState> build() override { return loaded.task(); }
};

TEST(ReceivedShareBadge, FollowsTheSharesState)
{
    // Declared ahead of the container and the parent widget, so both are destroyed while this
    // scheduler is still the current one.
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    auto cache = std::make_shared<PendingCache>();
    std::vector<state::Override> overrides;
    // The override hands back the very object the test holds; completing cache->loaded therefore
    // finishes the provider's own build().
    overrides.push_back(receivedSharesCacheProvider.overrideWith([cache] { return cache; }));
    state::ProviderContainer container(std::move(overrides));
    QWidget parent;
    const StrategyMetadata play = entry({ { "isReceivedShare", true } });
    const QList<BrowserBadge> badges = strategyBrowserBadges(play, &container);
    ASSERT_EQ(badges.front().slot, BrowserBadgeSlot::topLeft);
    auto* badge = dynamic_cast<ReceivedShareBadge*>(badges.front().makeView(&parent));
    ASSERT_NE(badge, nullptr);
    drainMicrotasks();
    EXPECT_EQ(badge->look().text, QStringLiteral("SHARED")) << "no state yet";

    ReceivedSharesState state;
    // The status is keyed by the share's id, receivedshare_1, and not by the play's;
    // cachedStrategyId is what ties that share to strategy_a.
    state.shares.push_back(
        ReceivedShare({ .id = QStringLiteral("receivedshare_1"), .cachedStrategyId = play.id() }));
    state.updateStatuses.set(QStringLiteral("receivedshare_1"), ShareUpdateStatus::shareExpired);
    cache->loaded.complete(state);
    // Several rounds, because a resumed task can post Qt events and a handled event can queue
    // further microtasks.
    for (int i = 0; i < 4; ++i) {
        drainMicrotasks();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(badge->look().text, QStringLiteral("EXPIRED"));
    // Deleted by hand while the container and scheduler still exist, so microtasks queued by its
    // destruction can run in the drain below. Qt takes a deleted child off its parent, so no
    // second delete follows.
    delete badge;
    drainMicrotasks();
}

TEST(PlayBadges, SlotsAndSubtitleFollowTheEntry)
{
    struct Case {
        const char* name;
        Json metadata;
        int64_t presets;
        std::vector<BrowserBadgeSlot> slots;
        const char* topLeftText; // nullptr: no top-left badge
        const char* subtitleStart;
    };
    using S = BrowserBadgeSlot;
    // A received share beats an import, hence SHARED in the first row. Values of the wrong type
    // count as absent: shareName 7 falls back to "Shared with you", and halfFieldMode "true" adds
    // no badge. Half field and presets together still fill topRight once.
    const Case cases[] = {
        { "received without a name, also imported",
            { { "isReceivedShare", true }, { "isImported", true } }, 0,
            { S::topLeft, S::bottomLeft }, "SHARED", "Shared with you" },
        { "received with a name", { { "isReceivedShare", true }, { "shareName", "From Ana" } }, 0,
            { S::topLeft, S::bottomLeft }, "SHARED", "From Ana" },
        { "a share name that is not text", { { "isReceivedShare", true }, { "shareName", 7 } }, 0,
            { S::topLeft, S::bottomLeft }, "SHARED", "Shared with you" },
        { "imported", { { "isImported", true } }, 0, { S::topLeft, S::bottomLeft }, "Imported",
            "Modified: " },
        { "plain", Json::object(), 0, { S::bottomLeft }, nullptr, "Modified: " },
        { "half field as text is off", { { "halfFieldMode", "true" } }, 0, { S::bottomLeft },
            nullptr, "Modified: " },
        { "half field and presets", { { "halfFieldMode", true } }, 2,
            { S::topRight, S::bottomLeft }, nullptr, "Modified: " },
        { "presets only", Json::object(), 1, { S::topRight, S::bottomLeft }, nullptr,
            "Modified: " },
    };
    for (const Case& c : cases) {
        const StrategyMetadata play = entry(c.metadata, c.presets);
        const QList<BrowserBadge> badges = strategyBrowserBadges(play);
        std::vector<BrowserBadgeSlot> slots;
        for (const BrowserBadge& badge : badges)
            slots.push_back(badge.slot);
        // Vectors compare element by element, so the order of the badges is checked along with
        // their slots.
        EXPECT_EQ(slots, c.slots) << c.name;
        EXPECT_TRUE(strategyBrowserSubtitle(play).startsWith(QString::fromUtf8(c.subtitleStart)))
            << c.name << ": " << strategyBrowserSubtitle(play).toStdString();
        if (c.topLeftText) {
            QWidget parent;
            auto* label = dynamic_cast<BrowserBadgeLabel*>(badges.front().makeView(&parent));
            ASSERT_NE(label, nullptr) << c.name;
            EXPECT_EQ(label->look().text, QString::fromLatin1(c.topLeftText)) << c.name;
        }
    }
}

TEST(PlayBadges, HalfFieldComesBeforeThePresetCount)
{
    const QList<BrowserBadge> badges
        = strategyBrowserBadges(entry({ { "halfFieldMode", true } }, 3));
    QWidget parent;
    // The half-field flag and the count share one badge, whose view is a container with a label
    // for each; the layout order decides which stands first.
    QWidget* pair = badges.front().makeView(&parent);
    ASSERT_NE(pair->layout(), nullptr);
    ASSERT_EQ(pair->layout()->count(), 2);
    auto* first = dynamic_cast<BrowserBadgeLabel*>(pair->layout()->itemAt(0)->widget());
    auto* second = dynamic_cast<BrowserBadgeLabel*>(pair->layout()->itemAt(1)->widget());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->look().text, QStringLiteral("½"));
    EXPECT_EQ(second->look().text, QStringLiteral("3"));
    EXPECT_EQ(pair->layout()->spacing(), 4);
}

} // namespace
} // namespace velmora
