/*
 * Checks the small state holders behind the editor's tools, with a new provider container for each
 * test so that choices do not carry over. Tool choices are followed to the analytics sink and to
 * the per-category memory, and the view lock to the viewport controller. The side menu runs on a
 * fake store whose stored value shows up once the microtasks are drained, which lets a test act
 * before or after the restore. The store's list of writes tells lasting choices from temporary
 * ones.
 */
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"

#include "support.h"

#include "domain/neighbours/analytics.h"

#include "core/async/microtask_queue.h"
#include <stdexcept>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ToolSettings, ToolChoicesAreTrackedEveryTimeAndCategoriesRemembered)
{
    std::vector<AnalyticsEvent> events;
    // The sink would outlive this test while the lambda refers to a local vector, so the old sink
    // is put back before the first ASSERT, which could leave the function early.
    const AnalyticsSink previous
        = setAnalyticsSink([&](const AnalyticsEvent& e) { events.push_back(e); });
    state::ProviderContainer container;
    auto tool = container.listen(currentToolProvider, [](auto&&, auto&&) {});
    EXPECT_EQ(tool.read(), "select");
    container.notifier(currentToolProvider)->setTool("cone");
    container.notifier(currentToolProvider)->setTool("cone");
    setAnalyticsSink(previous);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "tool_selected");
    EXPECT_EQ(events[1].properties->at("tool"), "cone");

    auto last = container.notifier(lastSelectedToolPerCategoryProvider);
    EXPECT_EQ(last->getLastToolForCategory("marker"), std::optional<QString>("cone"));
    EXPECT_EQ(last->getLastToolForCategory("drawing"), std::nullopt);
    last->setLastToolForCategory("marker", "crossMark");
    EXPECT_EQ(last->getLastToolForCategory("marker"), std::optional<QString>("crossMark"));
    // Nothing was chosen for measure, yet it answers with a tool, while drawing had no answer
    // above.
    EXPECT_EQ(last->getLastToolForCategory("measure"), std::optional<QString>("measure"));
    EXPECT_EQ(toolCategoryOf("polygon"), std::optional<QString>("annotation"));
    EXPECT_EQ(toolCategoryOf("clear_drawings"), std::nullopt);
}

TEST(ToolSettings, ObjectScaleIsClampedAndSwitchesToggle)
{
    state::ProviderContainer container;
    auto scale = container.notifier(globalObjectScaleProvider);
    // 5.0 is cut to the upper limit 1.0 and 0.0 is raised to the lower limit 0.1; 0.55 passes
    // unchanged.
    for (auto [given, kept] : { std::pair { 5.0, 1.0 }, { 0.0, 0.1 }, { 0.55, 0.55 } }) {
        scale->set(given);
        EXPECT_EQ(container.read(globalObjectScaleProvider), kept) << given;
    }
    scale->reset();
    EXPECT_EQ(container.read(globalObjectScaleProvider), 1.0);

    auto grid = container.listen(showGridProvider, [](auto&&, auto&&) {});
    auto paths = container.listen(showObjectPathsProvider, [](auto&&, auto&&) {});
    container.notifier(showGridProvider)->toggle();
    EXPECT_TRUE(grid.read());
    EXPECT_FALSE(paths.read()); // each switch is its own holder
    EXPECT_EQ(container.read(currentDrawingColorProvider), 0xFFFF0000);
    EXPECT_EQ(container.read(currentStrokeWidthProvider), 2.0);
}

TEST(ToolSettings, TheViewLockReachesTheViewportController)
{
    test::EditorFixture f;
    auto locked = f.container.listen(isViewLockedProvider, [](auto&&, auto&&) {});
    auto controller = f.container.listen(viewportControllerProvider, [](auto&&, auto&&) {});
    f.container.notifier(isViewLockedProvider)->toggle();
    EXPECT_TRUE(locked.read());
    EXPECT_TRUE(controller.read()->isViewLocked());
    f.container.notifier(isViewLockedProvider)->set(false);
    EXPECT_FALSE(controller.read()->isViewLocked());
}

