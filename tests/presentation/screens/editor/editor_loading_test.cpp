/*
 * Checks how the editor loads a play, and how a stored view and object scale are restored from a
 * play's metadata. The load tests start a state object on a recording host and let work run until
 * it is ready, failed or stopped; the parameters alone decide the load mode. Becoming ready and
 * ending the loading display are two steps, the second of which waits for the canvas to report
 * with the current load generation. A failed load shows notices and goes back to the library. The
 * restore tests need no editor: they pass a play with chosen metadata to the restore functions and
 * read the result.
 */
#include "editor_test_support.h"

#include "presentation/field_editor/tool_settings.h"
#include "presentation/screens/editor/view_restore.h"

#include "domain/editor/coordinate_system.h"

#include "domain/editor/global_object_scale.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/id_utils.h"
#include "data/services/content/default_content_service.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velmora::testing {
namespace {

// Adds a way to open an editor with its overlay texts recorded. Tests that do not look at the
// texts build their state on the plain recording host instead.
class EditorLoadingTest : public EditorTest {
protected:
    // The overlay texts the load went through, as the screen saw them.
    QStringList overlayTexts() { return m_texts; }
    void forgetTexts() { m_texts.clear(); }
    // Opens the library first, as the load would otherwise wait for the storage until its timeout.
    // It returns once the load is ready or failed, but does not send the canvas's report, so a
    // successful load is still shown as loading.
    StrategyEditorState& openWatching(StrategyEditorParameters parameters)
    {
        openLibrary();
        state = std::make_unique<StrategyEditorState>(container(), std::move(parameters), watcher);
        // Set before start, because the first change of state may be reported from there and the
        // watcher reads the text through this pointer.
        watcher.state = &state;
        state->start();
        settle();
        // At most 50 steps of 10 ms, so a load that hangs ends in a failed check and not in an
        // endless loop.
        for (int i = 0; i < 50 && state->initializationState() != InitializationState::ready
             && state->initializationState() != InitializationState::error;
             ++i)
            advance(10);
        return *state;
    }

    // Notes the overlay text at each change of state and passes notices, navigation and questions
    // on to the recording host, where the tests read them as usual. It points to the owning
    // pointer and not to the state itself, so it follows each new editor of a test.
    struct Watcher final : EditorScreenHost {
        std::unique_ptr<StrategyEditorState>* state = nullptr;
        QStringList* texts = nullptr;
        RecordingHost* inner = nullptr;
        bool isMounted() const override { return true; }
        void stateChanged() override
        {
            const QString text = (*state)->loadingText();
            // The state also changes without a new text, so repeats are left out and the list
            // holds one entry for each step.
            if (texts->isEmpty() || texts->back() != text)
                texts->append(text);
        }
        void showSnack(const EditorSnack& snack) override { inner->showSnack(snack); }
        void go(const QString& location) override { inner->go(location); }
        void leave(const QString& fallback) override { inner->leave(fallback); }
        void pop() override { inner->pop(); }
        Task<std::optional<QString>> askSandboxName(const QString& initial) override
        {
            return inner->askSandboxName(initial);
        }
        Task<std::optional<bool>> askSaveSandboxCopy() override
        {
            return inner->askSaveSandboxCopy();
        }
    };
    void SetUp() override
    {
        EditorTest::SetUp();
        // Both pointers lead to members of the same fixture and stay valid for every editor a test
        // opens.
        watcher.texts = &m_texts;
        watcher.inner = &host;
    }

