/*
 * Drives the selection component directly through a table of cumulative steps, then through its
 * provider inside an editor container. The first test compares each call's result, its change
 * notification, its typed event and the remaining ids with one expected row. The other two look at
 * what listeners see in between: replacing a whole selection must not show an empty one halfway,
 * and a new field configuration replaces the component while the selected ids move over. Ids are
 * compared as ordered lists.
 */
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
        // An empty string means the step must tell no event; the loop tests this by looking at the
        // first character.
        const char* event = ""; // the selection event told, if any
    };
    const char* selected = "objectSelected";
    // The rows share one component, so each starts from the selection the previous one left, and
    // moving a row changes what later rows expect. Selecting b singly out of a, b, c counts as a
    // change although b was selected already.
    const Step steps[] = {
        { Step::clear, "", false, {} },
        { Step::deselect, "a", false, {} },
        { Step::single, "a", true, selectionIds({ "a" }), selected },
        { Step::single, "a", false, selectionIds({ "a" }) }, // the only selected one
        { Step::multi, "b", true, selectionIds({ "a", "b" }), selected },
        { Step::multi, "a", false, selectionIds({ "a", "b" }) },
        { Step::multi, "c", true, selectionIds({ "a", "b", "c" }), selected },
        { Step::single, "b", true, selectionIds({ "b" }), selected }, // selected among others
        { Step::multi, "a", true, selectionIds({ "b", "a" }), selected },
        { Step::deselect, "b", true, selectionIds({ "a" }), "objectDeselected" },
        { Step::clear, "", true, {}, "selectionCleared" },
    };
    SelectionManagerComponent selection;
    int notified = 0;
    auto sub = selection.addListener([&] { ++notified; });
    std::vector<SelectionEvent> events;
    // Told before the change listeners, and one that throws stops nobody.
    auto failing = selection.addSelectionListener([](const SelectionEvent&) { throw 1; });
    // A count cannot be negative, so this start value cannot pass for a real reading if the
    // listener has not run.
    int notifiedAtEvent = -1;
    auto told = selection.addSelectionListener([&](const SelectionEvent& e) {
        notifiedAtEvent = notified;
        events.push_back(e);
    });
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
        if (*s.event) {
            ASSERT_EQ(events.size(), 1u) << s.id;
            // The event listener saved the counter when it ran; finding the old value there proves
            // that the change listener had not run yet.
            EXPECT_EQ(notifiedAtEvent, before) << s.id;
            EXPECT_EQ(enumName(events[0].type), s.event);
            const bool cleared = events[0].type == SelectionEventType::selectionCleared;
            EXPECT_EQ(events[0].objectId, cleared ? QString() : QString::fromLatin1(s.id));
            EXPECT_EQ(events[0].state,
                events[0].type == SelectionEventType::objectSelected ? SelectionState::selected
                                                                     : SelectionState::none);
        } else {
            EXPECT_TRUE(events.empty()) << s.id;
        }
        events.clear();
    }
    EXPECT_EQ((SelectionEvent { SelectionEventType::objectSelected, QStringLiteral("p1"),
                   SelectionState::selected })
                  .toString(),
        "SelectionEvent(type: SelectionEventType.objectSelected, object: p1, state: "
        "SelectionState.selected)");
    // The table ended with an empty selection, so x is the one selected object. The mode passed to
    // a call does not become the component's own, which still prints as single.
    selection.selectObject(QStringLiteral("x"), SelectionMode::multi);
    EXPECT_EQ(selection.toString(),
        "SelectionManagerComponent(selected: 1, mode: SelectionMode.single, hover: null)");
    // Disposal drops the event listeners with the change listeners.
    events.clear();
    selection.dispose();
    selection.selectObject(QStringLiteral("y"), SelectionMode::multi);
    EXPECT_TRUE(events.empty());
}

TEST(SelectionHolder, SelectMultipleNeverPassesThroughAnEmptySelection)
{
    // Repeated ids collapse to their first place, so c, a, c gives c, a. The chosen order replaces
    // the old one even when the set is the same.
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
        // Listening starts after the first selectMultiple, so this holds the steps of the second
        // call alone.
        std::vector<std::vector<QString>> heard;
        auto sub = selection->addListener([&] { heard.push_back(selection->selectedObjectIds()); });
        notifier->selectMultiple(c.chosen);
        EXPECT_EQ(selection->selectedObjectIds(), c.after) << c.chosen.size();
        ASSERT_FALSE(heard.empty()) << c.chosen.size();
        // The last step is left out because the final selection may rightly be empty, as in the
        // fourth case. Writing i + 1 < size() also avoids the wrap-around of an unsigned size() -
        // 1.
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
    // The local pointer keeps the replaced component alive, so it can still be changed. The count
    // was taken after the rebuild and so leaves out the wakes the rebuild itself caused.
    first->clearSelection();
    EXPECT_EQ(wakes, before);
    f.container.notifier(selectionManagerProvider)->clearSelection();
    EXPECT_FALSE(watched.read());
}

} // namespace
} // namespace velmora
