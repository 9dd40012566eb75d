#include "data/services/backup/backup_service.h"

#include "data/models/backup/backup_exceptions.h"
#include "data/services/backup/backup_archive.h"
#include "data/services/backup/storage_backup_library.h"

#include "core/app_version.h"
#include "core/async/release_off_thread.h"
#include "core/async/run_off_thread.h"
#include "core/async/sliced_pause.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "core/text.h"

#include <QDateTime>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

namespace velmora {

namespace {

void report(const BackupProgressCallback& progress, BackupStep step, int64_t done, int64_t total)
{
    if (progress)
        progress(BackupProgress { step, done, total });
}

std::optional<QString> readableName(const Json& json)
{
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string())
        return std::nullopt;
    const QString name = toQString(json["name"].get<std::string>());
    if (trimText(name).isEmpty())
        return std::nullopt;
    return name;
}

// How long the restore's stores run before the window gets its thread back to paint and report
// progress.
constexpr auto sliceBudget = std::chrono::milliseconds(8);

// How many records one run packs, and how many entries one run reads: few enough that progress
// moves on steadily.
constexpr int64_t kPackRun = 8;

// The kind and id of each record of [first, last), in the order visitRecordsFrom gives them.
std::vector<std::pair<BackupKind, QString>> recordKeys(
    const BackupContents& contents, int64_t first, int64_t last)
{
    std::vector<std::pair<BackupKind, QString>> keys;
    int64_t at = 0;
    const auto walk = [&](const auto& list, BackupKind kind) {
        const auto size = static_cast<int64_t>(list.size());
        for (int64_t i = std::max<int64_t>(0, first - at); i < size && at + i < last; ++i)
            keys.emplace_back(kind, list[static_cast<std::size_t>(i)].id());
        at += size;
    };
    walk(contents.strategyFolders, BackupKind::strategyFolder);
    walk(contents.templateFolders, BackupKind::templateFolder);
    walk(contents.strategies, BackupKind::strategy);
    walk(contents.templates, BackupKind::template_);
    walk(contents.plans, BackupKind::plan);
    return keys;
}

// The records from `first` on sealed under `paths`, one each, in order. The contents and the
// cipher are only read: runs share them across workers.
std::vector<BackupWriter::SealedEntry> sealRun(std::shared_ptr<const BackupContents> contents,
    const BackupCipher* cipher, int64_t first, std::vector<QString> paths)
{
    std::vector<BackupWriter::SealedEntry> sealed;
    sealed.reserve(paths.size());
    contents->visitRecordsFrom(first, [&](const BackupItemRecord& record) {
        sealed.push_back(BackupWriter::seal(std::move(paths[sealed.size()]), record.json, cipher));
        return sealed.size() < paths.size();
    });
    return sealed;
}

// A run of consecutive entries read on a worker: the records they decoded into and the entries
// skipped, in entry order.
struct ReadRun {
    BackupContents contents;
    std::vector<SkippedItem> skipped;
};

constexpr int64_t kReadRun = 8;

// The reader and the cipher are only read: runs share them across workers.
ReadRun readRun(std::shared_ptr<const BackupReader> reader, const BackupCipher* cipher,
    int64_t first, int64_t last)
{
    BackupContentsBuilder builder;
    ReadRun run;
    for (int64_t i = first; i < last; ++i) {
        const BackupEntry& entry = reader->entries()[static_cast<std::size_t>(i)];
        std::optional<Json> json;
        try {
            json = reader->read(entry, cipher);
        } catch (const BackupFormatException&) {
            json.reset();
        }
        if (json && builder.add(entry.kind, *json))
            continue;
        run.skipped.push_back(
            SkippedItem { entry.kind, json ? readableName(*json) : std::nullopt });
    }
    run.contents = std::move(builder).build();
    return run;
}

template<typename T> void moveAppend(std::vector<T>& into, std::vector<T>& from)
{
    into.insert(
        into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

void appendContents(BackupContents& into, BackupContents from)
{
    moveAppend(into.strategies, from.strategies);
    moveAppend(into.templates, from.templates);
    moveAppend(into.strategyFolders, from.strategyFolders);
    moveAppend(into.templateFolders, from.templateFolders);
    moveAppend(into.plans, from.plans);
}

// How many runs go to workers at once: all of the pool's threads but one, left to the window.
int parallelRuns()
{
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1);
}

// Starts `start(first, last)` for consecutive runs of `size` positions of [0, total), up to
// `lanes` at once, and hands each run's result to `take(first, last, result)` in position order;
// a take that returns a task is awaited before the next. The runs after a finished one start
// before it is taken, so that workers go on meanwhile. Every started run is awaited before a
// failure passes on, since runs may use what the caller holds.
template<typename R, typename Start, typename Take>
Task<void> runInOrder(int64_t total, int64_t size, int lanes, Start start, Take take)
{
    std::deque<std::pair<int64_t, Task<R>>> running;
    int64_t unstarted = 0;
    std::exception_ptr failure;
    const auto startMore = [&] {
        for (; !failure && unstarted < total && int(running.size()) < lanes; unstarted += size)
            running.emplace_back(unstarted, start(unstarted, std::min(total, unstarted + size)));
    };
    startMore();
    while (!running.empty()) {
        const int64_t first = running.front().first;
        Task<R> next = std::move(running.front().second);
        running.pop_front();
        try {
            R result = co_await next;
            startMore();
            if (!failure) {
                const int64_t last = std::min(total, first + size);
                if constexpr (std::is_void_v<std::invoke_result_t<Take&, int64_t, int64_t, R>>) {
                    take(first, last, std::move(result));
                } else {
                    Task<void> taking = take(first, last, std::move(result));
                    co_await taking;
                }
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Frees `value` on a worker when the service runs with them (see releaseOffThread), else here.
template<typename T> void letGo(bool offThread, T value)
{
    if (offThread)
        releaseOffThread(std::move(value));
}

// Lets go of the plays a backup read, one at a time between pauses for the window. They were
// read on the UI thread, so their memory is its heap's: freed all at once, here or on a worker,
// they leave the allocator so many small blocks to merge that the next large allocation on this
// thread stalls the window; a slice at a time, that work stays as small as the slice.
Task<void> releaseRecords(BackupContents contents, std::function<Task<void>()> pause)
{
    for (std::vector<Strategy>* plays : { &contents.strategies, &contents.templates })
        while (!plays->empty()) {
            Task<void> pausing = pause();
            co_await pausing;
            plays->pop_back();
        }
}

// Plans a restore from values of its own, so that it can run on a worker; what the plan does not
// keep of the contents is freed there too.
RestorePlan planFrom(
    BackupContents contents, LibraryInventory inventory, QString copySuffix, RestoreIds ids)
{
    return planRestore(contents, inventory, copySuffix, ids);
}

// A parent id to keep, or to clear when that folder failed to be added.
CopyArg<QString> orTop(const std::optional<QString>& id, const QSet<QString>& failedFolders)
{
    return id && failedFolders.contains(*id) ? CopyArg<QString>::clear() : CopyArg<QString>();
}

using PlayStore = BackupLibrary::PlayStore;

// One record of the plan to add: a folder or a plan with its store, or a play, whose store is
// prepared on a worker once every folder has been added.
struct RestoreStep {
    BackupKind kind;
    QString id;
    QString name;
    std::function<Task<void>()> store;
    std::optional<Strategy> play;
};

// How many plays one run prepares: few enough that the stores keep a steady pace.
constexpr int64_t kPrepareRun = 8;

// The store of each play, in order, placed at the top when its folder failed; none for a play
// that could not be prepared. The preparer's and the folders' copies are only read.
std::vector<PlayStore> prepareRun(std::function<PlayStore(Strategy)> prepare,
    std::vector<Strategy> plays, QSet<QString> failedFolders)
{
    std::vector<PlayStore> stores;
    stores.reserve(plays.size());
    for (Strategy& play : plays) {
        try {
            stores.push_back(
                prepare(play.copyWith({ .groupId = orTop(play.groupId(), failedFolders) })));
        } catch (const std::exception&) {
            stores.push_back(nullptr);
        }
    }
    return stores;
}

// What storing the plan's steps keeps between them.
struct Applying {
    BackupProgressCallback progress;
    std::function<Task<void>()> pause;
    bool offThread = true;
    int64_t total = 0;
    BackupCounts restored {};
    QSet<QString> failedFolders {};
    std::vector<SkippedItem>* skipped = nullptr;
};

// Stores one step in its turn: a pause for the window, its progress, then the store. A step
// without a store, or whose store fails, is listed as skipped; a failed folder sends its
// children and plays to the top.
Task<void> storeStep(
    Applying& applying, int64_t index, const RestoreStep& step, std::function<Task<void>()> store)
{
    if (applying.pause) {
        Task<void> pausing = applying.pause();
        co_await pausing;
    }
    report(applying.progress, BackupStep::restore, index, applying.total);
    bool stored = static_cast<bool>(store);
    try {
        if (store) {
            Task<void> storing = store();
            // What the store holds was made on a worker: freed here, this thread would wait on
            // that heap's lock while a worker tidies it.
            letGo(applying.offThread, std::move(store));
            co_await storing;
        }
    } catch (const std::exception&) {
        stored = false;
    }
    if (stored) {
        ++applying.restored.of(step.kind);
        co_return;
    }
    applying.skipped->push_back(SkippedItem { step.kind, step.name });
    if (step.kind == BackupKind::strategyFolder || step.kind == BackupKind::templateFolder)
        applying.failedFolders.insert(step.id);
}

// The prepared plays of one run stored in order, from the step at `first` on.
Task<void> storeRun(Applying& applying, std::vector<RestoreStep>& steps, int64_t first,
    std::vector<PlayStore> stores)
{
    for (std::size_t k = 0; k < stores.size(); ++k) {
        const int64_t index = first + static_cast<int64_t>(k);
        Task<void> storing = storeStep(
            applying, index, steps[static_cast<std::size_t>(index)], std::move(stores[k]));
        co_await storing;
    }
}

} // namespace

BackupService::BackupService(std::shared_ptr<BackupLibrary> library,
    std::shared_ptr<const CryptoService> crypto, Options options)
    : m_library(std::move(library))
    , m_crypto(std::move(crypto))
    , m_options(std::move(options))
{
}

BackupService::BackupService(
    std::shared_ptr<BackupLibrary> library, std::shared_ptr<const CryptoService> crypto)
    : BackupService(std::move(library), std::move(crypto), Options {})
{
}

QString BackupService::fileNameFor(const DateTime& at)
{
    const QDateTime local
        = QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch(), Qt::LocalTime);
    return QStringLiteral("velmora_backup_") + local.toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QStringLiteral(".zip");
}

Task<BackupFile> BackupService::create(
    BackupSelection selection, BackupProgressCallback progress, std::optional<QString> password)
{
    if (password && password->isEmpty())
        throw ArgumentError(QStringLiteral("empty"), QStringLiteral("password"));
    report(progress, BackupStep::gather, 0, 0);
    // Each task is started before its await: GCC 12 mishandles temporaries in a co_await.
    Task<BackupContents> exporting = m_library->exportContents(selection);
    // Awaited as the task's only handle, so that the records have one holder to free them.
    BackupContents contents = co_await std::move(exporting);
    const BackupCounts counts = contents.counts();
    if (counts.total() == 0)
        throw BackupNothingToSaveException();

    std::unique_ptr<BackupCipher> cipher;
    std::optional<BackupSeal> seal;
    if (password) {
        report(progress, BackupStep::deriveKey, 0, 0);
        Task<std::pair<std::unique_ptr<BackupCipher>, BackupSeal>> creating
            = BackupCipher::create(*password, m_crypto, m_options.kdf, m_options.derive);
        auto made = co_await creating;
        cipher = std::move(made.first);
        seal = std::move(made.second);
    }
    // The cipher's destructor wipes the key on every path out of here. The records are sealed
    // off the UI thread in runs on several workers at once; paths are reserved and entries added
    // in record order, so the archive is the same as packing one by one, and each run's records
    // are reported once it is back, so the dialog repaints between runs.
    const int64_t total = counts.total();
    const auto shared = std::make_shared<BackupContents>(std::move(contents));
    const std::shared_ptr<const BackupContents> sealing = shared;
    auto writer = std::make_unique<BackupWriter>(cipher.get());
    const BackupCipher* const key = cipher.get();
    const bool offThread = m_options.offThread;
    Task<void> packing = runInOrder<std::vector<BackupWriter::SealedEntry>>(
        total, kPackRun, offThread ? parallelRuns() : 1,
        [&](int64_t first, int64_t last) {
            std::vector<QString> paths;
            for (const auto& [kind, id] : recordKeys(*sealing, first, last))
                paths.push_back(writer->reservePath(kind, id));
            return offThread ? runOffThread(&sealRun, sealing, key, first, std::move(paths))
                             : Task<std::vector<BackupWriter::SealedEntry>>::ready(
                                 sealRun(sealing, key, first, std::move(paths)));
        },
        [&](int64_t first, int64_t last, std::vector<BackupWriter::SealedEntry> sealed) {
            for (BackupWriter::SealedEntry& entry : sealed)
                writer->addSealed(std::move(entry));
            for (int64_t i = first; i < last; ++i)
                report(progress, BackupStep::pack, i, total);
        });
    co_await packing;
    // Left to go on after the backup is made (nobody awaits it). Every run is back, so nothing
    // else reads the records any more.
    if (offThread)
        releaseRecords(std::move(*shared), slicedPause(sliceBudget));

    const DateTime now = m_options.clock();
    const BackupManifest manifest(BackupManifest::Fields { .version = QStringLiteral("2.0"),
        .createdAt = now.toUtc(),
        .appVersion = AppVersion::version(),
        .counts = counts,
        .seal = seal });
    const auto finish = [](std::unique_ptr<BackupWriter> writer, BackupManifest shown) {
        return writer->finish(shown);
    };
    Task<QByteArray> finishing = offThread
        ? runOffThread(finish, std::move(writer), manifest)
        : Task<QByteArray>::ready(finish(std::move(writer), manifest));
    QByteArray bytes = co_await finishing;
    BackupFile file { fileNameFor(now), std::move(bytes), counts, seal.has_value() };
    if (cipher)
        cipher->close();
    co_return file;
}

Task<BackupContents> BackupService::readAll(std::unique_ptr<BackupReader> reader,
    BackupProgressCallback progress, std::optional<QString> password,
    std::vector<SkippedItem>& skipped)
{
    std::unique_ptr<BackupCipher> cipher;
    if (const auto& seal = reader->manifest().seal()) {
        report(progress, BackupStep::deriveKey, 0, 0);
        Task<std::unique_ptr<BackupCipher>> unlocking
            = BackupCipher::unlock(password.value_or(QString()), *seal, m_crypto, m_options.derive);
        cipher = co_await unlocking;
    }
    // Off the UI thread, in runs on several workers at once; records, skips and progress in
    // entry order.
    const auto total = static_cast<int64_t>(reader->entries().size());
    std::shared_ptr<const BackupReader> shared = std::move(reader);
    const BackupCipher* const key = cipher.get();
    const bool offThread = m_options.offThread;
    BackupContents contents;
    Task<void> reading = runInOrder<ReadRun>(
        total, kReadRun, offThread ? parallelRuns() : 1,
        [&](int64_t first, int64_t last) {
            return offThread ? runOffThread(&readRun, shared, key, first, last)
                             : Task<ReadRun>::ready(readRun(shared, key, first, last));
        },
        [&](int64_t first, int64_t last, ReadRun run) {
            appendContents(contents, std::move(run.contents));
            skipped.insert(skipped.end(), run.skipped.begin(), run.skipped.end());
            for (int64_t i = first; i < last; ++i)
                report(progress, BackupStep::read, i, total);
        });
    co_await reading;
    // The archive and its parsed entries are not needed any more.
    letGo(offThread, std::move(shared));
    if (cipher)
        cipher->close();
    co_return contents;
}

Task<BackupCounts> BackupService::apply(
    RestorePlan plan, BackupProgressCallback progress, std::vector<SkippedItem>& skipped)
{
    Applying applying;
    const QSet<QString>* const failed = &applying.failedFolders;
    // Each step takes its record out of the plan and hands it to a worker once stored (a play
    // once prepared). The records were made on workers, so their memory is a worker's heap.
    std::vector<RestoreStep> steps;
    for (StrategyGroup& folder : plan.strategyFolders)
        steps.push_back({ BackupKind::strategyFolder, folder.id(), folder.name(),
            [this, folder = std::move(folder), failed] {
                return m_library->addStrategyFolder(
                    folder.copyWith({ .parentGroupId = orTop(folder.parentGroupId(), *failed) }));
            },
            std::nullopt });
    for (TemplateGroup& folder : plan.templateFolders)
        steps.push_back({ BackupKind::templateFolder, folder.id(), folder.name(),
            [this, folder = std::move(folder), failed] {
                return m_library->addTemplateFolder(
                    folder.copyWith({ .parentGroupId = orTop(folder.parentGroupId(), *failed) }));
            },
            std::nullopt });
    const auto firstPlay = static_cast<int64_t>(steps.size());
    for (Strategy& play : plan.strategies)
        steps.push_back({ BackupKind::strategy, play.id(), play.name(), {}, std::move(play) });
    for (Strategy& play : plan.templates)
        steps.push_back({ BackupKind::template_, play.id(), play.name(), {}, std::move(play) });
    const auto plays = static_cast<int64_t>(steps.size()) - firstPlay;
    for (PersonalPlan& item : plan.plans)
        steps.push_back({ BackupKind::plan, item.id(), item.name(),
            [this, item = std::move(item)] { return m_library->addPlan(item); }, std::nullopt });
    letGo(m_options.offThread, std::move(plan));

    applying.progress = std::move(progress);
    // The stores answer at once from the local boxes: give the window its thread now and then,
    // so that it paints the progress and answers input.
    applying.pause = m_options.offThread ? slicedPause(sliceBudget) : nullptr;
    applying.offThread = m_options.offThread;
    applying.total = static_cast<int64_t>(steps.size());
    applying.skipped = &skipped;
    const auto storeInTurn = [&](int64_t index) {
        auto& step = steps[static_cast<std::size_t>(index)];
        return storeStep(applying, index, step, std::exchange(step.store, nullptr));
    };
    for (int64_t i = 0; i < firstPlay; ++i) {
        Task<void> storing = storeInTurn(i);
        co_await storing;
    }
    // Every folder is in (or failed): the plays are prepared on workers, several runs at once,
    // and stored here in their order.
    if (plays > 0) {
        const std::function<PlayStore(Strategy)> prepare = m_library->playPreparer();
        const bool offThread = m_options.offThread;
        Task<void> storingPlays = runInOrder<std::vector<PlayStore>>(
            plays, kPrepareRun, offThread ? parallelRuns() : 1,
            [&](int64_t first, int64_t last) {
                std::vector<Strategy> run;
                for (int64_t i = firstPlay + first; i < firstPlay + last; ++i) {
                    std::optional<Strategy>& play = steps[static_cast<std::size_t>(i)].play;
                    run.push_back(std::move(*play));
                    play.reset();
                }
                return offThread
                    ? runOffThread(&prepareRun, prepare, std::move(run), applying.failedFolders)
                    : Task<std::vector<PlayStore>>::ready(
                        prepareRun(prepare, std::move(run), applying.failedFolders));
            },
            [&](int64_t first, int64_t, std::vector<PlayStore> stores) {
                return storeRun(applying, steps, firstPlay + first, std::move(stores));
            });
        co_await storingPlays;
    }
    for (int64_t i = firstPlay + plays; i < applying.total; ++i) {
        Task<void> storing = storeInTurn(i);
        co_await storing;
    }
    co_return applying.restored;
}

Task<RestoreReport> BackupService::restore(QByteArray bytes, QString copySuffix,
    BackupProgressCallback progress, std::optional<QString> password)
{
    // Opening parses the whole archive: a large one would hold the window.
    Task<std::unique_ptr<BackupReader>> opening = m_options.offThread
        ? runOffThread(&BackupReader::open, std::move(bytes))
        : Task<std::unique_ptr<BackupReader>>::ready(BackupReader::open(std::move(bytes)));
    std::unique_ptr<BackupReader> reader = co_await opening;
    RestoreReport report;
    Task<BackupContents> reading = readAll(std::move(reader), progress, password, report.skipped);
    BackupContents contents = co_await std::move(reading);
    Task<LibraryInventory> listing = m_library->inventory();
    LibraryInventory inventory = co_await std::move(listing);
    // The plan copies every record: on a worker, as reading is.
    Task<RestorePlan> planning = m_options.offThread
        ? runOffThread(
            &planFrom, std::move(contents), std::move(inventory), copySuffix, m_options.ids)
        : Task<RestorePlan>::ready(
            planFrom(std::move(contents), std::move(inventory), copySuffix, m_options.ids));
    RestorePlan plan = co_await std::move(planning);
    report.alreadyPresent = plan.counts;
    Task<BackupCounts> applying = apply(std::move(plan), progress, report.skipped);
    report.restored = co_await applying;
    co_return report;
}

} // namespace velmora
