/*
 * Holds the tutorial's lessons to what the rest of the program offers: step ids and targets that
 * exist, texts in each language, and names that controls really report. It also drives the
 * guidance state by hand through a provider container, starting a lesson, sending reports and
 * reading the index after each. Steps are looked up by id in a list the test keeps alive. Some
 * checks reach beyond the lesson code: one reads the language tables and one searches the
 * program's own sources as text, so renaming a text key or a condition can fail here.
 */
#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "i18n/app_locale.h"
#include "i18n/language_table.h"
#include "i18n/languages.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include "support/test_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// Returns a pointer into the caller's own list, or null when no step has the id. The list must
// outlive the pointer, so callers keep the result of forTutorial in a variable instead of passing
// it in directly.
const TutorialStepDefinition* stepNamed(
    const std::vector<TutorialStepDefinition>& steps, const QString& id)
{
    for (const TutorialStepDefinition& step : steps) {
        if (step.id == id)
            return &step;
    }
    return nullptr;
}

TEST(TutorialSequences, ElevenLessonsWithTheirStepsAndTexts)
{
    struct Case {
        const char* lesson;
        std::size_t steps;
        const char* firstStep;
    };
    // The rows follow the order of tutorialIds(), since the loop compares both by the same index.
    // The step counts add up to the 110 checked at the end, so a new step means changing its row
    // and the total.
    const Case cases[] = {
        { "create_first", 13, "tap_player_tool" },
        { "editor_workspace", 13, "expand_menu" },
        { "customize_objects", 12, "select_player" },
        { "share_publish", 8, "open_menu" },
        { "advanced_views", 11, "open_branches" },
        { "pace_animation", 15, "read_tempo" },
        { "drawing_tools", 9, "select_draw_tool" },
        { "explore_strategy", 7, "pan_field" },
        { "watch_animations", 12, "view_timeline" },
        { "annotate_field", 7, "select_draw_tool" },
        { "import_strategy", 3, "open_import" },
    };
    std::size_t total = 0;
    ASSERT_EQ(TutorialSequences::tutorialIds().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.lesson);
        EXPECT_EQ(TutorialSequences::tutorialIds()[qsizetype(i)], QLatin1String(c.lesson));
        const auto steps = TutorialSequences::forTutorial(QLatin1String(c.lesson));
        // Must be a hard stop: front() on an empty list is undefined.
        ASSERT_EQ(steps.size(), c.steps);
        EXPECT_EQ(steps.front().id, QLatin1String(c.firstStep));
        QSet<QString> ids;
        for (const TutorialStepDefinition& step : steps) {
            SCOPED_TRACE(step.id.toStdString());
            ids.insert(step.id);
            // Every step reads its texts from the text tables: a wrong stem shows nothing.
            EXPECT_FALSE(step.title.isEmpty());
            EXPECT_FALSE(step.text.isEmpty());
            // Targets are the ids the editor names its controls by; a typo spotlights nothing.
            // The properties panel as a whole is no target: its steps show their texts alone.
            const QString target = step.targetWidgetKey;
            if (!target.isEmpty() && target != QStringLiteral("properties_panel")) {
                EXPECT_FALSE(tutorial_targets::objectNamesOf(target).isEmpty())
                    << target.toStdString();
            }
            if (step.narrowTargetWidgetKey) {
                EXPECT_FALSE(
                    tutorial_targets::objectNamesOf(*step.narrowTargetWidgetKey).isEmpty());
            }
        }
        // The set swallows a repeated id, so a lesson of 13 steps with one duplicate would show 12
        // here.
        EXPECT_EQ(std::size_t(ids.size()), c.steps) << "ids are unique within a lesson";
        total += steps.size();
    }
    EXPECT_EQ(total, 110u);
    // An unknown lesson and a null name both give an empty list instead of an error.
    EXPECT_TRUE(TutorialSequences::forTutorial(QStringLiteral("first_steps")).empty());
    EXPECT_TRUE(TutorialSequences::forTutorial(QString()).empty());
}

