/*
 * Checks the printable sheet of a personal plan, built from two overridden providers: one gives a
 * fixed plan, the other the library's play names. The sheet joins them by strategy id, so its
 * titles depend on the library while its minutes and objectives come from the plan. The fixture
 * and the library notifier share one list of plays. A test changes that list, invalidates the
 * library provider and drains the microtasks before it reads the sheet again.
 */
#include "data/providers/planner/session_sheet_providers.h"

#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"

#include "../provider_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {
namespace {

class FixedPlans final : public PersonalPlans {
public:
    explicit FixedPlans(std::vector<PersonalPlan> plans)
        : m_plans(std::move(plans))
    {
    }
    Task<std::vector<PersonalPlan>> build() override
    {
        // An already completed task holding a copy of the list, so a rebuild yields the same plans
        // again.
        return Task<std::vector<PersonalPlan>>::ready(m_plans);
    }

private:
    std::vector<PersonalPlan> m_plans;
};

// The library's names as the test sets them at each build.
class NamedLibrary final : public StrategiesMetadataCache {
public:
    explicit NamedLibrary(std::shared_ptr<MetadataList> plays)
        : m_plays(std::move(plays))
    {
    }
    // The shared list is read at build time, so a change to it shows only after the provider is
    // invalidated and built again.
    Task<MetadataList> build() override { return Task<MetadataList>::ready(*m_plays); }

private:
    std::shared_ptr<MetadataList> m_plays;
};

PersonalPlan tuesday()
{
    std::vector<PersonalPlanItem> items;
    items.emplace_back(PersonalPlanItem::Fields {
        .strategyId = "s-lineout", .order = 0, .estimatedMinutes = 25, .uid = "u1" });
    // SetUp puts no play with this id in the library, which gives the row its "Deleted strategy"
    // title. Its zero minutes leave the total at 25 + 0 = 25.
    items.emplace_back(PersonalPlanItem::Fields {
        .strategyId = "s-gone", .order = 1, .estimatedMinutes = 0, .uid = "u2" });
    return PersonalPlan(PersonalPlan::Fields { .id = "tue",
        .ownerId = "me",
        .name = "Tuesday",
        .items = std::move(items),
        .objectives = { "Win our own ball" } });
}

class SessionSheetProvidersTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        overrideWith(personalPlansProvider.overrideWith(
            [] { return std::make_shared<FixedPlans>(std::vector<PersonalPlan> { tuesday() }); }));
        // The lambda copies the pointer, not the list, so a notifier created later still sees what
        // the test writes through m_plays.
        overrideWith(strategiesMetadataCacheProvider.overrideWith(
            [plays = m_plays] { return std::make_shared<NamedLibrary>(plays); }));
        *m_plays = { StrategyMetadata({ .id = "s-lineout", .name = "Lineout: front ball" }) };
    }
    // The sheet of `id`, listened to until its value is in (the member is disposed unwatched).
    std::optional<SessionSheet> sheetOf(const QString& id)
    {
        const auto keep
            = container().listen(personalSessionSheetProvider(id), [](const auto&, const auto&) {});
        // The value is read before `keep` goes out of scope, so the listener is still there during
        // the read.
        return valueOf(personalSessionSheetProvider(id));
    }
    QStringList titles(const SessionSheet& sheet) const
    {
        QStringList out;
        for (const SessionSheetItem& item : sheet.items())
            out << QString::number(item.number) + u' ' + item.title;
        return out;
    }

    // Allocated with the fixture, because SetUp both captures this pointer and writes through it.
    std::shared_ptr<MetadataList> m_plays = std::make_shared<MetadataList>();
};

TEST_F(SessionSheetProvidersTest, APersonalPlanPrintsUnderTheLibrarysNamesAndFollowsThem)
{
    EXPECT_EQ(sheetOf(QStringLiteral("other")), std::nullopt);

    // Watched, as the sheet's page watches it.
    auto subscription = container().listen(
        personalSessionSheetProvider(QStringLiteral("tue")), [](const auto&, const auto&) {});
    const std::optional<SessionSheet> sheet = sheetOf(QStringLiteral("tue"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, QStringLiteral("Tuesday"));
    EXPECT_EQ(sheet->objectives, QStringList({ "Win our own ball" }));
    // Printed numbers start at 1 although the items' order starts at 0.
    EXPECT_EQ(titles(*sheet), QStringList({ "1 Lineout: front ball", "2 Deleted strategy" }));
    EXPECT_EQ(sheet->totalMinutes(), 25);

    // The play renamed in the library: the watched sheet is built again with the new name.
    *m_plays = { StrategyMetadata({ .id = "s-lineout", .name = "Lineout: back ball" }),
        StrategyMetadata({ .id = "s-gone", .name = "Back again" }) };
    // Assigning to the list notifies nobody; this call is what makes the library, and the sheet
    // that depends on it, stale.
    container().invalidate(strategiesMetadataCacheProvider);
    drainMicrotasks();
    const std::optional<SessionSheet> renamed = sheetOf(QStringLiteral("tue"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(titles(*renamed), QStringList({ "1 Lineout: back ball", "2 Back again" }));
}

} // namespace
} // namespace velmora::testing
