/*
 * Checks the editor's menu, toolbar, video-link and JSON-export logic as plain functions, then
 * drives the editor's dialogs on screen. The plain tests feed tables of inputs and compare whole
 * lists or texts, so order counts as well as content. The dialog tests share a fixture with one
 * visible parent widget: a show function returns a task, the fixture's helper lets the dialog
 * appear and finds it, and the test then clicks or types. After such an action the microtasks are
 * drained before the task is read, because the answer arrives through them. An optional text as
 * answer keeps two cases apart: an empty string was confirmed, while no value means cancelled.
 */
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/dialogs/editor/editor_dialogs.h"
#include "presentation/dialogs/editor/flow_dialogs.h"
#include "presentation/screens/editor/editor_body_ports.h"
#include "presentation/screens/editor/editor_types.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/app_bar/overflow_actions.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/toolbars/toolbar_items.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/video/tutorial_reference_videos.h"
#include "domain/video/youtube_link.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "support/drawn_contrast.h"
#include "support/symbol_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The registry is one instance for the whole process, so the check for emptiness keeps a second
// call from registering the activities again when several tests run together.
void registerSports()
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
}

// ---- save status

TEST(SaveTimeAgo, WholeUnitsAtTheBoundaries)
{
    // Both times handed to the function derive from this fixed start, so the machine's clock plays
    // no part in the result.
    const DateTime saved = DateTime::parse(u"2026-03-01T10:00:00.000");
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        { 0, "Saved 0s ago" },
        { 59900, "Saved 59s ago" },
        { 60000, "Saved 1m ago" },
        { 3599000, "Saved 59m ago" },
        { 3600000, "Saved 1h ago" },
        { (23 * 60 + 59) * 60000LL, "Saved 23h ago" },
        { 24 * 3600000LL, "Saved 1d ago" },
        { (47 * 60 + 59) * 60000LL, "Saved 1d ago" },
        { 48 * 3600000LL, "Saved 2d ago" },
    };
    // Units are cut off, not rounded: 59900 ms is 59.9 s and reads 59s, and 47 h 59 min is still
    // 1d. Each larger unit starts exactly at its full amount, as 60000 ms reads 1m.
    for (const auto& c : cases)
        EXPECT_EQ(saveTimeAgoText(saved, saved.addMilliseconds(c.ms)), QString::fromLatin1(c.text))
            << c.ms;
    // A play that was never saved has no time to count from and gives an empty text.
    EXPECT_EQ(saveTimeAgoText(std::nullopt, saved), QString());
}

// ---- menu and toolbar

QStringList actionIds(const std::vector<ItemAction>& actions)
{
    QStringList out;
    // Packs id, divider and state into one string so that a whole menu can be compared at once. An
    // entry with a divider before it gets "|" after its id, and a disabled one ends in "(off)", as
    // in "publish_community(off)".
    for (const ItemAction& action : actions)
        out.append(action.id + (action.dividerBefore ? QStringLiteral("|") : QString())
            + (action.enabled ? QString() : QStringLiteral("(off)")));
    return out;
}

// Every context starts from the defaults, or from a copy of the coach's, and sets just the flags
// under test, so a difference in the entries comes from those flags.
TEST(OverflowMenu, EntriesByWhoLooksAndHow)
{
    OverflowContext coach;
    const QStringList wide = { "share", "export_video", "publish_community", "set_viewer_frame|",
        "presentation_mode|", "properties", "settings", "shortcuts|", "help" };
    EXPECT_EQ(actionIds(overflowActions(coach)), wide);

    OverflowContext narrow = coach;
    // The limit lies between 599 and 600: at 599 the window counts as narrow and the menu gains
    // the video entry, at 600 it is back to the wide list.
    narrow.windowWidth = 599;
    QStringList withVideo = wide;
    // Index 4 is the place after "set_viewer_frame|" and before "presentation_mode|". The new
    // entry has its own divider and its neighbours keep theirs.
    withVideo.insert(4, QStringLiteral("link_video|"));
    EXPECT_EQ(actionIds(overflowActions(narrow)), withVideo);
    narrow.windowWidth = 600;
    EXPECT_EQ(actionIds(overflowActions(narrow)), wide);

    OverflowContext templ = coach;
    // A template loses the three entries that give a play away (share, video export, publishing)
    // and keeps the rest in the same order.
    templ.templateId = true;
    EXPECT_EQ(actionIds(overflowActions(templ)),
        QStringList({ "set_viewer_frame|", "presentation_mode|", "properties", "settings",
            "shortcuts|", "help" }));

    OverflowContext player;
    player.playerView = true;
    // The clarification entry is expected for a team player whose view is tracked. The preview
    // below sets neither flag and does not get it.
    player.hasViewTracker = true;
    player.isTeamPlayer = true;
    EXPECT_EQ(actionIds(overflowActions(player)),
        QStringList({ "needs_clarification", "properties", "shortcuts|", "help" }));

    OverflowContext preview;
    preview.playerView = true;
    preview.previewShown = true;
    // The entries are kept in a variable because the label is checked too, and the flattened ids
    // do not carry it.
    const auto previewEntries = overflowActions(preview);
    EXPECT_EQ(actionIds(previewEntries),
        QStringList({ "save_to_playbook", "properties", "shortcuts|", "help" }));
    EXPECT_EQ(previewEntries[0].label, QStringLiteral("Save to Playbook"));

    OverflowContext tutorial;
    // In the sandbox, entries can be listed and yet disabled: publishing and team sharing appear
    // with "(off)", while share itself stays enabled.
    tutorial.sandbox = true;
    tutorial.tutorialId = QStringLiteral("share_publish");
    const auto tutorialEntries = overflowActions(tutorial);
    EXPECT_EQ(actionIds(tutorialEntries),
        QStringList(
            { "share", "publish_community(off)", "share_to_team(off)", "shortcuts|", "help" }));
    // Index 2 is "share_to_team". Its key differs from its id, so code that looks the entry up by
    // key must use this other name.
    EXPECT_EQ(tutorialEntries[2].key, QStringLiteral("team_item"));

    OverflowContext presenting = coach;
    // Presenting shortens the menu, and the entry that started the mode now leaves it: the id
    // stays the same and only the label changes.
    presenting.presentationMode = true;
    const auto presentingEntries = overflowActions(presenting);
    EXPECT_EQ(actionIds(presentingEntries),
        QStringList({ "presentation_mode|", "properties", "shortcuts|", "help" }));
    EXPECT_EQ(presentingEntries[0].label, QStringLiteral("Exit presentation mode"));
    EXPECT_FALSE(isEditorMenuActionId(QStringLiteral("unknown")));
    // An id can be a valid menu action without standing in a menu: "export_json" is accepted here
    // although none of the lists above holds it.
    EXPECT_TRUE(isEditorMenuActionId(QStringLiteral("export_json")));
}