TEST(TutorialSequences, StepsCarryTheirTargetsConditionsAndScopes)
{
    const auto create = TutorialSequences::forTutorial(QStringLiteral("create_first"));
    const auto* pass = stepNamed(create, QStringLiteral("move_ball_pass"));
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->autoAdvance, AutoAdvanceCondition::magnetLinkCreated);
    // Not a player's id but a rule: the link must go to another player than the one remembered
    // from the step before. The guidance test below plays this through with p1 and p2.
    EXPECT_EQ(pass->expectedValue, QStringLiteral("different_player"));
    EXPECT_EQ(pass->gestureType, tutorial::GestureType::drag);

    const auto workspace = TutorialSequences::forTutorial(QStringLiteral("editor_workspace"));
    const auto* expand = stepNamed(workspace, QStringLiteral("expand_menu"));
    ASSERT_TRUE(expand);
    EXPECT_TRUE(expand->flipGesture);
    const auto* marker = stepNamed(workspace, QStringLiteral("pick_marker"));
    ASSERT_TRUE(marker);
    // A set of accepted values rather than a single expectedValue; the guidance test below shows
    // that crossMark is in it and player is not.
    EXPECT_EQ(marker->expectedValues.size(), 4u);

    const auto customize = TutorialSequences::forTutorial(QStringLiteral("customize_objects"));
    const auto* attach = stepNamed(customize, QStringLiteral("attach_video"));
    ASSERT_TRUE(attach);
    EXPECT_EQ(attach->targetWidgetKey, QStringLiteral("video_url_input"));
    EXPECT_EQ(attach->narrowTargetWidgetKey, QStringLiteral("overflow_menu"));
    // One step for each side of the 600 px breakpoint: a window is given the one and skips the
    // other.
    EXPECT_EQ(stepNamed(customize, QStringLiteral("open_video"))->layoutScope,
        TutorialLayoutScope::wideOnly);
    EXPECT_EQ(stepNamed(customize, QStringLiteral("expand_video"))->layoutScope,
        TutorialLayoutScope::narrowOnly);
    EXPECT_FALSE(stepNamed(customize, QStringLiteral("review_preset"))->autoAdvance)
        << "a step the user ends with Next";

    // The pace lesson borrows the properties step's texts of the customize lesson.
    const auto pace = TutorialSequences::forTutorial(QStringLiteral("pace_animation"));
    EXPECT_EQ(stepNamed(pace, QStringLiteral("open_properties"))->title,
        stepNamed(customize, QStringLiteral("open_properties"))->title);
    // Kept as text but read as a least number of frames, so 7 also satisfies it and 5 does not.
    EXPECT_EQ(stepNamed(pace, QStringLiteral("add_pause"))->expectedValue, QStringLiteral("6"));

    // On the desktop the mouse-and-keyboard text replaces the touch one.
    const auto views = TutorialSequences::forTutorial(QStringLiteral("advanced_views"));
    const auto* explore = stepNamed(views, QStringLiteral("explore_3d"));
    ASSERT_TRUE(explore);
    EXPECT_TRUE(explore->text.contains(QStringLiteral("mouse")));
    EXPECT_EQ(explore->expectedValue, QStringLiteral("off"));
}

