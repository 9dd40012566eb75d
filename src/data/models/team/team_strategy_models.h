#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

enum class TeamStrategyStatus { active, archived, deleted };

template<> struct EnumInfo<TeamStrategyStatus> {
    static constexpr const char* typeName = "TeamStrategyStatus";
    static constexpr std::array<const char*, 3> names { "active", "archived", "deleted" };
};

// A play shared with a team, as its row and its local box carry it: ciphertext, the content
// key wrapped under the group key, and bookkeeping. The play itself is only had by decrypting.
class TeamStrategy {
public:
    struct Fields {
        QString id {};
        QString teamId {};
        std::optional<QString> strategyId {}; // the sharer's play id without "strategy_"
        QString wrappedDek {}; // base64 of ciphertext and tag
        QString dekWrapNonce {};
        int64_t gskVersion = 1;
        QString encryptedData {}; // base64 of ciphertext and tag
        QString dataNonce {};
        QString contentChecksum {}; // SHA-256 of the plain payload, lower-case hex
        std::optional<QString> sharedBy {};
        DateTime sharedAt {};
        TeamStrategyStatus status = TeamStrategyStatus::active;
        std::optional<DateTime> updatedAt {};
        std::optional<QString> updatedBy {};
        std::optional<QString> folderId {}; // none: top level

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        CopyArg<QString> folderId {};
    };

    TeamStrategy() = default;
    explicit TeamStrategy(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& teamId() const { return m.teamId; }
    const std::optional<QString>& strategyId() const { return m.strategyId; }
    const QString& wrappedDek() const { return m.wrappedDek; }
    const QString& dekWrapNonce() const { return m.dekWrapNonce; }
    int64_t gskVersion() const { return m.gskVersion; }
    const QString& encryptedData() const { return m.encryptedData; }
    const QString& dataNonce() const { return m.dataNonce; }
    const QString& contentChecksum() const { return m.contentChecksum; }
    const std::optional<QString>& sharedBy() const { return m.sharedBy; }
    const DateTime& sharedAt() const { return m.sharedAt; }
    TeamStrategyStatus status() const { return m.status; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }
    const std::optional<QString>& updatedBy() const { return m.updatedBy; }
    const std::optional<QString>& folderId() const { return m.folderId; }
    const Fields& fields() const { return m; }

    TeamStrategy copyWith(const Changes& changes) const;

    // A row of "team_strategies". FormatError on a required column that is absent or of another
    // kind, ArgumentError from pgByteaToBase64 for a byte column that is none.
    static TeamStrategy fromSupabase(const Json& row);
    // Written only.
    Json toJson() const;

    friend bool operator==(const TeamStrategy&, const TeamStrategy&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