// Covers which controls the toolbar offers for a tool, a selection and a window width, and the
// small helpers that label and fade it.
TEST(EditorToolbarItems, ControlsPerToolAndWidth)
{
    // Comes first because the question whether something is a drawing tool is put for a given
    // activity further down.
    registerSports();
    const struct {
        const char* tool;
        bool color;
        bool width;
    } tools[] = {
        { "select", false, false },
        { "multi_select", false, false },
        { "draw", true, true },
        { "arrow", true, true },
        { "cone", true, false },
        { "player", true, false },
        { "nonsense", false, false },
    };
    // Only the presence of the two controls is looked up, so the other items may change without
    // failing this table. A tool nobody knows, "nonsense", must give neither control and no
    // failure.
    for (const auto& c : tools) {
        ToolbarInputs in;
        in.tool = QString::fromLatin1(c.tool);
        const auto items = editToolbarItems(in);
        const bool color = std::find(items.begin(), items.end(), "color") != items.end();
        const bool width = std::find(items.begin(), items.end(), "stroke_width") != items.end();
        EXPECT_EQ(color, c.color) << c.tool;
        EXPECT_EQ(width, c.width) << c.tool;
    }
    ToolbarInputs selected;
    selected.hasSelection = true;
    // At 599 the full list ends with "areas" and has no save status. At 600, with the other inputs
    // at their defaults, "save_status" is the last item.
    selected.windowWidth = 599;
    EXPECT_EQ(editToolbarItems(selected),
        (std::vector<QString> {
            "delete", "divider", "undo", "redo", "divider", "paths", "grid", "curves", "areas" }));
    ToolbarInputs wide;
    wide.windowWidth = 600;
    EXPECT_EQ(editToolbarItems(wide).back(), QStringLiteral("save_status"));
    ToolbarInputs unknownSport;
    // An activity id that is not registered must not leave the editor without tools.
    unknownSport.activityId = QStringLiteral("curling_on_mars");
    unknownSport.tool = QStringLiteral("cone");
    EXPECT_TRUE(isDrawingTool(QStringLiteral("cone"), unknownSport.activityId))
        << "an unknown sport uses rugby's tools";

    ToolbarInputs presenting;
    // While presenting, the list starts with the way out. Delete, undo and redo are gone, but an
    // arrow still gets colour and stroke width, so drawing goes on.
    presenting.presentationMode = true;
    presenting.tool = QStringLiteral("arrow");
    EXPECT_EQ(viewControlsToolbarItems(presenting),
        (std::vector<QString> { "exit_presentation", "divider", "color", "stroke_width", "divider",
            "paths", "grid", "curves", "zoom_presets" }));

    // The width is a floating-point number, but the label shows whole pixels without a decimal
    // part.
    EXPECT_EQ(strokeWidthLabel(2.0), QStringLiteral("2px"));
    EXPECT_EQ(strokeWidthLabel(1.0), QStringLiteral("1px"));
    EXPECT_EQ(strokeWidthLabel(10.0), QStringLiteral("10px"));
    // The first flag belongs to the start of the bar and the second to its end, each with 5 px of
    // slack. At 5 of 100 the start does not fade yet, at 6 it does. At 95 the remaining 5 px no
    // longer make the end fade. With nothing to scroll, 0 of 0, neither fades.
    EXPECT_EQ(toolbarFadesFor(5, 100), (ToolbarFades { false, true }));
    EXPECT_EQ(toolbarFadesFor(6, 100), (ToolbarFades { true, true }));
    EXPECT_EQ(toolbarFadesFor(95, 100), (ToolbarFades { true, false }));
    EXPECT_EQ(toolbarFadesFor(0, 0), (ToolbarFades { false, false }));
    // The colour is stored with its alpha in the top byte. The name leaves that byte out, so
    // 0xFF2196F3 becomes #2196F3.
    EXPECT_EQ(paletteHexName(0xFFFF0000), QStringLiteral("#FF0000"));
    EXPECT_EQ(paletteHexName(0xFF2196F3), QStringLiteral("#2196F3"));
}

