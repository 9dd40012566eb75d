#include "domain/document/live_document.h"
#include "domain/document/save_status.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class LiveDocumentTest : public ::testing::Test {
protected:
    state::ProviderContainer container;
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
};

TEST_F(LiveDocumentTest, IdentityDecidesBetweenReplacingAndEditingInPlace)
{
    auto revision = container.listen(strategyRevisionProvider, [](const auto&, const auto&) {});
    int documentChanges = 0;
    auto watcher = container.listen(
        currentStrategyProvider, [&](const auto&, const auto&) { ++documentChanges; });
    EXPECT_EQ(doc()->document(), nullptr);
    doc()->markEdited();
    EXPECT_EQ(doc()->editCount(), 0) << "nothing to edit without a document";

    const Json given = parseJson(R"({"id": "s", "metadata": {"a": 1}})");
    doc()->updateStrategy(given);
    const auto held = doc()->document();
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, given);
    EXPECT_EQ(documentChanges, 1);
    EXPECT_EQ(container.read(strategyRevisionProvider), 0) << "a new map does not bump";

    (*held)["name"] = "in place";
    doc()->updateStrategy(held);
    EXPECT_EQ(doc()->document(), held) << "the very map stays held";
    EXPECT_EQ(documentChanges, 1);
    EXPECT_EQ(container.read(strategyRevisionProvider), 1);
    EXPECT_EQ(doc()->editCount(), 2);

    doc()->setViewerFrame(std::nullopt);
    EXPECT_EQ(container.read(strategyRevisionProvider), 2);
    (*held)["metadata"] = "not a map";
    doc()->setViewerFrame(JsonMap(parseJson(R"({"viewer_frame_width": 0.5})")));
    EXPECT_EQ((*held)["metadata"], parseJson(R"({"viewer_frame_width": 0.5})"));
}

TEST_F(LiveDocumentTest, AMapGivenUpIsHeldWithoutACopy)
{
    auto revision = container.listen(strategyRevisionProvider, [](const auto&, const auto&) {});
    int documentChanges = 0;
    auto watcher = container.listen(
        currentStrategyProvider, [&](const auto&, const auto&) { ++documentChanges; });
    doc()->updateStrategy(parseJson(R"({"id": "first"})"));
    Json next = parseJson(R"({"id": "s", "objects": {"o1": {"name": "a"}}})");
    const Json expected = next;
    const auto* storage = next.get_ptr<const Json::object_t*>();
    doc()->updateStrategy(std::move(next));
    const auto held = doc()->document();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->get_ptr<const Json::object_t*>(), storage);
    EXPECT_TRUE(deepEquals(*held, expected));
    EXPECT_EQ(documentChanges, 2);
    EXPECT_EQ(doc()->editCount(), 2);
    EXPECT_EQ(container.read(strategyRevisionProvider), 0) << "a new map does not bump";
}

TEST(SaveStatusNotifier, EachChangeReplacesTheWholeState)
{
    state::ProviderContainer container;
    auto keep = container.listen(saveStatusProvider, [](const auto&, const auto&) {});
    auto status = container.notifier(saveStatusProvider);
    EXPECT_EQ(container.read(saveStatusProvider), SaveState {});
    status->setError(QStringLiteral("disk full"));
    EXPECT_EQ(container.read(saveStatusProvider).errorMessage, QStringLiteral("disk full"));
    status->setModified();
    EXPECT_EQ(container.read(saveStatusProvider), SaveState { SaveStatus::modified });
    status->setSaved();
    EXPECT_TRUE(container.read(saveStatusProvider).lastSavedAt.has_value());
    EXPECT_EQ(enumText(SaveStatus::error), QStringLiteral("SaveStatus.error"));

    auto revision = container.notifier(strategyRevisionProvider);
    auto keepRevision = container.listen(strategyRevisionProvider, [](const auto&, const auto&) {});
    EXPECT_EQ(revision->bump(), 1);
    EXPECT_EQ(revision->bump(), 2);
    EXPECT_EQ(container.read(strategyRevisionProvider), 2);
}

} // namespace
} // namespace velmora
