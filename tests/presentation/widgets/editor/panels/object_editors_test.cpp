/*
 * Drives the properties panel the way a user does and checks where each change ends up. Tests load
 * a play, set the selection, find the fields by object name and send them keys or clicks. After
 * `settle()` they read the result from the held document map, the object state manager or the
 * frame store, depending on which of them keeps that value. GroupUpdates is also called directly,
 * for writes over several objects and for failures half-way. Two small fixtures add sports with
 * properties of their own and the option texts of another language.
 */
#include "panel_fixture.h"

#include "activities/core/object_property.h"
#include "activities/support/fake_activity.h"

#include "presentation/widgets/editor/layers/layers_panel.h"
#include "presentation/widgets/editor/properties/group_properties_section.h"
#include "presentation/widgets/editor/properties/group_selection.h"
#include "presentation/widgets/editor/properties/object_properties_card.h"
#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/field_configuration.h"
#include "data/models/strategy_object.h"

#include "core/json.h"
#include "support/high_contrast_look.h"

#include "i18n/languages.h"
#include "i18n/locale_settings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace velmora {
namespace {

// A play of one of each kind the editors treat apart, a few of them with damaged properties.
class ObjectEditorsTest : public test::PanelFixture {
protected:
    // The field size is set before the play is loaded, and the play is loaded only once its object
    // map is complete. Tests rely on the exact values below, so a changed entry shifts their
    // expected defaults and mixed states.
    void SetUp() override
    {
        PanelFixture::SetUp();
        useField100By70();
        Json play = parseJson(R"({"id":"s","activityId":"soccer","objects":{}})");
        const auto add = [&](const char* id, StrategyObjectType type, const Json& properties) {
            addObject(play, id, type, properties);
        };
        // p stores an empty number and p2 none at all. The editor treats them differently: the
        // empty one stays empty, the missing one shows 1.
        add("p", StrategyObjectType::player, parseJson(R"({"jerseyNumber":""})"));
        add("p2", StrategyObjectType::player, parseJson("{}"));
        add("b", StrategyObjectType::ball, parseJson("{}"));
        // The number is stored as a JSON number and the name as a list, both of a type the fields
        // do not accept.
        add("odd", StrategyObjectType::player, parseJson(R"({"jerseyNumber":7,"playerName":[1]})"));
        // The widths of l1 and l2 differ and only l2 stores a style; l3 has a text for its width
        // and a map for its label. m1 and m2 share the width 12, which is more than the slider
        // reaches.
        add("l1", StrategyObjectType::lining, parseJson(R"({"lineWidth":3})"));
        add("l2", StrategyObjectType::lining, parseJson(R"({"lineWidth":5,"lineStyle":"dashed"})"));
        add("l3", StrategyObjectType::lining, parseJson(R"({"lineWidth":"wide","labelText":{}})"));
        add("m1", StrategyObjectType::measure, parseJson(R"({"lineWidth":12,"endDx":0.1})"));
        add("m2", StrategyObjectType::measure, parseJson(R"({"lineWidth":12})"));
        // JSON text has no way to write NaN, so this value is set in code.
        Json nan = Json::object();
        nan["endDx"] = std::numeric_limits<double>::quiet_NaN();
        add("mn", StrategyObjectType::measure, nan);
        add("a1", StrategyObjectType::areaHighlight, parseJson(R"({"labelText":{"x":1}})"));
        add("a2", StrategyObjectType::areaHighlight, parseJson("{}"));
        loadPlay(play, Position(0.2, 0.5));
    }
    // Selects before building, so the panel starts out with its editors for these ids. The caller
    // may delete it; a test that needs another selection in the same panel uses `select()`.
    PropertiesPanelWidget* panelFor(const std::vector<QString>& ids)
    {
        container.notifier(selectionManagerProvider)->selectMultiple(ids);
        auto* panel = new PropertiesPanelWidget(container, false, false, host());
        panel->setGeometry(0, 0, 360, 760);
        panel->show();
        settle();
        return panel;
    }
    void select(const std::vector<QString>& ids)
    {
        container.notifier(selectionManagerProvider)->selectMultiple(ids);
        settle();
    }
    // Reads the map held at the moment of the call, so a pending change needs a `settle()` first.
    // A missing key gives null. The object itself must exist: `objects` is const, so the lookup
    // cannot add an entry.
    Json property(const char* id, const char* key)
    {
        const Json& objects
            = (*container.notifier(currentStrategyProvider)->documentMap())["objects"];
        return objects[id]["properties"].value(key, Json());
    }
    // Sends press and release straight to the field, which has handled both when this returns.
    // What the field writes to the play, and the panel's answer to it, still need a `settle()`.
    static void type(QWidget* field, Qt::Key key, const QString& text)
    {
        field->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &up);
    }
    // Looks into frame 0 of the current branch. If the frame or the object is missing it returns a
    // state at (-1, -1), off the field, instead of following a null pointer.
    ObjectState storedState(const char* id)
    {
        const auto store = container.read(frameStoreProvider);
        const auto frame = store->getFrame(store->currentBranchId(), 0);
        const ObjectState* state
            = frame ? frame->objectStates().find(QString::fromLatin1(id)) : nullptr;
        return state ? *state : ObjectState::atPosition(Position(-1, -1));
    }
    // Searches the whole tree below `root` and gives null when no child has both the name and the
    // type, so tests also use it to prove that a row is absent.
    template<typename T> static T* named(QWidget* root, const char* name)
    {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};

// With high contrast the cards of one object's properties and of a group's are the theme's
// raised cards in its card border; the usual themes keep their faint outline.
TEST_F(ObjectEditorsTest, ThePanelsCardsAreOutlinedInHighContrastOnly)
{
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Set before the panel is built and still in force when it is deleted at the end of the
        // pass, so each panel lives under one setting only.
        const ScopedContrast scoped(contrast);
        PropertiesPanelWidget* panel = panelFor({ QStringLiteral("p") });
        QWidget* object = named<QWidget>(panel, "objectProperties");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(outlinedAsCard(object), contrast);
        // The same panel swaps its card when the selection grows to two objects, so both kinds of
        // card are checked under one setting.
        select({ QStringLiteral("p"), QStringLiteral("p2") });
        QWidget* group = named<QWidget>(panel, "groupProperties");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(outlinedAsCard(group), contrast);
        delete panel;
    }
}