// ---- video addresses

TEST(YoutubeLink, AddressShapes)
{
    // The table fixes what counts as a video address: an http or https scheme, a YouTube host
    // matched as a whole, and an id of exactly 11 characters. Ids with 10 or 12 characters fail,
    // as does one with "!", while "_" and "-" are fine. A host that merely begins with youtube.com
    // is a different host, and text after the id, such as "/more" or " extra", spoils the address.
    const struct {
        const char* text;
        // A null pointer marks an address that must give no id.
        const char* id;
    } cases[] = {
        { "https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ" },
        { "http://youtube.com/watch?feature=x&v=dQw4w9WgXcQ", "dQw4w9WgXcQ" },
        { "https://m.youtube.com/watch?v=abc_DEF-123", "abc_DEF-123" },
        { "https://youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ" },
        { "https://youtu.be/dQw4w9WgXcQ?t=42", "dQw4w9WgXcQ" },
        { "https://www.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ" },
        { "https://www.youtube.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ" },
        { "https://www.youtube.com/live/dQw4w9WgXcQ", "dQw4w9WgXcQ" },
        { "https://www.youtube.com/watch?v=dQw4w9WgXc", nullptr }, // 10 characters
        { "https://www.youtube.com/watch?v=dQw4w9WgXcQQ", nullptr },
        { "https://www.youtube.com/watch?v=dQw4w9WgX!Q", nullptr },
        { "https://www.youtube.com/shorts/dQw4w9WgXcQ/more", nullptr },
        { "https://www.youtube.com/watch", nullptr },
        { "https://vimeo.com/watch?v=dQw4w9WgXcQ", nullptr },
        { "https://youtube.com.evil.example/watch?v=dQw4w9WgXcQ", nullptr },
        { "ftp://youtube.com/watch?v=dQw4w9WgXcQ", nullptr },
        { "youtube.com/watch?v=dQw4w9WgXcQ", nullptr },
        { "https://www.youtube.com/watch?v=dQw4w9WgXcQ extra", nullptr },
        { "", nullptr },
        { "not a link at all", nullptr },
    };
    for (const auto& c : cases) {
        const auto id = youtubeVideoIdOf(QString::fromLatin1(c.text));
        // For a refused address the result has to be without a value; an empty string would not
        // pass.
        if (c.id)
            EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.text;
        else
            EXPECT_FALSE(id) << c.text;
    }
}