    Watcher watcher;

private:
    QStringList m_texts;
};

TEST_F(EditorLoadingTest, AStoredPlayOpensOnlyAfterTheReceivedShareCheck)
{
    store(playWith(QStringLiteral("strategy_shared"), QStringLiteral("Shared"), 2));
    // An answer of true means the share has ended and the load must stop; false lets it go on.
    struct Case {
        const char* name;
        bool stored;
        std::optional<bool> answer; // none: the check is not asked
        InitializationState reached;
    };
    const Case cases[] = {
        { "a share that goes on opens", true, false, InitializationState::ready },
        { "an ended share stops the load", true, true, InitializationState::idle },
        { "a new play is not checked", false, std::nullopt, InitializationState::ready },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new host is assigned into the same object, which clears the records of the case
        // before. The previous editor must be gone by then, since it holds a reference to this
        // object.
        host = RecordingHost();
        // Creates a check that stays open until the test completes it, which leaves time to look
        // at the editor while it waits.
        host.shareCheck.emplace();
        StrategyEditorParameters p;
        if (c.stored)
            p.strategyId = QStringLiteral("strategy_shared");
        state = std::make_unique<StrategyEditorState>(container(), p, host);
        state->start();
        settle();
        if (c.answer) {
            ASSERT_EQ(host.checkedBeforeOpening, QStringList { QStringLiteral("strategy_shared") });
            EXPECT_EQ(state->initializationState(), InitializationState::idle)
                << "nothing loads while the check runs";
            host.shareCheck->complete(*c.answer);
        } else {
            EXPECT_TRUE(host.checkedBeforeOpening.isEmpty());
        }
        // Ends at once when the expected state is idle, because the editor is idle already.
        for (int i = 0; i < 50 && state->initializationState() != c.reached; ++i)
            advance(10);
        // For the stopped load this is the wait that counts: a load that started in spite of the
        // answer would have left idle by then.
        advance(200);
        EXPECT_EQ(state->initializationState(), c.reached);
        EXPECT_TRUE(host.navigations.isEmpty()) << "the check itself navigates when it stops";
        EXPECT_TRUE(host.snacks.empty());
        state.reset();
        settle();
    }
}

// The parameters come from a function that is called when the case runs, so each case starts with
// fresh ones.
struct ModeCase {
    const char* name;
    std::function<StrategyEditorParameters()> parameters;
    StrategyLoadMode mode;
    const char* message;
};

TEST_F(EditorLoadingTest, EachModeShowsItsMessageAndEndsReadyOnTheCanvasReport)
{
    store(playWith(QStringLiteral("strategy_stored"), QStringLiteral("Stored"), 2));
    store(playWith(QStringLiteral("template_one"), QStringLiteral("Template"), 1));
    const std::vector<ModeCase> cases = {
        { "new play", [] { return StrategyEditorParameters {}; }, StrategyLoadMode::createNew,
            "Creating new strategy..." },
        { "stored play",
            [] {
                StrategyEditorParameters p;
                p.strategyId = QStringLiteral("strategy_stored");
                return p;
            },
            StrategyLoadMode::loadExisting, "Loading strategy..." },
        { "template",
            [] {
                StrategyEditorParameters p;
                p.templateId = QStringLiteral("template_one");
                return p;
            },
            StrategyLoadMode::loadTemplate, "Loading template..." },
        { "preview",
            [this] {
                StrategyEditorParameters p;
                p.previewStrategy
                    = playWith(QStringLiteral("strategy_post"), QStringLiteral("Post"), 1);
                return p;
            },
            StrategyLoadMode::preview, "Opening preview..." },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        forgetTexts();
        openWatching(c.parameters());
        ASSERT_EQ(state->loadMode(), c.mode);
        // Comparing the whole list fixes the order too. Only the second text depends on the mode.
        EXPECT_EQ(overlayTexts(),
            QStringList({ QStringLiteral("Preparing editor..."), QString::fromUtf8(c.message),
                QStringLiteral("Synchronizing data..."),
                QStringLiteral("Loading animation frames..."),
                QStringLiteral("Initializing field editor...") }));
        EXPECT_TRUE(state->isLoading()) << "only the canvas's report ends loading";
        // Stands for a late report from the canvas of an earlier load. Accepting it would lift the
        // overlay before the current canvas is there.
        state->onFieldEditorReady(state->loadGeneration() - 1);
        EXPECT_TRUE(state->isLoading()) << "a report of an older canvas is ignored";
        state->onFieldEditorReady(state->loadGeneration());
        EXPECT_FALSE(state->isLoading());
        EXPECT_EQ(state->loadingText(), QStringLiteral("Ready!"));
        EXPECT_TRUE(host.snacks.empty()) << host.snackTexts().join(" | ").toStdString();
        state.reset();
        settle();
    }
}

TEST_F(EditorLoadingTest, SandboxOpensTheBuiltInEntryAndWithoutDefaultIdFallsThrough)
{
    // This content service knows a single entry, default_demo, so the id used at the end of the
    // test cannot be found.
    overrideWith(state::Override(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(std::make_shared<OneEntryContent>(
            playWith(QStringLiteral("default_demo"), QStringLiteral("Demo"), 1))))));
    StrategyEditorParameters sandbox;
    sandbox.sandbox = true;
    sandbox.defaultId = QStringLiteral("default_demo");
    open(sandbox);
    EXPECT_EQ(state->loadMode(), StrategyLoadMode::sandbox);
    EXPECT_EQ(state->strategyName(), QStringLiteral("Demo"));
    EXPECT_FALSE(stored(QStringLiteral("default_demo"))) << "a sandbox is never stored";
    state.reset();
    settle();