TEST_F(ObjectEditorsTest, TypingIntoTheJerseyFieldKeepsItsCaretAndItsCharacters)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("p") });
    auto* jersey = named<QLineEdit>(panel, "jersey");
    ASSERT_NE(jersey, nullptr);
    EXPECT_EQ(jersey->text(), QString()) << "a stored empty number stays empty";
    // Each key adds to the text the earlier ones left. "!" is refused, and so is "1" as a fourth
    // character although the digit 7 was taken before: shown and stored text both stay at "A7+".
    struct Step {
        Qt::Key key;
        const char* text;
        const char* shown;
        const char* stored;
    } steps[] = {
        { Qt::Key_A, "A", "A", "A" },
        { Qt::Key_Exclam, "!", "A", "A" },
        { Qt::Key_7, "7", "A7", "A7" },
        { Qt::Key_Plus, "+", "A7+", "A7+" },
        { Qt::Key_1, "1", "A7+", "A7+" },
    };
    for (const Step& step : steps) {
        type(jersey, step.key, QString::fromLatin1(step.text));
        settle();
        // The panel rebuilt from its own write: the very same field, not refilled.
        ASSERT_EQ(named<QLineEdit>(panel, "jersey"), jersey);
        EXPECT_EQ(jersey->text(), QString::fromLatin1(step.shown)) << step.text;
        EXPECT_EQ(jersey->cursorPosition(), jersey->text().size()) << step.text;
        EXPECT_EQ(property("p", "jerseyNumber"), step.stored) << step.text;
    }
    // The caret stands between "A" and "7", so Delete removes the 7 and leaves "A+". Filling the
    // field again with `setText` would send the caret to the end, 2 instead of 1.
    jersey->setCursorPosition(1);
    type(jersey, Qt::Key_Delete, {});
    settle();
    EXPECT_EQ(jersey->cursorPosition(), 1) << "an edit in the middle keeps the caret there";
    EXPECT_EQ(property("p", "jerseyNumber"), "A+");
}