// The row in the wanted language wins, then the sport's row without a language, and otherwise
// there is no video.
TEST(TutorialReferenceVideos, LanguageRowElseTheSportsDefault)
{
    // The table is handed to the lookup, so the result does not depend on the videos the app
    // ships. A row whose last field is std::nullopt is the default of its sport; soccer has none
    // on purpose.
    const std::vector<TutorialReferenceVideo> table = {
        { "rugby", "aaaaaaaaaaa", "Default", "Chan", ReferenceVideoLicence::standard,
            std::nullopt },
        { "rugby", "bbbbbbbbbbb", "French", "Chan", ReferenceVideoLicence::ccBy,
            QStringLiteral("fr") },
        { "soccer", "ccccccccccc", "Only French", "Chan", ReferenceVideoLicence::standard,
            QStringLiteral("fr") },
    };
    // Turns null pointers into absent values and the found row into its title, with "none" for no
    // row, so that each expectation below fits on one line.
    const auto pick = [&](const char* sport, const char* language) {
        const auto row = TutorialReferenceVideos::forActivity(
            sport ? std::optional(QString::fromLatin1(sport)) : std::nullopt,
            language ? std::optional(QString::fromLatin1(language)) : std::nullopt, table);
        return row ? row->title : QStringLiteral("none");
    };
    EXPECT_EQ(pick("rugby", "fr"), QStringLiteral("French"));
    // German has no rugby row, so the default answers. Soccer's only row is French and must not
    // stand in for German, which is why the next line gives "none".
    EXPECT_EQ(pick("rugby", "de"), QStringLiteral("Default"));
    EXPECT_EQ(pick("soccer", "de"), QStringLiteral("none"));
    EXPECT_EQ(pick("hockey", "fr"), QStringLiteral("none"));
    // Without a sport nothing is picked, even though French rows exist.
    EXPECT_EQ(pick(nullptr, "fr"), QStringLiteral("none"));
    EXPECT_EQ(table[0].url(), QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa"));
}

// ---- JSON export

Json playOfLength(qsizetype characters)
{
    // Pads the name until the export text has exactly the length asked for, so that tests can sit
    // right on a limit.
    Json play = Json::object();
    play["id"] = "strategy_x";
    // The empty name has to be there before measuring, so that its key and quotes are already part
    // of the base length.
    play["name"] = "";
    play["version"] = 3;
    play["tags"] = Json::array({ "a" });
    // One viewport value and one other value: the strip test needs a key that stays and a key that
    // goes, and the saved viewport text relies on the other view values being absent.
    play["metadata"] = Json::object({ { "viewport_zoom", 1.5 }, { "creator", "Velmora" } });
    const qsizetype base = exportJsonText(play, false).size();
    // An "n" needs no escape in JSON, so each one adds exactly one character. The length asked for
    // must not be below the base: a negative difference would become a huge size when converted to
    // std::size_t.
    play["name"] = std::string(std::size_t(characters - base), 'n');
    return play;
}

// Checks the export text from both sides of the QR limit and what stripping removes.
TEST(JsonExport, SizeLimitAndStrippedKeys)
{
    const Json exact = playOfLength(3072);
    // An assertion, since the limit checks mean nothing if the padded play misses its length.
    ASSERT_EQ(exportJsonText(exact, false).size(), 3072);
    // The limit itself still fits: 3072 does, 3073 does not.
    EXPECT_TRUE(fitsQrCode(3072));
    const Json over = playOfLength(3073);
    ASSERT_EQ(exportJsonText(over, false).size(), 3073);
    EXPECT_FALSE(fitsQrCode(3073));
    // Kilobytes are counted as 1024 bytes, so 3072 gives exactly 3.00.
    EXPECT_EQ(sizeInKilobytes(3072), QStringLiteral("3.00"));

    // The stripped text is parsed again, so the checks are about keys and values and not about
    // spacing or key order.
    const Json stripped = parseJson(exportJsonText(exact, true).toStdString());
    EXPECT_FALSE(stripped.contains("id"));
    EXPECT_FALSE(stripped.contains("version"));
    EXPECT_FALSE(stripped.contains("tags"));
    // The view stays and the creator goes, so stripping also reaches inside the metadata.
    EXPECT_EQ(stripped["metadata"], Json::object({ { "viewport_zoom", 1.5 } }));
    // A play without metadata still gets an empty object there when stripped.
    Json bare = Json::object({ { "name", "n" } });
    EXPECT_EQ(parseJson(exportJsonText(bare, true).toStdString())["metadata"], Json::object());

    // The live values come with short names and leave with the prefix "viewport_". The lines are
    // meant for pasting into an object: no braces, no comma after the last one, and whole numbers
    // keep their decimal, as in 1.0.
    EXPECT_EQ(liveViewportText(Json::object({ { "zoom", 1.0 }, { "pan_normalized_x", 0.25 },
                  { "pan_normalized_y", -0.5 }, { "rotation", 0.0 } })),
        QStringLiteral("\"viewport_zoom\": 1.0,\n\"viewport_pan_normalized_x\": 0.25,\n"
                       "\"viewport_pan_normalized_y\": -0.5,\n\"viewport_rotation\": 0.0"));
    // Without metadata there is no saved view at all, and the result has no value.
    EXPECT_FALSE(savedViewportText(bare));
    // The play saves only its zoom, yet five lines come out, because a value that is absent is
    // written as null instead of being left out.
    EXPECT_EQ(savedViewportText(exact)->split('\n').size(), 5);
    EXPECT_TRUE(savedViewportText(exact)->contains(QStringLiteral("\"viewport_rotation\": null")));
}

// ---- dialogs on screen

class EditorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent has a fixed size and is visible before a dialog opens over it, so layout and
        // drawing have a real window to work with.
        parent.resize(800, 600);
        parent.show();
    }
    // Brings a just-opened dialog on screen without waiting for its answer. The task is not read;
    // it only shows which call the dialog belongs to. The microtasks let that call go on, the
    // event pass shows and lays out the widgets, and the search goes by type alone. So the dialog
    // before it must be closed first, or the wrong one may be found. Callers assert the pointer
    // because it is null when nothing opened.
    template<typename T> EditorDialog* shown(const Task<T>&)
    {
        drainMicrotasks();
        QApplication::processEvents();
        return findWidget<EditorDialog>(&parent);
    }
    QWidget parent;
};

