// Backup and restore against their floors, on a real library over box files: 500 plays (30
// objects, 20 keyframes), 50 templates, 40 folders of each kind three deep and 20 plans; both
// sides derive one Argon2id key at (1024 KiB, 1 pass, 1 lane).
//   backup:  BackupService::create (all kinds, a password) against the same records read
//            through the same repositories, their JSON texts sealed (zlib 9, AES-256-GCM, path as
//            associated data) and stored in a libzip archive with a deflated manifest.
//   restore: BackupService::restore into an empty library against libzip reads, AES-GCM opens,
//            inflating, JSON decoding and the same stores into another empty library.
// Measured and floor alternate three times; prints the medians and
// "ratio backup_vs_zip_aes x" (target at most 1.25) and "ratio restore_vs_unzip_aes x" (1.3).

#include "../support/median_time.h"
#include "library.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/id_utils.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backup/backup_archive.h"
#include "data/services/backup/backup_service.h"
#include "data/services/backup/storage_backup_library.h"
#include "data/services/crypto/crypto_service.h"

#include "support/zip_of.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;
using bench::Library;
using bench::wait;

namespace {

// "--quick" divides the counts by ten, to see that the program runs.
int gDivisor = 1;

// Both floors repeat these costs as literals in their deriveKeyWithSalt calls. Change all three
// places together, or the two sides no longer do equal work and floorRestore derives a key that
// does not open the archive.
const BackupKdf kKdf { .memoryKiB = 1024, .iterations = 1, .parallelism = 1 };
const QString kPassword = QStringLiteral("bench password");

// The service shares the library's repositories through their pointers, so it reads and writes the
// same records the floors reach directly.
std::shared_ptr<BackupService> serviceOver(const Library& library)
{
    BackupService::Options options;
    options.kdf = kKdf;
    return std::make_shared<BackupService>(
        std::make_shared<StorageBackupLibrary>(library.storage, library.plans, std::nullopt),
        std::make_shared<CryptoService>(), options);
}

struct Entry {
    QString path;
    QByteArray bytes;
};

// Lays an entry out as nonce, ciphertext, tag, the order floorRestore cuts apart again. The path
// is authenticated along with the text, so an entry opens only under the path it was sealed with.
QByteArray sealText(
    const CryptoService& crypto, const QByteArray& key, const QString& path, const QByteArray& text)
{
    const EncryptedData sealed = crypto.encryptNow(text, key, true, path.toUtf8());
    return sealed.nonce + sealed.ciphertext + sealed.tag;
}

// The same records read, sealed and zipped without the service.
QByteArray floorBackup(const Library& library)
{
    const CryptoService crypto;
    // This salt is not written to the manifest below, so the floor's archive serves for timing
    // only; floorRestore works on the archive the service made.
    const QByteArray salt = crypto.generateSecureRandom(16);
    const QByteArray key = wait(crypto.deriveKeyWithSalt(kPassword, salt, 1, 1024, 1));
    std::vector<std::tuple<QString, QByteArray, bool>> entries;
    // One path string is both the entry name and the associated data. The false marks the entry as
    // stored: sealed bytes look random, so deflating them would cost time and gain nothing.
    const auto add = [&](const QString& folder, const QString& id, const Json& json) {
        const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".sealed");
        entries.emplace_back(
            path, sealText(crypto, key, path, QByteArray::fromStdString(dumpJson(json))), false);
    };
    for (const auto& item : wait(library.storage->strategyFolders().getAllGroups()))
        add(QStringLiteral("folders/strategies"), item.id(), item.toJson());
    for (const auto& item : wait(library.storage->templateGroups().getAllGroups()))
        add(QStringLiteral("folders/templates"), item.id(), item.toJson());
    for (const auto& item : wait(library.storage->strategies().getAllStrategies()))
        add(QStringLiteral("strategies"), item.id(), item.toJson());
    for (const auto& item : wait(library.storage->strategies().getAllTemplates()))
        add(QStringLiteral("templates"), item.id(), item.toJson());
    for (const auto& item : wait(library.plans->getPlans(QStringLiteral("local"))))
        add(QStringLiteral("plans"), item.id(), item.toJson());
    // Hashes the sealed bytes, not the plain JSON. This runs before the manifest joins the
    // entries, so the manifest does not list itself.
    Json checksums = Json::object();
    for (const auto& [path, bytes, deflated] : entries)
        checksums[path.toStdString()] = CryptoService::sha256Hash(bytes).toHex().toStdString();
    const Json manifest = { { "version", "2.0" }, { "checksums", checksums } };
    entries.emplace_back(
        QStringLiteral("manifest.json"), QByteArray::fromStdString(dumpJson(manifest)), true);
    return testing::zipOf(entries);
}

