// Start-up figures, one run:
//   (a) the median of 15 launches of `velmora` (offscreen, a prepared library, the backend at a
//       closed port), from spawn to the first painted frame (VELMORA_REPORT_FIRST_FRAME=1
//       prints it and quits), against a bare Qt window doing the same:
//         ratio cold_start_vs_bare_window <x>
//         ms cold_start_first_frame <ms>
//   (b) from a fresh engine and container until application initialisation and the role's
//       repository are ready over 1000 sealed plays (20 objects, 10 keyframes), against the
//       engine opening the same files with the cipher and reading every value:
//         ratio app_init_vs_open_scan <x>
// Usage: startup VELMORA_EXE BARE_WINDOW_EXE
#include "../support/median_time.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/platform/secure_storage.h"
#include "core/state/state.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/strategy.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/safe/device_safe.h"

#include "data/memory_secure_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

using namespace velmora;
using velmora::bench::median;

namespace {

// Drives a task to completion on this thread: each pass drains the microtask queue, then gives Qt
// at most 5 ms for its pending events. There is no timeout, so a task that never becomes ready
// keeps the loop going. decltype(auto) passes on exactly what result() returns, which may be a
// reference, so callers copy the value or use it within the same expression.
template<typename T> decltype(auto) wait(const Task<T>& task)
{
    while (!task.isReady()) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return task.result();
}

// Only the id and the name depend on index; objects, keyframes and dates are the same in each
// play, so the plays put equal work on both sides of the ratio.
Strategy samplePlay(int index)
{
    const DateTime created = DateTime::parse(QStringLiteral("2024-03-01T10:00:00.000"));
    StrategyObjectMap objects;
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("player_Ab3dE6%1").arg(i);
        objects.set(id,
            StrategyObject({ .id = id,
                .name = QStringLiteral("Player %1").arg(i),
                .type = StrategyObjectType::player,
                .color = 0xFF112233,
                .createdAt = created,
                .modifiedAt = created }));
    }
    std::vector<TimelineFrame> frames;
    for (int f = 0; f < 10; ++f) {
        ObjectStateMap states;
        // n numbers the objects in the map's iteration order and spreads them out, while f shifts
        // them all together: object 19 in keyframe 9 stands at x = 0.19 + 0.18 = 0.37 and y = 0.4
        // + 0.09 = 0.49.
        int n = 0;
        for (const auto& [id, object] : objects) {
            states.set(
                id, ObjectState({ .position = Position(0.01 * n + 0.02 * f, 0.4 + 0.01 * f) }));
            ++n;
        }
        frames.emplace_back(TimelineFrame::Fields {
            .frameNumber = f, .objectStates = std::move(states), .createdAt = created });
    }
    FieldConfiguration::Fields field;
    field.length = 100.0;
    field.width = 70.0;
    // The index is padded with zeros to eight digits, so 42 gives "strategy_00000042" beside the
    // name "Play 42". The objects can be moved out here because the keyframe loop has finished
    // reading them.
    return Strategy({ .id = QStringLiteral("strategy_%1").arg(index, 8, 10, QLatin1Char('0')),
        .name = QStringLiteral("Play %1").arg(index),
        .fieldConfiguration = FieldConfiguration(field),
        .objects = std::move(objects),
        .frames = std::move(frames),
        .createdAt = created });
}

// Times one child from just before the spawn until its "first-frame" line is read. No event loop
// runs here, so the waitFor calls are what move the process state and its output forward.
double launchMs(const QString& exe, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(exe, {});
    process.waitForStarted(10000);
    // Each pass waits at most 5 ms for output and returns sooner when some arrives. The loop also
    // ends when the child is no longer running, so a child that exits without the line still
    // yields a time.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(5);
        if (process.readAllStandardOutput().contains("first-frame"))
            break;
    }
    // The clock is read before waiting for the exit, which keeps the child's shutdown out of the
    // figure. The wait then gives the child up to 10 s to go, so that consecutive launches do not
    // overlap.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    return ms;
}

// Writes 1000 sealed plays through the application's own initialisation and repository.
void prepareLibrary(const QString& documents, const std::shared_ptr<testing::EntryStorage>& storage)
{
    DeviceSafe::unsealForTesting();
    box_store::BoxStore engine;
    // The configuration takes the engine by raw pointer, so the engine is declared first and
    // outlives the service. The storage is shared with the caller, which later reads the key entry
    // from it.
    const auto service = std::make_shared<DataInitializationService>(
        DataInitializationService::Config { &engine, documents, storage });
    wait(service->initialize());
    StorageRepository repository(service->boxOpener());
    wait(repository.initialize());
    for (int i = 0; i < 1000; ++i)
        wait(repository.strategies().createStrategy(samplePlay(i)));
    // The queued work is flushed before the repository closes, and both are awaited, because the
    // timed runs open these same files with engines of their own.
    wait(repository.flush());
    wait(repository.close());
    // Closed by name: a box opened with its record type is not reachable as an untyped one.
    for (const QString& name : StorageRepository::boxNames()) {
        // The check lets the list name boxes that are not open at this point; those are passed
        // over.
        if (engine.isBoxOpen(name))
            engine.closeBox(name);
    }
    for (const char* name :
        { "metadata", "settings", "cache", "app_metadata", "templates", "template_groups" }) {
        if (engine.isBoxOpen(QString::fromLatin1(name)))
            engine.closeBox(QString::fromLatin1(name));
    }
}