TEST(TutorialGuidanceRules, TheLeastFrameCountTheSecondBallHolderAndValueSets)
{
    state::ProviderContainer container;
    auto guidance = container.notifier(tutorialGuidanceProvider);
    // Dereferences the state, so it may only be called while a lesson runs.
    const auto index = [&] { return container.read(tutorialGuidanceProvider)->index; };
    const auto pace = TutorialSequences::forTutorial(QStringLiteral("pace_animation"));
    // Each list ends in a plain step, so that an advance shows as the next index.
    TutorialStepDefinition end;
    end.id = QStringLiteral("end");
    std::vector<TutorialStepDefinition> addPause { *stepNamed(pace, QStringLiteral("add_pause")),
        end };

    struct Count {
        const char* value;
        bool advances;
    };
    // The step wants at least 6. A value that is not a number, such as x, counts as not reached
    // rather than as an error.
    for (const Count& c :
        { Count { "5", false }, Count { "x", false }, Count { "6", true }, Count { "7", true } }) {
        SCOPED_TRACE(c.value);
        // Starting again puts the index back to 0, so a row that advanced does not affect the
        // next.
        guidance->startGuidance(QStringLiteral("pace_animation"), addPause);
        guidance->checkAutoAdvance(AutoAdvanceCondition::frameAdded, QLatin1String(c.value));
        EXPECT_EQ(index(), c.advances ? 1 : 0);
    }

    // The pass: the first link is only remembered, the same player again does not count.
    const auto create = TutorialSequences::forTutorial(QStringLiteral("create_first"));
    guidance->startGuidance(QStringLiteral("create_first"),
        { *stepNamed(create, QStringLiteral("move_ball_to_player")),
            *stepNamed(create, QStringLiteral("move_ball_pass")), end });
    // p1 ends the first step and is remembered. The second step then refuses p1 and accepts p2, so
    // the index goes 1, 1, 2.
    guidance->checkAutoAdvance(AutoAdvanceCondition::magnetLinkCreated, QStringLiteral("p1"));
    EXPECT_EQ(index(), 1);
    guidance->checkAutoAdvance(AutoAdvanceCondition::magnetLinkCreated, QStringLiteral("p1"));
    EXPECT_EQ(index(), 1) << "the same player";
    guidance->checkAutoAdvance(AutoAdvanceCondition::magnetLinkCreated, QStringLiteral("p2"));
    EXPECT_EQ(index(), 2);

    const auto workspace = TutorialSequences::forTutorial(QStringLiteral("editor_workspace"));
    guidance->startGuidance(QStringLiteral("editor_workspace"),
        { *stepNamed(workspace, QStringLiteral("pick_marker")), end });
    guidance->checkAutoAdvance(AutoAdvanceCondition::toolSelected, QStringLiteral("player"));
    EXPECT_EQ(index(), 0);
    // A report without a value cannot match a set, even though the condition itself is the right
    // one.
    guidance->checkAutoAdvance(AutoAdvanceCondition::toolSelected);
    EXPECT_EQ(index(), 0) << "no value is not one of the set";
    guidance->checkAutoAdvance(AutoAdvanceCondition::toolSelected, QStringLiteral("crossMark"));
    EXPECT_EQ(index(), 1);
}

TEST(EditorLessons, InstalledLessonsStartAndTheEditorsReportsAdvanceThem)
{
    state::ProviderContainer container;
    // Set before the install, so that the test can tell extending the ports from replacing them:
    // the counter only moves if the earlier haptic callback is still reachable afterwards.
    auto haptics = std::make_shared<EditorPorts>();
    int buzzed = 0;
    haptics->haptic = [&](HapticKind) { ++buzzed; };
    container.notifier(editorPortsProvider)->setState(haptics);
    installEditorLessons(container);

    const auto ports = container.read(editorPortsProvider);
    ASSERT_TRUE(ports);
    ports->performHaptic(HapticKind::lightImpact);
    EXPECT_EQ(buzzed, 1) << "the ports installed before are kept";
    // With no lesson running the report is dropped; in particular it does not start one.
    ports->autoAdvance(QStringLiteral("objectCreated"));
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)) << "no lesson runs";

    auto guidance = container.notifier(tutorialGuidanceProvider);
    guidance->startGuidance(QStringLiteral("editor_workspace"));
    ASSERT_TRUE(container.read(tutorialGuidanceProvider));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->stepCount(), 13);
    // Step 3 "place_marker" waits for a new object.
    guidance->nextStep();
    guidance->nextStep();
    guidance->nextStep();
    // toolPicked names no condition at all, while objectMoved is a real one that this step does
    // not wait for. Both must leave the index at 3.
    ports->autoAdvance(QStringLiteral("toolPicked"));
    ports->autoAdvance(QStringLiteral("objectMoved"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 3) << "other reports do nothing";
    ports->autoAdvance(QStringLiteral("objectCreated"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 4);

    // The app bar's reports go straight to the lesson with their values.
    guidance->startGuidance(QStringLiteral("advanced_views"));
    // Starting a second lesson replaces the first and begins at index 0; nine steps on, the lesson
    // waits for the perspective to be toggled on.
    for (int i = 0; i < 9; ++i)
        guidance->nextStep();
    // The right condition with the wrong value: off leaves the index at 9, on moves it to 10.
    tellLesson(container, AutoAdvanceCondition::perspectiveToggled, QStringLiteral("off"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 9);
    tellLesson(container, AutoAdvanceCondition::perspectiveToggled, QStringLiteral("on"), true);
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 10);
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->hideHighlight)
        << "the next step shows its highlight";
}

