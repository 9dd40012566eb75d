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

// How long one slice of packing or reading works before the window gets its thread back to
// paint and report progress.
constexpr auto sliceBudget = std::chrono::milliseconds(8);

bool withinSlice(std::chrono::steady_clock::time_point started)
{
    return std::chrono::steady_clock::now() - started < sliceBudget;
}

// Packing state handed to a worker and back, a slice at a time: nothing of it is touched on the
// UI thread while a slice runs. The cipher the writer seals with belongs to `create`, which
// waits for the slice and uses the cipher for nothing else meanwhile.
struct Packing {
    BackupContents contents;
    std::unique_ptr<BackupWriter> writer;
    int64_t next = 0;
};

Packing packSlice(Packing job)
{
    const auto started = std::chrono::steady_clock::now();
    job.contents.visitRecordsFrom(job.next, [&](const BackupItemRecord& record) {
        job.writer->add(record);
        ++job.next;
        return withinSlice(started);
    });
    return job;
}

// A run of consecutive entries read on a worker: the records they decoded into and the entries
// skipped, in entry order.
struct ReadRun {
    BackupContents contents;
    std::vector<SkippedItem> skipped;
};

// How many entries one run reads: few enough that progress moves on steadily.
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
// `lanes` at once, and hands each run's result to `take(first, last, result)` in position order.
// Every started run is awaited before a failure passes on, since runs may use what the caller
// holds.
template<typename R, typename Start, typename Take>
Task<void> runInOrder(int64_t total, int64_t size, int lanes, Start start, Take take)
{
    std::deque<std::pair<int64_t, Task<R>>> running;
    int64_t unstarted = 0;
    std::exception_ptr failure;
    while (!running.empty() || (!failure && unstarted < total)) {
        for (; !failure && unstarted < total && int(running.size()) < lanes; unstarted += size)
            running.emplace_back(unstarted, start(unstarted, std::min(total, unstarted + size)));
        const int64_t first = running.front().first;
        Task<R> next = std::move(running.front().second);
        running.pop_front();
        try {
            R result = co_await next;
            if (!failure)
                take(first, std::min(total, first + size), std::move(result));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// `slice(job)` on a worker, or inline when the service runs without one.
template<typename Job> Task<Job> runSlice(bool offThread, Job (*slice)(Job), Job job)
{
    if (offThread)
        return runOffThread(slice, std::move(job));
    return Task<Job>::ready(slice(std::move(job)));
}

// Runs `slice` until the job's position reaches `total`, reporting `step` for each position a
// slice passed, in order, once that slice is back.
template<typename Job>
Task<Job> runSlices(bool offThread, Job (*slice)(Job), Job job, int64_t total, BackupStep step,
    BackupProgressCallback progress)
{
    while (job.next < total) {
        const int64_t from = job.next;
        Task<Job> running = runSlice(offThread, slice, std::move(job));
        job = co_await running;
        for (int64_t i = from; i < job.next; ++i)
            report(progress, step, i, total);
    }
    co_return job;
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

// One record of the plan to add.
struct RestoreStep {
    BackupKind kind;
    QString id;
    QString name;
    std::function<Task<void>(const QSet<QString>& failedFolders)> store;
};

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
    // The cipher's destructor wipes the key on every path out of here. The records are packed
    // off the UI thread, slice by slice; each slice's records are reported in order once it is
    // back, so the dialog repaints between slices.
    const int64_t total = counts.total();
    Task<Packing> packed = runSlices(m_options.offThread, &packSlice,
        Packing { std::move(contents), std::make_unique<BackupWriter>(cipher.get()), 0 }, total,
        BackupStep::pack, progress);
    Packing packing = co_await packed;
    // Left to go on after the backup is made (nobody awaits it).
    if (m_options.offThread)
        releaseRecords(std::move(packing.contents), slicedPause(sliceBudget));

    const DateTime now = m_options.clock();
    const BackupManifest manifest(BackupManifest::Fields { .version = QStringLiteral("2.0"),
        .createdAt = now.toUtc(),
        .appVersion = AppVersion::version(),
        .counts = counts,
        .seal = seal });
    const auto finish = [](std::unique_ptr<BackupWriter> writer, BackupManifest shown) {
        return writer->finish(shown);
    };
    Task<QByteArray> finishing = m_options.offThread
        ? runOffThread(finish, std::move(packing.writer), manifest)
        : Task<QByteArray>::ready(finish(std::move(packing.writer), manifest));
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
    const auto orTop = [](const std::optional<QString>& id, const QSet<QString>& failed) {
        return id && failed.contains(*id) ? CopyArg<QString>::clear() : CopyArg<QString>();
    };
    // Each step takes its record out of the plan and hands it to a worker once stored. The
    // records were made on workers, so their memory is a worker's heap: freed here, this thread
    // would wait on that heap's lock while a worker tidies it.
    std::vector<RestoreStep> steps;
    for (StrategyGroup& folder : plan.strategyFolders)
        steps.push_back({ BackupKind::strategyFolder, folder.id(), folder.name(),
            [this, folder = std::move(folder), orTop](const QSet<QString>& failed) {
                return m_library->addStrategyFolder(
                    folder.copyWith({ .parentGroupId = orTop(folder.parentGroupId(), failed) }));
            } });
    for (TemplateGroup& folder : plan.templateFolders)
        steps.push_back({ BackupKind::templateFolder, folder.id(), folder.name(),
            [this, folder = std::move(folder), orTop](const QSet<QString>& failed) {
                return m_library->addTemplateFolder(
                    folder.copyWith({ .parentGroupId = orTop(folder.parentGroupId(), failed) }));
            } });
    const auto addPlays = [&](std::vector<Strategy>& plays, BackupKind kind) {
        for (Strategy& play : plays)
            steps.push_back({ kind, play.id(), play.name(),
                [this, play = std::move(play), orTop](const QSet<QString>& failed) {
                    return m_library->addPlay(
                        play.copyWith({ .groupId = orTop(play.groupId(), failed) }));
                } });
    };
    addPlays(plan.strategies, BackupKind::strategy);
    addPlays(plan.templates, BackupKind::template_);
    for (PersonalPlan& item : plan.plans)
        steps.push_back({ BackupKind::plan, item.id(), item.name(),
            [this, item = std::move(item)](
                const QSet<QString>&) { return m_library->addPlan(item); } });
    letGo(m_options.offThread, std::move(plan));

    BackupCounts restored;
    QSet<QString> failedFolders;
    const auto total = static_cast<int64_t>(steps.size());
    // The stores answer at once from the local boxes: give the window its thread now and then,
    // so that it paints the progress and answers input.
    const auto pause = m_options.offThread ? slicedPause(sliceBudget) : nullptr;
    for (int64_t i = 0; i < total; ++i) {
        RestoreStep& step = steps[static_cast<std::size_t>(i)];
        if (pause) {
            Task<void> pausing = pause();
            co_await pausing;
        }
        report(progress, BackupStep::restore, i, total);
        bool stored = true;
        try {
            Task<void> storing = step.store(failedFolders);
            letGo(m_options.offThread, std::exchange(step.store, nullptr));
            co_await storing;
        } catch (const std::exception&) {
            stored = false;
        }
        if (stored) {
            ++restored.of(step.kind);
            continue;
        }
        skipped.push_back(SkippedItem { step.kind, step.name });
        if (step.kind == BackupKind::strategyFolder || step.kind == BackupKind::templateFolder)
            failedFolders.insert(step.id);
    }
    co_return restored;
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
