/*
 * Defines the editor's lessons as one static table and turns its rows into translated step
 * definitions on request. A row passes through stepOf, which derives the translation keys from the
 * lesson and step ids, looks the texts up and adds a checklist where one is needed.
 * installEditorLessons publishes this catalogue in the container and hooks a reporter into the
 * editor's ports. From then on a condition name reported by the editor travels through
 * LessonReports to the guidance notifier, which is told only while guidance state exists.
 */
#include "presentation/widgets/tutorial/tutorial_sequences.h"

#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "i18n/locale_settings.h"
#include "i18n/text_value.h"
#include "i18n/translations.h"

#include <vector>

namespace velmora {

namespace {

using C = AutoAdvanceCondition;
using Scope = TutorialLayoutScope;
using Role = TutorialObjectRole;

// The positions used in the table run from 0.28 to 0.7 on both axes, so they are relative to the
// field and not pixels.
constexpr TutorialAnchor spot(double x, double y)
{
    return TutorialSpotAnchor { x, y };
}

// Carries only a role such as lastCreated. The table cannot name a concrete object, because the
// user creates or picks it while the lesson runs.
constexpr TutorialAnchor object(Role role)
{
    return TutorialObjectAnchor { role };
}

// One row of a lesson's step table. Empty texts stand for "none".
struct Row {
    // Field order matters here. Short rows are filled by position, so { "tap_ball_tool",
    // "ball_tool", "", C::toolSelected, "ball" } sets id, target, gesture, advance and value.
    // Designated initialisers must also follow declaration order. Putting a new field among the
    // first five would shift the short rows, so add it further down with a default. The text
    // pointers must never be null, because the code below reads their first character.
    const char* id;
    const char* target = "";
    const char* gesture = "";
    // Left empty for steps that only ask the user to look at something, such as "review_preset" or
    // "explore_objects". The empty value is handed on unchanged in the step definition.
    std::optional<C> advance = std::nullopt;
    // The single value a report is expected to carry, kept as text even for numbers, as in "2" for
    // add_frame. It becomes expectedValue, or nullopt when empty.
    const char* value = "";
    // Used where several values are acceptable: "pick_marker" lists four marker tools here and
    // leaves `value` empty. The list is copied to expectedValues, separate from expectedValue.
    std::vector<const char*> values = {};
    // Another widget to point at in the narrow layout. For "attach_video" the target is
    // "video_url_input", with "overflow_menu" as the narrow one. Unlike `target`, an empty text
    // here becomes nullopt rather than an empty string.
    const char* narrowTarget = "";
    // Only recorded on the step, not used to filter rows here. In "pace_animation" the wideOnly
    // "open_video" is followed by the narrowOnly "expand_video", so each layout has its own way to
    // the video.
    Scope scope = Scope::all;
    // The step has a text written for mouse and keyboard.
    bool desktopText = false;
    // Passed through to the step as it is; "expand_menu" sets it, while "collapse_menu" has the
    // same swipe without it.
    bool flipGesture = false;
    // The namespace and stem of the texts, when they are another step's.
    const char* textsOf = "";
    // Where a field cue starts and, for a drag, ends.
    std::optional<TutorialAnchor> anchor = std::nullopt;
    // Rows that drag from an anchor give both ends. "pan_field" is a drag too but has neither, as
    // it needs no particular place.
    std::optional<TutorialAnchor> destination = std::nullopt;
};

// A step that points at a place on the field.
Row onField(const char* id, const char* gesture, C advance, TutorialAnchor anchor,
    std::optional<TutorialAnchor> destination = std::nullopt, const char* value = "")
{
    // Fixes the target to "field_canvas" and leaves scope, desktopText and the other fields at
    // their defaults. A field step that needs one of those, such as "open_quick_fab" with its
    // desktop text, is written out as a Row instead. As `value` comes last, a row that sets it
    // must also pass a destination, as "move_ball_pass" does.
    return { .id = id,
        .target = "field_canvas",
        .gesture = gesture,
        .advance = advance,
        .value = value,
        .anchor = anchor,
        .destination = destination };
}

// The order of the rows is the order of the steps.
struct Lesson {
    // Matched exactly by forTutorial and also returned by tutorialIds, so a change here changes
    // the public id of the lesson.
    const char* id;
    // Part of the translation keys, and not derivable from the id: "share_publish" reads its texts
    // under "sharePub". Renaming one does not rename the other, and the translations must follow
    // this one.
    const char* textNamespace;
    std::vector<Row> rows;
};

// The one source for both the list of lesson ids and their steps, so the two cannot drift apart.
// It holds no translated text, which is why it can be kept for the whole run while the language
// changes.
const std::vector<Lesson>& lessons()
{
    // Built on the first call and then shared. The rows point at string literals, so nothing in
    // them can dangle.
    static const std::vector<Lesson> all {
        { "create_first", "createFirst",
            {
                { "tap_player_tool", "player_tool", "tap", C::toolSelected, "player" },
                onField("place_on_field", "tap", C::objectCreated, spot(0.45, 0.5)),
                { "switch_to_select", "select_tool", "", C::toolSelected, "select" },
                onField("select_player", "tap", C::objectSelected, object(Role::lastCreated)),
                onField("move_player", "drag", C::objectMoved, object(Role::lastCreated),
                    spot(0.62, 0.38)),
                { "add_second_player", "", "", C::objectCreated },
                { "tap_ball_tool", "ball_tool", "", C::toolSelected, "ball" },
                onField("place_ball", "tap", C::objectCreated, spot(0.6, 0.6)),
                onField("move_ball_to_player", "drag", C::magnetLinkCreated, object(Role::ball),
                    object(Role::firstPlayer)),
                { "add_frame", "add_frame", "", C::frameAdded, "2" },
                onField("move_ball_pass", "drag", C::magnetLinkCreated, object(Role::ball),
                    object(Role::secondPlayer), "different_player"),
                { "go_to_frame_zero", "first_frame", "", C::frameChanged, "0" },
                { "play_animation", "play_button", "", C::playbackStarted },
            } },
        { "editor_workspace", "workspace",
            {
                { .id = "expand_menu",
                    .target = "expand_chevron",
                    .gesture = "swipe",
                    .advance = C::menuExpanded,
                    .desktopText = true,
                    .flipGesture = true },
                { .id = "pick_marker",
                    .target = "grouped_tool",
                    .advance = C::toolSelected,
                    .values = { "cone", "triangleCone", "crossMark", "tacklingBag" } },
                { .id = "long_press_tool",
                    .target = "grouped_tool",
                    .gesture = "longPress",
                    .advance = C::toolPopupOpened,
                    .desktopText = true },
                onField("place_marker", "tap", C::objectCreated, spot(0.62, 0.58)),
                { "back_to_select", "select_tool", "", C::toolSelected, "select" },
                { .id = "collapse_menu",
                    .target = "collapse_chevron",
                    .gesture = "swipe",
                    .advance = C::menuCollapsed,
                    .desktopText = true },
                { "select_to_delete", "", "tap", C::objectSelected },
                { "tap_delete", "delete_button", "", C::objectDeleted },
                { "undo_action", "undo_button", "", C::undoPerformed },
                { "redo_action", "redo_button", "", C::redoPerformed },
                { "go_to_frame_one", "", "", C::frameChanged, "1" },
                { "toggle_paths", "path_toggle", "", C::pathToggled },
                { "toggle_grid", "grid_toggle", "", C::gridToggled },
            } },
        { "customize_objects", "customize",
            {
                onField("select_player", "tap", C::objectSelected, object(Role::anyPlayer)),
                { .id = "open_quick_fab",
                    .target = "field_canvas",
                    .gesture = "longPress",
                    .advance = C::quickFabOpened,
                    .desktopText = true,
                    .anchor = object(Role::lastSelected) },
                { "set_in_air", "in_air_button", "", C::elevationChanged, "inAir" },
                { .id = "open_properties",
                    .target = "properties_toggle",
                    .gesture = "swipe",
                    .advance = C::propertiesPanelOpened,
                    .desktopText = true },
                { "global_size", "global_size", "", C::globalSizeChanged },
                { "edit_properties", "properties_panel", "", C::objectPropertyChanged },
                { "layers_tab", "layers_tab", "", C::tabSelected, "layers" },
                { "use_preset", "properties_panel", "", C::visibilityPresetApplied },
                { "review_preset" },
                { .id = "open_video",
                    .target = "video_tab",
                    .advance = C::tabSelected,
                    .value = "video",
                    .scope = Scope::wideOnly },
                // Its mouse-and-keyboard text is written for the wide layout; see textFor.
                { .id = "attach_video",
                    .target = "video_url_input",
                    .advance = C::videoReferenceLinked,
                    .narrowTarget = "overflow_menu",
                    .desktopText = true },
                { .id = "expand_video",
                    .advance = C::videoSheetExpanded,
                    .narrowTarget = "video_banner",
                    .scope = Scope::narrowOnly },
            } },
        { "share_publish", "sharePub",
            {
                { "open_menu", "overflow_menu", "", C::overflowMenuOpened },
                { "share_option", "", "", C::menuActionSelected, "share" },
                { "explore_share_dialog" },
                { "compare_share_modes", "share_mode_info", "tap", C::shareComparisonViewed },
                { "discover_live_access", "live_access_tab", "", C::tabSelected, "live_access" },
                { "explore_live_access" },
                { "reopen_menu", "overflow_menu", "", C::overflowMenuOpened },
                { "discover_other_options" },
            } },
        { "advanced_views", "advancedViews",
            {
                { "open_branches", "branch_button", "tap", C::branchViewOpened },
                { "explore_branches", "", "", C::branchSwitched },
                { "switch_branch_frame", "", "", C::branchFrameTapped },
                { "close_branches_first", "", "", C::branchViewClosed },
                { "play_branch_animation", "play_one_frame", "tap", C::playbackStarted },
                { "reopen_branches", "", "", C::branchViewOpened },
                { "select_frame_for_branch", "", "", C::branchFrameTapped },
                { "create_branch", "", "", C::branchCreated },
                { "close_branches", "", "", C::branchViewClosed },
                { "toggle_3d", "perspective_button", "tap", C::perspectiveToggled, "on" },
                { .id = "explore_3d",
                    .target = "field_canvas",
                    .gesture = "pinchZoom",
                    .advance = C::perspectiveToggled,
                    .value = "off",
                    .desktopText = true },
            } },
        { "pace_animation", "pace",
            {
                { "read_tempo", "second_frame" },
                { .id = "open_tempo",
                    .target = "second_frame",
                    .gesture = "longPress",
                    .advance = C::tempoSheetOpened,
                    .value = "own",
                    .desktopText = true },
                { "set_tempo", "second_frame", "longPress", C::tempoSheetClosed, "changed" },
                { "play_tempo", "play_button", "", C::playbackStarted },
                { .id = "open_properties",
                    .target = "properties_toggle",
                    .gesture = "swipe",
                    .advance = C::propertiesPanelOpened,
                    .scope = Scope::wideOnly,
                    .desktopText = true,
                    .textsOf = "customize.openProperties" },
                { .id = "open_video",
                    .target = "video_tab",
                    .advance = C::tabSelected,
                    .value = "video",
                    .scope = Scope::wideOnly },
                { .id = "expand_video",
                    .advance = C::videoSheetExpanded,
                    .narrowTarget = "video_banner",
                    .scope = Scope::narrowOnly },
                { "read_links", "video_links" },
                { "link_frame", "video_link_button", "", C::videoAnchorLinked, "usable" },
                { "video_pace", "video_pace_switch", "", C::videoPaceToggled, "on" },
                { "play_video", "play_button", "", C::playbackStarted },
                { .id = "video_tempo",
                    .target = "second_frame",
                    .gesture = "longPress",
                    .advance = C::tempoSheetClosed,
                    .value = "video",
                    .desktopText = true },
                { "add_pause", "add_frame", "", C::frameAdded, "6" },
                { .id = "set_pause",
                    .target = "last_frame",
                    .gesture = "longPress",
                    .advance = C::tempoSheetClosed,
                    .value = "changed",
                    .desktopText = true },
                { "play_pause", "play_button", "", C::playbackStarted },
            } },
        { "drawing_tools", "drawing",
            {
                { "select_draw_tool", "draw_tool", "", C::toolSelected, "draw" },
                onField("free_draw", "drag", C::objectCreated, spot(0.4, 0.28), spot(0.62, 0.28)),
                { "pick_color", "drawing_color_button", "", C::drawingColorChanged },
                { "pick_stroke", "stroke_width_button", "", C::strokeWidthChanged },
                { "select_arrow_tool", "arrow_tool", "", C::toolSelected, "arrow" },
                onField("draw_arrow", "drag", C::objectCreated, spot(0.38, 0.38), spot(0.62, 0.3)),
                { .id = "select_zone_tool",
                    .target = "zone_tool",
                    .gesture = "longPress",
                    .advance = C::toolSelected,
                    .value = "area",
                    .desktopText = true },
                onField("draw_zone", "drag", C::objectCreated, spot(0.38, 0.56), spot(0.6, 0.7)),
                { "clear_drawings", "clear_drawings_tool", "", C::drawingsCleared },
            } },
        { "explore_strategy", "explore",
            {
                { .id = "pan_field",
                    .target = "field_canvas",
                    .gesture = "drag",
                    .advance = C::viewportPanned,
                    .desktopText = true },
                { .id = "zoom_in",
                    .target = "field_canvas",
                    .gesture = "pinchZoom",
                    .advance = C::viewportZoomed,
                    .desktopText = true },
                { "toggle_grid", "grid_toggle", "", C::gridToggled },
                onField("select_player", "tap", C::objectSelected, object(Role::anyPlayer)),
                { .id = "open_properties",
                    .target = "properties_toggle",
                    .gesture = "swipe",
                    .advance = C::propertiesPanelOpened,
                    .desktopText = true },
                { "layers_tab", "layers_tab", "", C::tabSelected, "layers" },
                { "explore_objects" },
            } },
        { "watch_animations", "watchAnim",
            {
                { "view_timeline", "timeline_full" },
                { "switch_frames", "second_frame", "", C::frameChanged, "1" },
                { "read_tempo", "second_frame" },
                { "play_animation", "play_button", "", C::playbackStarted },
                { "go_to_first_frame", "first_frame", "", C::frameChanged, "0" },
                { "play_one_frame", "play_one_frame", "", C::singleFramePlayed },
                { "open_branches", "branch_button", "tap", C::branchViewOpened },
                { "explore_branches", "", "", C::branchSwitched },
                { "switch_branch_frame", "", "", C::branchFrameTapped },
                { "close_branches", "", "", C::branchViewClosed },
                { "toggle_3d", "perspective_button", "tap", C::perspectiveToggled, "on" },
                { .id = "explore_3d",
                    .target = "field_canvas",
                    .gesture = "pinchZoom",
                    .advance = C::perspectiveToggled,
                    .value = "off",
                    .desktopText = true },
            } },
        { "annotate_field", "annotate",
            {
                { "select_draw_tool", "draw_tool", "", C::toolSelected, "draw" },
                onField("free_draw", "drag", C::objectCreated, spot(0.4, 0.28), spot(0.62, 0.28)),
                { "pick_color", "drawing_color_button", "", C::drawingColorChanged },
                { "pick_stroke", "stroke_width_button", "", C::strokeWidthChanged },
                { "select_arrow_tool", "arrow_tool", "", C::toolSelected, "arrow" },
                onField("draw_arrow", "drag", C::objectCreated, spot(0.38, 0.38), spot(0.62, 0.3)),
                { "clear_drawings", "clear_drawings_tool", "", C::drawingsCleared },
            } },
        { "import_strategy", "importing",
            {
                { "open_import" },
                { "review_strategy" },
                { "save_to_playbook" },
            } },
    };
    return all;
}

// Looks the key up in the translations current at the time of the call. An entry that is not a
// text, or any exception thrown on the way, gives an empty string, so one bad key costs a single
// text and not the whole lesson. stepOf relies on the empty result to fall back from the desktop
// text to the plain one.
QString stepText(const QString& key)
{
    try {
        const i18n::TextValue value = i18n::LocaleSettings::instance().translations()[key];
        return value.isText() ? value.toText() : QString();
    } catch (...) {
        return {};
    }
}

// The text stem of a step id: "toggle_3d" gives "toggle3d".
QString stemOf(const char* id)
{
    // split yields at least one part even for an empty text, so front() is valid. The first part
    // keeps its case and each later one gets a capital: "go_to_frame_zero" gives "goToFrameZero".
    // A digit has no upper case, hence "3d" stays as it is.
    const QStringList parts = QString::fromLatin1(id).split(QLatin1Char('_'));
    QString out = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i)
        out += parts[i].left(1).toUpper() + parts[i].mid(1);
    return out;
}

std::optional<QString> optionalText(const char* value)
{
    // Tests the first character, so the pointer itself must not be null.
    if (!*value)
        return std::nullopt;
    return QString::fromLatin1(value);
}

// The checklist of the few steps that need something done first.
std::vector<TutorialSubStep> subStepsOf(const Lesson& lesson, const Row& row, const QString& base)
{
    using P = TutorialPrecondition;
    // Steps are picked by id, so renaming a row in the table without changing the comparisons
    // below silently drops its checklist.
    const QString id = QString::fromLatin1(row.id);
    // Keeps the label key next to the translated label. The gesture and anchor are optional, and
    // only the "toggle_3d" entry passes them.
    const auto sub
        = [](const char* subId, const QString& labelKey, P precondition, const char* target,
              std::optional<tutorial::GestureType> gesture = std::nullopt,
              std::optional<TutorialObjectAnchor> anchor = std::nullopt) {
              return TutorialSubStep { QString::fromLatin1(subId), stepText(labelKey), precondition,
                  QString::fromLatin1(target), gesture, anchor, labelKey };
          };
    // Checked before the lesson, because two lessons contain this step. The label key is built on
    // `base`, so each has its own text: "tutorial.steps.advancedViews.toggle3d.selectPlayer" in
    // one and "tutorial.steps.watchAnim.toggle3d.selectPlayer" in the other.
    if (id == QStringLiteral("toggle_3d"))
        return { sub("select_player", base + QStringLiteral("selectPlayer"),
            P::singlePlayerSelected, "field_canvas", tutorial::GestureType::tap,
            TutorialObjectAnchor { Role::anyPlayer }) };
    // The remaining checklists belong to this lesson alone, so a step elsewhere that happens to
    // share an id gets none.
    if (QLatin1String(lesson.id) != QLatin1String("pace_animation"))
        return {};
    // These three steps start playback and share one entry asking for the first frame. Its key is
    // therefore fixed at the lesson level and not built on `base`.
    if (id == QStringLiteral("play_tempo") || id == QStringLiteral("play_video")
        || id == QStringLiteral("play_pause"))
        return { sub("first_frame", QStringLiteral("tutorial.steps.pace.firstFrame"),
            P::firstFrameSelected, "first_frame") };
    // The one step with two entries; they are returned in the order listed, the last frame first
    // and then the video position.
    if (id == QStringLiteral("link_frame"))
        return { sub("last_frame", QStringLiteral("tutorial.steps.pace.lastFrame"),
                     P::lastFrameSelected, "last_frame"),
            sub("video_past_link", QStringLiteral("tutorial.steps.pace.videoPastLink"),
                P::videoPastLastLink, "video_player") };
    return {};
}

TutorialStepDefinition stepOf(const Lesson& lesson, const Row& row)
{
    // Ends in a dot so that a field name can be appended. "tap_player_tool" of "create_first"
    // gives "tutorial.steps.createFirst.tapPlayerTool.", and its title key adds "title". A row
    // with textsOf replaces both middle parts: "open_properties" in "pace_animation" reads
    // "tutorial.steps.customize.openProperties." and so reuses the other lesson's texts.
    const QString base = QStringLiteral("tutorial.steps.")
        + (*row.textsOf
                ? QString::fromLatin1(row.textsOf)
                : QString::fromLatin1(lesson.textNamespace) + QLatin1Char('.') + stemOf(row.id))
        + QLatin1Char('.');
    TutorialStepDefinition step;
    step.id = QString::fromLatin1(row.id);
    step.titleKey = base + QStringLiteral("title");
    step.descriptionKey = base + QStringLiteral("desc");
    step.title = stepText(step.titleKey);
    step.plainText = stepText(step.descriptionKey);
    // Without the flag the desktop key stays unset and desktopText stays empty, which the choice
    // of `text` below takes as "no desktop version".
    if (row.desktopText) {
        step.desktopDescriptionKey = base + QStringLiteral("descDesktop");
        step.desktopText = stepText(*step.desktopDescriptionKey);
    }
    // The one text written for the wide layout rather than for the mouse.
    if (step.id == QStringLiteral("attach_video"))
        step.desktopDescriptionMode = DesktopDescriptionMode::layout;
    // Needs the mode set just above. The desktop text wins when it exists and was written for the
    // mouse. "attach_video" has one too, but its mode is layout, so `text` stays the plain text
    // and the desktop version remains available in desktopText. A desktop text that could not be
    // looked up also ends in the plain one.
    step.text = step.desktopText.isEmpty()
            || step.desktopDescriptionMode == DesktopDescriptionMode::layout
        ? step.plainText
        : step.desktopText;
    // An empty target stays an empty string here, as for "add_second_player", while the narrow
    // target below turns into nullopt.
    step.targetWidgetKey = QString::fromLatin1(row.target);
    step.narrowTargetWidgetKey = optionalText(row.narrowTarget);
    step.gestureType = tutorial::gestureTypeNamed(QString::fromLatin1(row.gesture));
    step.flipGesture = row.flipGesture;
    step.anchor = row.anchor;
    step.destination = row.destination;
    step.layoutScope = row.scope;
    step.autoAdvance = row.advance;
    step.expectedValue = optionalText(row.value);
    for (const char* value : row.values)
        step.expectedValues.push_back(QString::fromLatin1(value));
    // Gets `base` because some labels live under the step's own keys.
    step.subSteps = subStepsOf(lesson, row, base);
    // The action text goes with the checklist, so its key is set only for steps that have one.
    // "toggle_3d" in "watch_animations" gets "tutorial.steps.watchAnim.toggle3d.action". Adding a
    // checklist to another step therefore also calls for an "action" translation.
    if (!step.subSteps.empty()) {
        step.actionKey = base + QStringLiteral("action");
        step.actionText = stepText(*step.actionKey);
    }
    return step;
}

// Takes the editor's report with or without the value and object it carries.
struct LessonReports {
    // Not owned. The reporter is stored in ports that the container itself holds, so it must not
    // be copied out and called after the container is gone.
    state::ProviderContainer* container;