TEST(AutoAdvanceConditionNames, EveryConditionIsReportedByItsOwnName)
{
    // Written out by hand instead of taken from the enumeration, so a renamed condition is
    // noticed. Controls can report by these strings, and a name that no longer matches would
    // simply be ignored.
    const char* names[] = { "objectCreated", "objectDeleted", "quickFabOpened",
        "drawingColorChanged", "strokeWidthChanged", "perspectiveToggled", "pathToggled",
        "gridToggled", "overflowMenuOpened", "menuActionSelected", "undoPerformed", "redoPerformed",
        "videoSheetExpanded", "videoAnchorLinked", "videoPaceToggled", "shareComparisonViewed",
        "objectSelected", "objectMoved", "magnetLinkCreated", "toolSelected", "toolPopupOpened",
        "menuExpanded", "menuCollapsed", "propertiesPanelOpened", "viewportZoomed",
        "viewportPanned", "frameAdded", "frameChanged", "playbackStarted", "globalSizeChanged",
        "videoReferenceLinked", "tabSelected", "objectPropertyChanged", "elevationChanged",
        "drawingsCleared", "visibilityPresetApplied", "branchViewOpened", "branchViewClosed",
        "branchCreated", "branchSwitched", "branchFrameTapped", "tempoSheetOpened",
        "tempoSheetClosed", "singleFramePlayed" };
    QSet<int> conditions;
    for (const char* name : names) {
        const auto condition = autoAdvanceConditionNamed(QLatin1String(name));
        ASSERT_TRUE(condition) << name;
        conditions.insert(int(*condition));
    }
    EXPECT_EQ(conditions.size(), 44) << "one condition per name";
    // Unknown names give an empty result, and case matters: objectcreated is not objectCreated.
    EXPECT_FALSE(autoAdvanceConditionNamed(QStringLiteral("toolPicked")));
    EXPECT_FALSE(autoAdvanceConditionNamed(QStringLiteral("objectcreated")));
}

} // namespace