    // The flag alone does not select the sandbox mode. With no id of any kind left, a new play is
    // created.
    StrategyEditorParameters noDefault;
    noDefault.sandbox = true;
    open(noDefault);
    EXPECT_EQ(state->loadMode(), StrategyLoadMode::createNew);
    state.reset();
    settle();

    StrategyEditorParameters unknown;
    unknown.sandbox = true;
    unknown.defaultId = QStringLiteral("nowhere");
    open(unknown);
    // Expects exactly one notice, where a missing stored play gives two. The list was not cleared
    // since the test began, so this also shows that the two opens before it were silent.
    EXPECT_EQ(host.snackTexts(),
        QStringList({ QStringLiteral(
            "Error loading strategy: Default entry nowhere not found in manifest") }));
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("go /strategy-browser") }));
}

// A stored play counts as opened (the player's last-opened play) once its load is ready: not
// when the screen went while its keyframes still loaded, and never in a lesson's sandbox.
TEST_F(EditorLoadingTest, AStoredPlayIsRecordedAsOpenedOnceItsLoadIsReady)
{
    // One player in three keyframes, so that there are keyframes to load in the case that leaves
    // during that step.
    store(playWith(QStringLiteral("strategy_a"), QStringLiteral("Stored A"), 1, 3));
    QStringList recorded;
    auto ports = std::make_shared<EditorBodyPorts>();
    ports->recordStrategyOpened = [&](const QString& id) { recorded.append(id); };
    // Put in place before an editor opens. The callback writes into the local list by reference,
    // so it must not be called after the test.
    container().notifier(editorBodyPortsProvider)->setState(ports);
    struct Case {
        const char* name;
        bool sandbox;
        bool leavesWhileLoading;
        QStringList recorded;
    };
    const Case cases[] = {
        { "opened", false, false, { QStringLiteral("strategy_a") } },
        { "sandbox", true, false, {} },
        { "left while its keyframes load", false, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorded.clear();
        StrategyEditorParameters p;
        p.strategyId = QStringLiteral("strategy_a");
        // No default id is set, so the stored play is still the one named and the flag alone has
        // to keep it from being recorded.
        p.sandbox = c.sandbox;
        if (c.leavesWhileLoading) {
            openLibrary();
            state = std::make_unique<StrategyEditorState>(container(), p, host);
            state->start();
            // Goes forward by microtasks and not by time, as a step of time could run past the
            // short stage in which the keyframes load. The check after the loop makes sure that
            // stage was really met.
            for (int i = 0;
                 i < 200 && state->initializationState() != InitializationState::loadingFrames; ++i)
                drainMicrotasks();
            ASSERT_EQ(state->initializationState(), InitializationState::loadingFrames);
            // Disposes the state but keeps the object, so the rest of the load still runs against
            // it and has to notice that the screen has gone.
            state->dispose();
        } else {
            open(p);
            ASSERT_EQ(state->initializationState(), InitializationState::ready);
            state->onFieldEditorReady(state->loadGeneration());
        }
        // Gives a late record time to arrive, without which the two cases that expect none would
        // prove little.
        advance(500);
        EXPECT_EQ(recorded, c.recorded);
        state.reset();
        settle();
    }
}

TEST_F(EditorLoadingTest, StoredIdWinsOverTemplateId)
{
    store(playWith(QStringLiteral("strategy_a"), QStringLiteral("Stored A"), 1));
    store(playWith(QStringLiteral("template_b"), QStringLiteral("Template B"), 1));
    StrategyEditorParameters p;
    // Both ids belong to stored plays, so either mode could succeed; the mode and the name show
    // which id was taken.
    p.strategyId = QStringLiteral("strategy_a");
    p.templateId = QStringLiteral("template_b");
    open(p);
    EXPECT_EQ(state->loadMode(), StrategyLoadMode::loadExisting);
    EXPECT_EQ(state->strategyName(), QStringLiteral("Stored A"));
}

TEST_F(EditorLoadingTest, FailuresShowBothMessagesAndReturnToTheLibrary)
{
    // The description is a piece of text that has to appear in both notices.
    struct FailCase {
        const char* name;
        StrategyEditorParameters parameters;
        const char* description;
    };
    StrategyEditorParameters emptyName;
    // A name that is set but empty is refused, while a name left unset creates a play.
    emptyName.name = QString();
    StrategyEditorParameters missing;
    missing.strategyId = QStringLiteral("strategy_missing");
    StrategyEditorParameters missingTemplate;
    missingTemplate.templateId = QStringLiteral("template_missing");
    const std::vector<FailCase> cases = {
        // A refused input reads as the handler's message for it.
        { "empty name", emptyName, "Please check" },
        { "missing play", missing, "Strategy not found: strategy_missing" },
        { "missing template", missingTemplate, "Template not found: template_missing" },
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by the cases, so its lists are emptied before the exact counts below.
        host.snacks.clear();
        host.navigations.clear();
        open(c.parameters);
        // One failure is told twice: first as a general error, then as a failed load, both with
        // the same reason.
        ASSERT_EQ(host.snacks.size(), 2u) << host.snackTexts().join(" | ").toStdString();
        EXPECT_TRUE(host.snacks[0].text.startsWith(QStringLiteral("Error: ")));
        EXPECT_EQ(host.snacks[0].tone, EditorSnack::Tone::red);
        EXPECT_TRUE(host.snacks[1].text.startsWith(QStringLiteral("Error loading strategy: ")));
        for (const EditorSnack& snack : host.snacks)
            EXPECT_TRUE(snack.text.contains(QString::fromUtf8(c.description)))
                << snack.text.toStdString();
        EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("go /strategy-browser") }));
        EXPECT_EQ(state->initializationState(), InitializationState::error);
        // No canvas ever reports after a failure, so the failure itself has to end the loading
        // display.
        EXPECT_FALSE(state->isLoading());
        EXPECT_EQ(state->loadingText(), QStringLiteral("Error occurred"));
        state.reset();
        settle();
    }
}

