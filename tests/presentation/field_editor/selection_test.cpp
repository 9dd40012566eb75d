#include "domain/editor/selection_manager.h"

#include "support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::vector<QString> selectionIds(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromLatin1(t));
    return out;
}

TEST(SelectionManager, OperationsReportChangesAndNotifyOnlyThen)
{
    struct Step {
        enum { single, multi, deselect, clear } op;
        const char* id;
        bool changed;
        std::vector<QString> after;
    };
    const Step steps[] = {
        { Step::clear, "", false, {} },
        { Step::deselect, "a", false, {} },
        { Step::single, "a", true, selectionIds({ "a" }) },
        { Step::single, "a", false, selectionIds({ "a" }) }, // the only selected one
        { Step::multi, "b", true, selectionIds({ "a", "b" }) },
        { Step::multi, "a", false, selectionIds({ "a", "b" }) },
        { Step::multi, "c", true, selectionIds({ "a", "b", "c" }) },
        { Step::single, "b", true, selectionIds({ "b" }) }, // selected among others
        { Step::multi, "a", true, selectionIds({ "b", "a" }) },
        { Step::deselect, "b", true, selectionIds({ "a" }) },
        { Step::clear, "", true, {} },
    };
    SelectionManagerComponent selection;
    int notified = 0;
    auto sub = selection.addListener([&] { ++notified; });
    for (const Step& s : steps) {
        const int before = notified;
        bool changed = false;
        switch (s.op) {
        case Step::single:
            changed = selection.selectObject(s.id);
            break;
        case Step::multi:
            changed = selection.selectObject(s.id, SelectionMode::multi);
            break;
        case Step::deselect:
            changed = selection.deselectObject(s.id);
            break;
        case Step::clear:
            changed = selection.clearSelection();
            break;
        }
        EXPECT_EQ(changed, s.changed) << s.id;
        EXPECT_EQ(notified - before, s.changed ? 1 : 0) << s.id;
        EXPECT_EQ(selection.selectedObjectIds(), s.after) << s.id;
    }
}

TEST(SelectionHolder, SelectMultipleNeverPassesThroughAnEmptySelection)
{
    struct Case {
        std::vector<QString> before;
        std::vector<QString> chosen;
        std::vector<QString> after;
    } cases[] = {
        { {}, selectionIds({ "c", "a", "c" }), selectionIds({ "c", "a" }) },
        { selectionIds({ "a", "b" }), selectionIds({ "b", "a" }), selectionIds({ "b", "a" }) },
        { selectionIds({ "a" }), selectionIds({ "a", "b" }), selectionIds({ "a", "b" }) },
        { selectionIds({ "a", "b" }), {}, {} },
    };
    for (const Case& c : cases) {
        test::EditorFixture f;
        const auto notifier = f.container.notifier(selectionManagerProvider);
        notifier->selectMultiple(c.before);
        const auto selection = f.container.read(selectionManagerProvider);
        std::vector<std::vector<QString>> heard;
        auto sub = selection->addListener([&] { heard.push_back(selection->selectedObjectIds()); });
        notifier->selectMultiple(c.chosen);
        EXPECT_EQ(selection->selectedObjectIds(), c.after) << c.chosen.size();
        ASSERT_FALSE(heard.empty()) << c.chosen.size();
        for (size_t i = 0; i + 1 < heard.size(); ++i)
            EXPECT_FALSE(heard[i].empty()) << c.chosen.size() << ": step " << i;
    }
}

TEST(SelectionHolder, ANewFieldCarriesTheSelectionIntoANewComponent)
{
    test::EditorFixture f;
    auto watched = f.container.listen(hasObjectsSelectedProvider, [](auto&&, auto&&) {});
    int wakes = 0;
    auto holder = f.container.listen(selectionManagerProvider, [&](auto&&, auto&&) { ++wakes; });
    f.container.notifier(selectionManagerProvider)
        ->selectMultiple(selectionIds({ "p2", "p1", "b1" }));
    EXPECT_GE(wakes, 1); // the component's notifications reach the holder's listeners
    EXPECT_TRUE(watched.read());
    const auto first = f.container.read(selectionManagerProvider);

    f.container.notifier(activeFieldConfigurationProvider)->set(test::smallField());
    const auto second = f.container.read(selectionManagerProvider);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->selectedObjectIds(), selectionIds({ "p2", "p1", "b1" }));
    EXPECT_TRUE(watched.read());

    // The old component no longer drives the holder.
    const int before = wakes;
    first->clearSelection();
    EXPECT_EQ(wakes, before);
    f.container.notifier(selectionManagerProvider)->clearSelection();
    EXPECT_FALSE(watched.read());
}

} // namespace
} // namespace velmora
