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

// A reader may trust a hand-over's named objects only for the map it replaced, unchanged since
// the reader read it, and only while nothing else has changed the document after it.
TEST_F(LiveDocumentTest, NamedObjectsHoldOnlyAgainstTheMapTheyReplaced)
{
    auto revision = container.listen(strategyRevisionProvider, [](const auto&, const auto&) {});
    const auto play = [](int label) {
        return parseJson(R"({"id": "s", "objects": {"a": {"v": 0}, "b": {"v": )"
            + std::to_string(label) + "}}}");
    };
    const auto named
        = [&](int label) { doc()->updateStrategy(play(label), DocumentEdit { { "b" } }); };
    const std::vector<std::string> b { "b" };

    EXPECT_EQ(doc()->objectsChangedSince({}), nullptr) << "nothing held";
    named(0);
    EXPECT_EQ(doc()->objectsChangedSince({}), nullptr) << "no map before the first";
    const DocumentStamp first = doc()->stamp();
    EXPECT_EQ(doc()->objectsChangedSince(first), nullptr) << "no hand-over since";

    named(1);
    ASSERT_NE(doc()->objectsChangedSince(first), nullptr);
    EXPECT_EQ(*doc()->objectsChangedSince(first), b);
    const DocumentStamp second = doc()->stamp();

    named(2);
    EXPECT_EQ(doc()->objectsChangedSince(first), nullptr) << "two hand-overs ago";
    ASSERT_NE(doc()->objectsChangedSince(second), nullptr);

    // An edit in place after the hand-over, or of the replaced map before it, hides what else
    // changed.
    doc()->markEdited();
    EXPECT_EQ(doc()->objectsChangedSince(second), nullptr);
    const DocumentStamp edited = doc()->stamp();
    named(3);
    EXPECT_NE(doc()->objectsChangedSince(edited), nullptr);
    const DocumentStamp third = doc()->stamp();
    (*doc()->document())["objects"]["a"]["v"] = 9;
    doc()->markEdited();
    named(4);
    EXPECT_EQ(doc()->objectsChangedSince(third), nullptr);

    // A hand-over that names nothing, and the very map handed over again, tell nothing.
    const DocumentStamp fourth = doc()->stamp();
    doc()->updateStrategy(play(5));
    EXPECT_EQ(doc()->objectsChangedSince(fourth), nullptr);
    const DocumentStamp fifth = doc()->stamp();
    named(6);
    doc()->updateStrategy(doc()->document());
    EXPECT_EQ(doc()->objectsChangedSince(fifth), nullptr);

    // Watchers woken by a named hand-over already see it.
    const DocumentStamp before = doc()->stamp();
    std::optional<std::vector<std::string>> seen;
    auto watcher = container.listen(currentStrategyProvider, [&](const auto&, const auto&) {
        if (const auto* changed = doc()->objectsChangedSince(before))
            seen = *changed;
    });
    named(7);
    EXPECT_EQ(seen, b);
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