// Covers both ways to confirm, the button and the Return key, and that a refused name leaves the
// same dialog usable.
TEST_F(EditorDialogsTest, SandboxNameIsTrimmedAndBlankNamesStayOpen)
{
    const Task<std::optional<QString>> answer = showSandboxNameDialog(&parent, QString());
    EditorDialog* dialog = shown(answer);
    ASSERT_TRUE(dialog);
    auto* field = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(field->text(), QString()) << "a play without a name starts empty";
    field->setText(QStringLiteral("   "));
    dialog->action(QStringLiteral("Save Copy"))->click();
    drainMicrotasks();
    EXPECT_FALSE(answer.isReady()) << "spaces alone are not a name";
    // Only the outer spaces go; the two spaces inside the name must survive.
    field->setText(QStringLiteral("  My  play  "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes straight to the field, so the test does not depend on which window has the
    // focus. The call returns once the event has been handled.
    QApplication::sendEvent(field, &enter);
    drainMicrotasks();
    ASSERT_TRUE(answer.isReady());
    EXPECT_EQ(answer.result(), QStringLiteral("My  play"));

    const Task<std::optional<QString>> cancelled
        = showSandboxNameDialog(&parent, QStringLiteral("X"));
    EditorDialog* second = shown(cancelled);
    ASSERT_TRUE(second);
    second->action(QStringLiteral("Cancel"))->click();
    drainMicrotasks();
    ASSERT_TRUE(cancelled.isReady());
    // Cancelling gives no value, although the field was filled with "X" when it opened.
    EXPECT_FALSE(cancelled.result());
}

// The label dialog of linings, polygons and areas: the label is optional, each rule a row.
TEST_F(EditorDialogsTest, TheLabelDialogGivesTheTrimmedLabelEvenEmptyOrNone)
{
    struct Step {
        const char* typed; // set as the field's text
        Qt::KeyboardModifiers enter; // then Return with these modifiers
        bool more; // and more typed after it
    };
    // One run of the dialog: which field it uses, what is typed step by step, how it ends and what
    // it must answer.
    struct Case {
        const char* rule;
        bool multiline;
        std::vector<Step> steps;
        // Two further values occur: "none" when the last Return has already answered, and "long"
        // to set 51 characters and press OK.
        const char* finish; // "enter", "ok" or "cancel"
        std::optional<QString> answer;
    };
    // One character more than the limit of 50 that the request below carries.
    const QString fiftyOne(51, u'x');
    // In the line-break case the text "  Left wing" gets a break from Shift+Return, then "zone  ",
    // then a plain Return. Trimming takes the outer spaces only, which leaves "Left wing\nzone".
    // In the cancel case Shift+Return keeps the dialog open, so that Cancel is what answers.
    const std::vector<Case> cases = {
        { "Enter confirms a note, trimmed", true, { { "  Left wing  ", Qt::NoModifier, false } },
            "none", QStringLiteral("Left wing") },
        { "Shift+Enter breaks the line", true, { { "  Left wing", Qt::ShiftModifier, true } },
            "enter", QStringLiteral("Left wing\nzone") },
        { "OK with nothing typed gives an empty label", true, {}, "ok", QString() },
        { "Enter on blanks gives an empty label", true, { { "  \n ", Qt::NoModifier, false } },
            "none", QString() },
        { "a line's Enter confirms, trimmed", false, { { "  Touch line ", Qt::NoModifier, false } },
            "none", QStringLiteral("Touch line") },
        { "a line's OK with nothing typed", false, {}, "ok", QString() },
        { "Cancel gives none", true, { { "Kept?", Qt::ShiftModifier, false } }, "cancel",
            std::nullopt },
        { "a line takes 50 characters", false, {}, "long", QString(50, u'x') },
    };
    for (const Case& c : cases) {
        // The last value is the longest text allowed, and the empty text before the multiline flag
        // is what the field starts with.
        const TextPromptRequest request { QStringLiteral("Area Label"),
            QStringLiteral("Enter label text (optional)"), QString(), c.multiline, 50 };
        const Task<std::optional<QString>> answer = showTextPromptDialog(&parent, request);
        EditorDialog* dialog = shown(answer);
        ASSERT_TRUE(dialog) << c.rule;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Area Label"));
        auto* note = dialog->findChild<NoteTextField*>(QStringLiteral("text_prompt_field"));
        auto* line = dialog->findChild<QLineEdit*>(QStringLiteral("text_prompt_line"));
        // Exactly one of the two fields may exist, chosen by the multiline flag. The code below
        // relies on this when it takes the line wherever there is no note.
        ASSERT_EQ(bool(note), c.multiline) << c.rule;
        ASSERT_EQ(bool(line), !c.multiline) << c.rule;
        // A note field wraps its editor, so keys must go to the inner widget. A line takes them
        // itself.
        QWidget* input = note ? static_cast<QWidget*>(note->input()) : line;
        EXPECT_EQ(note ? note->input()->placeholderText() : line->placeholderText(),
            QStringLiteral("Enter label text (optional)"));
        QPushButton* ok = dialog->action(QStringLiteral("OK"));
        ASSERT_TRUE(ok) << c.rule;
        EXPECT_TRUE(ok->isEnabled()) << c.rule << ": the label may stay empty";
        // Draining here means the task's state is up to date as soon as a key has been pressed,
        // which the loop below needs for its check.
        const auto enter = [&](Qt::KeyboardModifiers modifiers) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, modifiers);
            QApplication::sendEvent(input, &key);
            drainMicrotasks();
        };
        for (const Step& step : c.steps) {
            if (note) {
                note->input()->setPlainText(QString::fromUtf8(step.typed));
                // Setting the text leaves the cursor at the start, where Shift+Return would break
                // the line before the words instead of after them.
                note->input()->moveCursor(QTextCursor::End);
            } else {
                line->setText(QString::fromUtf8(step.typed));
            }
            enter(step.enter);
            // More is typed only while the dialog is still unanswered; after an answer its field
            // may no longer be there.
            if (step.more && note && !answer.isReady())
                note->input()->insertPlainText(QStringLiteral("zone  "));
        }
        if (QLatin1String(c.finish) == QLatin1String("long")) {
            // Only for cases with a single line, because the line pointer is null for a note. The
            // field cuts the 51 characters to its limit, and the answer has 50.
            line->setText(fiftyOne);
            ok->click();
        } else if (QLatin1String(c.finish) == QLatin1String("enter")) {
            enter(Qt::NoModifier);
        } else if (QLatin1String(c.finish) == QLatin1String("ok")) {
            ok->click();
        } else if (QLatin1String(c.finish) == QLatin1String("cancel")) {
            dialog->action(QStringLiteral("Cancel"))->click();
        }
        drainMicrotasks();
        ASSERT_TRUE(answer.isReady()) << c.rule;
        // Compares the optional as a whole, so an empty label and no label count as different
        // answers.
        EXPECT_EQ(answer.result(), c.answer) << c.rule;
    }
}

