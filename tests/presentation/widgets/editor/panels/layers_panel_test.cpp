/*
 * Builds a LayersPanel over plays written as JSON and checks what it shows and what its controls
 * do. A play goes into the strategy notifier, `settle()` lets the change arrive, and the panel's
 * `lines()` are compared as text. Such a line is also the key `widgetFor()` takes to find the
 * widget to click, so a key changes along with the count, label or flag it spells out. The
 * document, the selection, the visibility holder and the panel share one container, which is how a
 * change made through one of them shows in another.
 */
#include "panel_fixture.h"

#include "presentation/widgets/editor/layers/layers_panel.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/selection_manager.h"

#include "data/models/visibility_preset.h"

#include "core/json.h"
#include "core/platform/editor_ports.h"

#include <QPushButton>
#include <QToolButton>

namespace velmora {
namespace {

// Goes through StrategyObject and `toJson()` so an entry has the shape the model itself writes.
// The tests vary `color` on purpose: rows of one group are listed by rising colour value. With an
// empty `name` the row falls back on the properties, as in "Player 7" or "Area".
Json object(const char* id, StrategyObjectType type, Json properties = Json::object(),
    int64_t color = 0xFF2196F3, bool visible = true, const char* name = "")
{
    return StrategyObject(StrategyObject::Fields { .id = QString::fromLatin1(id),
                              .name = QString::fromLatin1(name),
                              .type = type,
                              .color = color,
                              .properties = JsonMap(std::move(properties)),
                              .isGloballyVisible = visible })
        .toJson();
}

// `panel` points at the panel made last, and `only()` reads that one, so a test must call `make()`
// first.
class LayersPanelTest : public test::PanelFixture {
protected:
    // Hands over a whole play without naming the objects that changed. An entry may be something
    // other than an object, which some tests use to put in damaged data.
    void load(Json objects, Json presets = Json::object())
    {
        Json play = Json::object();
        play["id"] = "s1";
        play["activityId"] = "rugby";
        play["objects"] = std::move(objects);
        play["visibilityPresets"] = std::move(presets);
        container.notifier(currentStrategyProvider)->updateStrategy(play);
        settle();
    }
    // The panel has to be shown, because a hidden one leaves its rows as they were. A second call
    // overwrites `panel` without deleting the earlier one, so a test that wants a fresh panel
    // deletes the old one first. The 300 px width is enough for the presets header, which goes
    // away below 60 px.
    LayersPanel* make(bool isTemplate = false)
    {
        panel = new LayersPanel(container, isTemplate, host());
        panel->setGeometry(0, 0, 300, 700);
        panel->show();
        settle();
        return panel;
    }
    // Matches by prefix, so a trailing space counts: "preset " takes "preset P0" but not
    // "presets-header", while "row" takes shown and hidden rows alike. The panel's order is kept,
    // which lets the tests compare order as well.
    QStringList only(const char* prefix) const
    {
        QStringList out;
        for (const QString& line : panel->lines())
            if (line.startsWith(QLatin1String(prefix)))
                out << line;
        return out;
    }
    // Defined further down, since its body needs `presets()` and `label()`, which are declared
    // after this class.
    void loadPlayerAreasAndCone();
    LayersPanel* panel = nullptr;
};

// The group line holds shown/total, so its key differs after each click: (2/3), (3/3), (0/3), then
// (1/3). A lookup with an earlier count would find nothing.
TEST_F(LayersPanelTest, MarkersGroupCountsAndTheGroupEye)
{
    Json objects = Json::object();
    // Of the three, only c2 starts hidden, which gives 2/3. The rising colours fix the row order
    // c1, c2, x, and the cross mark counts in the same group as the cones.
    objects["c1"] = object("c1", StrategyObjectType::cone, Json::object(), 0xFF000001, true, "c1");
    objects["c2"] = object("c2", StrategyObjectType::cone, Json::object(), 0xFF000002, false, "c2");
    objects["x"]
        = object("x", StrategyObjectType::crossMark, Json::object(), 0xFF000003, true, "x");
    load(objects);
    make();
    EXPECT_EQ(only("group"), QStringList { "group Markers (2/3)" });
    EXPECT_EQ(only("row"), (QStringList { "row c1", "row c2 hidden", "row x" }));
    ASSERT_NE(panel->widgetFor(QStringLiteral("eye group Markers (2/3)")), nullptr)
        << panel->lines().join(u'|').toStdString();

    // The eye of a partly shown group shows the rest first, 2/3 to 3/3. Only the next click, on a
    // group shown in full, hides it: 3/3 to 0/3.
    test::click(panel->widgetFor(QStringLiteral("eye group Markers (2/3)")));
    settle();
    EXPECT_EQ(only("group"), QStringList { "group Markers (3/3)" });
    test::click(panel->widgetFor(QStringLiteral("eye group Markers (3/3)")));
    settle();
    EXPECT_EQ(only("group"), QStringList { "group Markers (0/3)" });
    EXPECT_EQ(only("row"), (QStringList { "row c1 hidden", "row c2 hidden", "row x hidden" }));

    // One row's own eye changes that object alone, and the group's count follows: x comes back, so
    // 0/3 becomes 1/3.
    test::click(panel->widgetFor(QStringLiteral("eye row x hidden")));
    settle();
    EXPECT_EQ(only("group"), QStringList { "group Markers (1/3)" });
    // A click on the row, not on its eye, selects the object, and this works for a hidden object
    // too.
    test::click(panel->widgetFor(QStringLiteral("row c2 hidden")));
    EXPECT_TRUE(container.read(selectionManagerProvider)->isSelected(QStringLiteral("c2")));

    // The header folds the rows away.
    test::click(panel->widgetFor(QStringLiteral("group Markers (1/3)")));
    settle();
    EXPECT_TRUE(only("row").isEmpty());

    // Show All and Hide All: two outlined buttons of one width.
    QPushButton* showAll = nullptr;
    QPushButton* hideAll = nullptr;
    // Found by caption, so this part depends on the English texts being in use.
    for (auto* button : panel->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Show All"))
            showAll = button;
        if (button->text() == QStringLiteral("Hide All"))
            hideAll = button;
    }
    ASSERT_TRUE(showAll && hideAll);
    EXPECT_EQ(showAll->property("buttonKind").toString(), QStringLiteral("outlined"));
    EXPECT_EQ(hideAll->property("buttonKind").toString(), QStringLiteral("outlined"));
    // The two captions differ, so equal widths have to come from the layout and not from the
    // texts.
    EXPECT_EQ(showAll->width(), hideAll->width());
    // The group is folded at this point and x is still shown. Hide All has to reach objects whose
    // rows are not on screen, and the header's count drops from 1/3 to 0/3.
    test::click(hideAll);
    settle();
    EXPECT_EQ(only("group"), QStringList { "group Markers (0/3)" });
}

// A row's label comes from properties that may be missing or of the wrong type. Such a value
// counts as absent: the row shows a fallback, and the rest of the list is not disturbed.
TEST_F(LayersPanelTest, RowLabelsAndBadProperties)
{
    const auto props = [](const char* text) { return parseJson(text); };
    Json objects = Json::object();
    // The colours 1 to 5 keep the five players in the order of their ids, so the expected rows can
    // be matched one by one.
    objects["p1"] = object("p1", StrategyObjectType::player, props(R"({"jerseyNumber":"7"})"), 1);
    objects["p2"] = object(
        "p2", StrategyObjectType::player, props(R"({"jerseyNumber":"7","playerName":"Ana"})"), 2);
    objects["p3"] = object("p3", StrategyObjectType::player, props(R"({})"), 3);
    // An empty name is treated like no name: the row reads "Player 9", not " (#9)".
    objects["p4"] = object(
        "p4", StrategyObjectType::player, props(R"({"jerseyNumber":"9","playerName":""})"), 4);
    // The number 12 is stored as a JSON number where a string is expected, so it reads as 0 and
    // not as 12. The map given as a name is ignored, and the text given as a colour does not cost
    // the player its row.
    objects["p5"] = object("p5", StrategyObjectType::player,
        props(R"({"jerseyNumber":12,"playerName":{"a":1},"numberColor":"red"})"), 5);
    objects["a1"]
        = object("a1", StrategyObjectType::areaHighlight, props(R"({"labelText":{"x":1}})"));
    // Only the first line is used, without the blanks before it, and "..." tells that more text
    // follows. The blank text of t2 leaves nothing to show, so that row says "Text".
    objects["t1"] = object("t1", StrategyObjectType::annotation,
        props(R"({"annotationText":"  Line one\nLine two"})"), 1);
    objects["t2"]
        = object("t2", StrategyObjectType::annotation, props(R"({"annotationText":"   "})"), 2);
    // An entry that is no map at all gets no row: nine entries go in and eight rows come out.
    objects["broken"] = "not an object";
    load(objects);
    make();
    EXPECT_EQ(only("row"),
        (QStringList { "row Player 7", "row Ana (#7)", "row Player 0", "row Player 9",
            "row Player 0", "row Area", "row Line one...", "row Text" }));
}

// Calls the static title function directly, so neither a container nor a panel is needed.
TEST(LayersPanelTitle, TitlesOfFreeTexts)
{
    // Exactly at the limit: 30 characters stay whole, and the 31st in the next case brings the cut
    // and the "...".
    const QString thirty = QString(30, u'a');
    // A pair whose halves straddle the cut at 30.
    const QString straddling = QString(29, u'b') + QString::fromUtf8("\xF0\x9F\x98\x80") + u'c';
    // The limit counts UTF-16 units. In `straddling` the 29 letters are followed by a character of
    // two units, numbers 30 and 31. A plain cut at 30 would keep half of it, so the whole pair
    // goes and 29 letters plus "..." remain. Blanks around a text are removed without adding dots,
    // as " single " shows.
    struct Case {
        QString text;
        QString title;
    } cases[] = {
        { thirty, thirty },
        { thirty + u'b', thirty + QStringLiteral("...") },
        { QStringLiteral("  Line one  \nLine two"), QStringLiteral("Line one...") },
        { QStringLiteral(" single "), QStringLiteral("single") },
        { straddling, QString(29, u'b') + QStringLiteral("...") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayersPanel::layerTitle(c.text), c.title) << c.text.toStdString();
}

// Preset i gets the id "v<i>", the name "P<i>" and a creation time i seconds after the epoch, so a
// higher number is newer. The panel lists the newest first, which is why the expected lines count
// downwards.
Json presets(int count)
{
    Json out = Json::object();
    for (int i = 0; i < count; ++i) {
        const std::string id = "v" + std::to_string(i);
        out[id]
            = VisibilityPreset(VisibilityPreset::Fields { .id = QString::fromStdString(id),
                                   .name = QStringLiteral("P%1").arg(i),
                                   .createdAt = DateTime::fromMillisecondsSinceEpoch(1000 * i) })
                  .toJson();
    }
    return out;
}

Json label(const char* text)
{
    Json properties = Json::object();
    properties["labelText"] = text;
    return properties;
}

// Player 7, areas Alpha and Beta, cone c1, one preset: the play the edit tables start from,
// and a panel showing it.
void LayersPanelTest::loadPlayerAreasAndCone()
{
    Json objects = Json::object();
    objects["p1"]
        = object("p1", StrategyObjectType::player, parseJson(R"({"jerseyNumber":"7"})"), 1);
    // The areas carry a name as well as a label, and the row shows the label: "row Alpha", not
    // "row a1". The cone has only its name, so its row reads "row c1".
    objects["a1"] = object("a1", StrategyObjectType::areaHighlight, label("Alpha"), 1, true, "a1");
    objects["a2"] = object("a2", StrategyObjectType::areaHighlight, label("Beta"), 2, true, "a2");
    objects["c1"] = object("c1", StrategyObjectType::cone, Json::object(), 1, true, "c1");
    load(objects, presets(1));
    make();
}

// The steps build on each other: each one edits the play the step before left behind, so moving or
// dropping one changes the expected rows of those after it.
TEST_F(LayersPanelTest, EachEditOfThePlayReachesTheRows)
{
    loadPlayerAreasAndCone();
    const auto edit = [&](const std::function<void(Json&)>& change) {
        // Changes a copy of the held map and hands it over without saying which object was
        // touched, so the panel has to find the difference itself.
        Json next = *container.notifier(currentStrategyProvider)->documentMap();
        change(next);
        container.notifier(currentStrategyProvider)->updateStrategy(next);
        settle();
    };
    // `rows` is the complete list of rows after the step and `preset` the single preset line.
    // `what` labels failures and also picks the step that gets the extra widget checks. The colour
    // step, for example, gives a1 the value 3, above the 2 of a2, so Gamma moves behind Beta.
    struct Step {
        const char* what;
        std::function<void(Json&)> change;
        QStringList rows;
        QString preset;
    } steps[] = {
        { "a label", [](Json& p) { p["objects"]["a1"]["properties"]["labelText"] = "Gamma"; },
            { "row Player 7", "row Gamma", "row Beta", "row c1" }, "preset P0" },
        { "a colour reorders its group", [](Json& p) { p["objects"]["a1"]["color"] = 3; },
            { "row Player 7", "row Beta", "row Gamma", "row c1" }, "preset P0" },
        { "a number", [](Json& p) { p["objects"]["p1"]["properties"]["jerseyNumber"] = "9"; },
            { "row Player 9", "row Beta", "row Gamma", "row c1" }, "preset P0" },
        { "a removal", [](Json& p) { p["objects"].erase("a2"); },
            { "row Player 9", "row Gamma", "row c1" }, "preset P0" },
        { "an entry that no longer reads", [](Json& p) { p["objects"]["a1"] = "broken"; },
            { "row Player 9", "row c1" }, "preset P0" },
        { "the entry back",
            [&](Json& p) {
                // The entry comes back after the step that replaced it with a plain string, and
                // its row has to return to its place in front of the cones.
                p["objects"]["a1"]
                    = object("a1", StrategyObjectType::areaHighlight, label("Delta"), 1);
            },
            { "row Player 9", "row Delta", "row c1" }, "preset P0" },
        { "a preset's name", [](Json& p) { p["visibilityPresets"]["v0"]["name"] = "Q"; },
            { "row Player 9", "row Delta", "row c1" }, "preset Q" },
        { "an object hidden", [](Json& p) { p["objects"]["c1"]["isGloballyVisible"] = false; },
            { "row Player 9", "row Delta", "row c1 hidden" }, "preset Q" },
        { "an object added",
            [&](Json& p) {
                p["objects"]["c2"]
                    = object("c2", StrategyObjectType::cone, Json::object(), 2, true, "c2");
            },
            { "row Player 9", "row Delta", "row c1 hidden", "row c2" }, "preset Q" },
        { "the objects reordered",
            [](Json& p) {
                // The same four entries are put in again in another order and the rows must stay
                // as they were, since group and colour decide their order.
                Json objects = Json::object();
                for (const char* id : { "c2", "a1", "c1", "p1" })
                    objects[id] = p["objects"][id];
                p["objects"] = objects;
            },
            { "row Player 9", "row Delta", "row c1 hidden", "row c2" }, "preset Q" },
        { "an object shown again", [](Json& p) { p["objects"]["c1"]["isGloballyVisible"] = true; },
            { "row Player 9", "row Delta", "row c1", "row c2" }, "preset Q" },
    };
    for (const Step& step : steps) {
        // Taken before the edit, for afterwards the lookup would find whatever widget then carries
        // the name. It is compared only in the "a label" step; in later steps c1 may be listed as
        // "row c1 hidden", which this key does not match.
        QWidget* untouched = panel->widgetFor(QStringLiteral("row c1"));
        edit(step.change);
        EXPECT_EQ(only("row"), step.rows) << step.what;
        EXPECT_EQ(only("preset "), QStringList { step.preset }) << step.what;
        if (QString::fromLatin1(step.what) == u"a label") {
            // A new label is written into the row that shows it: nothing else is built again.
            EXPECT_EQ(panel->widgetFor(QStringLiteral("row c1")), untouched);
            EXPECT_NE(panel->widgetFor(QStringLiteral("row Gamma")), nullptr);
            EXPECT_EQ(panel->widgetFor(QStringLiteral("row Alpha")), nullptr);
        }
    }

    // A label changed while its group is folded shows when the group opens again.
    QWidget* header = nullptr;
    // Searched by prefix because the header's line ends in a count.
    for (const QString& line : panel->lines())
        if (line.startsWith(u"group Areas"))
            header = panel->widgetFor(line);
    ASSERT_NE(header, nullptr) << panel->lines().join(u'|').toStdString();
    test::click(header);
    settle();
    // With the group folded there is no row to write the new label into. The edit must still be
    // remembered, so that opening the group shows "Echo" and not "Delta".
    edit([](Json& p) { p["objects"]["a1"]["properties"]["labelText"] = "Echo"; });
    EXPECT_EQ(only("row"), (QStringList { "row Player 9", "row c1", "row c2" }));
    // Looked up anew after the edit, so the click does not rely on the header having kept its
    // widget.
    for (const QString& line : panel->lines())
        if (line.startsWith(u"group Areas"))
            header = panel->widgetFor(line);
    test::click(header);
    settle();
    EXPECT_EQ(only("row"), (QStringList { "row Player 9", "row Echo", "row c1", "row c2" }));
}

// Hand-overs that name their objects are read for those alone: after each, the panel must show
// what a panel reading the whole play shows, also when the play was changed otherwise between.
TEST_F(LayersPanelTest, NamedEditsShowWhatAWholeReadShows)
{
    loadPlayerAreasAndCone();
    const auto live = container.notifier(currentStrategyProvider);
    // The yardstick: a second panel over the same container, which has seen none of the earlier
    // edits and so reads the play from the start. It gets the same size, since the lines depend on
    // the width, and is gone when the lambda returns.
    const auto wholeRead = [&] {
        LayersPanel fresh(container, false, host());
        fresh.setGeometry(0, 0, 300, 700);
        return fresh.lines();
    };
    using Change = std::function<void(Json&)>;
    // `named` is the id the hand-over reports as changed. In the steps with `inPlaceBefore`
    // something else has changed too, and a panel that trusted the name alone would go on showing
    // the old text.
    struct Step {
        const char* what;
        const char* named;
        Change change;
        Change inPlaceBefore = {}; // applied to the held map, marked edited, before the hand-over
    } steps[] = {
        { "a label", "a1",
            [](Json& p) { p["objects"]["a1"]["properties"]["labelText"] = "Gamma"; } },
        { "a colour reorders its group", "a1", [](Json& p) { p["objects"]["a1"]["color"] = 3; } },
        { "a number", "p1",
            [](Json& p) { p["objects"]["p1"]["properties"]["jerseyNumber"] = "9"; } },
        { "no longer reads", "a1", [](Json& p) { p["objects"]["a1"] = "broken"; } },
        { "reads again", "a1",
            [&](Json& p) {
                p["objects"]["a1"]
                    = object("a1", StrategyObjectType::areaHighlight, label("Delta"), 1);
            } },
        { "hidden", "c1", [](Json& p) { p["objects"]["c1"]["isGloballyVisible"] = false; } },
        { "another object renamed in place before", "p1",
            [](Json& p) { p["objects"]["p1"]["properties"]["jerseyNumber"] = "4"; },
            [](Json& p) { p["objects"]["a2"]["properties"]["labelText"] = "Zeta"; } },
        { "a preset renamed in place before", "a1",
            [](Json& p) { p["objects"]["a1"]["properties"]["labelText"] = "Eta"; },
            [](Json& p) { p["visibilityPresets"]["v0"]["name"] = "Q"; } },
        { "an object unknown to the panel", "c9", [](Json& p) { p["name"] = "m"; } },
    };
    for (const Step& step : steps) {
        QWidget* untouched = panel->widgetFor(QStringLiteral("row c1"));
        // The map is changed where it is held and then marked edited, with no `settle()` before
        // the hand-over. That makes the hard case: p1 is named while the label of a2 has changed
        // as well.
        if (step.inPlaceBefore) {
            step.inPlaceBefore(*live->documentMap());
            live->markEdited();
        }
        // Copied after the change in place, so the hand-over carries that change along. A copy
        // taken earlier would put the old value back.
        Json next = *live->documentMap();
        step.change(next);
        live->updateStrategy(std::move(next), DocumentEdit { { step.named } });
        settle();
        EXPECT_EQ(panel->lines(), wholeRead()) << step.what;
        if (QString::fromLatin1(step.what) == u"a label") {
            EXPECT_EQ(panel->widgetFor(QStringLiteral("row c1")), untouched) << "only renamed";
        }
    }
    // What the steps add up to: number 4 for p1, Eta with colour 1 before Zeta with colour 2, and
    // c1 hidden since the "hidden" step.
    EXPECT_EQ(
        only("row"), (QStringList { "row Player 4", "row Eta", "row Zeta", "row c1 hidden" }));
    EXPECT_EQ(only("preset "), QStringList { "preset Q" });

    // A flag the visibility holder changes alone shows as well.
    container.notifier(globalVisibilityManagerProvider)->toggleObject(QStringLiteral("c1"));
    settle();
    EXPECT_EQ(panel->lines(), wholeRead());
    // The toggle flips the flag the "hidden" step had set, so c1 is shown again.
    EXPECT_EQ(only("row c1"), QStringList { "row c1" });

    // Flags and named edits in turn: each shows, whichever came last.
    const auto rename = [&](const char* id, const char* name) {
        // Starts from the map held now, so a rename must not bring back a visibility flag from
        // before the last toggle.
        Json next = *live->documentMap();
        next["objects"][id]["name"] = name;
        live->updateStrategy(std::move(next), DocumentEdit { { id } });
        settle();
    };
    rename("c1", "Cone");
    EXPECT_EQ(only("row Cone"), QStringList { "row Cone" });
    container.notifier(globalVisibilityManagerProvider)->toggleObject(QStringLiteral("c1"));
    settle();
    EXPECT_EQ(only("row Cone"), QStringList { "row Cone hidden" });
    // The hidden flag came from the visibility holder and this edit only sets a name, so the row
    // must read "Flag hidden": the newer edit may not wipe out the flag.
    rename("c1", "Flag");
    EXPECT_EQ(panel->lines(), wholeRead());
    EXPECT_EQ(only("row Flag"), QStringList { "row Flag hidden" });
    container.notifier(globalVisibilityManagerProvider)->showAll();
    settle();
    EXPECT_EQ(panel->lines(), wholeRead());
    EXPECT_EQ(only("row Flag"), QStringList { "row Flag" });
}

// A hidden panel (a tab not shown) leaves its rows as they were and shows every edit made
// meanwhile, named or not, once it shows again.
TEST_F(LayersPanelTest, AHiddenPanelCatchesUpWhenShown)
{
    loadPlayerAreasAndCone();
    const auto live = container.notifier(currentStrategyProvider);
    QWidget* untouched = panel->widgetFor(QStringLiteral("row c1"));
    panel->hide();
    // Two edits while hidden, so the panel must show the last state and not the first one it
    // missed: "Delta", never "Gamma".
    for (const char* text : { "Gamma", "Delta" }) {
        Json next = *live->documentMap();
        next["objects"]["a1"]["properties"]["labelText"] = text;
        live->updateStrategy(std::move(next), DocumentEdit { { "a1" } });
        settle();
    }
    container.notifier(globalVisibilityManagerProvider)->toggleObject(QStringLiteral("c1"));
    settle();
    // Neither the two labels nor the toggled flag has reached the rows yet.
    EXPECT_EQ(only("row"), (QStringList { "row Player 7", "row Alpha", "row Beta", "row c1" }));

    // No `settle()` follows on purpose: the rows have to be up to date by the time `show()`
    // returns.
    panel->show();
    EXPECT_EQ(
        only("row"), (QStringList { "row Player 7", "row Delta", "row Beta", "row c1 hidden" }));
    // The row of c1 was built again in catching up. Only the addresses are compared; the old
    // widget is not used any more.
    EXPECT_NE(panel->widgetFor(QStringLiteral("row c1 hidden")), untouched);

    // Shown, it follows each edit again.
    Json next = *live->documentMap();
    next["objects"]["a2"]["properties"]["labelText"] = "Echo";
    live->updateStrategy(std::move(next), DocumentEdit { { "a2" } });
    settle();
    EXPECT_EQ(
        only("row"), (QStringList { "row Player 7", "row Delta", "row Echo", "row c1 hidden" }));
}

// At most five presets are listed and the rest are counted: with 7, P6 to P2 show and 7 - 5 = 2 go
// into the "more" line. Exactly 5 gives no such line, and 0 gives "no-presets".
TEST_F(LayersPanelTest, PresetsShowTheFiveNewestAndTemplatesNone)
{
    struct Case {
        int count;
        QStringList lines;
    } cases[] = {
        { 0, { "no-presets" } },
        { 5, { "preset P4", "preset P3", "preset P2", "preset P1", "preset P0" } },
        { 7,
            { "preset P6", "preset P5", "preset P4", "preset P3", "preset P2",
                "more 2 more presets..." } },
    };
    for (const Case& c : cases) {
        load(Json::object(), presets(c.count));
        make();
        // Joins the three kinds of line in a fixed order, so one comparison also proves that the
        // kinds not expected are absent.
        QStringList shown = only("preset ");
        shown += only("more");
        shown += only("no-presets");
        EXPECT_EQ(shown, c.lines) << c.count;
        EXPECT_EQ(only("presets-header").size(), 1);
        EXPECT_EQ(only("empty").size(), 1);
        // Removed so that the next case reads its presets into a new panel.
        delete panel;
    }
    // The seven presets of the last case are still in the play, so their absence here comes from
    // the template flag and not from an empty list.
    make(true);
    EXPECT_EQ(panel->lines(), (QStringList { "buttons", "empty" }));
    delete panel;
    make();
    panel->resize(50, 500);
    settle();
    EXPECT_TRUE(only("presets-header").isEmpty()) << "no header below 60 px";
}

// Long texts are cut where their place ends: a preset's description in one line and the
// section title in two, each with "…"; an object's label in one line at the row's own width
// (no fixed cut); the preset list at most 200 px high.
TEST_F(LayersPanelTest, LongTextsAreCutWhereTheirPlaceEnds)
{
    const QString longWords
        = QStringLiteral("a view of the back line and the wingers who run ").repeated(6).trimmed();
    Json presetMap = presets(5);
    // Of the five presets only v4, the newest, gets a description.
    presetMap["v4"]["description"] = longWords.toStdString();
    Json objects = Json::object();
    // 28 characters, below the 30 at which `layerTitle()` cuts, so a shortened row could only come
    // from the row's width.
    const QString name = QStringLiteral("Press the ball carrier early");
    objects["t1"] = object(
        "t1", StrategyObjectType::annotation, Json { { "annotationText", name.toStdString() } }, 1);
    load(objects, presetMap);
    make();
    panel->resize(520, 700);
    settle();

    const auto* description = panel->findChild<LinesLabel*>(QStringLiteral("preset_description"));
    ASSERT_TRUE(description);
    // Has to hold before `front()` is used on the list.
    ASSERT_EQ(description->shownLines().size(), 1);
    EXPECT_TRUE(description->shownLines().front().endsWith(QChar(0x2026)));
    // The line must fit with its ellipsis included, so the cut has to leave room for that
    // character.
    EXPECT_LE(
        QFontMetricsF(description->font()).horizontalAdvance(description->shownLines().front()),
        description->width());

    const auto* list = panel->findChild<QWidget*>(QStringLiteral("preset_list"));
    ASSERT_TRUE(list);
    EXPECT_LE(list->height(), 200);
    // The height alone could stay under 200 just because the list is short; the maximum proves
    // that there is a limit.
    EXPECT_EQ(list->maximumHeight(), 200);

    // Wider than 150 px and narrower than its row: shown whole.
    LinesLabel* row = nullptr;
    // Compares the full text, which finds the row even if its shown text were cut.
    for (LinesLabel* label : panel->findChildren<LinesLabel*>())
        if (label->fullText() == name)
            row = label;
    ASSERT_TRUE(row);
    // These two checks secure the premise with the font in use: the text is wider than 150 px, yet
    // the row has room for it. Without them the last comparison would prove nothing.
    ASSERT_GT(QFontMetricsF(row->font()).horizontalAdvance(name), 150.0);
    ASSERT_GT(row->width(), QFontMetricsF(row->font()).horizontalAdvance(name));
    EXPECT_EQ(row->shownLines(), QStringList { name });

    // The title in a narrow panel: at most two lines, the second cut.
    panel->resize(90, 700);
    settle();
    const auto* title = panel->findChild<LinesLabel*>(QStringLiteral("presets_title"));
    ASSERT_TRUE(title);
    EXPECT_LE(title->shownLines().size(), 2);
    // Whether the title overflows depends on the font. The ellipsis is demanded only when the text
    // is wider than two full lines.
    if (QFontMetricsF(title->font()).horizontalAdvance(title->fullText()) > 2 * title->width()) {
        EXPECT_TRUE(title->shownLines().back().endsWith(QChar(0x2026)));
    }
}

TEST_F(LayersPanelTest, ATapOnAPresetAppliesItAndASecondTapClearsIt)
{
    std::vector<QString> reports;
    auto ports = std::make_shared<EditorPorts>();
    // Replaces the port with a recorder that joins condition and value by a space, a missing value
    // becoming an empty text. It is put into the container before the panel is built.
    ports->checkAutoAdvance
        = [&](const QString& condition, const std::optional<QString>& value, const auto&) {
              reports.push_back(condition + ' ' + value.value_or(QString()));
          };
    container.notifier(editorPortsProvider)->setState(ports);
    load(Json::object(), presets(2));
    make();
    const auto activeId = [&] {
        // A missing key and a stored null both come back as null, so the check after the second
        // tap accepts either way of clearing.
        return (*container.notifier(currentStrategyProvider)->documentMap())
            .value("activePresetId", Json());
    };
    test::click(panel->widgetFor(QStringLiteral("preset P1")));
    settle();
    EXPECT_EQ(activeId(), Json("v1"));
    EXPECT_EQ(only("preset "), (QStringList { "preset P1 active", "preset P0" }));
    // The active preset's line ends in " active", so the second tap needs the new key.
    test::click(panel->widgetFor(QStringLiteral("preset P1 active")));
    settle();
    EXPECT_TRUE(activeId().is_null());
    EXPECT_EQ(only("preset "), (QStringList { "preset P1", "preset P0" }));
    // The tap that clears the preset reports just like the one that applies it, with the same id.
    EXPECT_EQ(reports,
        (std::vector<QString> { QStringLiteral("visibilityPresetApplied v1"),
            QStringLiteral("visibilityPresetApplied v1") }));
}

TEST_F(LayersPanelTest, DeletingAPresetAsksThenSaysSo)
{
    load(Json::object(), presets(2));
    make();
    test::click(panel->widgetFor(QStringLiteral("delete P1")));
    settle();
    // Searched from the window, as the question need not sit inside the panel.
    ConfirmBody* body = findWidget<ConfirmBody>(&window);
    ASSERT_NE(body, nullptr);
    test::click(body->confirmButton());
    settle();
    // The deletion runs as a task that the panel hands out. It must exist and be finished before
    // the list and the message are judged.
    ASSERT_TRUE(panel->deletion() && panel->deletion()->isReady());
    EXPECT_EQ(only("preset "), QStringList { "preset P0" });
    SnackBar* snack = AppSnack::current(&window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Preset \"P1\" deleted"));
}

} // namespace
} // namespace velmora
