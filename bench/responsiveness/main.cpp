// How long the window's thread goes without turning its event loop while long work runs: a 1 ms
// timer on that thread records the longest gap between two of its turns while
//   export:  StrategyVideoExporter::exportVideo of a 60 s play (100 objects, 61 keyframes of
//            1000 ms) to MP4 at 720 x 1280;
//   backup:  BackupService::create of a 2,000-play library (30 objects, 20 keyframes each, 40
//            folders of each kind, 20 plans) with a password;
//   restore: BackupService::restore of that archive into an empty library;
//   pick:    readBackupFile of a 1 GiB file.
// Each job runs five times; prints the median of each job's longest gaps as
//   "ms ui_gap_export_max x", "ms ui_gap_backup_max x", "ms ui_gap_restore_max x" and
//   "ms ui_gap_pick_max x" (each at most 50). "--quick" runs smaller jobs once. Job names as
// arguments ("backup restore") run only those jobs (a restore also makes the backups it restores).

#include "../backup/library.h"
#include "../support/median_time.h"
#include "../video_export/bench_play.h"

#include "presentation/dialogs/restore/restore_dialog.h"
#include "presentation/services/export/strategy_video_exporter.h"

#include "core/async/sliced_pause.h"
#include "core/platform/allocator_tuning.h"
#include "data/services/backup/backup_service.h"
#include "data/services/backup/storage_backup_library.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/export/share_video_encoder.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;
using bench::wait;

namespace {

// The longest gap between two turns of the event loop while `job` runs to its end.
template<typename T> double longestGap(const std::function<Task<T>()>& job)
{
    QElapsedTimer clock;
    double longest = 0;
    qint64 last = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
    });
    clock.start();
    beat.start();
    wait(job());
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, double(now - last) / 1e6);
    beat.stop();
    return longest;
}

std::shared_ptr<BackupService> serviceOver(const bench::Library& library)
{
    BackupService::Options options;
    options.kdf = { .memoryKiB = 1024, .iterations = 1, .parallelism = 1 };
    return std::make_shared<BackupService>(std::make_shared<StorageBackupLibrary>(library.storage,
                                               library.plans, std::nullopt, slicedPause()),
        std::make_shared<CryptoService>(), options);
}

void report(const char* name, const std::vector<double>& gaps)
{
    std::printf("ms %s %.1f\n", name, bench::median(gaps));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does: the backup's gap depends on it.
    tuneAllocatorForSteadyFrames();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool quick = false;
    QSet<QByteArray> jobs;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--quick")
            quick = true;
        else
            jobs.insert(QByteArray(argv[i]));
    }
    const auto runs = [&jobs](const char* job) { return jobs.isEmpty() || jobs.contains(job); };
    const int rounds = quick ? 1 : 5;
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    const QString password = QStringLiteral("bench password");

    if (runs("export")) {
        std::vector<double> exportGaps;
        if (const std::optional<QString> h264 = wait(FfmpegVideoEncoder::probe())) {
            QTemporaryDir temp;
            const QString folder = temp.path();
            const StrategyVideoExporter exporter(
                [h264] { return ShareVideoEncoder::create(h264); }, [folder] { return folder; });
            Strategy play = bench::videoBenchPlay(61);
            if (quick) {
                std::vector<TimelineFrame> frames = play.frames();
                frames.resize(6);
                play = play.copyWith({ .frames = frames });
            }
            for (int run = 0; run < rounds; ++run)
                exportGaps.push_back(longestGap<QString>([&] {
                    return exporter.exportVideo(
                        QStringLiteral("main"), [](double) {}, ExportVideoOptions {},
                        ExportStamp {}, play);
                }));
            report("ui_gap_export_max", exportGaps);
        } else {
            std::fprintf(stderr, "no H.264 encoder in this ffmpeg: the export is not measured\n");
        }
    }
    if (runs("backup") || runs("restore")) {
        bench::Library source;
        bench::seed(
            source, { .plays = quick ? 200 : 2000, .templates = 0, .folders = 40, .plans = 20 });
        const auto backups = serviceOver(source);
        std::vector<double> backupGaps, restoreGaps;
        QByteArray archive;
        for (int run = 0; run < rounds; ++run) {
            backupGaps.push_back(longestGap<BackupFile>([&]() -> Task<BackupFile> {
                Task<BackupFile> making = backups->create({}, {}, password);
                BackupFile file = co_await making;
                archive = file.bytes;
                co_return file;
            }));
        }
        report("ui_gap_backup_max", backupGaps);
        for (int run = 0; run < (runs("restore") ? rounds : 0); ++run) {
            bench::Library target;
            const auto restorer = serviceOver(target);
            restoreGaps.push_back(longestGap<RestoreReport>([&] {
                return restorer->restore(archive, QStringLiteral(" (Restored)"), {}, password);
            }));
        }
        if (runs("restore"))
            report("ui_gap_restore_max", restoreGaps);
    }
    if (runs("pick")) {
        QTemporaryDir pickFolder;
        const QString path = pickFolder.path() + QStringLiteral("/velmora_backup_large.zip");
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.resize(qint64(quick ? 64 : 1024) * 1024 * 1024);
        }
        std::vector<double> pickGaps;
        for (int run = 0; run < rounds; ++run)
            pickGaps.push_back(longestGap<PickedBackupFile>([&] { return readBackupFile(path); }));
        report("ui_gap_pick_max", pickGaps);
    }
    return 0;
}