// The canvas asks for text through a port instead of opening a dialog itself. This follows the
// port from being empty to a real dialog.
TEST_F(EditorDialogsTest, TheAppGivesTheCanvasItsTextPrompt)
{
    state::ProviderContainer container;
    EXPECT_FALSE(container.read(editorPortsProvider)) << "nothing before start-up";
    installEditorBodyPorts(container);
    const auto ports = container.read(editorPortsProvider);
    ASSERT_TRUE(ports && ports->promptText);
    // The request leaves out the multiline flag and the limit and takes their defaults. Its third
    // value is the starting text, so OK without typing must give "A" back.
    const Task<std::optional<QString>> answer = ports->prompt(
        { QStringLiteral("Add label"), QStringLiteral("Enter label text"), QStringLiteral("A") });
    drainMicrotasks();
    QApplication::processEvents();
    // The port is not told about the test's parent widget, so the dialog may be a window of its
    // own. It is looked for among the visible top-level windows by its object name, and under the
    // parent only if that finds nothing.
    EditorDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("text_prompt_dialog") && top->isVisible())
            dialog = static_cast<EditorDialog*>(top);
    if (!dialog)
        dialog = findWidget<EditorDialog>(&parent);
    ASSERT_TRUE(dialog) << "a prompt shows instead of answering cancelled";
    dialog->action(QStringLiteral("OK"))->click();
    drainMicrotasks();
    ASSERT_TRUE(answer.isReady());
    EXPECT_EQ(answer.result(), QStringLiteral("A"));
}

TEST_F(EditorDialogsTest, ShortcutsSheetHasSeventeenRowsInTwoSections)
{
    // Headings and keys share one flat list: 2 headings and 17 keys. Index 0 is the first heading,
    // so index 1 is the first tool and index 12 the last of the 12 tools.
    const auto rows = shortcutRows();
    int keys = 0;
    QStringList sections;
    for (const ShortcutRow& row : rows) {
        if (row.isSection())
            sections.append(row.description);
        else
            ++keys;
    }
    EXPECT_EQ(keys, 17);
    EXPECT_EQ(sections, QStringList({ QStringLiteral("Tools"), QStringLiteral("Editing") }));
    EXPECT_EQ(rows[1].key, QStringLiteral("S / F1"));
    EXPECT_EQ(rows[1].description, QStringLiteral("Select and move objects"));
    EXPECT_EQ(rows[12].key, QStringLiteral("E"));
    EXPECT_EQ(rows.back().key, QStringLiteral("Esc"));

    const Task<void> closed = showKeyboardShortcutsDialog(&parent);
    EditorDialog* dialog = shown(closed);
    ASSERT_TRUE(dialog);
    // One more pass of events, so that the layout has settled before widths and positions are
    // read.
    QApplication::processEvents();
    const QWidget* content = dialog->findChild<QWidget*>(QStringLiteral("shortcuts_content"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->width(), 420);
    int shownRows = 0;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->objectName() != QStringLiteral("shortcut_row"))
            continue;
        ++shownRows;
        // The key cap as wide as its key, 12 px, then the description to the end of the line.
        const QList<QLabel*> labels = w->findChildren<QLabel*>();
        // An assertion, because the next lines index both labels. The first one found is the key
        // cap and the second the description.
        ASSERT_EQ(labels.size(), 2);
        const QLabel* cap = labels[0];
        const QLabel* description = labels[1];
        EXPECT_EQ(cap->x(), 0);
        EXPECT_EQ(cap->width(), cap->sizeHint().width()) << cap->text().toStdString();
        // QRect::right() is the last pixel inside, hence the + 1. A cap 30 px wide at x = 0 has
        // its right at 29, so the description starts at 29 + 1 + 12 = 42.
        EXPECT_EQ(description->x(), cap->geometry().right() + 1 + 12) << cap->text().toStdString();
        EXPECT_EQ(description->geometry().right() + 1, w->width());
    }
    EXPECT_EQ(shownRows, 17);
    // The Editing section: 6 px under the last tool row, then a gap of 12 px.
    QList<QWidget*> rowsShown;
    QList<QLabel*> titles;
    // Only direct children are taken, so the labels inside the rows stay out and rows and titles
    // keep their order down the sheet.
    for (QWidget* w : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName() == QStringLiteral("shortcut_row"))
            rowsShown.append(w);
        else if (w->objectName() == QStringLiteral("shortcut_section"))
            titles.append(static_cast<QLabel*>(w));
    }
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->y(), 0);
    // Guards the index below: the twelfth row, index 11, is the last tool.
    ASSERT_GE(rowsShown.size(), 12);
    // QRect::bottom() is one short as well. A last tool row ending at y = 299 puts the next title
    // at 299 + 1 + 6 + 12 = 318.
    EXPECT_EQ(titles[1]->y(), rowsShown[11]->geometry().bottom() + 1 + 6 + 12);
    dialog->action(QStringLiteral("Close"))->click();
    drainMicrotasks();
    EXPECT_TRUE(closed.isReady());
}