TEST_F(EditorLoadingTest, ALibraryThatNeverOpensEndsTheLoadAfterTenSeconds)
{
    struct Case {
        const char* name;
        StrategyEditorParameters parameters;
        const char* timeout;
    };
    StrategyEditorParameters stored;
    stored.strategyId = QStringLiteral("strategy_waiting");
    StrategyEditorParameters created;
    created.name = QStringLiteral("Counter attack");
    StrategyEditorParameters fromTemplate;
    fromTemplate.templateId = QStringLiteral("template_waiting");
    // The time limit is the same for each mode, but the message names the step that was waiting.
    const std::vector<Case> cases = {
        { "stored play", stored, "Failed to load strategy (timeout after 10 seconds)" },
        { "new play", created, "Failed to create strategy (timeout after 10 seconds)" },
        { "template", fromTemplate, "Failed to load template (timeout after 10 seconds)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.snacks.clear();
        host.navigations.clear();
        // The start-up signal never completes: the storage never opens.
        state = std::make_unique<StrategyEditorState>(container(), c.parameters, host);
        state->start();
        settle();
        // 9990 ms and the 20 ms after it lie on both sides of the ten seconds, so a limit that is
        // clearly shorter or longer is noticed.
        advance(9990);
        EXPECT_TRUE(state->isLoading()) << "still waiting just before the limit";
        EXPECT_TRUE(host.snacks.empty());
        advance(20);
        ASSERT_EQ(host.snacks.size(), 2u) << host.snackTexts().join(" | ").toStdString();
        // The notice is compared in full here, so the reason has to follow the prefix without
        // further text.
        EXPECT_EQ(host.snacks[0].text, QStringLiteral("Error: ") + QLatin1String(c.timeout));
        EXPECT_EQ(host.snacks[1].text,
            QStringLiteral("Error loading strategy: ") + QLatin1String(c.timeout));
        EXPECT_EQ(state->initializationState(), InitializationState::error);
        EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("go /strategy-browser") }));
        state.reset();
        settle();
    }
}