    // Both optionals become nullopt, so a bare report and a full one take the same path through
    // report().
    void operator()(const QString& condition) const { report(condition, {}, {}); }
    void operator()(const QString& condition, const std::optional<QString>& value,
        const std::optional<QString>& objectId) const
    {
        report(condition, value, objectId);
    }

    void report(const QString& name, const std::optional<QString>& value,
        const std::optional<QString>& objectId) const
    {
        // The editor reports by name, and a name that matches no condition is ignored. So is a
        // report that arrives while there is no guidance state; it is not stored, so an action
        // done before a lesson starts does not count later. Dismissed or completed guidance is not
        // filtered out here and still reaches the notifier.
        const auto condition = autoAdvanceConditionNamed(name);
        if (!condition || !container->read(tutorialGuidanceProvider))
            return;
        container->notifier(tutorialGuidanceProvider)
            ->checkAutoAdvance(*condition, value, objectId);
    }
};

} // namespace

// Lists the ids in table order. The list is built once, which is fine because ids do not depend on
// the language.
const QStringList& TutorialSequences::tutorialIds()
{
    static const QStringList ids = [] {
        QStringList out;
        for (const Lesson& lesson : lessons())
            out.append(QString::fromLatin1(lesson.id));
        return out;
    }();
    return ids;
}