// Saving an empty field and removing a video both answer with an empty string, while Cancel
// answers with no value. A caller has to tell these apart, or cancelling would unlink the video.
TEST_F(EditorDialogsTest, LinkVideoAnswers)
{
    LinkVideoRequest none;
    const Task<std::optional<QString>> blank = showLinkVideoDialog(&parent, none);
    EditorDialog* dialog = shown(blank);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->action(QStringLiteral("Remove"))) << "no video, no Remove";
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QString());
    dialog->action(QStringLiteral("Save"))->click();
    drainMicrotasks();
    EXPECT_EQ(blank.result(), QString());

    // With a linked video the dialog starts from its address and offers Remove.
    LinkVideoRequest withVideo;
    withVideo.currentUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    const Task<std::optional<QString>> removed = showLinkVideoDialog(&parent, withVideo);
    dialog = shown(removed);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), *withVideo.currentUrl);
    dialog->action(QStringLiteral("Remove"))->click();
    drainMicrotasks();
    EXPECT_EQ(removed.result(), QString());

    // Without a linked video but with a sample, the field starts with the sample's address and a
    // note names its title and channel. Cancel must not link it.
    LinkVideoRequest sample;
    sample.sampleUrl = QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa");
    sample.sampleTitle = QStringLiteral("Lineout");
    sample.sampleChannel = QStringLiteral("Club");
    const Task<std::optional<QString>> cancelled = showLinkVideoDialog(&parent, sample);
    dialog = shown(cancelled);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), *sample.sampleUrl);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("sample_note"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains(QStringLiteral("“Lineout” by Club")));
    dialog->action(QStringLiteral("Cancel"))->click();
    drainMicrotasks();
    EXPECT_FALSE(cancelled.result());
}

TEST_F(EditorDialogsTest, ClarificationMaySendAnEmptyNote)
{
    const Task<std::optional<QString>> sent = showClarificationDialog(&parent);
    EditorDialog* dialog = shown(sent);
    ASSERT_TRUE(dialog);
    dialog->action(QStringLiteral("Send"))->click();
    drainMicrotasks();
    ASSERT_TRUE(sent.isReady());
    // The empty string means the request was sent without words, so the caller must not take it
    // for a cancelled dialog.
    EXPECT_EQ(sent.result(), QString());
}

TEST_F(EditorDialogsTest, JsonExportDialogFollowsTheStripBox)
{
    JsonExportRequest request;
    // One character above the QR limit, so the dialog starts on the side that does not fit.
    request.strategy = playOfLength(3073);
    const Task<void> closed = showJsonExportDialog(&parent, request);
    EditorDialog* dialog = shown(closed);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("live_viewport")))
        << "no live values, no view box";
    auto* qr = dialog->findChild<QWidget*>(QStringLiteral("qr_fit"));
    // The cast gives null if the icon is a different kind of widget, and the assertion below
    // catches that together with the missing ones.
    auto* mark
        = dynamic_cast<IconLabel*>(dialog->findChild<QWidget*>(QStringLiteral("qr_fit_icon")));
    auto* says = dialog->findChild<QLabel*>(QStringLiteral("qr_fit_text"));
    ASSERT_TRUE(qr && mark && says);
    EXPECT_FALSE(qr->property("fits").toBool());
    EXPECT_EQ(mark->codePoint(), ShellIcons::warning);
    EXPECT_TRUE(says->text().startsWith(QStringLiteral("Too large for QR code\n")));
    // 3073 / 1024 is about 3.001 and rounds to 3.00, the same as a text that fits. Only the byte
    // count shows the difference.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("size_info"))->text(),
        QStringLiteral("Size: 3.00 KB (3073 bytes)"));
    // No events are processed after this, so the dialog has to update the size, the icon and the
    // text within the change of the box itself.
    dialog->findChild<QCheckBox*>()->setChecked(true);
    EXPECT_TRUE(qr->property("fits").toBool()) << "stripping drops the keys that made it too big";
    EXPECT_EQ(mark->codePoint(), ShellIcons::checkCircle);
    EXPECT_EQ(says->text(), QStringLiteral("Should fit in QR code"));
    // Looks through the whole dialog and prints what it found if the check fails.
    EXPECT_TRUE(test::symbolTextsUnder(*dialog).isEmpty())
        << test::symbolTextsUnder(*dialog).join(u' ').toStdString();
    EXPECT_FALSE(
        dialog->findChild<QPlainTextEdit*>()->toPlainText().contains(QStringLiteral("\"id\"")));
    EXPECT_FALSE(dialog->action(QStringLiteral("Copy to Clipboard"))->icon().isNull())
        << "the copy button carries its copy icon";
    dialog->action(QStringLiteral("Close"))->click();
    drainMicrotasks();
    EXPECT_TRUE(closed.isReady());
}

