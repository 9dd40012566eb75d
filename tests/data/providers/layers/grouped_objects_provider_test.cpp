#include "data/providers/layers/grouped_objects_provider.h"

#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using editor::GroupedObjects;
using editor::groupedObjectsWithVisibilityProvider;

QString objectJson(
    const char* id, const char* name, const char* type, uint32_t color, bool visible = true)
{
    return QStringLiteral(R"("%1": {"id": "%1", "name": "%2", "type": "%3", "color": %4,
        "properties": {}, "createdAt": "2024-01-01T00:00:00.000", "isGloballyVisible": %5})")
        .arg(QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(type))
        .arg(color)
        .arg(visible ? "true" : "false");
}

// Each kind as "type: id(visible) id ...", kinds in the map's order.
QString textOf(const GroupedObjects& groups)
{
    QString out;
    for (const auto& [type, items] : groups) {
        out += enumName(type) + u':';
        for (const auto& item : items)
            out += u' ' + item.objectId + (item.visible ? QString() : QStringLiteral("(hidden)"));
        out += u'\n';
    }
    return out;
}

class GroupedObjectsTest : public ::testing::Test {
protected:
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    QString grouped() { return textOf(container.read(groupedObjectsWithVisibilityProvider)); }

    state::ProviderContainer container;
    state::ProviderSubscription<GroupedObjects> keep
        = container.listen(groupedObjectsWithVisibilityProvider, [](const auto&, const auto&) {});
};

TEST_F(GroupedObjectsTest, KindsComeInTheOrderOfTheirFirstObjectRowsByColourThenName)
{
    EXPECT_EQ(grouped(), QString()) << "no play loaded";
    const QString objects = QStringList {
        objectJson("c1", "Cone", "cone", 0xFF00FF00u),
        objectJson("p2", "Wing", "player", 0xFFFF0000u),
        objectJson("p1", "Back", "player", 0xFFFF0000u, false),
        // 0x7F... is below 0xFF... only as an unsigned value.
        objectJson("p3", "Zed", "player", 0x7F000000u),
        objectJson("b1", "Ball", "ball", 0xFFFFFFFFu),
        QStringLiteral(R"("bad": {"type": 42})"),
        objectJson("c2", "Cone", "cone", 0xFF00FF00u),
    }.join(u',');
    doc()->updateStrategy(
        parseJson((QStringLiteral(R"({"id": "s", "objects": {)") + objects + QStringLiteral("}}"))
                      .toStdString()),
        true);
    drainMicrotasks();
    EXPECT_EQ(grouped(),
        QStringLiteral("cone: c1 c2\n"
                       "player: p3 p1(hidden) p2\n"
                       "ball: b1\n"));
    const GroupedObjects held = container.read(groupedObjectsWithVisibilityProvider);
    const auto* cone = held.find(StrategyObjectType::cone);
    ASSERT_TRUE(cone);
    EXPECT_EQ(cone->at(0).object.name(), QStringLiteral("Cone"));

    // The rows follow the visibility holder.
    container.notifier(globalVisibilityManagerProvider)
        ->setMultipleVisibility({ QStringLiteral("c2"), QStringLiteral("p1") }, false);
    drainMicrotasks();
    EXPECT_EQ(grouped(),
        QStringLiteral("cone: c1 c2(hidden)\n"
                       "player: p3 p1(hidden) p2\n"
                       "ball: b1\n"));

    doc()->updateStrategy(parseJson(R"({"id": "s"})"));
    drainMicrotasks();
    EXPECT_EQ(grouped(), QString()) << "a play without objects";
}

} // namespace
} // namespace velmora::testing