// Builds new definitions on each call, so the texts are in the language current at that moment and
// a caller that keeps the vector keeps the old language. An unknown id gives an empty vector.
// Steps of every layout scope are included: "customize_objects" returns all 12 rows, with both the
// wideOnly "open_video" and the narrowOnly "expand_video".
std::vector<TutorialStepDefinition> TutorialSequences::forTutorial(const QString& tutorialId)
{
    std::vector<TutorialStepDefinition> steps;
    for (const Lesson& lesson : lessons()) {
        if (tutorialId != QLatin1String(lesson.id))
            continue;
        for (const Row& row : lesson.rows)
            steps.push_back(stepOf(lesson, row));
    }
    return steps;
}

// The reporter keeps the address of `container`, so the container must stay in place for as long
// as the ports can be called.
void installEditorLessons(state::ProviderContainer& container)
{
    container.notifier(tutorialCatalogueProvider)
        ->setState(std::make_shared<const TutorialSequences>());
    // Starts from a copy of the ports already installed, so the other callbacks survive and
    // holders of the earlier object do not see it change under them. With none installed, it
    // starts from default ports.
    const auto installed = container.read(editorPortsProvider);
    auto ports
        = installed ? std::make_shared<EditorPorts>(*installed) : std::make_shared<EditorPorts>();
    // Replaces any earlier checkAutoAdvance instead of chaining to it, so calling the function
    // again does not make one action report twice.
    ports->checkAutoAdvance = LessonReports { &container };
    container.notifier(editorPortsProvider)->setState(std::move(ports));
}

} // namespace velmora
