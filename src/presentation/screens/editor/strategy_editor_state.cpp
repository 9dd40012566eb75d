/*
 * Runs one editor visit from loading a play to leaving the screen. The parameters choose a load
 * mode, the play is fetched or built, written into the live document and its frames are loaded;
 * loading ends only when the canvas reports back through onFieldEditorReady(). Play, frames,
 * selection and view sit in providers of the container, while panel, bar and mode flags are fields
 * here that reach the widget through changed(). A weak copy of m_alive, which dispose() drops,
 * tells resumed code whether the object is still there. start() comes first, and dispose() does
 * its work once, from the destructor at the latest.
 */
#include "presentation/screens/editor/strategy_editor_state.h"
#include "domain/analytics/analytics_events.h"

#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/live_document.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/screens/editor/editor_view_tracking.h"
#include "presentation/screens/editor/frame/frame_composer.h"
#include "presentation/screens/editor/view_restore.h"
#include "presentation/services/lifecycle_save_guard.h"
#include "presentation/services/nudge_tracker.h"
#include "presentation/widgets/tutorial/editor_lesson_start.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/editor_viewport.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/analytics.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/timeline/timeline_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/content/default_content_service.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "data/models/id_utils.h"

#include "core/analytics/analytics_service.h"
#include "core/async/microtask_queue.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/errors/app_exception.h"
#include "core/errors/error_handler.h"
#include "core/network/error_text.h"
#include "core/platform/editor_ports.h"
#include "core/platform_errors.h"