double appInitMs(const QString& documents, const std::shared_ptr<testing::EntryStorage>& storage)
{
    // Done before the clock starts, so the reset is not part of the measured initialisation.
    DeviceSafe::unsealForTesting();
    QElapsedTimer timer;
    timer.start();
    // Declaration order matters: locals are destroyed in reverse, so the container and the service
    // go before the engine they work on. That teardown happens after the time has been taken.
    box_store::BoxStore engine;
    const auto service = std::make_shared<DataInitializationService>(
        DataInitializationService::Config { &engine, documents, storage });
    std::vector<state::Override> overrides;
    overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
        std::shared_ptr<DataInitializationService>(service)));
    state::ProviderContainer container(std::move(overrides));
    // The start-up sequence is awaited first and the repository second; the figure covers both,
    // along with building the engine, the service and the container.
    wait(container.readFuture(appInitializationSequenceProvider));
    const auto repository = wait(container.readFuture(roleAwareStorageRepositoryProvider));
    // Time is taken before the count below, so reading all the plays back is a check on the
    // library and not part of the figure.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (wait(repository->strategies().getAllStrategies()).size() != 1000)
        std::fprintf(stderr, "warning: the library does not hold 1000 plays\n");
    return ms;
}

// The reference side of the ratio: it goes straight to the box files with the raw key, without the
// service, the providers or the repository. Engine setup and adapter registration are inside the
// timed span, as the engine's construction is in appInitMs.
double openScanMs(const QString& documents, const QByteArray& key)
{
    QElapsedTimer timer;
    timer.start();
    box_store::BoxStore engine;
    const QString safe = documents + QStringLiteral("/velmora_data/safe");
    engine.init(documents + QStringLiteral("/velmora_data"));
    // Must precede the openBox calls, since the engine needs the adapters to turn stored records
    // into model values.
    ModelTypeAdapters::registerAdapters(engine);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(key);
    size_t values = 0;
    for (const QString& file : QDir(safe).entryList({ QStringLiteral("*.box") }, QDir::Files)) {
        // Dropping the four characters of ".box" turns a file name into the box name, which also
        // selects the value type for opening it.
        const QString name = file.chopped(4);
        const auto box = engine.openBox(name,
            { .path = safe,
                .encryptionCipher = cipher,
                .valueType = StorageRepository::valueTypeOf(name) });
        // Summing the sizes makes use of each map that was read, and a total of zero reveals a
        // wrong folder or an empty library.
        values += box->toMap().size();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (values == 0)
        std::fprintf(stderr, "warning: nothing read\n");
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup VELMORA_EXE BARE_WINDOW_EXE\n");
        return 2;
    }
    const QString velmora = QString::fromLocal8Bit(argv[1]);
    const QString bare = QString::fromLocal8Bit(argv[2]);

    QTemporaryDir home;
    const QString documents = home.path() + QStringLiteral("/Documents");
    QDir().mkpath(documents);
    const auto storage = std::make_shared<testing::EntryStorage>();
    prepareLibrary(documents, storage);
    // This has to follow prepareLibrary, which starts with empty storage; the initialisation there
    // is what leaves the key entry behind. The entry is Base64 text and the cipher takes the
    // decoded bytes.
    const QByteArray key = QByteArray::fromBase64(
        storage->entries.at(QString::fromLatin1(kDeviceSafeKeyEntry)).toLatin1());

    // (b) first: it needs no child processes.
    std::vector<double> init;
    std::vector<double> scan;
    // The two measurements alternate over the same files, so a slow spell of the machine tends to
    // touch both medians and not just one.
    for (int i = 0; i < 5; ++i) {
        init.push_back(appInitMs(documents, storage));
        scan.push_back(openScanMs(documents, key));
    }

    // (a) launches with their own HOME and XDG folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* sub : { "home", "data", "config", "runtime" })
        QDir().mkpath(home.path() + QLatin1Char('/') + QString::fromLatin1(sub));
    // The XDG rules require the runtime folder to be accessible to its owner alone, and Qt checks
    // this.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // HOME is the "home" subfolder, apart from the "Documents" folder that holds the 1000 plays.
    // Both programs get this same environment.
    env.insert(QStringLiteral("HOME"), home.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SUPABASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("bench"));
    env.insert(QStringLiteral("VELMORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    launchMs(velmora, env); // prepares the application's own library on the first start
    std::vector<double> app;
    std::vector<double> window;
    // Application and bare window take turns, so both medians come from the same stretch of time.
    for (int i = 0; i < 15; ++i) {
        app.push_back(launchMs(velmora, env));
        window.push_back(launchMs(bare, env));
    }
    const double appMs = median(app);
    // Medians are divided, not single runs: 300 ms against 150 ms prints 2.000, and a lower value
    // means a start closer to that of the bare window.
    std::printf("ratio cold_start_vs_bare_window %.3f\n", appMs / median(window));
    std::printf("ms cold_start_first_frame %.1f\n", appMs);
    std::printf("ratio app_init_vs_open_scan %.3f\n", median(init) / median(scan));
    return 0;
}