TEST_F(EditorLoadingTest, QuickReactionIsNeverStoredAndNeverAutosaves)
{
    StrategyEditorParameters p;
    p.isQuickReaction = true;
    p.name = QStringLiteral("⚡ Quick Reaction");
    p.activityId = QStringLiteral("soccer");
    open(p);
    const auto map = document();
    ASSERT_TRUE(map);
    const QString id = QString::fromStdString((*map)["id"].get<std::string>());
    // The prefix sets these plays apart from new ones, whose ids begin with strategy_.
    EXPECT_TRUE(id.startsWith(QStringLiteral("qr_"))) << id.toStdString();
    EXPECT_EQ(state->strategyActivityId(), QStringLiteral("soccer"));
    EXPECT_FALSE(stored(id));
    EXPECT_TRUE(live().isAutoSaveDisabled());
    (*map)["name"] = "Edited";
    // Reports an edit, which gives an autosave a reason to run if it were still on.
    live().markEdited();
    // Waits five seconds before looking again, so that a delayed write would show.
    advance(5000);
    EXPECT_FALSE(stored(id));
}

TEST_F(EditorLoadingTest, PreviewOpensRotatedAndIsLeftAsHanded)
{
    Strategy post = playWith(QStringLiteral("strategy_post"), QStringLiteral("Post"), 1);
    Json metadata = post.metadata().json();
    // Minus a quarter turn in radians is -90 degrees; one full turn added makes the 270 expected
    // below.
    metadata["community_view_rotation"] = -std::numbers::pi / 2;
    // copyWith returns a changed copy, so the result has to be assigned back for the play to carry
    // the rotation.
    post = post.copyWith({ .metadata = JsonMap(metadata) });
    StrategyEditorParameters p;
    p.previewStrategy = post;
    open(p);
    const auto map = document();
    ASSERT_TRUE(map);
    // The local play holds the same content that was handed in. The load has to work on its own
    // copy for the two to stay equal.
    EXPECT_EQ(state->parameters().previewStrategy, post) << "the handed play is not changed";
    EXPECT_FALSE(stored(QStringLiteral("strategy_post")));
    const double degrees = container().read(transformManagerProvider)->rotationInDegrees();
    EXPECT_NEAR(degrees, 270.0, 0.01) << "a quarter turn back opens at 270, not at 0";
    EXPECT_TRUE(state->readOnly());
}

TEST_F(EditorLoadingTest, TemplateCopyIsStoredWithItsOwnIdAndCreator)
{
    Strategy templ = playWith(QStringLiteral("template_x"), QStringLiteral("Drill"), 2);
    Json metadata = templ.metadata().json();
    // One entry that the copy has to replace and one that it has to carry over.
    metadata["creator"] = "Someone";
    metadata["coachNote"] = "kept";
    templ = templ.copyWith({ .description = QStringLiteral("d"), .metadata = JsonMap(metadata) });
    store(templ);
    StrategyEditorParameters p;
    p.templateId = QStringLiteral("template_x");
    // The given name takes precedence over the name of the template.
    p.name = QStringLiteral("My Drill");
    open(p);
    const auto map = document();
    ASSERT_TRUE(map);
    const QString id = QString::fromStdString((*map)["id"].get<std::string>());
    // The copy gets a new id of the ordinary kind, so saving it cannot write over the template.
    EXPECT_TRUE(id.startsWith(QStringLiteral("strategy_")));
    const auto copy = stored(id);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("My Drill"));
    EXPECT_EQ(copy->objects().size(), 2u);
    // The template's description is not taken over, unlike its objects and its other metadata.
    EXPECT_EQ(copy->description(), QString());
    EXPECT_EQ(copy->metadata().json()["creator"], "Velmora");
    EXPECT_EQ(copy->metadata().json()["coachNote"], "kept");
    EXPECT_TRUE(stored(QStringLiteral("template_x"))) << "the template stays";
}

