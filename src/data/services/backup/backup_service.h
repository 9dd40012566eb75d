#pragma once

#include "data/models/backup/backup_contents.h"
#include "data/services/backup/backup_cipher.h"
#include "data/services/backup/restore_planner.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class BackupLibrary;
class CryptoService;

using BackupProgressCallback = std::function<void(const BackupProgress&)>;

// Makes backups of the library and restores them by adding what is missing. The archive is
// built and read in memory; packing, reading and the key derivation run on workers, so the window
// keeps answering. UI thread.
class BackupService {
public:
    struct Options {
        BackupKdf kdf {};
        RestoreIds ids = RestoreIds::standard();
        std::function<DateTime()> clock = &DateTime::nowUtc;
        BackupKeyDeriver derive {}; // none: the crypto service's Argon2id
        // Packing and reading on the thread pool, delivered through the event loop, and pauses
        // for the window while records are stored; false runs the same slices inline without
        // pauses (tests that settle by draining microtasks only).
        bool offThread = true;
    };

    BackupService(std::shared_ptr<BackupLibrary> library,
        std::shared_ptr<const CryptoService> crypto, Options options);
    BackupService(
        std::shared_ptr<BackupLibrary> library, std::shared_ptr<const CryptoService> crypto);

    // The chosen kinds as one archive, sealed when a password is given. ArgumentError for an
    // empty password; BackupNothingToSaveException when the kinds hold nothing (before any
    // derivation); storage and crypto failures pass through. Progress is reported before each
    // step: gather, deriveKey (sealed only), then pack for each record.
    Task<BackupFile> create(BackupSelection selection, BackupProgressCallback progress,
        std::optional<QString> password);

    // Adds what the archive holds and the library lacks. BackupFormatException when the file
    // cannot be opened, BackupPasswordException for a missing or wrong password; a damaged
    // entry or a record that cannot be stored is skipped and reported. Progress: deriveKey
    // (sealed only), read for each entry, restore for each record added.
    Task<RestoreReport> restore(QByteArray bytes, QString copySuffix,
        BackupProgressCallback progress, std::optional<QString> password);

    // "velmora_backup_YYYYMMDD_HHMMSS.zip" of the moment in local time.
    static QString fileNameFor(const DateTime& at);

private:
    Task<BackupContents> readAll(std::unique_ptr<class BackupReader> reader,
        BackupProgressCallback progress, std::optional<QString> password,
        std::vector<SkippedItem>& skipped);
    Task<BackupCounts> apply(
        RestorePlan plan, BackupProgressCallback progress, std::vector<SkippedItem>& skipped);

    std::shared_ptr<BackupLibrary> m_library;
    std::shared_ptr<const CryptoService> m_crypto;
    Options m_options;
};

} // namespace velmora
