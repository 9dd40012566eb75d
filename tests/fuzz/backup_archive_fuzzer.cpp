// Arbitrary bytes as a backup file: opening and reading every entry, plain or sealed, may fail
// only with the backup failures. Sealed inputs are unlocked with the seeds' password; costs
// beyond the seeds' own are left locked so that one input cannot stall the run.

#include "data/models/backup/backup_exceptions.h"
#include "data/services/backup/backup_archive.h"
#include "data/services/backup/backup_cipher.h"
#include "data/services/crypto/crypto_service.h"

#include "core/async/microtask_queue.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

using namespace velmora;

namespace {

std::unique_ptr<BackupCipher> unlocked(const BackupSeal& seal)
{
    if (seal.memoryKiB > 1024 || seal.iterations > 2)
        return nullptr;
    static const auto crypto = std::make_shared<const CryptoService>();
    Task<std::unique_ptr<BackupCipher>> task
        = BackupCipher::unlock(QStringLiteral("fuzz-password"), seal, crypto);
    QEventLoop loop;
    task.then([&loop](const auto&) { loop.quit(); });
    if (!task.isReady())
        loop.exec();
    drainMicrotasks();
    try {
        return std::move(const_cast<std::unique_ptr<BackupCipher>&>(task.result()));
    } catch (const BackupException&) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_backup_archive";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    std::unique_ptr<BackupReader> reader;
    try {
        reader = BackupReader::open(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const BackupFormatException&) {
        return 0;
    }
    std::unique_ptr<BackupCipher> cipher;
    if (const auto& seal = reader->manifest().seal())
        cipher = unlocked(*seal);
    for (const BackupEntry& entry : reader->entries()) {
        try {
            reader->read(entry, cipher.get());
        } catch (const BackupFormatException&) {
        }
    }
    return 0;
}