TEST_F(EditorLoadingTest, DisposalDuringTheLoadStopsSilently)
{
    store(playWith(QStringLiteral("strategy_slow"), QStringLiteral("Slow"), 1));
    StrategyEditorParameters p;
    p.strategyId = QStringLiteral("strategy_slow");
    // With the library open the load gets past the wait for the storage, so the disposal meets it
    // at work.
    openLibrary();
    state = std::make_unique<StrategyEditorState>(container(), p, host);
    state->start();
    // One round of microtasks starts the load without finishing it. Which stage it has reached is
    // left open, because disposal has to be silent at any of them.
    drainMicrotasks();
    state->dispose();
    settle();
    EXPECT_TRUE(host.snacks.empty());
    EXPECT_TRUE(host.navigations.isEmpty());
    EXPECT_NE(state->initializationState(), InitializationState::ready);
}

// ---- restore

struct ScaleCase {
    // A null value stands for a play without the entry.
    const char* name;
    Json stored;
    double expected;
};

TEST(EditorViewRestore, ObjectScaleTakesOnlyAFloatInRange)
{
    // The sports must be registered first: the lookup below is used without a check for null.
    ensureSports();
    const double rugbyDefault
        = ActivityRegistry::instance().tryGet(u"rugby")->defaultGlobalObjectScale();
    // The lower end 0.1 is still accepted. Values outside, such as 0.05 and 1.5, are not moved to
    // the nearest end but replaced by the default of the sport.
    const std::vector<ScaleCase> cases = {
        { "in range", Json(0.5), 0.5 },
        { "lower end", Json(0.1), 0.1 },
        { "too small", Json(0.05), rugbyDefault },
        { "too large", Json(1.5), rugbyDefault },
        { "absent", Json(nullptr), rugbyDefault },
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json metadata = Json::object();
        // Leaves the key out altogether, so the last case tests a missing entry and not a stored
        // null.
        if (!c.stored.is_null())
            metadata["global_object_scale"] = c.stored;
        const Strategy play = createStrategy(QStringLiteral("P"), QStringLiteral("rugby"))
                                  .copyWith({ .metadata = JsonMap(metadata) });
        EXPECT_DOUBLE_EQ(restoredObjectScale(play, false), c.expected);
    }
    Json integer = Json::object();
    // The literal 1 is kept as an integer, a different JSON type from 1.0. The stored zoom is less
    // strict and takes an integer as well.
    integer["global_object_scale"] = 1;
    const Strategy play = createStrategy(QStringLiteral("P"), QStringLiteral("rugby"))
                              .copyWith({ .metadata = JsonMap(integer) });
    EXPECT_THROW(restoredObjectScale(play, false), std::exception)
        << "an integer is a failure, which the screen turns into 1.0";
}

// The check gets the manager after the view was applied to it.
struct ViewCase {
    const char* name;
    Json metadata;
    std::function<void(const TransformManagerComponent&)> check;
};

