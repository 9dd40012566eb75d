/*
 * Tests how a preset dialog follows the current strategy and turns its form into a stored preset.
 * The fixture puts strategies into a provider container, and the dialog built on that container
 * reads its state from there. create() returns a task, so the tests drain microtasks, and where
 * timing counts they also advance a virtual clock before they look at the result. The rows that
 * describe objects are checked separately, without a dialog.
 */
#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "domain/document/live_document.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

// Goes through fromJson, so the object is read as a stored one would be. The id, colour and
// creation time are the same for every object; a case sets the type, the name and the properties.
StrategyObject presetObject(const char* type, const char* name, Json properties = Json::object())
{
    return StrategyObject::fromJson(
        Json { { "id", "o" }, { "name", name }, { "type", type }, { "color", 0xFF2196F3 },
            { "properties", std::move(properties) }, { "createdAt", "2026-01-01T00:00:00.000" } });
}

TEST(PresetObjectRow, TitlesAndSubtitlesOfTheObjectKinds)
{
    // The title's source depends on the type. A player shows its jersey number, or 0 without one,
    // and a lining its label text, or "Line" without one; neither shows the object's name, while
    // marker and drawing do. A drawing's subtitle counts the entries of its points array, here 12,
    // in place of the type.
    const struct {
        StrategyObject object;
        PresetObjectRow row;
    } cases[] = {
        { presetObject("player", "P", Json::object()), { "Player #0", "Type: player" } },
        { presetObject("player", "P", { { "jerseyNumber", "7" } }),
            { "Player #7", "Type: player" } },
        { presetObject("lining", "L", { { "labelText", "Run" } }), { "Run", "Type: lining" } },
        { presetObject("lining", "L"), { "Line", "Type: lining" } },
        { presetObject("marker", "Corner flag"), { "Corner flag", "Type: marker" } },
        { presetObject("drawing", "Sketch",
              { { "points", Json::array({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }) } }),
            { "Sketch", "12 points" } },
        { presetObject("cone", "C"), { "Cone", "Type: cone" } },
        { presetObject("areaHighlight", "A", { { "labelText", "" } }),
            { "Area", "Type: areaHighlight" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetObjectRowOf(c.object), c.row) << c.row.title.toStdString();
}

// Members are destroyed in reverse order, so the container goes first, while the virtual scheduler
// is still alive and current. Each test gets its own fixture, so no strategy carries over from one
// to the next.
class PresetDialogTest : public ::testing::Test {
protected:
    void open(const char* json)
    {
        container.notifier(currentStrategyProvider)->updateStrategy(parseJson(json), true);
    }
    // Returns a copy, so changes to it do not reach the notifier. The pointer is dereferenced
    // unchecked: call open() first.
    Json document() { return *container.notifier(currentStrategyProvider)->document(); }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
};

TEST_F(PresetDialogTest, ShowsARingWhileThePlayLoadsAndSaysWhenItFailedOrIsMissing)
{
    using Play = state::AsyncValue<std::shared_ptr<Json>>;
    const auto play = container.notifier(currentStrategyProvider);
    play->setState(Play::loading());
    // Built while the play is still loading, so the later faces can only come from the dialog
    // following the provider, not from its constructor.
    FullPresetCreationDialog dialog(container);
    EXPECT_EQ(dialog.face(), FullPresetCreationDialog::Face::loading);
    auto* face = dialog.findChild<QLabel*>(QStringLiteral("preset-face"));
    ASSERT_TRUE(face);
    play->setState(Play::failed(std::make_exception_ptr(std::runtime_error("unreadable"))));
    EXPECT_EQ(dialog.face(), FullPresetCreationDialog::Face::failed);
    EXPECT_EQ(face->text(), QStringLiteral("Error loading strategy"));
    // A finished load with a null document is a state of its own: the dialog says that no strategy
    // is loaded, not that loading failed.
    play->setState(Play::data(nullptr));
    EXPECT_EQ(dialog.face(), FullPresetCreationDialog::Face::noPlay);
    EXPECT_EQ(face->text(), QStringLiteral("No strategy loaded"));
    open(R"({"id": "s1", "objects": {},
        "branches": {"main": {"id": "main", "name": "Main Timeline", "branchPoint": 0,
        "frameIndices": [], "createdAt": "2026-01-01T00:00:00.000", "isActive": true,
        "isVisible": true}}})");
    EXPECT_EQ(dialog.face(), FullPresetCreationDialog::Face::form);
    EXPECT_EQ(dialog.branchVisibility().size(), 1u) << "the maps fill once the play is there";
    ASSERT_TRUE(dialog.creatingRing());
    EXPECT_TRUE(dialog.creatingRing()->isHidden()) << "no ring while idle";
}

TEST_F(PresetDialogTest, RefusesABlankNameAndAPresetWithoutABranch)
{
    // Without any branch the creation is refused even once the name is valid, which lets one
    // dialog meet both refusals in turn.
    open(R"({"id": "s", "objects": {}, "branches": {}})");
    FullPresetCreationDialog dialog(container);
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("No branches in this strategy")))
        << texts.join(u'|').toStdString();
    // Both empty lists show their large icons in the outlined form: the layers and the tree.
    std::vector<char32_t> empties;
    // The large icons are recognised by their hint width of 64. They are sorted because the order
    // of findChildren follows the widget tree, so the expected list must stand in ascending code
    // point order.
    for (const QWidget* child : dialog.findChildren<QWidget*>())
        if (const auto* icon = dynamic_cast<const IconLabel*>(child);
            icon && icon->sizeHint().width() == 64)
            empties.push_back(icon->codePoint());
    std::sort(empties.begin(), empties.end());
    EXPECT_EQ(
        empties, (std::vector<char32_t> { outlined(0xE53B), outlined(ShellIcons::accountTree) }));
    // Nothing has been typed yet, so this call meets the blank name. The dialog must be idle again
    // afterwards, ready for the second attempt below.
    Task<void> blank = dialog.create();
    drainMicrotasks();
    EXPECT_FALSE(dialog.isCreating());
    // The labels: placeholders while empty, captions above the fields once they hold text.
    auto* nameCaption = dialog.findChild<QLabel*>(QStringLiteral("preset-name-caption"));
    auto* descriptionCaption
        = dialog.findChild<QLabel*>(QStringLiteral("preset-description-caption"));
    auto* description = dialog.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(nameCaption && descriptionCaption && description);
    EXPECT_TRUE(nameCaption->isHidden());
    EXPECT_EQ(nameCaption->text(), QStringLiteral("Preset Name"));
    EXPECT_EQ(descriptionCaption->text(), QStringLiteral("Description (optional)"));
    EXPECT_TRUE(descriptionCaption->isHidden());
    description->setPlainText(QStringLiteral("Backs only"));
    EXPECT_FALSE(descriptionCaption->isHidden());
    // The cast of a null pointer is null too, so the one assertion below covers both a missing
    // icon and a widget of another type.
    auto* descriptionIcon = dynamic_cast<IconLabel*>(
        description->findChild<QWidget*>(QStringLiteral("preset-description-icon")));
    ASSERT_TRUE(descriptionIcon) << "the description's icon sits in its field";
    EXPECT_EQ(descriptionIcon->codePoint(), ShellIcons::description);
    // With a name that holds text, the branch check is the one left to refuse.
    dialog.nameField()->setText(QStringLiteral("  Wide  "));
    EXPECT_FALSE(nameCaption->isHidden());
    Task<void> noBranch = dialog.create();
    drainMicrotasks();
    EXPECT_EQ(dialog.message(), "At least one branch must be visible to create a preset");
    // The time is virtual: advancing it runs the timer that clears the warning without a real
    // wait.
    scheduler.advance(Scheduler::Milliseconds(3000));
    EXPECT_EQ(dialog.message(), "") << "the warning shows for 3 s";
    EXPECT_FALSE(
        document().contains("visibilityPresets") && !document()["visibilityPresets"].empty());
}

