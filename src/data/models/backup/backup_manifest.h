#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace velmora {

// The kinds of item in a backup, in archive order: entries are written, sorted on reading and
// restored in this order.
enum class BackupKind { strategyFolder, templateFolder, strategy, template_, plan };

inline constexpr std::array<BackupKind, 5> kBackupKinds { BackupKind::strategyFolder,
    BackupKind::templateFolder, BackupKind::strategy, BackupKind::template_, BackupKind::plan };

// The folder of a kind's entries inside the archive ("folders/strategies", ...).
QString backupKindFolder(BackupKind kind);
// "BackupKind.strategyFolder", ...
QString backupKindName(BackupKind kind);

struct BackupCounts {
    int64_t strategies = 0;
    int64_t templates = 0;
    int64_t strategyFolders = 0;
    int64_t templateFolders = 0;
    int64_t plans = 0;

    int64_t total() const
    {
        return strategies + templates + strategyFolders + templateFolders + plans;
    }
    // The count of one kind, to read or to raise.
    int64_t& of(BackupKind kind);
    QString toString() const;
    friend bool operator==(const BackupCounts&, const BackupCounts&) = default;
};

// How a sealed archive's key is derived and checked; see BackupCipher.
struct BackupSeal {
    QString kdf = QStringLiteral("argon2id");
    int64_t memoryKiB = 0;
    int64_t iterations = 0;
    int64_t parallelism = 0;
    QString salt {}; // standard Base64 with padding
    QString check {}; // standard Base64 of the sealed check value

    Json toJson() const;
    friend bool operator==(const BackupSeal&, const BackupSeal&) = default;
};

// The content of "manifest.json". An immutable value.
class BackupManifest {
public:
    struct Fields {
        QString version = QStringLiteral("2.0");
        DateTime createdAt {};
        QString appVersion = QStringLiteral("0.0.0");
        BackupCounts counts {};
        std::optional<BackupSeal> seal {};
        OrderedMap<QString, QString> checksums {}; // entry path -> lower-case hex SHA-256
        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> version {};
        std::optional<DateTime> createdAt {};
        std::optional<QString> appVersion {};
        std::optional<BackupCounts> counts {};
        std::optional<std::optional<BackupSeal>> seal {};
        std::optional<OrderedMap<QString, QString>> checksums {};
    };

    BackupManifest() = default;
    explicit BackupManifest(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& version() const { return m.version; }
    const DateTime& createdAt() const { return m.createdAt; }
    const QString& appVersion() const { return m.appVersion; }
    const BackupCounts& counts() const { return m.counts; }
    const std::optional<BackupSeal>& seal() const { return m.seal; }
    const OrderedMap<QString, QString>& checksums() const { return m.checksums; }
    bool isSealed() const { return m.seal.has_value(); }
    // The integer before the first "." of the version; 0 when that part is not one.
    int64_t major() const;

    BackupManifest copyWith(const Changes& changes) const;

    // The manifest's keys in their fixed order, "isEncrypted" last.
    Json toJson() const;
    // Reads the map with the defaults of older writers. Throws BackupFormatException
    // (notABackup) for a map that is not a manifest.
    static BackupManifest fromJson(const Json& json);

    friend bool operator==(const BackupManifest&, const BackupManifest&) = default;

private:
    Fields m;
};

} // namespace velmora