// Each action says its kind to the theme, and the theme draws it: a filled action on its fill,
// a text action (the link dialog's Remove too, in the error colour) on the dialog's own ground.
TEST_F(EditorDialogsTest, EachActionCarriesTheKindItsDialogNames)
{
    // The theme is set before a dialog opens, because the drawn pixels are compared with this
    // theme's colours.
    ThemeHost::instance().setTheme(currentTheme(), false);
    const AppTheme& theme = currentTheme();
    LinkVideoRequest withVideo;
    withVideo.currentUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    struct Case {
        const char* dialog;
        // The dialogs answer with different types. A function that gives a Task<void> lets all of
        // them stand in one table.
        std::function<Task<void>(QWidget*)> open;
        std::vector<std::pair<const char*, const char*>> actions; // label, kind
    };
    // Waits for a dialog and drops its answer. The task is taken by value so that the coroutine
    // itself keeps it alive for as long as it waits.
    const auto ignore = [](auto task) -> Task<void> { (void)co_await task; };
    const Case cases[] = {
        { "leave", [&](QWidget* p) { return ignore(showSandboxLeaveDialog(p)); },
            { { "Leave", "text" } } },
        { "link video", [&](QWidget* p) { return ignore(showLinkVideoDialog(p, withVideo)); },
            { { "Remove", "text" }, { "Cancel", "text" }, { "Save", "filled" } } },
        { "clarification", [&](QWidget* p) { return ignore(showClarificationDialog(p)); },
            { { "Cancel", "text" }, { "Send", "filled" } } },
        { "discard reaction", [&](QWidget* p) { return ignore(showDiscardReactionDialog(p)); },
            { { "Keep editing", "text" }, { "Discard", "text" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const Task<void> closed = c.open(&parent);
        EditorDialog* dialog = shown(closed);
        ASSERT_TRUE(dialog);
        // The dialog is given the size its content asks for, so that the one image taken next
        // holds all its buttons.
        dialog->resize(dialog->sizeHint());
        const QImage image = dialog->grab().toImage();
        for (const auto& [label, kind] : c.actions) {
            QPushButton* button = dialog->action(QString::fromUtf8(label));
            ASSERT_TRUE(button) << label;
            EXPECT_EQ(button->property("buttonKind").toString(), QString::fromLatin1(kind))
                << label;
            // Left of the label, inside the pill's round end.
            const QPoint inside = button->mapTo(dialog, QPoint(8, button->height() / 2));
            // The expected colour depends on the kind: the theme's primary colour for a filled
            // action, and for a text action whatever the dialog shows 2 px from its left edge at
            // half height.
            const QColor ground = QString::fromLatin1(kind) == QLatin1String("filled")
                ? theme.scheme.primary
                : image.pixelColor(2, image.height() / 2); // the corners are see-through
            // The comparison uses rgb(), which leaves the alpha out. Widget positions serve as
            // image pixels, so the screen must draw one pixel per unit.
            EXPECT_EQ(image.pixelColor(inside).rgb(), ground.rgb()) << label;
        }
        // Closed before the next round, because the helper finds a dialog by its type and could
        // return this one again.
        dialog->reject();
        drainMicrotasks();
    }
    QPushButton* remove = nullptr;
    const Task<std::optional<QString>> linked = showLinkVideoDialog(&parent, withVideo);
    EditorDialog* dialog = shown(linked);
    // The button is assigned inside the condition, so a missing dialog ends the test before it is
    // asked for an action.
    ASSERT_TRUE(dialog && (remove = dialog->action(QStringLiteral("Remove"))));
    dialog->resize(dialog->sizeHint());
    const QImage image = dialog->grab().toImage();
    // The loop above proved the ground under Remove. Here the label's own colour is compared,
    // again with the dialog's ground as what it stands on.
    EXPECT_EQ(testing::inkOn(image, testing::areaOf(remove, dialog, 4),
                  image.pixelColor(2, image.height() / 2))
                  .rgb(),
        theme.scheme.error.rgb());
    dialog->reject();
    drainMicrotasks();
}

} // namespace
} // namespace velmora