class FakeRailStore final : public ToolRailStore {
public:
    std::optional<QString> stored;
    bool fail = false;
    std::vector<QString> writes;

    Task<std::optional<QString>> read() override
    {
        // The co_return below makes this a coroutine, so the exception is raised in its body and
        // goes to the task's promise instead of straight to the caller.
        if (fail)
            throw std::runtime_error("NOT_INITIALIZED");
        co_return stored;
    }
    Task<void> write(QString name) override
    {
        writes.push_back(name);
        co_return;
    }
};

struct RailFixture {
    explicit RailFixture(std::optional<QString> stored, bool fail = false)
    {
        store->stored = std::move(stored);
        store->fail = fail;
    }
    // Declared before the container, whose override takes this pointer, because members are built
    // in that order. The constructor body fills the store afterwards, which is early enough since
    // the menu state has not been read yet.
    std::shared_ptr<FakeRailStore> store = std::make_shared<FakeRailStore>();
    state::ProviderContainer container { { toolRailStoreProvider.overrideWithValue(store) } };
    LateralMenuState read() { return container.read(lateralMenuVisibilityProvider); }
};

TEST(LateralMenu, RestoresTheStoredRail)
{
    struct Case {
        std::optional<QString> stored;
        bool fail;
        LateralMenuState shown;
    } cases[] = {
        { QString("collapsed"), false, LateralMenuState::collapsed },
        { QString("hidden"), false, LateralMenuState::collapsed },
        { QString("sideways"), false, LateralMenuState::expanded },
        { std::nullopt, false, LateralMenuState::expanded },
        { QString("collapsed"), true, LateralMenuState::expanded },
    };
    for (const Case& c : cases) {
        RailFixture f(c.stored, c.fail);
        // The first read shows expanded whatever is stored. After the drain, a stored hidden comes
        // back as collapsed, and an unknown name or a failed read leaves expanded.
        EXPECT_EQ(f.read(), LateralMenuState::expanded);
        drainMicrotasks();
        EXPECT_EQ(f.read(), c.shown) << c.stored.value_or("none").toStdString();
        EXPECT_TRUE(f.store->writes.empty());
    }
}

TEST(LateralMenu, AChoiceMadeDuringTheRestoreWinsAndIsPersisted)
{
    RailFixture f(QString("collapsed"));
    // This read starts the restore, which is still pending when set is called; the collapsed that
    // arrives late must not replace hidden.
    f.read();
    f.container.notifier(lateralMenuVisibilityProvider)->set(LateralMenuState::hidden);
    drainMicrotasks();
    EXPECT_EQ(f.read(), LateralMenuState::hidden);
    EXPECT_EQ(f.store->writes, std::vector<QString> { "hidden" });
}

TEST(LateralMenu, LessonsCollapseWithoutTouchingTheChoice)
{
    RailFixture f(std::nullopt);
    auto rail = f.container.notifier(lateralMenuVisibilityProvider);
    drainMicrotasks();
    rail->set(LateralMenuState::expanded); // the user's state already: nothing written
    EXPECT_TRUE(f.store->writes.empty());
    rail->beginLesson();
    // Lessons nest. The depth is now 2, so the first endLesson leaves 1 and keeps the temporary
    // state, and the second reaches 0 and brings back expanded, the choice made before.
    rail->beginLesson();
    EXPECT_EQ(f.read(), LateralMenuState::collapsed);
    rail->set(LateralMenuState::hidden); // temporary
    EXPECT_EQ(f.read(), LateralMenuState::hidden);
    rail->endLesson();
    EXPECT_EQ(f.read(), LateralMenuState::hidden);
    rail->endLesson();
    EXPECT_EQ(f.read(), LateralMenuState::expanded);
    rail->endLesson(); // never below zero
    EXPECT_EQ(rail->lessonDepth(), 0);
    EXPECT_TRUE(f.store->writes.empty());
}

} // namespace
} // namespace velmora