// Reads every entry of `archive` by hand and stores the records into `library`.
void floorRestore(const QByteArray& archive, const BackupSeal& seal, Library& library)
{
    const CryptoService crypto;
    // Only the salt comes from the seal; the costs must equal those in kKdf.
    const QByteArray key = wait(crypto.deriveKeyWithSalt(
        kPassword, QByteArray::fromBase64(seal.salt.toLatin1()), 1, 1024, 1));
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it reads straight from archive, which must
    // therefore stay unchanged until the zip is discarded. Once opened, the zip owns the source,
    // so the source is not freed separately.
    zip_source_t* source = zip_source_buffer_create(
        archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        const QString path = QString::fromUtf8(stat.name);
        // Skips the manifest, which is not sealed.
        if (!path.endsWith(QStringLiteral(".sealed")))
            continue;
        QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        EncryptedData sealed;
        // Undoes the layout of sealText: 12 bytes of nonce and 16 of tag make the 28 subtracted
        // below. A 128-byte entry gives a 100-byte ciphertext starting at offset 12.
        sealed.nonce = bytes.first(12);
        sealed.tag = bytes.last(16);
        sealed.ciphertext = bytes.sliced(12, bytes.size() - 28);
        sealed.version = 2;
        const QByteArray text = crypto.decryptNow(sealed, key, path.toUtf8());
        const Json json = parseJson(std::string_view(text.constData(), text.size()));
        // The last branch takes plays and templates alike, since both are stored through
        // createStrategy, just as seed does. Any other sealed entry with an unlisted prefix would
        // land there too.
        if (path.startsWith(QStringLiteral("folders/strategies/")))
            wait(library.storage->strategyFolders().createGroup(StrategyGroup::fromJson(json)));
        else if (path.startsWith(QStringLiteral("folders/templates/")))
            wait(library.storage->templateGroups().createGroup(TemplateGroup::fromJson(json)));
        else if (path.startsWith(QStringLiteral("plans/")))
            wait(library.plans->cachePlan(PersonalPlan::fromJson(json)));
        else
            wait(library.storage->strategies().createStrategy(*Strategy::tryFromJson(json)));
    }
    // Closes the read-only archive without writing anything and releases its source.
    zip_discard(zip);
}

// Returns wall-clock milliseconds: 2,500,000 ns gives 2.5. Asynchronous work has to be waited for
// inside the callable, or only its start would be measured.
template<typename Work> double timed(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the first Library, whose constructor may already run an event loop.
    QCoreApplication application(argc, argv);
    // The switch is recognised only as the first argument.
    if (argc > 1 && QByteArray(argv[1]) == "--quick")
        gDivisor = 10;
    Library source;
    bench::seed(source,
        { .plays = 500 / gDivisor,
            .templates = 50 / gDivisor,
            .folders = 40 / gDivisor,
            .plans = 20 / gDivisor });
    const auto backups = serviceOver(source);
    std::vector<double> backupTimes, zipTimes, restoreTimes, unzipTimes;
    QByteArray archive;
    for (int round = 0; round < 3; ++round) {
        // The archive is kept from the timed run and feeds both restore sides of this round, so
        // they work on identical bytes.
        backupTimes.push_back(
            timed([&] { archive = wait(backups->create({}, {}, kPassword)).bytes; }));
        zipTimes.push_back(timed([&] { floorBackup(source); }));
        // Read outside the timing: the floor is handed its salt and does not pay for parsing the
        // manifest.
        const BackupSeal seal = *BackupReader::open(archive)->manifest().seal();
        // A new library for each round, built before the timer starts. Restoring into one that
        // already held the records would be different work from filling an empty one.
        Library target;
        const auto restorer = serviceOver(target);
        restoreTimes.push_back(timed([&] {
            const RestoreReport report
                = wait(restorer->restore(archive, QStringLiteral(" (Restored)"), {}, kPassword));
            // 500 plays, 50 templates, 40 folders of each of two kinds and 20 plans make 650. With
            // the divisor 10 it is 50 + 5 + 8 + 2 = 65. A mismatch prints a warning but does not
            // stop the run.
            if (report.restored.total() != 650 / gDivisor)
                std::fprintf(stderr, "warning: %lld records restored\n",
                    static_cast<long long>(report.restored.total()));
        }));
        // The floor gets its own empty library, so it does not meet the records just restored into
        // target.
        Library floorTarget;
        unzipTimes.push_back(timed([&] { floorRestore(archive, seal, floorTarget); }));
    }
    const double backup = bench::median(backupTimes);
    const double zip = bench::median(zipTimes);
    const double restore = bench::median(restoreTimes);
    const double unzip = bench::median(unzipTimes);
    std::printf("ms backup %.1f\nms zip_aes %.1f\nms restore %.1f\nms unzip_aes %.1f\n", backup,
        zip, restore, unzip);
    // Above 1 the service is slower than its floor: 120 ms against 100 ms prints 1.20. The targets
    // are not checked here, and the exit code is 0 whatever the ratios are.
    std::printf("ratio backup_vs_zip_aes %.2f\n", backup / zip);
    std::printf("ratio restore_vs_unzip_aes %.2f\n", restore / unzip);
    return 0;
}