TEST_F(PresetDialogTest, StoresThePresetWithTheTickedObjectsAndBranches)
{
    open(R"({"id": "s", "objects": {"p1": {"id": "p1", "name": "A", "type": "player",
        "color": 4280391411, "properties": {}}},
        "branches": {"main": {"id": "main", "name": "Main Timeline", "branchPoint": 0,
        "frameIndices": [], "createdAt": "2026-01-01T00:00:00.000", "isActive": true,
        "isVisible": true}}})");
    FullPresetCreationDialog dialog(container);
    EXPECT_EQ(dialog.branchVisibility().size(), 1u);
    QStringList cancelKinds;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            cancelKinds.append(button->property("buttonKind").toString());
    // Comparing the whole list also proves that there is exactly one Cancel button.
    EXPECT_EQ(cancelKinds, QStringList { QStringLiteral("text") });
    dialog.objectVisibility().set("p1", false);
    dialog.nameField()->setText(QStringLiteral("  Wide  "));
    Task<void> created = dialog.create();
    // The creation may need both microtasks and timers to finish, so each round runs the queue and
    // then moves the clock on, 50 ms in total.
    for (int i = 0; i < 5; ++i) {
        drainMicrotasks();
        scheduler.advance(Scheduler::Milliseconds(10));
    }
    EXPECT_TRUE(created.isReady());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string stored = dumpJson(document());
    // The quotes belong to the search: they match only the trimmed name, since "  Wide  " would
    // have spaces next to them.
    EXPECT_NE(stored.find("\"Wide\""), std::string::npos) << stored;
}

} // namespace
} // namespace velmora