// A label typed into the panel renames its row in a layers list in sight and nothing else
// there; the panel's own Layers tab, out of sight meanwhile, shows it once chosen.
TEST_F(ObjectEditorsTest, ALabelTypedInThePanelRenamesOnlyItsLayersRow)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("a2") });
    // A second layers list beside the panel, at x = 400 where the 360 px panel has ended. It has
    // to be shown, since a hidden list does not follow edits.
    auto* layers = new LayersPanel(container, false, host());
    layers->setGeometry(400, 0, 320, 760);
    layers->show();
    settle();
    const auto rowsOf = [](const LayersPanel& shown) {
        QStringList rows;
        for (const QString& line : shown.lines())
            if (line.startsWith(u"row "))
                rows << line;
        return rows;
    };
    auto* field = panel->findChild<QPlainTextEdit*>(QStringLiteral("label.input"));
    ASSERT_NE(field, nullptr);
    // The panel's own list, on a tab that is not in front; searching below `panel` keeps the
    // separate list out.
    auto* tab = findWidget<LayersPanel>(panel);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->isHidden()) << "the Properties tab shows";
    // A first key gives the area a label of its own (two areas without one read alike).
    type(field, Qt::Key_Z, QStringLiteral("Z"));
    settle();
    const QStringList before = rowsOf(*layers);
    ASSERT_TRUE(before.contains(QStringLiteral("row Z"))) << before.join(u'|').toStdString();
    // Kept by position, since the renamed row can no longer be found under its old line.
    std::vector<QWidget*> rowWidgets;
    for (const QString& row : before)
        rowWidgets.push_back(layers->widgetFor(row));

    type(field, Qt::Key_O, QStringLiteral("o"));
    settle();
    EXPECT_EQ(property("a2", "labelText"), "Zo");
    const QStringList after = rowsOf(*layers);
    // The loop below uses one index for both lists and for the widgets, so the sizes have to agree
    // first.
    ASSERT_EQ(after.size(), before.size());
    int renamed = 0;
    for (qsizetype i = 0; i < after.size(); ++i) {
        // The rows keep their widgets: only the label of the renamed one changes.
        EXPECT_EQ(layers->widgetFor(after[i]), rowWidgets[static_cast<std::size_t>(i)]) << i;
        if (after[i] != before[i]) {
            ++renamed;
            EXPECT_EQ(after[i], QStringLiteral("row Zo"));
        }
    }
    // Exactly one: zero would mean the label never arrived, more would mean that other rows
    // changed too.
    EXPECT_EQ(renamed, 1);

    // Choosing the tab shows the hidden list, which must then have caught up with both keys typed
    // meanwhile.
    panel->findChild<QTabWidget*>()->setCurrentWidget(tab);
    settle();
    EXPECT_EQ(rowsOf(*tab), after);
}

TEST_F(ObjectEditorsTest, AChangeFromElsewhereRefillsTheFields)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("p2") });
    auto* jersey = named<QLineEdit>(panel, "jersey");
    EXPECT_EQ(jersey->text(), QStringLiteral("1")) << "no number shows 1";
    // Edits a copy of the play and hands it over from outside the panel, so the fields cannot take
    // it for their own typing.
    Json play = *container.notifier(currentStrategyProvider)->documentMap();
    play["objects"]["p2"]["properties"]["jerseyNumber"] = "9";
    play["objects"]["p2"]["properties"]["playerName"] = "Ana";
    container.notifier(currentStrategyProvider)->updateStrategy(play);
    settle();
    // `jersey` is the pointer from before the change: the field is filled again and not replaced.
    EXPECT_EQ(jersey->text(), QStringLiteral("9"));
    EXPECT_EQ(named<QLineEdit>(panel, "playerName")->text(), QStringLiteral("Ana"));
    // An empty selection leaves the panel without an object id and brings up the placeholder.
    select({});
    EXPECT_FALSE(panel->fingerprint().objectId.has_value());
    EXPECT_NE(named<QWidget>(panel, "noSelection"), nullptr);
}

TEST_F(ObjectEditorsTest, PropertiesOfTheWrongTypeShowTheDefaults)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("odd") });
    // The stored 7 is a number and not a text, so the field falls back on 1 as if nothing were
    // stored.
    EXPECT_EQ(named<QLineEdit>(panel, "jersey")->text(), QStringLiteral("1")) << "number jersey";
    EXPECT_EQ(named<QLineEdit>(panel, "playerName")->text(), QString());
    select({ QStringLiteral("l3") });
    // "wide" is no number, so slider and caption both show the default 2.
    EXPECT_EQ(named<QSlider>(panel, "lineWidth")->value(), 2) << "text width";
    EXPECT_EQ(named<QLabel>(panel, "lineWidth.label")->text(), QStringLiteral("2px"));
    EXPECT_EQ(named<QLineEdit>(panel, "label")->text(), QString()) << "map label";
    // Nothing is stored under this key, so the default shows. The comparison uses the item's data
    // and not its caption, which keeps it free of the language.
    EXPECT_EQ(named<QComboBox>(panel, "orientation")->currentData().toString(),
        QStringLiteral("horizontal"));
    select({ QStringLiteral("a1") });
    EXPECT_EQ(named<QComboBox>(panel, "fillPattern")->currentData().toString(),
        QStringLiteral("diagonal"));
    // NaN would otherwise spread through the length; the field shows a plain 0.0.
    select({ QStringLiteral("mn") });
    EXPECT_EQ(named<QLineEdit>(panel, "measureLength")->text(), QStringLiteral("0.0"))
        << "NaN length";
    // Two objects with damaged properties still make a group: the card must appear even though
    // their values cannot be read.
    select({ QStringLiteral("odd"), QStringLiteral("l3") });
    EXPECT_NE(named<QWidget>(panel, "groupProperties"), nullptr);
}