TEST(EditorViewRestore, StoredViewEntries)
{
    ensureSports();
    const FieldConfiguration field = rugbyField();
    // The width of 1000 sets the limit for a stored pan at three widths, 3000: 2999 is kept and
    // 3000 is dropped.
    const QSizeF screen(1000, 700);
    const auto json = [](std::initializer_list<std::pair<const char*, Json>> entries) {
        Json out = Json::object();
        for (const auto& [key, value] : entries)
            out[key] = value;
        return out;
    };
    // The cases differ only in metadata. A pan that is too large in x also loses its harmless y of
    // 10. A view width of 0 gives no usable scale, so the stored zoom of 2.0 is taken.
    const std::vector<ViewCase> cases = {
        { "pan of three widths resets to zero",
            json({ { "viewport_zoom", 1.0 }, { "viewport_pan_x", 3000.0 },
                { "viewport_pan_y", 10.0 } }),
            [](const TransformManagerComponent& m) { EXPECT_EQ(m.state().panOffset, QPointF()); } },
        { "pan below three widths is kept",
            json({ { "viewport_zoom", 1.0 }, { "viewport_pan_x", 2999.0 },
                { "viewport_pan_y", 10.0 } }),
            [](const TransformManagerComponent& m) {
                EXPECT_EQ(m.state().panOffset, QPointF(2999, 10));
            } },
        { "normalised pan wins over pixels",
            json({ { "viewport_zoom", 1.0 }, { "viewport_pan_x", 50.0 }, { "viewport_pan_y", 50.0 },
                { "viewport_pan_normalized_x", 0.0 }, { "viewport_pan_normalized_y", 0.0 } }),
            [](const TransformManagerComponent& m) {
                // Shows only that the pixel values were passed over; the pan that follows from the
                // normalised values is not fixed here.
                EXPECT_NE(m.state().panOffset, QPointF(50, 50));
            } },
        { "width 0 uses the stored zoom",
            json({ { "viewport_view_width", 0.0 }, { "viewport_view_height", 0.5 },
                { "viewport_zoom", 2.0 } }),
            [](const TransformManagerComponent& m) { EXPECT_DOUBLE_EQ(m.state().scale, 2.0); } },
        { "integer zoom counts", json({ { "viewport_zoom", 3 } }),
            [](const TransformManagerComponent& m) { EXPECT_DOUBLE_EQ(m.state().scale, 3.0); } },
        { "a 270 degree view reopens at 270", json({ { "viewport_rotation", 4.71239 } }),
            [](const TransformManagerComponent& m) {
                // The stored 4.71239 is three quarters of a turn rounded to five decimals, which
                // is off by less than 0.0001 degrees and well inside the tolerance.
                EXPECT_NEAR(m.rotationInDegrees(), 270.0, 0.01);
                // With a rotation stored but no zoom, the scale stays at 1.0 and the field is not
                // fitted; the last case, with nothing stored, does fit it.
                EXPECT_DOUBLE_EQ(m.state().scale, 1.0) << "only a rotation keeps the zoom";
            } },
        { "a quarter turn back reopens at 270",
            json({ { "viewport_rotation", -std::numbers::pi / 2 } }),
            [](const TransformManagerComponent& m) {
                EXPECT_NEAR(m.rotationInDegrees(), 270.0, 0.01);
            } },
        { "nothing stored fits the field", Json::object(),
            [](const TransformManagerComponent& m) { EXPECT_NE(m.state().scale, 1.0); } },
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own coordinate system and manager, so no pan, zoom or restored mark
        // is carried over from the case before.
        auto system = std::make_shared<const CoordinateSystemComponent>(field, screen);
        TransformManagerComponent manager(system);
        const Strategy play = createStrategy(QStringLiteral("P"), QStringLiteral("rugby"))
                                  .copyWith({ .metadata = JsonMap(c.metadata) });
        ViewRestoreContext context;
        // The same size as in the coordinate system, so both measure the view against one screen.
        context.screenSize = screen;
        applyStoredView(play, manager, context);
        c.check(manager);
        // The mark is expected in every case, also when nothing was stored and the field was
        // fitted instead.
        EXPECT_TRUE(manager.isViewportRestored());
    }
}

TEST(EditorViewRestore, RotationReducesIntoOneTurn)
{
    // 315 degrees and more count as 0, so that the nearest stop is never taken across the turn.
    const std::pair<double, double> cases[] = { { 0.0, 0.0 }, { std::numbers::pi, 180.0 },
        { -std::numbers::pi / 2, 270.0 }, { 2 * std::numbers::pi, 0.0 }, { -0.2, 0.0 },
        { 5.5, 0.0 }, { 5.4, 5.4 * 180.0 / std::numbers::pi } };
    // Two cases sit close to the limit: 5.5 radians are about 315.1 degrees and become 0, while
    // 5.4 are about 309.4 and stay. For -0.2 the turn is added first, which gives about 348.5
    // degrees and so 0 as well.
    for (const auto& [radians, degrees] : cases)
        EXPECT_NEAR(restoredRotationDegrees(radians), degrees, 1e-9) << radians;
}

} // namespace
} // namespace velmora::testing
