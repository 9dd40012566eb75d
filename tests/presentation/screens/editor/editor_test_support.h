#pragma once

#include "data/providers/provider_test_support.h"
#include "data/repositories/storage_test_support.h"
#include "presentation/painters/sample_plays.h"

#include "presentation/screens/editor/strategy_editor_state.h"

#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"

#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "support/fixed_default_content.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "core/async/microtask_queue.h"

#include <memory>
#include <vector>

namespace velmora::testing {

// The sixteen sports, registered once for the whole test executable.
inline void ensureSports()
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
}

// A built-in library of one entry of `kind` whose id is the play's id; a tutorial entry serves
// the lesson "lesson".
class OneEntryContent final : public FixedDefaultContent {
public:
    enum class Kind { strategy, templateEntry, tutorial };
    explicit OneEntryContent(Strategy play, Kind kind = Kind::strategy)
        : FixedDefaultContent(std::move(play),
            kind == Kind::templateEntry ? List::templates : List::strategies,
            kind == Kind::tutorial ? std::optional<QString>(QStringLiteral("lesson"))
                                   : std::nullopt)
    {
    }
};

// Records what the editor state asks of its screen; the sandbox questions answer as set.
class RecordingHost final : public EditorScreenHost {
public:
    bool isMounted() const override { return mounted; }
    void stateChanged() override { ++changes; }
    void showSnack(const EditorSnack& snack) override { snacks.push_back(snack); }
    void go(const QString& location) override { navigations.push_back("go " + location); }
    void leave(const QString& fallback) override { navigations.push_back("leave " + fallback); }
    void pop() override { navigations.push_back(QStringLiteral("pop")); }
    Task<std::optional<QString>> askSandboxName(const QString& initial) override
    {
        askedNames.push_back(initial);
        return Task<std::optional<QString>>::ready(nameAnswer);
    }
    Task<std::optional<bool>> askSaveSandboxCopy() override
    {
        ++leaveQuestions;
        return Task<std::optional<bool>>::ready(leaveAnswer);
    }

    Task<bool> checkAndApplyUpdateBeforeOpening(const QString& strategyId) override
    {
        checkedBeforeOpening.append(strategyId);
        if (shareCheck)
            return shareCheck->task();
        return Task<bool>::ready(false);
    }

    QStringList snackTexts() const
    {
        QStringList out;
        for (const EditorSnack& snack : snacks)
            out.append(snack.text);
        return out;
    }

    bool mounted = true;
    int changes = 0;
    std::vector<EditorSnack> snacks;
    QStringList navigations;
    QStringList askedNames;
    std::optional<QString> nameAnswer;
    std::optional<bool> leaveAnswer;
    int leaveQuestions = 0;
    QStringList checkedBeforeOpening;
    // When set, the received-share check waits for the test to answer it.
    std::optional<Completer<bool>> shareCheck;
};

// A real library in a temporary folder, the live document with its save pipeline (saves
// computed at once), the sixteen activities and fresh editor components for each test.
class EditorTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        ensureSports();
        HistoryManagerNotifier::forceFreshInstance();
        overrideWith(currentStrategyOverride([this](StrategySaveRequest request) {
            ++saves;
            if (failSaves)
                return Task<StrategySaveResult>::failed(StateError(QStringLiteral("disk full")));
            return Task<StrategySaveResult>::ready(computeStrategySave(request));
        }));
    }
    void TearDown() override
    {
        state.reset();
        settle();
        ProviderTest::TearDown();
        HistoryManagerNotifier::forceFreshInstance();
    }

    // Opens the library (app start-up) so that plays can be stored before the editor opens.
    void openLibrary()
    {
        if (m_libraryOpen)
            return;
        m_libraryOpen = true;
        startUp();
        (void)valueOf(roleAwareStorageRepositoryProvider);
    }
    BoxStrategyRepository& plays()
    {
        openLibrary();
        return valueOf(roleAwareStorageRepositoryProvider)->strategies();
    }
    void store(const Strategy& play) { await(plays().createStrategy(play)); }
    std::optional<Strategy> stored(const QString& id) { return await(plays().getStrategy(id)); }

    // A rugby play with `players` players that each stand in every keyframe.
    Strategy playWith(const QString& id, const QString& name, int players, int keyframes = 1)
    {
        test::SamplePlayCounts counts;
        counts.players = players;
        counts.balls = counts.airborneBalls = counts.equipment = counts.zones = counts.drawings
            = counts.annotations = counts.linesAndMeasures = 0;
        counts.keyframes = keyframes;
        const Strategy sample = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
        return sample.copyWith({ .id = id, .name = name });
    }

    // Builds the state and runs its start-up, the load and the first frames.
    StrategyEditorState& open(StrategyEditorParameters parameters)
    {
        openLibrary();
        state = std::make_unique<StrategyEditorState>(container(), std::move(parameters), host);
        state->start();
        settle();
        // The frame reload settles on the clock.
        for (int i = 0; i < 50 && state->initializationState() != InitializationState::ready
             && state->initializationState() != InitializationState::error && !state->isDisposed();
             ++i)
            advance(10);
        settle();
        return *state;
    }
    // The microtasks, the frames and the tasks they start, a few rounds.
    void settle()
    {
        for (int i = 0; i < 12; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
        }
        drainMicrotasks();
    }
    void advance(int ms)
    {
        scheduler().advance(std::chrono::milliseconds(ms));
        settle();
    }
    std::shared_ptr<Json> document()
    {
        return container().notifier(currentStrategyProvider)->documentMap();
    }
    CurrentStrategy& live()
    {
        return static_cast<CurrentStrategy&>(*container().notifier(currentStrategyProvider));
    }

    RecordingHost host;
    std::unique_ptr<StrategyEditorState> state;
    int saves = 0;
    // Every save fails from now on.
    bool failSaves = false;

private:
    bool m_libraryOpen = false;
};

} // namespace velmora::testing