TEST_F(ObjectEditorsTest, MeasureLengthIsAppliedOnSubmitOnly)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("m1") });
    auto* length = named<QLineEdit>(panel, "measureLength");
    // With the field 100 long, an `endDx` of 0.1 is a length of 10.0.
    EXPECT_EQ(length->text(), QStringLiteral("10.0"));
    length->setFocus();
    // With the old text selected, the insert replaces it instead of adding to it.
    length->selectAll();
    length->insert(QStringLiteral("12,5"));
    settle();
    EXPECT_NEAR(property("m1", "endDx").get<double>(), 0.1, 1e-12) << "typing stores nothing";
    // Return stores the typed text: the comma is read as a decimal sign, 12.5 of 100 becomes
    // 0.125, and the field then rewrites the value with a point.
    type(length, Qt::Key_Return, QStringLiteral("\r"));
    settle();
    EXPECT_NEAR(property("m1", "endDx").get<double>(), 0.125, 1e-12);
    EXPECT_EQ(length->text(), QStringLiteral("12.5"));
    EXPECT_NE(named<QWidget>(panel, "measurePresets"), nullptr) << "soccer has a preset";
}

TEST_F(ObjectEditorsTest, KindRowsAndTheVisibilityRow)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("a2") });
    auto* visible = named<QAbstractButton>(panel, "visibility");
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(visible->isChecked());
    // One click has to change both holders of the state, the state manager and the frame store,
    // for frame 0.
    visible->click();
    settle();
    const auto states = container.read(objectStateManagerProvider);
    EXPECT_FALSE(states->getObjectState(QStringLiteral("a2"), 0)->isVisible());
    const auto store = container.read(frameStoreProvider);
    EXPECT_FALSE(storedState("a2").isVisible()) << "the frame store follows";
    // Looked up again by name, so the check looks at the button the panel shows now.
    EXPECT_FALSE(named<QAbstractButton>(panel, "visibility")->isChecked());
    EXPECT_EQ(named<QWidget>(panel, "elevation"), nullptr);
    // The ball has the opposite rows of the area: an elevation but no visibility row.
    select({ QStringLiteral("b") });
    EXPECT_NE(named<QWidget>(panel, "elevation"), nullptr);
    EXPECT_EQ(named<QAbstractButton>(panel, "visibility"), nullptr);
}

// Shows what the rows say when the selected lines agree, differ or store nothing, and that a
// choice made there is written to each of the two lines.
TEST_F(ObjectEditorsTest, GroupLineStyleAndWidth)
{
    PropertiesPanelWidget* panel = panelFor({ QStringLiteral("l1"), QStringLiteral("l2") });
    // "Mixed" means the styles differ: l2 is dashed and l1 stores none. "---" means that neither
    // stores one. Widths 3 and 5 do not agree, so the default 2 shows. The shared 12 is beyond the
    // slider, which stops at 8 while the caption keeps the true "12px".
    struct Case {
        std::vector<QString> ids;
        const char* hint;
        int slider;
        const char* label;
    } cases[] = {
        { { QStringLiteral("l1"), QStringLiteral("l2") }, "Mixed", 2, "2px" },
        { { QStringLiteral("l1"), QStringLiteral("l3") }, "---", 2, "2px" },
        { { QStringLiteral("m1"), QStringLiteral("m2") }, "---", 8, "12px" },
    };
    for (const Case& c : cases) {
        select(c.ids);
        auto* style = named<QComboBox>(panel, "lineStyle");
        ASSERT_NE(style, nullptr);
        // Without a current item the box shows its placeholder, and that is where the hint
        // appears.
        EXPECT_EQ(style->currentIndex(), -1);
        EXPECT_EQ(style->placeholderText(), QString::fromLatin1(c.hint));
        EXPECT_EQ(named<QSlider>(panel, "lineWidth")->value(), c.slider) << c.label;
        EXPECT_EQ(named<QLabel>(panel, "lineWidth.label")->text(), QString::fromLatin1(c.label));
    }
    select({ QStringLiteral("l1"), QStringLiteral("m1") });
    EXPECT_EQ(named<QComboBox>(panel, "lineStyle"), nullptr) << "mixed kinds: no line rows";
    select({ QStringLiteral("l1"), QStringLiteral("l2") });
    auto* style = named<QComboBox>(panel, "lineStyle");
    // Setting the index from code does not emit `activated`, which Qt sends only for a choice by
    // the user, so the test emits it by hand.
    style->setCurrentIndex(2);
    Q_EMIT style->activated(2);
    settle();
    EXPECT_EQ(property("l1", "lineStyle"), "dotted");
    EXPECT_EQ(property("l2", "lineStyle"), "dotted");
    // For the slider a changed value is enough to store the width, with no extra signal.
    named<QSlider>(panel, "lineWidth")->setValue(6);
    settle();
    EXPECT_EQ(property("l1", "lineWidth"), 6.0);
    EXPECT_EQ(property("l2", "lineWidth"), 6.0);
    // Both lines now agree, so the box shows their style in place of a hint.
    EXPECT_EQ(
        named<QComboBox>(panel, "lineStyle")->currentData().toString(), QStringLiteral("dotted"));
}