namespace velmora {

// Carries no data: only the lifetime of the one shared_ptr in m_alive matters. Once dispose()
// resets it, the weak copies held by timers and coroutines expire, even while the object itself
// still exists.
struct StrategyEditorState::Alive { };

namespace {

// Lets the task run for at most storageTimeout and then fails with a TimeoutError. The lambda
// keeps message as a bare pointer until it is needed, so pass a string literal or something else
// that outlives the task. The callers' texts spell out 10 seconds themselves, so they must be
// edited along with storageTimeout.
template<typename T> Task<T> timed(Task<T> task, const char* message)
{
    return withTimeout(std::move(task), StrategyEditorState::storageTimeout,
        [message] { return std::make_exception_ptr(TimeoutError(QString::fromLatin1(message))); });
}

// Gives nullopt for a non-object, a missing key or a value of another type, so { "id": 5 } counts
// as having no id and callers need no further type checks.
std::optional<QString> stringEntry(const Json& map, const char* key)
{
    // The order matters: a const map must not be indexed by a key it lacks, so contains() has to
    // pass before the lookup.
    if (!map.is_object() || !map.contains(key) || !map[key].is_string())
        return std::nullopt;
    return QString::fromStdString(map[key].get<std::string>());
}

// Half-field support is the default: a missing entry or one that is not a boolean counts as yes,
// and only an explicit false turns it off.
bool supportsHalfField(const Activity& activity)
{
    const Json& settings
        = activity.createDefaultFieldConfiguration().sportSpecificProperties().json();
    const auto value = settings.find("supportsHalfField");
    return value == settings.end() || !value->is_boolean() || value->get<bool>();
}

} // namespace

// Only stores its arguments; nothing is loaded before start(). Container and host are kept as
// plain pointers, so both must outlive this object, and the container must also live until the
// microtask queued by dispose() has run.
StrategyEditorState::StrategyEditorState(state::ProviderContainer& container,
    StrategyEditorParameters parameters, EditorScreenHost& host)
    : m_container(&container)
    , m_parameters(std::move(parameters))
    , m_host(&host)
    , m_alive(std::make_shared<Alive>())
    , m_viewTracking(std::make_unique<EditorViewTracking>(container))
{
}

// Covers an owner that did not call dispose() itself, so the closing save and the release of the
// shared flags still happen.
StrategyEditorState::~StrategyEditorState()
{
    if (!m_isDisposed)
        dispose();
}

// Reads members, so code resuming from a wait must test its token first. That is why the checks
// are written as token.expired() || !stillHere(), in that order.
bool StrategyEditorState::stillHere() const
{
    return !m_isDisposed && m_host->isMounted();
}

// Goes quiet after disposal, so a late state change does not reach a host that is being torn down.
void StrategyEditorState::changed()
{
    if (!m_isDisposed)
        m_host->stateChanged();
}

// Has no check of its own, unlike changed(): callers that resume after a wait test stillHere()
// before they show anything.
void StrategyEditorState::snack(
    const QString& text, EditorSnack::Tone tone, std::chrono::milliseconds duration)
{
    m_host->showSnack({ text, tone, duration });
}

std::shared_ptr<LiveDocumentNotifier> StrategyEditorState::live() const
{
    return m_container->notifier(currentStrategyProvider);
}

// Turns any failure to reach the document into null, so callers test the pointer before reading.
// The map is shared, which is why saveSandboxCopy() edits a copy of it.
std::shared_ptr<Json> StrategyEditorState::document() const
{
    try {
        return live()->documentMap();
    } catch (...) {
        return nullptr;
    }
}

// ---- start-up and disposal

void StrategyEditorState::start()
{
    // Only queues work: loading starts in a microtask after the caller has returned, while the
    // shared sandbox flag, the lesson's menu state and the help timer wait for the first frame.
    // Both callbacks may run after the object is gone, hence the token.
    const std::weak_ptr<Alive> token = m_alive;
    Scheduler::current().addPostFrameCallback([this, token] {
        if (token.expired() || !stillHere())
            return;
        const bool tutorial = m_parameters.isSandboxTutorial();
        m_container->notifier(editorSandboxProvider)->setState(tutorial);
        // Remembers that this visit wrote the shared flag. A visit that ends before its first
        // frame leaves both flags unset, and dispose() then leaves the providers alone.
        m_sandboxFlagTaken = true;
        if (tutorial) {
            m_container->notifier(lateralMenuVisibilityProvider)->beginLesson();
            m_lessonBegun = true;
        }
        startInactivityTimer();
    });
    scheduleMicrotask([this, token] {
        if (token.expired() || m_isDisposed)
            return;
        // No one awaits this task. Its failures are shown inside initializeFromParameters(), so
        // the continuation only takes the error and drops it.
        initializeFromParameters().then([](const Task<void>& done) { (void)done.error(); });
    });
}

void StrategyEditorState::dispose()
{
    if (m_isDisposed)
        return;
    // Set before anything else, so that changed() and stillHere() already answer for a closed
    // visit while the steps below run.
    m_isDisposed = true;
    state::ProviderContainer* container = m_container;
    const bool sandboxFlag = m_sandboxFlagTaken;
    const bool lesson = m_lessonBegun;
    // Captures plain copies instead of this, because the object may be destroyed before the
    // microtask runs.
    scheduleMicrotask([container, sandboxFlag, lesson] {
        try {
            if (sandboxFlag)
                container->notifier(editorSandboxProvider)->setState(false);
            if (lesson)
                container->notifier(lateralMenuVisibilityProvider)->endLesson();
        } catch (...) {
        }
    });
    m_inactivityTimer.cancel();
    m_panelMotionTimer.cancel();
    // A lesson belongs to the visit that started it: the next visit begins it afresh.
    if (m_parameters.tutorialId) {
        try {
            m_container->invalidate(tutorialGuidanceProvider);
        } catch (...) {
        }
    }
    m_viewportSaveTimer.cancel();
    m_viewportSaveTimer = {};
    try {
        // A visit left through onBackPressed() has m_isExiting set and has already been saved
        // there, and a sandbox is not written at all. In both cases editorClosed() gets a finished
        // task; otherwise it gets the save that starts here.
        const auto document = live();
        document->editorClosed(!m_isExiting && !m_parameters.sandbox ? document->saveImmediately()
                                                                     : Task<void>::ready());
    } catch (...) {
    }
    if (!m_parameters.sandbox && !m_parameters.isQuickReaction) {
        try {
            const auto map = document();
            const auto id = map ? stringEntry(*map, "id") : std::nullopt;
            // An id beginning with "template_" refreshes the template caches. Any other id, a
            // missing one or an unreadable document refreshes those of the ordinary plays.
            refreshLibraryCaches(id && id->startsWith(QStringLiteral("template_")));
        } catch (...) {
        }
    }
    // Expires the weak tokens, so a coroutine or timer that resumes later returns before it reads
    // a member.
    m_alive.reset();
}

// Drops the metadata and the group cache of one library together, so that a list and its groups
// are rebuilt from the same plays. The other library's caches stay.
void StrategyEditorState::refreshLibraryCaches(bool templates)
{
    if (templates) {
        m_container->invalidate(templatesMetadataCacheProvider);
        m_container->invalidate(templateGroupsCacheProvider);
    } else {
        m_container->invalidate(strategiesMetadataCacheProvider);
        m_container->invalidate(strategyGroupsCacheProvider);
    }
}

// ---- loading

Task<void> StrategyEditorState::initializeFromParameters()
{
    // The first matching branch wins: a sandbox with a default entry, a preview, a stored id, a
    // new play, and last a template. Parameters with both strategyId and templateId therefore open
    // the stored play, and a sandbox without defaultId falls through to the later branches.
    const std::weak_ptr<Alive> token = m_alive;
    // A reference into this object, so it may be read after a co_await only once the token has
    // been checked.
    const StrategyEditorParameters& p = m_parameters;
    try {
        StrategyLoadConfig config;
        if (p.sandbox && p.defaultId) {
            const auto service = m_container->read(defaultContentServiceProvider);
            const DefaultManifest manifest = co_await service->loadManifest();
            if (token.expired())
                co_return;
            const auto entry = manifest.find(*p.defaultId);
            if (!entry)
                throw StateError(QStringLiteral("Default entry ") + *p.defaultId
                    + QStringLiteral(" not found in manifest"));
            // The requested activity is handed on for a tutorial entry only. Any other default
            // entry is loaded with nullopt, even when activityId is set.
            const std::optional<QString> activity = entry->tutorialId ? p.activityId : std::nullopt;
            Strategy play = co_await service->loadAsStrategy(*entry, activity);
            if (token.expired())
                co_return;
            config = { StrategyLoadMode::sandbox, std::nullopt, std::nullopt, play.name(), play };
        } else if (p.previewStrategy) {
            config = { StrategyLoadMode::preview, std::nullopt, std::nullopt,
                p.previewStrategy->name(), p.previewStrategy };
        } else if (p.strategyId) {
            config = { StrategyLoadMode::loadExisting, p.strategyId, std::nullopt, std::nullopt,
                std::nullopt };
        } else if (!p.templateId) {
            config = { StrategyLoadMode::createNew, std::nullopt, std::nullopt,
                p.name.value_or(editorText("fieldEditor.newStrategy")), std::nullopt };
        } else {
            config = { StrategyLoadMode::loadTemplate, std::nullopt, p.templateId,
                p.name.value_or(editorText("fieldEditor.strategyFromTemplate")), std::nullopt };
        }
        // Kept beyond loading: onBackPressed() may delete an untouched play only if this screen
        // created it.
        m_loadMode = config.mode;
        track(analytics::EditorOpened(enumName(config.mode)));
        if (config.mode == StrategyLoadMode::loadExisting) {
            // A true answer ends the opening here, before any state has changed. Only existing
            // plays are asked about; the other modes go straight to initializeStrategy().
            const bool handled = co_await m_host->checkAndApplyUpdateBeforeOpening(
                config.strategyId.value_or(QString()));
            if (token.expired() || handled)
                co_return;
        }
        co_await initializeStrategy(std::move(config));
    } catch (...) {
        // Catches failures from building the config as well as those initializeStrategy()
        // rethrows. In both cases there is no play to show, so the user is sent back to the
        // browser.
        const std::exception_ptr error = std::current_exception();
        if (token.expired() || !stillHere())
            co_return;
        snack(editorText("fieldEditor.errorLoadingStrategy", { { "error", userErrorText(error) } }),
            EditorSnack::Tone::plain, std::chrono::milliseconds(3000));
        m_host->go(QStringLiteral("/strategy-browser"));
    }
}

// Walks m_initializationState from resettingSystems over loadingStrategy, syncingProviders and
// loadingFrames to ready, and calls changed() at each step so the overlay's text can follow. At
// ready m_isLoading is still true; onFieldEditorReady() clears it. The config is taken by value
// because it must outlive the waits, during which produceStrategy() holds a reference to it.
Task<void> StrategyEditorState::initializeStrategy(StrategyLoadConfig config)
{
    const std::weak_ptr<Alive> token = m_alive;
    if (!stillHere())
        co_return;
    live()->beginLoading();
    // Ties a canvas to the load it was built for. When the number moves from 1 to 2, a late report
    // carrying 1 is ignored by onFieldEditorReady().
    ++m_loadGeneration;
    m_isLoading = true;
    m_fieldEditorReady = false;
    m_initializationState = InitializationState::resettingSystems;
    m_loadingMessage = loadingMessageFor(config.mode);
    changed();
    try {
        // Modes without a stored id are announced as "new". The session is only told about the
        // load, so a failure here does not stop it.
        m_container->notifier(editorSessionControllerProvider)
            ->startLoading(config.strategyId.value_or(QStringLiteral("new")));
    } catch (...) {
    }
    try {
        co_await resetAllSystems();
        if (token.expired() || !stillHere())
            co_return;
        m_initializationState = InitializationState::loadingStrategy;
        changed();
        const Strategy play = co_await produceStrategy(config);
        if (token.expired() || !stillHere())
            co_return;
        // The play's name and activity head the overflow menu from here on, also while its
        // frames still load under an open menu.
        m_strategyName = play.name();
        m_strategyActivityId = play.activityId();
        m_initializationState = InitializationState::syncingProviders;
        changed();
        live()->updateStrategy(play.toJson(), true);
        m_container->notifier(activeFieldConfigurationProvider)->set(play.fieldConfiguration());
        // The lock is held in the controller and in a provider of its own. Both are cleared, so a
        // lock set for an earlier play does not hold the new one.
        try {
            m_container->read(viewportControllerProvider)->setViewLock(false);
            m_container->notifier(isViewLockedProvider)->set(false);
        } catch (...) {
        }
        m_initializationState = InitializationState::loadingFrames;
        changed();
        co_await m_container->notifier(frameOrchestratorProvider)->reloadFrames(play);
        if (token.expired() || !stillHere())
            co_return;
        // A finished reload is not taken as success: a play whose current branch has no frames
        // ends in the error state instead of opening an empty editor.
        if (m_container->read(frameStoreProvider)->currentBranchFrameCount() == 0)
            throw StateError(
                QStringLiteral("Frame loading failed: Store has 0 frames after reload"));
        m_initializationState = InitializationState::ready;
        changed();
        // Copies config and play into the lambda, because this coroutine and its locals are gone
        // by the time the callback runs.
        Scheduler::current().addPostFrameCallback([this, token, config, play] {
            if (token.expired() || !stillHere())
                return;
            afterFirstReadyFrame(config, play);
        });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (token.expired() || !stillHere())
            co_return;
        // An error ends the loading too; otherwise handleBackGesture() would keep answering that
        // the user has to wait.
        m_isLoading = false;
        m_initializationState = InitializationState::error;
        changed();
        snack(editorText("general.error") + QStringLiteral(": ") + userErrorText(error),
            EditorSnack::Tone::red, std::chrono::milliseconds(2000));
        // Passed on so that initializeFromParameters(), which awaits this task, leaves the editor.
        std::rethrow_exception(error);
    }
}

// The second half of loading, called once the canvas is up. From here on the overlay may go and
// onViewportChanged() begins to store view changes, since it ignores them until m_fieldEditorReady
// is set.
void StrategyEditorState::onFieldEditorReady(int generation)
{
    // A canvas built for an earlier load, or one reporting after the screen went, changes
    // nothing.
    if (generation != m_loadGeneration || !stillHere())
        return;
    m_fieldEditorReady = true;
    m_isLoading = false;
    changed();
    // The preset is applied once per visit. The flag is set before the deferred step, so a further
    // report from the canvas cannot queue it again over what the user has changed since.
    if (m_parameters.presetId && !m_presetApplied) {
        m_presetApplied = true;
        const QString presetId = *m_parameters.presetId;
        afterFrame([this, presetId] { applyVisibilityPreset(presetId); });
    }
    // The lambda lets the lesson's start ask whether the visit is still going on, with the token
    // tested before any member is read.
    if (m_parameters.isSandboxTutorial())
        startEditorLesson(
            *m_container, *m_parameters.tutorialId, [this, token = std::weak_ptr<Alive>(m_alive)] {
                return !token.expired() && stillHere();
            });
    try {
        // Closes what startLoading() opened in initializeStrategy().
        m_container->notifier(editorSessionControllerProvider)->finishLoading();
    } catch (...) {
    }
}

// Works on the document as it now stands, not on the play as loaded. An unreadable document or an
// unknown preset changes nothing, and the preset manager is told only after the document has taken
// the preset.
void StrategyEditorState::applyVisibilityPreset(const QString& presetId)
{
    try {
        const auto map = document();
        const std::optional<Strategy> play = map ? Strategy::tryFromJson(*map) : std::nullopt;
        if (!play || !play->visibilityPresets().contains(presetId))
            return;
        live()->updateStrategy(play->applyPreset(presetId).toJson());
        m_container->notifier(visibilityPresetManagerProvider)->setState(presetId);
    } catch (...) {
    }
}

// The step is dropped if the visit has ended by then, so steps passed in may use this without
// checks of their own.
void StrategyEditorState::afterDelay(std::chrono::milliseconds delay, std::function<void()> step)
{
    const std::weak_ptr<Alive> token = m_alive;
    Scheduler::current().singleShot(delay, [this, token, step = std::move(step)] {
        if (!token.expired() && stillHere())
            step();
    });
}

// Guards the step as afterDelay() does, but runs it after the next frame, for work that needs the
// layout or state of that frame.
void StrategyEditorState::afterFrame(std::function<void()> step)
{
    const std::weak_ptr<Alive> token = m_alive;
    Scheduler::current().addPostFrameCallback([this, token, step = std::move(step)] {
        if (!token.expired() && stillHere())
            step();
    });
}

QString StrategyEditorState::loadingText() const
{
    return initializationText(m_initializationState, m_loadingMessage, m_fieldEditorReady);
}

// Clears what an earlier visit may have left in the container before the new play is produced.
// Playback is paused first, so it does not run on while the stores under it are replaced. Each
// group has its own try: a failure skips the rest of that group but not the following ones.
Task<void> StrategyEditorState::resetAllSystems()
{
    try {
        m_container->notifier(timelineControllerProvider)->pause();
    } catch (...) {
    }
    try {
        m_container->invalidate(magnetismControllerProvider);
        m_container->invalidate(magnetismEditorProvider);
        m_container->invalidate(frameStoreProvider);
        m_container->invalidate(editorSessionControllerProvider);
        m_container->notifier(objectStateManagerProvider)->forceFreshInstance();
        m_container->invalidate(objectStateManagerProvider);
        m_container->invalidate(timelineControllerProvider);
    } catch (...) {
    }
    try {
        // Without this, undo in the new play could step back into the edits of the previous one.
        // The component may be null.
        if (const auto history = m_container->read(historyManagerProvider).component)
            history->clearAllHistory();
    } catch (...) {
    }
    co_return;
}

Task<std::shared_ptr<BoxStrategyRepository>> StrategyEditorState::strategies()
{
    const auto storage = co_await m_container->readFuture(roleAwareStorageRepositoryProvider);
    // The repositories throw "NOT_INITIALIZED" for storage that is not open; the aliasing
    // pointer keeps the storage alive while its strategy repository is in use.
    BoxStrategyRepository& repository = storage->strategies();
    co_return std::shared_ptr<BoxStrategyRepository>(storage, &repository);
}

// Relies on initializeFromParameters() having filled the field its mode needs. Ids and names fall
// back to an empty string, but preview and sandbox dereference config.strategy, so that one must
// be set.
Task<Strategy> StrategyEditorState::produceStrategy(const StrategyLoadConfig& config)
{
    switch (config.mode) {
    case StrategyLoadMode::createNew:
        co_return co_await createFreshStrategy(config.name.value_or(QString()));
    case StrategyLoadMode::loadExisting:
        co_return co_await loadStrategyById(config.strategyId.value_or(QString()));
    case StrategyLoadMode::loadTemplate:
        co_return co_await createFromTemplate(
            config.templateId.value_or(QString()), config.name.value_or(QString()));
    case StrategyLoadMode::preview: {
        const Strategy& handed = *config.strategy;
        Json metadata = handed.metadata().json();
        // A shared play can carry the rotation it should be viewed at. A numeric
        // community_view_rotation of 90 becomes viewport_rotation 90.0 in the copy's metadata,
        // while a missing or non-numeric one leaves the stored rotation alone.
        if (const auto rotation = metadata.find("community_view_rotation");
            rotation != metadata.end() && rotation->is_number())
            metadata["viewport_rotation"] = rotation->get<double>();
        co_return handed.copyWith({ .metadata = JsonMap(metadata) });
    }
    case StrategyLoadMode::sandbox:
        break;
    }
    // The sandbox play was already loaded while the config was being built, so it is handed back
    // as it is.
    co_return *config.strategy;
}

Task<Strategy> StrategyEditorState::createFreshStrategy(const QString& name)
{
    const QString activityId = m_parameters.activityId.value_or(QStringLiteral("rugby"));
    std::optional<FieldConfiguration> field;
    const auto activity = ActivityRegistry::instance().tryGet(activityId);
    // A half field needs three things: the request, a registered activity, and an activity that
    // does not opt out. If one is missing, field stays nullopt, just as if no half field had been
    // asked for.
    if (m_parameters.halfField && activity && supportsHalfField(*activity)) {
        const FieldConfiguration base = activity->createDefaultFieldConfiguration();
        Json settings = base.sportSpecificProperties().json();
        settings["halfFieldMode"] = true;
        field = base.copyWith({ .sportSpecificProperties = JsonMap(settings) });
    }
    Strategy play = createStrategy(name, activityId, field);
    // Returns before storePlay(), so a quick reaction gets its own kind of id and no stored
    // record.
    if (m_parameters.isQuickReaction)
        co_return play.copyWith({ .id = IdUtils::generateQuickReactionId() });
    // A new play is stored before the editor opens on it. If the user leaves it untouched,
    // onBackPressed() deletes that record again.
    co_await timed(storePlay(play), "Failed to create strategy (timeout after 10 seconds)");
    co_return play;
}

// Opens the storage and reads the play in one task, so a single timeout in timed() covers both.
// The id is taken by value because it is used only after the first wait.
Task<std::optional<Strategy>> StrategyEditorState::readStoredPlay(QString id)
{
    const auto repository = co_await strategies();
    co_return co_await repository->getStrategy(std::move(id));
}

// One task for opening and writing, for the same reason as in readStoredPlay(); the play is a copy
// owned by the coroutine.
Task<QString> StrategyEditorState::storePlay(Strategy play)
{
    const auto repository = co_await strategies();
    co_return co_await repository->createStrategy(std::move(play));
}

Task<Strategy> StrategyEditorState::loadStrategyById(const QString& id)
{
    // Two different failures: storage that does not answer in time throws a TimeoutError, while an
    // id with no play behind it comes back as nullopt and becomes a StateError.
    const std::optional<Strategy> play
        = co_await timed(readStoredPlay(id), "Failed to load strategy (timeout after 10 seconds)");
    if (!play)
        throw StateError(QStringLiteral("Strategy not found: ") + id);
    co_return *play;
}

// Builds an independent play from a template: field, objects, frames, branches and activity are
// taken over, while id, name, creation time and version are new. The template's own record is only
// read.
Task<Strategy> StrategyEditorState::createFromTemplate(
    const QString& templateId, const QString& name)
{
    const std::optional<Strategy> found = co_await timed(
        readStoredPlay(templateId), "Failed to load template (timeout after 10 seconds)");
    if (!found)
        throw StateError(QStringLiteral("Template not found: ") + templateId);
    Json metadata = found->metadata().json();
    // Replaces whatever the template had under these two keys; its other metadata entries carry
    // over.
    metadata["creator"] = "Velmora";
    metadata["platform"] = "qt";
    // Only ever adds the entry: for a template on a full field, an existing value in the metadata
    // is left as it is.
    if (found->fieldConfiguration().isHalfFieldMode())
        metadata["halfFieldMode"] = true;
    const Strategy play(Strategy::Fields {
        .id = IdUtils::generateStrategyId(),
        .name = name,
        .fieldConfiguration = found->fieldConfiguration(),
        .objects = found->objects(),
        .frames = found->frames(),
        .createdAt = DateTime::now(),
        .metadata = JsonMap(metadata),
        .version = 1,
        .branches = found->branches(),
        .activityId = found->activityId(),
    });
    co_await timed(
        storePlay(play), "Failed to create strategy from template (timeout after 10 seconds)");
    co_return play;
}

// Runs a frame after the ready state, when the canvas may already have a size to measure. Scale
// and view are restored first and the save baseline is initialised last, so it is taken with the
// restored view in place.
void StrategyEditorState::afterFirstReadyFrame(
    const StrategyLoadConfig& config, const Strategy& play)
{
    // The view is the loaded play's: the document holds the same metadata, and decoding it
    // again would read every keyframe for a few view entries.
    restoreObjectScale(play, config.mode);
    restoreView(play, config.mode);
    m_viewTracking->startIfNeeded(
        m_parameters.teamId, m_parameters.teamStrategyId, document().get());
    // Only a play that opened counts as opened, and a lesson's sandbox never does.
    if (m_parameters.strategyId && !m_parameters.sandbox) {
        try {
            const auto ports = m_container->read(editorBodyPortsProvider);
            if (ports && ports->recordStrategyOpened)
                ports->recordStrategyOpened(*m_parameters.strategyId);
        } catch (...) {
        }
    }
    try {
        live()->initializeSaveBaseline();
        // Quick reactions, sandboxes and player views must not write themselves to storage while
        // they are being changed. For a sandbox, saveSandboxCopy() is the way this class offers to
        // keep the work.
        if (m_parameters.isQuickReaction || m_parameters.sandbox || m_parameters.playerView())
            live()->disableAutoSave();
    } catch (...) {
    }
}

// The scale is global to the container, so on failure it is reset; otherwise the scale of the play
// opened before would stay.
void StrategyEditorState::restoreObjectScale(const Strategy& play, StrategyLoadMode mode)
{
    const auto scale = m_container->notifier(globalObjectScaleProvider);
    try {
        scale->set(restoredObjectScale(play, mode == StrategyLoadMode::createNew));
    } catch (...) {
        scale->reset();
    }
}

// A failure anywhere in here is swallowed: the play then opens with whatever view the transform
// has, which is better than not opening at all.
void StrategyEditorState::restoreView(const Strategy& play, StrategyLoadMode mode)
{
    try {
        const auto manager = m_container->read(transformManagerProvider);
        if (mode == StrategyLoadMode::createNew) {
            // A new play opens on the whole field, as a stored play without a view does; a bare
            // reset would leave it at zoom 1, where a full-size field overflows the window.
            manager->resetTransform();
            fitFieldToVisibleArea();
            return;
        }
        // The view is measured against the chrome as laid out now, not the one a frame ago.
        applyPublishedChrome();
        ViewRestoreContext context;
        context.viewport = m_container->read(currentEditorViewportProvider);
        context.screenSize = manager->coordinateSystem()->screenSize();
        context.fitField = [this] { fitFieldToVisibleArea(); };
        applyStoredView(play, *manager, context);
    } catch (...) {
    }
}

// Tries again frame by frame until the viewport is known. Attempts 0 to 9 each wait one more frame
// and attempt 10 goes ahead regardless, so a canvas that does not publish its size cannot keep
// this going for ever.
void StrategyEditorState::fitFieldToVisibleArea(int attempt)
{
    // The fit is measured on the canvas as laid out: until the canvas has published its size
    // (a frame or two after it was built) there is nothing to fit into.
    if (!m_container->read(currentEditorViewportProvider) && attempt < 10) {
        afterFrame([this, attempt] { fitFieldToVisibleArea(attempt + 1); });
        return;
    }
    try {
        applyPublishedChrome();
        const FieldFitParams fit = fieldFitParams(*m_container);
        // The opening view measures the playing area, as the transform's own fit does; only the
        // fit-to-screen command takes in the field's surround.
        m_container->notifier(viewportControllerProvider)
            ->reset(fit.areaSize, fit.centreOffset, std::nullopt);
        // A viewport controller built later keeps this view rather than resetting it.
        m_container->read(transformManagerProvider)->markViewportRestored();
    } catch (...) {
    }
}

// ---- chrome

void StrategyEditorState::setAppBarState(AppBarState state)
{
    if (m_appBarState == state)
        return;
    m_appBarState = state;
    changed();
}

// Closing only changes the state. Opening also asks the host to reveal the selection once the
// panel has settled, and tells the tutorial after 300 ms, close to the 320 ms for which
// notePropertiesPanelMotion() treats the panel as moving.
void StrategyEditorState::togglePropertiesPanel()
{
    const bool opening = m_propertiesPanelState == PropertiesPanelState::hidden;
    m_propertiesPanelState
        = opening ? PropertiesPanelState::expanded : PropertiesPanelState::hidden;
    changed();
    if (!opening)
        return;
    m_host->revealSelectionWhenPanelSettles();
    afterDelay(std::chrono::milliseconds(300),
        [this] { reportToTutorial(QStringLiteral("propertiesPanelOpened")); });
}

// ---- body

LateralMenuState StrategyEditorState::lateralMenuState() const
{
    // Fullscreen and perspective hide the rail without touching its stored state, so it comes back
    // as it was when they end. If the provider cannot be read, the rail is shown expanded.
    if (m_isFullscreen || m_perspectiveOn)
        return LateralMenuState::hidden;
    try {
        return m_container->read(lateralMenuVisibilityProvider);
    } catch (...) {
        return LateralMenuState::expanded;
    }
}

bool StrategyEditorState::isFrameMode() const
{
    return m_frameComposer && m_frameComposer->isFraming();
}

// One gesture undoes one layer: first frame mode, then perspective. Only when neither is on can it
// lead out of the editor, and not while a load or an exit is running.
void StrategyEditorState::handleBackGesture()
{
    if (m_isDisposed)
        return;
    if (isFrameMode()) {
        m_frameComposer->cancelFrameMode();
        return;
    }
    if (m_perspectiveOn) {
        togglePerspectiveView();
        return;
    }
    // Leaving now would clean up the very providers that the load is still filling.
    if (m_isLoading) {
        if (stillHere())
            snack(editorText("fieldEditor.loadingPleaseWait"), EditorSnack::Tone::plain,
                std::chrono::milliseconds(2000));
        return;
    }
    if (m_isExiting) {
        if (stillHere())
            snack(editorText("fieldEditor.cleaningUpPleaseWait"), EditorSnack::Tone::plain,
                std::chrono::milliseconds(2000));
        return;
    }
    // A quick reaction is never stored: every way out asks before it is thrown away.
    if (m_parameters.isQuickReaction && m_quickReactionLeave) {
        m_quickReactionLeave();
        return;
    }
    onBackPressed().then([](const Task<void>& done) { (void)done.error(); });
}

// A lesson only listens in: absent ports or a failing one must not disturb the action being
// reported.
void StrategyEditorState::reportToTutorial(const QString& condition,
    const std::optional<QString>& value, const std::optional<QString>& objectId) const
{
    try {
        if (const auto ports = m_container->read(editorPortsProvider))
            ports->autoAdvance(condition, value, objectId);
    } catch (...) {
    }
}

void StrategyEditorState::publishChrome(const EdgeInsets& chrome)
{
    if (m_publishedChrome == chrome)
        return;
    // Remembered at once but passed to the provider only after the frame. Code that has to measure
    // in between calls applyPublishedChrome().
    m_publishedChrome = chrome;
    afterFrame([this, chrome] {
        try {
            m_container->notifier(currentEditorViewportProvider)->setChrome(chrome);
        } catch (...) {
        }
    });
}

// Pushes chrome that is still waiting for its frame. If the top inset has just gone from 0 to 56,
// a fit in the same frame would otherwise still measure with 0. Nothing happens if no chrome was
// published or the provider already has it.
void StrategyEditorState::applyPublishedChrome()
{
    if (!m_publishedChrome)
        return;
    const auto viewport = m_container->notifier(currentEditorViewportProvider);
    if (viewport->chrome() != *m_publishedChrome)
        viewport->setChrome(*m_publishedChrome);
}

// Reacts only to the step from stopped to playing, so a repeated report with both flags true does
// nothing. Beyond that it needs a guest and a visit that is not a tutorial.
void StrategyEditorState::onPlaybackChanged(bool wasPlaying, bool playing)
{
    if (!playing || wasPlaying || m_parameters.isSandboxTutorial())
        return;
    try {
        const auto ports = m_container->read(editorBodyPortsProvider);
        if (ports && ports->isGuest && ports->isGuest() && ports->markClaimEligible)
            ports->markClaimEligible();
    } catch (...) {
    }
}

// ---- properties panel

void StrategyEditorState::notePropertiesPanelMotion()
{
    // The first call has nothing to compare with and just records the state, so the panel's
    // opening position does not count as a move.
    const std::optional<PropertiesPanelState> last = m_lastNotedPanelState;
    m_lastNotedPanelState = m_propertiesPanelState;
    if (!last || *last == m_propertiesPanelState)
        return;
    m_panelInMotion = true;
    // A second toggle restarts the wait: with moves at 0 and 200 ms, the panel counts as moving
    // until 520 ms, not 320.
    m_panelMotionTimer.cancel();
    const std::weak_ptr<Alive> token = m_alive;
    m_panelMotionTimer
        = Scheduler::current().singleShot(std::chrono::milliseconds(320), [this, token] {
              if (token.expired() || !stillHere())
                  return;
              m_panelInMotion = false;
              changed();
          });
}

void StrategyEditorState::panelResizeUpdate(double delta)
{
    m_panel.update(delta, m_host->windowSize().width());
    changed();
}

void StrategyEditorState::panelResizeEnd(double velocity)
{
    // A drag's end can close the panel as well as size it; the width logic only reports that, and
    // the panel's state is changed here.
    const bool closes = m_panel.end(velocity);
    if (closes)
        m_propertiesPanelState = PropertiesPanelState::hidden;
    changed();
}

// The first call only asks whether a correction is needed. The width is worked out again after the
// frame, because the window or the panel may have changed by then, and a correction no longer
// needed is skipped.
void StrategyEditorState::checkPanelWidth()
{
    if (!m_panel.widthAfterWindowResize(
            m_propertiesPanelState == PropertiesPanelState::expanded, m_host->windowSize().width()))
        return;
    afterFrame([this] {
        const auto width = m_panel.widthAfterWindowResize(
            m_propertiesPanelState == PropertiesPanelState::expanded, m_host->windowSize().width());
        if (!width)
            return;
        m_panel.setWidth(*width);
        changed();
    });
}

namespace {

// Ends the swipe that began at `start` (forgetting it): its direction when it counts, else none.
std::optional<bool> finishSwipe(std::optional<double>& start, double end, double velocity)
{
    if (!start)
        return std::nullopt;
    const EditorBodyRules::SwipeDecision swipe
        = EditorBodyRules::swipeDecision(*start, end, velocity);
    start.reset();
    // Nullopt means no swipe, which differs from false, a swipe in the negative direction. Callers
    // must test the optional before its value.
    return swipe.counts ? std::optional(swipe.positive) : std::nullopt;
}

} // namespace

void StrategyEditorState::panelSwipeStart(double x)
{
    m_panelDragStart = x;
}

void StrategyEditorState::panelSwipeEnd(double x, double velocity)
{
    const std::optional<bool> positive = finishSwipe(m_panelDragStart, x, velocity);
    if (!positive)
        return;
    // The negative direction is left: a swipe to the left opens the panel and one to the right
    // closes it. The state is compared first because togglePropertiesPanel() would otherwise
    // reverse a panel that is already where the swipe wants it.
    const bool left = !*positive;
    if (left && m_propertiesPanelState == PropertiesPanelState::hidden)
        togglePropertiesPanel();
    else if (!left && m_propertiesPanelState == PropertiesPanelState::expanded)
        togglePropertiesPanel();
}

void StrategyEditorState::panelSwipeCancel()
{
    m_panelDragStart.reset();
}

// ---- rail and app bar

void StrategyEditorState::railDragStart(double x)
{
    m_railDragStart = x;
}

void StrategyEditorState::railDragEnd(double x, double velocity)
{
    const std::optional<bool> positive = finishSwipe(m_railDragStart, x, velocity);
    if (!positive)
        return;
    // Starts from the state as shown, so in fullscreen or perspective the step is taken from
    // hidden and not from the stored position.
    moveLateralMenu(EditorBodyRules::railStateAfterSwipe(lateralMenuState(), *positive));
}

void StrategyEditorState::railDragCancel()
{
    m_railDragStart.reset();
}

void StrategyEditorState::toggleLateralMenu()
{
    moveLateralMenu(EditorBodyRules::railStateAfterToggle(lateralMenuState()));
}

void StrategyEditorState::moveLateralMenu(LateralMenuState state)
{
    try {
        m_container->notifier(lateralMenuVisibilityProvider)->set(state);
    } catch (...) {
    }
    changed();
}

void StrategyEditorState::onLateralMenuMoved(LateralMenuState previous, LateralMenuState next)
{
    // An empty condition marks a move that no lesson waits for, and nothing is reported then.
    const QString condition = EditorBodyRules::railMovedCondition(previous, next);
    if (!condition.isEmpty())
        afterDelay(
            std::chrono::milliseconds(300), [this, condition] { reportToTutorial(condition); });
}

void StrategyEditorState::appBarDragStart(double y)
{
    m_appBarDragStart = y;
}

void StrategyEditorState::appBarDragEnd(double y, double velocity)
{
    const std::optional<bool> positive = finishSwipe(m_appBarDragStart, y, velocity);
    if (!positive)
        return;
    // A positive drag brings the bar in and a negative one sends it away; a swipe towards the
    // state it is already in does nothing.
    if (*positive && m_appBarState == AppBarState::hidden)
        setAppBarState(AppBarState::shown);
    else if (!*positive && m_appBarState == AppBarState::shown)
        setAppBarState(AppBarState::hidden);
}

void StrategyEditorState::appBarDragCancel()
{
    m_appBarDragStart.reset();
}

// ---- view commands

void StrategyEditorState::zoomBy(bool in)
{
    try {
        const auto manager = m_container->read(transformManagerProvider);
        const double before = manager->state().scale;
        manager->setZoomLevel(EditorBodyRules::zoomStep(before, in));
        // Reported only if the scale really changed. A step that leaves it untouched compares
        // exactly equal, so a lesson is not advanced by a press without effect.
        if (manager->state().scale != before)
            reportToTutorial(QStringLiteral("viewportZoomed"));
    } catch (...) {
    }
}

void StrategyEditorState::zoomIn()
{
    zoomBy(true);
}

void StrategyEditorState::zoomOut()
{
    zoomBy(false);
}

void StrategyEditorState::rotateField90()
{
    try {
        const double r = m_container->read(transformManagerProvider)->state().rotationAngle;
        m_container->notifier(viewportControllerProvider)
            ->setRotation(EditorBodyRules::quarterTurnDegrees(r));
    } catch (...) {
    }
}

void StrategyEditorState::toggleViewLock()
{
    try {
        m_container->notifier(isViewLockedProvider)->toggle();
    } catch (...) {
    }
}

void StrategyEditorState::toggleFullscreenAnimation()
{
    // Bar and panel states are saved for the way back; the rail needs no copy, since
    // lateralMenuState() derives its hiding from m_isFullscreen. togglePerspectiveView() saves
    // into the same two fields, so they hold what the mode entered last has put there.
    if (!m_isFullscreen) {
        m_appBarStateBeforeFullscreen = m_appBarState;
        m_propertiesPanelStateBeforeFullscreen = m_propertiesPanelState;
        m_appBarState = AppBarState::hidden;
        m_propertiesPanelState = PropertiesPanelState::hidden;
        m_isFullscreen = true;
        // With the bar hidden, another tool could not be seen or changed there, so input goes back
        // to selecting.
        m_container->notifier(currentToolProvider)->setTool(QStringLiteral("select"));
    } else {
        m_isFullscreen = false;
        m_appBarState = m_appBarStateBeforeFullscreen;
        m_propertiesPanelState = m_propertiesPanelStateBeforeFullscreen;
    }
    changed();
}

void StrategyEditorState::togglePresentationMode()
{
    m_isPresentationMode = !m_isPresentationMode;
    changed();
    // Only entering clears the selection and the tool. Leaving the mode does not bring them back.
    if (m_isPresentationMode) {
        m_container->notifier(selectionManagerProvider)->clearSelection();
        m_container->notifier(currentToolProvider)->setTool(QStringLiteral("select"));
    }
    snack(editorText(m_isPresentationMode ? "fieldEditor.presentationModeOn"
                                          : "fieldEditor.presentationModeOff"),
        EditorSnack::Tone::plain, std::chrono::milliseconds(2000));
}

void StrategyEditorState::togglePerspectiveView()
{
    if (m_perspectiveOn) {
        // Cleared before the provider is told, so a failure there cannot keep the user inside the
        // mode.
        m_perspectiveOn = false;
        try {
            m_container->notifier(perspectiveViewProvider)->disable();
        } catch (...) {
        }
        m_appBarState = m_appBarStateBeforeFullscreen;
        m_propertiesPanelState = m_propertiesPanelStateBeforeFullscreen;
        changed();
        track(editorFeatureUsedEvent(
            analytics::EditorFeature::perspective, analytics::FeatureDetail::off));
        tellLesson(*m_container, AutoAdvanceCondition::perspectiveToggled, QStringLiteral("off"));
        return;
    }
    // Entering needs one selected player. Without it the selection's size picks the hint: 0 or 1
    // selected objects ask for a player, 2 or more ask for a single one, and no state changes.
    const std::optional<QString> player = m_container->read(selectedPlayerIdProvider);
    if (!player) {
        const auto selected = m_container->read(selectionManagerProvider)->selectedObjectIds();
        snack(editorText(selected.size() < 2 ? "fieldEditor.perspective.selectPlayerFor3D"
                                             : "fieldEditor.perspective.selectSinglePlayerFor3D"),
            EditorSnack::Tone::plain, std::chrono::milliseconds(2000));
        return;
    }
    m_appBarStateBeforeFullscreen = m_appBarState;
    m_propertiesPanelStateBeforeFullscreen = m_propertiesPanelState;
    m_appBarState = AppBarState::hidden;
    m_propertiesPanelState = PropertiesPanelState::hidden;
    m_perspectiveOn = true;
    try {
        const auto view = m_container->notifier(perspectiveViewProvider);
        view->setViewpointPlayer(*player);
        // toggleEnabled() flips the state, so it is called only while the view is off; otherwise
        // it would switch off one that is already on.
        if (!m_container->read(perspectiveViewProvider).isEnabled)
            view->toggleEnabled();
    } catch (...) {
    }
    changed();
    track(editorFeatureUsedEvent(
        analytics::EditorFeature::perspective, analytics::FeatureDetail::on));
    tellLesson(*m_container, AutoAdvanceCondition::perspectiveToggled, QStringLiteral("on"));
}

void StrategyEditorState::dismissHelpTooltip()
{
    m_showHelpTooltip = false;
    m_inactivityTimer.cancel();
    // Recorded in the tracker, which startInactivityTimer() asks first, so a tip that was
    // dismissed does not return.
    m_container->notifier(nudgeTrackerProvider)
        ->markShown(QStringLiteral("editor_inactivity_help"));
    changed();
}

// Restarts the wait from zero. A tutorial sandbox has its own guidance and gets no tip, and
// neither does a user who has already been shown it.
void StrategyEditorState::startInactivityTimer()
{
    m_inactivityTimer.cancel();
    if (m_parameters.isSandboxTutorial())
        return;
    if (m_container->notifier(nudgeTrackerProvider)
            ->wasShown(QStringLiteral("editor_inactivity_help")))
        return;
    const std::weak_ptr<Alive> token = m_alive;
    m_inactivityTimer = Scheduler::current().singleShot(inactivityDelay, [this, token] {
        // A wait that ends during fullscreen is simply dropped; the tip gets another chance only
        // when something starts the timer again.
        if (token.expired() || !stillHere() || m_isFullscreen)
            return;
        m_showHelpTooltip = true;
        changed();
    });
}

void StrategyEditorState::onViewportChanged()
{
    // Changes made while loading come from setting up the view rather than from the user and are
    // not saved; a sandbox's view is not saved at all.
    if (m_parameters.sandbox || m_isLoading || !m_fieldEditorReady)
        return;
    m_viewportSaveTimer.cancel();
    const std::weak_ptr<Alive> token = m_alive;
    // Each change replaces the pending save, so a long pan or zoom ends in one save,
    // viewportSaveDelay after its last movement. Once an exit has begun the timer does nothing,
    // because onBackPressed() saves by itself.
    m_viewportSaveTimer = Scheduler::current().singleShot(viewportSaveDelay, [this, token] {
        if (token.expired() || !stillHere() || m_isExiting)
            return;
        live()->saveImmediately().then([](const Task<void>& done) { (void)done.error(); });
    });
    // Moving the view counts as activity and pushes the tip back, unless it is already on screen.
    if (!m_showHelpTooltip)
        startInactivityTimer();
}

// ---- commands

Task<void> StrategyEditorState::undo()
{
    const std::weak_ptr<Alive> token = m_alive;
    try {
        // The holder applies what the component leaves to it: keyframe and branch switches,
        // durations, the reference video.
        const bool undone = co_await m_container->notifier(historyManagerProvider)->performUndo();
        // Only the token is needed up to the lesson call, which uses the container. The snack goes
        // to the host, so it also needs stillHere().
        if (token.expired())
            co_return;
        if (undone)
            tellLesson(*m_container, AutoAdvanceCondition::undoPerformed);
        if (!undone && stillHere())
            snack(editorText("fieldEditor.nothingToUndo"), EditorSnack::Tone::orange,
                std::chrono::milliseconds(1000));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (token.expired() || !stillHere())
            co_return;
        snack(editorText("fieldEditor.undoFailed", { { "error", userErrorText(error) } }),
            EditorSnack::Tone::red, std::chrono::milliseconds(2000));
    }
}

Task<void> StrategyEditorState::redo()
{
    // The counterpart of undo(), with the same checks after the wait: an empty redo history gives
    // a short hint, a failure a red message. Changes to one of the two usually belong in the other
    // as well.
    const std::weak_ptr<Alive> token = m_alive;
    try {
        // The holder applies what the component leaves to it: keyframe and branch switches,
        // durations, the reference video.
        const bool redone = co_await m_container->notifier(historyManagerProvider)->performRedo();
        if (token.expired())
            co_return;
        if (redone)
            tellLesson(*m_container, AutoAdvanceCondition::redoPerformed);
        if (!redone && stillHere())
            snack(editorText("fieldEditor.nothingToRedo"), EditorSnack::Tone::orange,
                std::chrono::milliseconds(1000));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (token.expired() || !stillHere())
            co_return;
        snack(editorText("fieldEditor.redoFailed", { { "error", userErrorText(error) } }),
            EditorSnack::Tone::red, std::chrono::milliseconds(2000));
    }
}

void StrategyEditorState::deleteSelectedObjects()
{
    const auto selection = m_container->read(selectionManagerProvider);
    // Copied before the removal, because the message below needs the count after the selection has
    // been cleared.
    const std::vector<QString> ids = selection->selectedObjectIds();
    if (ids.empty())
        return;
    try {
        m_container->notifier(objectStateManagerProvider)->removeObjects(ids);
    } catch (...) {
        ErrorHandler::handleError(std::current_exception());
    }
    m_container->notifier(selectionManagerProvider)->clearSelection();
    if (ids.size() > 1)
        snack(editorText(
                  "fieldEditor.objectsDeletedCount", { { "count", QString::number(ids.size()) } }),
            EditorSnack::Tone::plain, std::chrono::milliseconds(1000));
    else
        snack(editorText("fieldEditor.objectDeleted"), EditorSnack::Tone::plain,
            std::chrono::milliseconds(1000));
    // The lesson hears of it a frame later, when the screen has had the chance to show the field
    // without the objects.
    afterFrame([this] {
        if (stillHere())
            tellLesson(*m_container, AutoAdvanceCondition::objectDeleted);
    });
}

void StrategyEditorState::zoomFitToScreen()
{
    try {
        const FieldFitParams fit = fieldFitParams(*m_container);
        // Passes the canvas size as well, where fitFieldToVisibleArea() passes nullopt; that is
        // the difference between this command and the opening view.
        m_container->notifier(viewportControllerProvider)
            ->reset(fit.areaSize, fit.centreOffset, fit.canvasSize);
    } catch (...) {
    }
    snack(editorText("fieldEditor.fitToScreenAction"), EditorSnack::Tone::plain,
        std::chrono::milliseconds(1000));
}

void StrategyEditorState::fitHalfFieldToScreen()
{
    try {
        m_container->notifier(viewportControllerProvider)->fitHalfFieldToScreen();
    } catch (...) {
    }
    snack(editorText("fieldEditor.fitHalfFieldAction"), EditorSnack::Tone::plain,
        std::chrono::milliseconds(1000));
}

// ---- leaving

Task<void> StrategyEditorState::onBackPressed()
{
    // Leaves in a fixed order: finish the view record, save, flush to disk, delete an unused new
    // play, clean up, navigate. Each step that may fail has its own try, so a failure does not
    // trap the user, and after each wait the token is checked before members are read.
    const std::weak_ptr<Alive> token = m_alive;
    if (!stillHere())
        co_return;
    // A preview is someone's handed-over play, so it closes without saving, cleaning up or
    // choosing a route.
    if (m_parameters.previewStrategy) {
        m_host->pop();
        co_return;
    }
    if (m_parameters.sandbox) {
        co_await handleSandboxExit();
        co_return;
    }
    if (m_isExiting)
        co_return;
    // Set before the first wait, so a second press returns above. It stays set, which also keeps
    // dispose() from saving again.
    m_isExiting = true;
    changed();
    // Gives the host time to draw the state just announced before the saving starts.
    co_await Scheduler::current().delay(std::chrono::milliseconds(100));
    if (token.expired())
        co_return;
    try {
        Task<void> finishingView = m_viewTracking->finish();
        co_await finishingView;
    } catch (...) {
        // A view record that could not be finished never keeps the user in the editor.
    }
    if (token.expired())
        co_return;
    bool saved = false;
    try {
        LifecycleSaveGuard& guard = LifecycleSaveGuard::instance();
        guard.resetLatch();
        co_await guard.onTerminating(false);
        saved = true;
    } catch (...) {
    }
    if (!saved && !token.expired()) {
        // Without the process's guard (tests, tools) the play is saved directly.
        try {
            co_await live()->saveImmediately();
        } catch (...) {
        }
    }
    if (token.expired())
        co_return;
    try {
        live()->flushPendingCacheInvalidations();
        // Comes after the save, so the flush includes what was just written.
        co_await live()->flushToDisk();
    } catch (...) {
    }
    if (token.expired())
        co_return;
    // A quick reaction also loads as createNew, but it was not stored, so there is no record to
    // delete.
    if (stillHere() && m_loadMode == StrategyLoadMode::createNew && !m_parameters.isQuickReaction) {
        // Only a play this screen created is a leftover; a stored play of that shape stays.
        try {
            const auto map = document();
            if (map && isUntouchedNewPlay(*map)) {
                const auto repository = co_await strategies();
                co_await repository->deleteStrategy(stringEntry(*map, "id").value_or(QString()));
            }
        } catch (...) {
        }
    }
    if (token.expired())
        co_return;
    cleanupOnExit();
    if (!stillHere())
        co_return;
    QString fallback = QStringLiteral("/strategy-browser");
    // A given return route wins. Without one, a play with an id such as "template_12" goes to the
    // template gallery and any other to the browser.
    if (m_parameters.returnRoute && !m_parameters.returnRoute->isEmpty()) {
        fallback = *m_parameters.returnRoute;
    } else {
        const auto map = document();
        const auto id = map ? stringEntry(*map, "id") : std::nullopt;
        if (id && id->startsWith(QStringLiteral("template_")))
            fallback = QStringLiteral("/template-gallery");
    }
    try {
        // Chosen by the route, not the play: a return route containing "template" refreshes the
        // template caches, because that is the list the user sees next.
        refreshLibraryCaches(fallback.contains(QStringLiteral("template")));
    } catch (...) {
    }
    m_host->leave(fallback);
}

// Stops the automatic save first, so it cannot fire while the stores are being thrown away.
// Setting m_isExiting here as well makes a direct call hold back the delayed view save and the
// save in dispose(). The undo history is not cleared here; resetAllSystems() does that on the next
// load.
void StrategyEditorState::cleanupOnExit()
{
    m_isExiting = true;
    try {
        live()->cancelAutoSave();
    } catch (...) {
    }
    try {
        m_container->notifier(timelineControllerProvider)->pause();
    } catch (...) {
    }
    try {
        m_container->invalidate(magnetismControllerProvider);
        m_container->invalidate(magnetismEditorProvider);
        m_container->invalidate(frameStoreProvider);
        m_container->invalidate(editorSessionControllerProvider);
    } catch (...) {
    }
    try {
        m_container->notifier(objectStateManagerProvider)->forceFreshInstance();
        m_container->invalidate(objectStateManagerProvider);
        m_container->invalidate(timelineControllerProvider);
    } catch (...) {
    }
}

Task<void> StrategyEditorState::handleSandboxExit()
{
    const std::weak_ptr<Alive> token = m_alive;
    // The question is asked only if there is something to lose: no copy saved yet, no tutorial,
    // and at least one object in the document. An unreadable document or an empty "objects" map
    // leads straight out.
    if (!m_sandboxCopySaved && !m_parameters.tutorialId) {
        const auto map = document();
        const bool hasObjects = map && map->contains("objects") && (*map)["objects"].is_object()
            && !(*map)["objects"].empty();
        if (hasObjects) {
            const std::optional<bool> answer = co_await m_host->askSaveSandboxCopy();
            // Three answers are possible: none keeps the user in the editor, false leaves without
            // a copy, and true leaves only after the copy was saved.
            if (token.expired() || !answer)
                co_return;
            if (*answer) {
                const bool saved = co_await saveSandboxCopy();
                // Cancelling the name or a failed save also comes back as false, so the user stays
                // and the work is not lost.
                if (token.expired() || !saved)
                    co_return;
            }
        }
    }
    if (token.expired())
        co_return;
    m_host->leave(QStringLiteral("/strategy-browser"));
}

// Returns true only when the copy is stored and the visit is still there. A cancelled or empty
// name, an unreadable document and a failure all give false.
Task<bool> StrategyEditorState::saveSandboxCopy()
{
    const std::weak_ptr<Alive> token = m_alive;
    const auto map = document();
    if (!map || !stillHere())
        co_return false;
    const std::optional<QString> name
        = co_await m_host->askSandboxName(stringEntry(*map, "name").value_or(QString()));
    if (token.expired() || !name || name->isEmpty())
        co_return false;
    try {
        // The edits go into a copy, so the open sandbox keeps its own id and name. The new id
        // makes the stored play separate from the default entry it came from.
        Json copy = *map;
        const QString now = DateTime::now().toIso8601();
        copy["id"] = IdUtils::generateStrategyId().toStdString();
        copy["name"] = name->toStdString();
        copy["createdAt"] = now.toStdString();
        copy["modifiedAt"] = now.toStdString();
        // Metadata that is missing or not an object is replaced by an empty one, so the key below
        // can be added. Without a defaultId that key is stored as null.
        Json metadata = map->contains("metadata") && (*map)["metadata"].is_object()
            ? (*map)["metadata"]
            : Json::object();
        metadata["sourceDefaultId"]
            = m_parameters.defaultId ? Json(m_parameters.defaultId->toStdString()) : Json(nullptr);
        copy["metadata"] = metadata;
        // Parsed before the storage is opened, so a document that cannot be read as a play fails
        // with nothing written.
        const Strategy play = Strategy::fromJson(copy);
        const auto repository = co_await strategies();
        co_await repository->createStrategy(play);
        // The copy is stored by now, but the object is gone and its fields must not be touched.
        // The false goes unused in handleSandboxExit(), which checks its own token first.
        if (token.expired())
            co_return false;
        if (m_parameters.defaultId)
            m_container->read(defaultContentServiceProvider)
                ->recordCopy(*m_parameters.defaultId, play.id());
        track(analytics::StrategyCreated(play.activityId(), analytics::StrategySource::sandbox));
        // Keeps handleSandboxExit() from asking again when the user leaves later.
        m_sandboxCopySaved = true;
        m_container->invalidate(strategiesMetadataCacheProvider);
        if (stillHere())
            snack(editorText("defaults.saveCopy") + QStringLiteral(": ") + *name,
                EditorSnack::Tone::plain, std::chrono::milliseconds(2000));
        co_return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!token.expired() && stillHere())
            snack(QStringLiteral("Failed to save: ") + userErrorText(error), EditorSnack::Tone::red,
                std::chrono::milliseconds(2000));
    }
    co_return false;
}

} // namespace velmora