namespace {

// A key path's plain text in `locale`; empty when the table lacks it.
QString textIn(i18n::AppLocale locale, const QString& keyPath)
{
    // A language without a table and a key without an entry both end as an empty string, so the
    // caller has one thing to test for. The entry's text is UTF-16 and is passed with its length.
    const i18n::LanguageTable* table = i18n::builtInTable(locale);
    if (!table)
        return {};
    const auto* slot = table->find(keyPath);
    return slot ? QString::fromUtf16(slot->plainText.data(), qsizetype(slot->plainText.size()))
                : QString();
}

TEST(TutorialSequences, EveryKeyPathHasATextInTheFiveLanguages)
{
    i18n::registerBuiltInLanguages();
    for (const QString& lesson : TutorialSequences::tutorialIds()) {
        for (const TutorialStepDefinition& step : TutorialSequences::forTutorial(lesson)) {
            QStringList paths { step.titleKey, step.descriptionKey };
            if (step.actionKey)
                paths.append(*step.actionKey);
            if (step.desktopDescriptionKey)
                paths.append(*step.desktopDescriptionKey);
            for (const TutorialSubStep& sub : step.subSteps)
                paths.append(sub.labelKey);
            // An action line and sub-steps go together: a step has both or neither.
            EXPECT_EQ(step.actionKey.has_value(), !step.subSteps.empty()) << qPrintable(step.id);
            for (const QString& path : paths) {
                ASSERT_TRUE(path.startsWith(QStringLiteral("tutorial.steps."))) << qPrintable(path);
                for (const i18n::AppLocale locale : i18n::kAppLocales) {
                    const QString text = textIn(locale, path);
                    // A text equal to its own path counts as missing too, so a table that merely
                    // repeats the key does not pass.
                    EXPECT_FALSE(text.isEmpty() || text == path)
                        << qPrintable(path) << " in " << int(locale);
                }
            }
        }
    }
}

TEST(TutorialSequences, StepsAreKnownByIdAndTheWideTextFollowsItsMode)
{
    const auto create = TutorialSequences::forTutorial(QStringLiteral("create_first"));
    TutorialStepDefinition renamed = create.front();
    renamed.title = QStringLiteral("Another title");
    renamed.gestureType = tutorial::GestureType::swipe;
    EXPECT_EQ(renamed, create.front()) << "equal by id";
    // Equal steps must hash alike, or hashed containers could hold the renamed copy next to the
    // original.
    EXPECT_EQ(qHash(renamed), qHash(create.front()));
    EXPECT_FALSE(create[0] == create[1]);
    EXPECT_EQ(
        create.front().titleKey, QStringLiteral("tutorial.steps.createFirst.tapPlayerTool.title"));
    EXPECT_EQ(create.front().gestureType, tutorial::GestureType::tap);

    // `layout`: the desktop text only from 600 pixels; `input`: always.
    const auto customize = TutorialSequences::forTutorial(QStringLiteral("customize_objects"));
    const auto* attach = stepNamed(customize, QStringLiteral("attach_video"));
    ASSERT_TRUE(attach);
    ASSERT_TRUE(attach->desktopDescriptionKey);
    EXPECT_EQ(attach->desktopDescriptionMode, DesktopDescriptionMode::layout);
    // The same 600 px breakpoint as for targets: 599 takes the plain text, 600 the desktop one.
    // The check that the texts differ keeps these two lines from passing when nothing is switched.
    EXPECT_EQ(attach->descriptionFor(599), attach->plainText);
    EXPECT_EQ(attach->descriptionFor(600), attach->desktopText);
    EXPECT_NE(attach->plainText, attach->desktopText);
    for (const auto& lesson : TutorialSequences::tutorialIds())
        for (const TutorialStepDefinition& step : TutorialSequences::forTutorial(lesson))
            if (step.desktopDescriptionKey
                && step.desktopDescriptionMode == DesktopDescriptionMode::input) {
                // In input mode the width plays no part, so a narrow 320 and a wide 1280 give the
                // same text.
                EXPECT_EQ(step.descriptionFor(320), step.desktopText) << qPrintable(step.id);
                EXPECT_EQ(step.descriptionFor(1280), step.desktopText) << qPrintable(step.id);
            }
    EXPECT_EQ(
        toString(DesktopDescriptionMode::layout), QStringLiteral("DesktopDescriptionMode.layout"));
}

// Each enumeration of the lesson records prints as its own name and the value's, as logs and
// failing checks show them.
TEST(TutorialSequences, EnumerationsPrintTheirOwnNameAndTheValue)
{
    // The type's name is printed without its namespace, as GestureType shows, and anchors wrap the
    // printed role or the coordinates. Fractions come out in short form: 0.5, not 0.50.
    const std::vector<std::pair<QString, const char*>> cases {
        { toString(DesktopDescriptionMode::input), "DesktopDescriptionMode.input" },
        { tutorial::toString(tutorial::GestureType::pinchZoom), "GestureType.pinchZoom" },
        { toString(TutorialObjectRole::lastCreated), "TutorialObjectRole.lastCreated" },
        { toString(TutorialObjectRole::secondPlayer), "TutorialObjectRole.secondPlayer" },
        { toString(TutorialLayoutScope::all), "TutorialLayoutScope.all" },
        { toString(TutorialLayoutScope::narrowOnly), "TutorialLayoutScope.narrowOnly" },
        { toString(TutorialLayoutScope::wideOnly), "TutorialLayoutScope.wideOnly" },
        { toString(TutorialPrecondition::singlePlayerSelected),
            "TutorialPrecondition.singlePlayerSelected" },
        { toString(TutorialPrecondition::firstFrameSelected),
            "TutorialPrecondition.firstFrameSelected" },
        { toString(TutorialPrecondition::lastFrameSelected),
            "TutorialPrecondition.lastFrameSelected" },
        { toString(TutorialPrecondition::videoPastLastLink),
            "TutorialPrecondition.videoPastLastLink" },
        { tutorialAnchorText(TutorialObjectAnchor { TutorialObjectRole::ball }),
            "TutorialAnchor.object(TutorialObjectRole.ball)" },
        { tutorialAnchorText(TutorialSpotAnchor { 0.45, 0.5 }), "TutorialAnchor.spot(0.45, 0.5)" },
    };
    for (const auto& [printed, expected] : cases)
        EXPECT_EQ(printed, QString::fromLatin1(expected));
}

// Every condition a lesson can wait for is sent by the control the user works: a name in the
// tutorial's tables alone would leave a step that never advances. The lesson layer itself only
// watches the editor's frames and playback, and the branch view's closing comes from the panel's
// own toggle, which the branch view guidance wraps.
TEST(AutoAdvanceConditionSenders, EachConditionHasASenderOutsideTheTutorialCode)
{
    // The sources are joined into one string and searched as plain text; nothing is compiled or
    // run for this. A sender in a new .cpp file is therefore picked up without touching the test.
    QString outside;
    QDirIterator it(test::sourcePath(QStringLiteral("src")), { QStringLiteral("*.cpp") },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The tutorial folder is left out, or its own tables would count as senders.
        if (path.contains(QStringLiteral("/presentation/widgets/tutorial/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        outside += QString::fromUtf8(file.readAll());
    }
    // Without any sources each condition would look unsent; this stops with the real cause, such
    // as a wrong path.
    ASSERT_FALSE(outside.isEmpty());
    const QSet<QString> watchedByTheLesson { QStringLiteral("frameAdded"),
        QStringLiteral("frameChanged"), QStringLiteral("playbackStarted"),
        QStringLiteral("branchViewClosed") };
    // Walks the enumeration by number until a value has no name. This relies on the values running
    // from 0 without a gap; 64 is only an upper bound above the 44 known names.
    for (int i = 0; i < 64; ++i) {
        const auto condition = static_cast<AutoAdvanceCondition>(i);
        const QString name = autoAdvanceConditionName(condition);
        if (name.isEmpty())
            break;
        if (watchedByTheLesson.contains(name))
            continue;
        // A control may report in two ways: by the quoted name, as the ports' autoAdvance takes
        // it, or by the enumerator, as tellLesson takes it. For gridToggled the search is for
        // QStringLiteral("gridToggled") or AutoAdvanceCondition::gridToggled.
        const bool sent = outside.contains(QStringLiteral("QStringLiteral(\"%1\")").arg(name))
            || outside.contains(QStringLiteral("AutoAdvanceCondition::%1").arg(name));
        EXPECT_TRUE(sent) << "nothing outside the tutorial code reports " << name.toStdString();
    }
}

} // namespace

} // namespace velmora