// The title counts the objects and says that their kinds differ. With mixed kinds only the rows
// that fit each of them remain.
TEST_F(ObjectEditorsTest, GroupTitleAndRowsFollowTheKinds)
{
    PropertiesPanelWidget* panel
        = panelFor({ QStringLiteral("p"), QStringLiteral("p2"), QStringLiteral("b") });
    auto* section = findWidget<GroupPropertiesSection>(panel);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->title(), QStringLiteral("3 mixed objects"));
    EXPECT_NE(named<QWidget>(panel, "color"), nullptr);
    EXPECT_EQ(named<QWidget>(panel, "elevation"), nullptr) << "mixed kinds: colour and turn";
    EXPECT_EQ(named<QWidget>(panel, "lineStyle"), nullptr);
    EXPECT_EQ(named<QWidget>(panel, "visibility"), nullptr);
    // The second id is not in the play, so one object is left and the group section gives way.
    select({ QStringLiteral("p"), QStringLiteral("gone") });
    EXPECT_EQ(findWidget<GroupPropertiesSection>(panel), nullptr)
        << "one readable object is no group";
}

// Goes through each button from each starting state, the mixed one included, twelve cases in all.
TEST_F(ObjectEditorsTest, GroupElevationTransitions)
{
    const std::vector<QString> ids { QStringLiteral("p"), QStringLiteral("p2") };
    PropertiesPanelWidget* panel = panelFor(ids);
    const auto states = container.read(objectStateManagerProvider);
    // Brings the two objects into the starting state with one call per object, which is what
    // allows them to differ. No value means mixed: the first in the air, the second normal.
    const auto set = [&](std::optional<ElevationState> before) {
        // mixed: one in the air, one normal
        GroupUpdates(container).setGroupElevationState(
            { ids[0] }, before.value_or(ElevationState::inAir));
        GroupUpdates(container).setGroupElevationState(
            { ids[1] }, before.value_or(ElevationState::normal));
        settle();
    };
    using E = ElevationState;
    // A button whose state both objects already have switches back to normal, as with inAir from
    // inAir. From any other start, mixed included, it sets its own state on both.
    struct Case {
        std::optional<E> before;
        const char* button;
        E after;
    } cases[] = {
        { E::onGround, "elevation.onGround", E::normal },
        { E::onGround, "elevation.normal", E::normal },
        { E::onGround, "elevation.inAir", E::inAir },
        { E::normal, "elevation.onGround", E::onGround },
        { E::normal, "elevation.normal", E::normal },
        { E::normal, "elevation.inAir", E::inAir },
        { E::inAir, "elevation.onGround", E::onGround },
        { E::inAir, "elevation.normal", E::normal },
        { E::inAir, "elevation.inAir", E::normal },
        { std::nullopt, "elevation.onGround", E::onGround },
        { std::nullopt, "elevation.normal", E::normal },
        { std::nullopt, "elevation.inAir", E::inAir },
    };
    for (const Case& c : cases) {
        set(c.before);
        // Fetched in each pass after the new starting state has settled, so the click goes to the
        // button now in the panel.
        auto* button = named<QAbstractButton>(panel, c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
        for (const QString& id : ids)
            EXPECT_EQ(elevationOf(states->getObjectState(id, 0)), c.after)
                << c.button << " from " << (c.before ? elevationName(*c.before) : "mixed");
    }
}

TEST_F(ObjectEditorsTest, AFailedGroupStateWriteKeepsWhatItChanged)
{
    // The empty id makes the state component throw half-way through.
    const std::vector<QString> ids { QStringLiteral("a1"), QString(), QStringLiteral("a2") };
    // The same write is checked in three places: the state manager, the frame store and the edit
    // count of the document.
    const auto store = container.read(frameStoreProvider);
    const auto states = container.read(objectStateManagerProvider);
    // Taken before the write, so the later comparison shows that even a write that broke off
    // counts as an edit.
    const int edits = container.notifier(currentStrategyProvider)->editCount();
    // True reports the failure. The writes further down that go through return false.
    EXPECT_TRUE(GroupUpdates(container).updateGroupVisibility(ids, false));
    EXPECT_FALSE(states->getObjectState(QStringLiteral("a1"), 0)->isVisible());
    EXPECT_TRUE(states->getObjectState(QStringLiteral("a2"), 0)->isVisible())
        << "the write ends at the failing object";
    EXPECT_FALSE(storedState("a1").isVisible()) << "the frame store still gets the change";
    EXPECT_GT(container.notifier(currentStrategyProvider)->editCount(), edits)
        << "the document is marked edited";
    // A state already off the field (an older play) still takes its elevation: only what the
    // user moves is checked, so nothing fails.
    states->setObjectState(QStringLiteral("l3"), ObjectState::atPosition(Position(5, 5)));
    // Switched on only after the off-field state is in place and off again right after the group
    // write, so the check applies to that write alone.
    states->setValidationEnabled(true);
    EXPECT_FALSE(GroupUpdates(container).setGroupElevationState(
        { QStringLiteral("a1"), QStringLiteral("l3"), QStringLiteral("a2") },
        ElevationState::inAir));
    states->setValidationEnabled(false);
    // l3 stands between the two areas. That a2 is in the air as well shows that the write went
    // past the off-field object to its end.
    EXPECT_EQ(elevationOf(storedState("a1")), ElevationState::inAir);
    EXPECT_EQ(elevationOf(states->getObjectState(QStringLiteral("l3"), 0)), ElevationState::inAir);
    EXPECT_EQ(elevationOf(states->getObjectState(QStringLiteral("a2"), 0)), ElevationState::inAir);
    // A normal write still goes through after the failed one.
    EXPECT_FALSE(GroupUpdates(container).updateGroupVisibility(
        { QStringLiteral("a1"), QStringLiteral("a2") }, true));
}

// A group's visibility or elevation write is one edit of the held map: no copy of the play.
TEST_F(ObjectEditorsTest, AGroupStateWriteIsOneEditOfTheHeldMap)
{
    const std::vector<QString> ids { QStringLiteral("a1"), QStringLiteral("a2") };
    // Each write covers two objects, so a write that counted one edit per object would raise the
    // count by 2 and fail.
    const std::pair<const char*, std::function<void()>> writes[] = {
        { "visibility", [&] { GroupUpdates(container).updateGroupVisibility(ids, false); } },
        { "elevation",
            [&] { GroupUpdates(container).setGroupElevationState(ids, ElevationState::inAir); } },
    };
    const auto live = container.notifier(currentStrategyProvider);
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // Holding the pointer keeps the old map alive, so a new map could not turn up at the same
        // address and pass for it.
        const std::shared_ptr<Json> held = live->documentMap();
        const int edits = live->editCount();
        write();
        EXPECT_EQ(live->documentMap(), held);
        EXPECT_EQ(live->editCount(), edits + 1);
    }
}

TEST_F(ObjectEditorsTest, GroupColoursFollowTheColourRule)
{
    // The unknown id in the list is passed over, and the other two objects still get their colour.
    GroupUpdates(container).updateGroupObjectColor(
        { QStringLiteral("a1"), QStringLiteral("p"), QStringLiteral("gone") }, 0xFFF44336);
    // The fill keeps the red but with alpha 0x40, so 0xFFF44336 becomes 0x40F44336, while the
    // outline stays opaque. The expected values are 64 bits wide because a colour with alpha 0xFF
    // does not fit a signed 32-bit integer.
    EXPECT_EQ(property("a1", "fillColor"), int64_t { 0x40F44336 });
    EXPECT_EQ(property("a1", "strokeColor"), int64_t { 0xFFF44336 });
    EXPECT_EQ(property("p", "numberColor"), int64_t { 0xFFFFFFFF });
    GroupUpdates(container).updateGroupObjectColor({ QStringLiteral("p") }, 0xFFFFEB3B);
    // The player's number must stand out from its colour: white on the red above, black on this
    // light yellow.
    EXPECT_EQ(property("p", "numberColor"), int64_t { 0xFF000000 });
}

// The sport's drop-downs show each option in the current language where the language has a text
// for it, and the option itself otherwise; the stored value stays the option.
// A sport whose players carry a free-text and a number property.
class NotesActivity : public test::FakeActivity {
public:
    // The id is what the `activityId` of a play refers to, so it has to match the text the tests
    // pass to `panelOfOne()`.
    NotesActivity() { m_id = QStringLiteral("notes"); }
    // Kinds other than the player get no extra properties. The text property brings a default,
    // "Ace"; the number has none, and its field then starts at 0.
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override
    {
        if (type != StrategyObjectType::player)
            return {};
        return { ObjectProperty::text(
                     QStringLiteral("nickname"), QStringLiteral("Nickname"), QStringLiteral("Ace")),
            ObjectProperty::number(QStringLiteral("speed"), QStringLiteral("Speed")) };
    }
};

// A sport with more preset lengths than one line of the panel holds.
class ManyMeasuresActivity : public test::FakeActivity {
public:
    ManyMeasuresActivity() { m_id = QStringLiteral("measures"); }
    std::vector<double> measurePresetsMeters() const override
    {
        // Twelve lengths; the test counts one chip for each of them, so its number has to follow
        // this list.
        return { 1, 2.5, 5, 10, 15, 20, 22, 25, 40, 50, 75, 100 };
    }
};

class SportFieldsTest : public test::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Registered before a test loads a play of this sport, so the panel can find its
        // properties.
        notes.emplace(std::make_shared<NotesActivity>());
    }
    // A play of the sport with one object, selected, in a panel of `size`.
    PropertiesPanelWidget* panelOfOne(const char* activity, StrategyObjectType type,
        const Json& properties, QSize size = { 360, 760 })
    {
        // The activity is written into the play before loading, since the sport decides which
        // fields the panel offers. The object is called "p", the id that is then selected.
        Json play = parseJson(R"({"id":"s","objects":{}})");
        play["activityId"] = activity;
        addObject(play, "p", type, properties);
        loadPlay(play, Position(0.5, 0.5));
        container.notifier(selectionManagerProvider)->selectMultiple({ QStringLiteral("p") });
        auto* panel = new PropertiesPanelWidget(container, false, false, host());
        panel->setGeometry(QRect(QPoint(0, 0), size));
        panel->show();
        settle();
        return panel;
    }
    // Optional because the registration is to begin in `SetUp()` and not with the fixture's
    // construction. As a member it ends before the base fixture is destroyed.
    std::optional<test::ScopedActivityRegistration> notes;
};

// Text and number properties get fields of their own: a text shows the stored text or the
// default, a number the stored number or 0; a typed number is stored only once it reads as one.
TEST_F(SportFieldsTest, TextAndNumberPropertiesGetTheirOwnFields)
{
    // The last two members are the texts the fields should show, not stored values: a whole 3
    // appears as "3" without decimals, and a value of the wrong type appears as the default.
    struct Case {
        const char* name;
        const char* properties;
        const char* nickname;
        const char* speed;
    };
    const Case cases[] = {
        { "nothing stored", "{}", "Ace", "0" },
        { "both stored", R"({"nickname":"Flash","speed":7.5})", "Flash", "7.5" },
        { "a whole number", R"({"speed":3})", "Ace", "3" },
        { "the wrong types", R"({"nickname":4,"speed":"fast"})", "Ace", "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = panelOfOne("notes", StrategyObjectType::player, parseJson(c.properties));
        // A free text must not become a drop-down under the same name.
        EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("nickname")), nullptr);
        auto* nickname = panel->findChild<QLineEdit*>(QStringLiteral("nickname"));
        auto* speed = panel->findChild<QLineEdit*>(QStringLiteral("speed"));
        ASSERT_TRUE(nickname && speed);
        EXPECT_EQ(nickname->text(), QString::fromLatin1(c.nickname));
        EXPECT_EQ(speed->text(), QString::fromLatin1(c.speed));
        EXPECT_EQ(nickname->width(), 150);
        EXPECT_EQ(speed->width(), 100);
        // Each case ends without its panel, so the next one starts with the fields of its own
        // play.
        delete panel;
    }

    // The play of the last case is still loaded and "p" still selected. The stored speed is
    // therefore the text "fast" while the field shows 0, and the typing below starts from there.
    auto* panel = new PropertiesPanelWidget(container, false, false, host());
    panel->setGeometry(0, 0, 360, 760);
    panel->show();
    settle();
    const auto stored = [&](const char* key) {
        const Json& objects
            = (*container.notifier(currentStrategyProvider)->documentMap())["objects"];
        return objects["p"]["properties"].value(key, Json());
    };
    // Sends one press and release per character with the text alone and no key code. It adds at
    // the caret, so replacing a text takes a `selectAll()` first.
    const auto typeInto = [&](QWidget* field, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    };
    auto* nickname = panel->findChild<QLineEdit*>(QStringLiteral("nickname"));
    nickname->setFocus();
    nickname->selectAll();
    typeInto(nickname, QStringLiteral("Zed"));
    settle();
    EXPECT_EQ(stored("nickname"), Json("Zed"));
    auto* speed = panel->findChild<QLineEdit*>(QStringLiteral("speed"));
    speed->setFocus();
    speed->selectAll();
    // The minus replaces the shown 0 but is no number yet, so the store keeps "fast". The field
    // must hold on to the minus all the same.
    typeInto(speed, QStringLiteral("-"));
    settle();
    EXPECT_EQ(stored("speed"), Json("fast")) << "a lone minus is no number";
    // Typed after the minus that is still there, which gives "-2.5". Had the field been filled
    // again in between, the sign would be lost.
    typeInto(speed, QStringLiteral("2.5"));
    settle();
    EXPECT_EQ(stored("speed"), Json(-2.5));
    EXPECT_EQ(speed->text(), QStringLiteral("-2.5"));
    delete panel;
}

class OptionTextsTest : public test::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The languages have to be registered before the switch to French.
        i18n::registerBuiltInLanguages();
        switchTo(i18n::AppLocale::fr);
    }
    // The locale settings are one instance for the whole process, so English is restored for the
    // tests that follow, and that before the base fixture is taken down.
    void TearDown() override
    {
        switchTo(i18n::AppLocale::en);
        PanelFixture::TearDown();
    }
    // The switch is a task that may need several turns of the event loop, so it gets up to ten. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void switchTo(i18n::AppLocale locale)
    {
        Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
        for (int i = 0; i < 10 && !done.isReady(); ++i)
            settle();
        ASSERT_TRUE(done.isReady());
    }
};

TEST_F(OptionTextsTest, DropDownOptionsShowTheLanguagesTexts)
{
    // `shown` is what the user reads and `values` what the play stores. They differ where French
    // has a text, as with "Gauche" for "Left"; the position codes are the same in both lists.
    struct Case {
        const char* activity;
        const char* key;
        QStringList shown;
        QStringList values;
    } cases[] = {
        { "handball", "throwingHand", { "Gauche", "Droite", "Les deux" },
            { "Left", "Right", "Both" } },
        { "handball", "position", { "GK", "LW", "LB", "CB", "P", "RB", "RW" },
            { "GK", "LW", "LB", "CB", "P", "RB", "RW" } },
        { "badminton", "handedness", { "Droitier", "Gaucher" }, { "Right-handed", "Left-handed" } },
        { "tchoukball", "playingRole", { "Attaquant", "D\u00e9fenseur", "Polyvalent" },
            { "Attacker", "Defender", "All-rounder" } },
    };
    for (const Case& c : cases) {
        Json play = parseJson(R"({"id":"s","objects":{}})");
        play["activityId"] = c.activity;
        addObject(play, "p", StrategyObjectType::player, Json::object());
        loadPlay(play, Position(0.5, 0.5));
        container.notifier(selectionManagerProvider)->selectMultiple({ QStringLiteral("p") });
        auto* panel = new PropertiesPanelWidget(container, false, false, host());
        panel->setGeometry(0, 0, 360, 760);
        panel->show();
        settle();
        // The drop-down's object name is the key of the property.
        auto* box = panel->findChild<QComboBox*>(QString::fromLatin1(c.key));
        ASSERT_NE(box, nullptr) << c.activity << " " << c.key;
        QStringList shown;
        QStringList values;
        // Reads the caption and the data of each item by index, so the comparisons cover the order
        // of the options too and that each text belongs to its value.
        for (int i = 0; i < box->count(); ++i) {
            shown << box->itemText(i);
            values << box->itemData(i).toString();
        }
        EXPECT_EQ(shown, c.shown) << c.activity << " " << c.key;
        EXPECT_EQ(values, c.values) << c.activity << " " << c.key;
        delete panel;
    }
}

// The measure's preset chips wrap inside the panel; drop-downs and the line width slider take
// their 150 px box.
TEST_F(SportFieldsTest, MeasureControlsKeepToThePanelsWidth)
{
    // Registered for this test only. It is declared before the panel and so outlives it, as the
    // panel is deleted at the end of the body.
    test::ScopedActivityRegistration measures(std::make_shared<ManyMeasuresActivity>());
    auto* panel = panelOfOne(
        "measures", StrategyObjectType::measure, parseJson(R"({"endDx":0.1})"), { 320, 900 });
    auto* chips = panel->findChild<QWidget*>(QStringLiteral("measurePresets"));
    ASSERT_NE(chips, nullptr);
    const auto buttons = chips->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 12);
    // Collects the distinct top edges of the chips. Chips in one line share theirs, so more than
    // one value means that they wrapped.
    std::set<int> lines;
    for (const QAbstractButton* chip : buttons) {
        // The chip's position is relative to its container, so its right edge can be compared
        // directly with the container's width.
        EXPECT_LE(chip->geometry().right(), chips->width()) << chip->text().toStdString();
        lines.insert(chip->y());
    }
    EXPECT_GT(lines.size(), 1u) << "the chips go on to a second line";
    // The fixed width holds here in a panel of 320 px, narrower than the 360 px of the other
    // tests.
    EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("lineStyle"))->width(), 150);
    EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("measureMode"))->width(), 150);
    EXPECT_EQ(panel->findChild<QSlider*>(QStringLiteral("lineWidth"))->width(), 150);
    delete panel;
}

} // namespace
} // namespace velmora
