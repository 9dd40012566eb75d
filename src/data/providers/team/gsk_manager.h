#pragma once

#include "core/async/task.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

struct GskRotationOutcome;
class Team;

// The group key held in memory and the team it belongs to; version 0 when none is held.
struct GskState {
    QString teamId;
    std::optional<QByteArray> gsk;
    int64_t gskVersion = 0;

    friend bool operator==(const GskState&, const GskState&) = default;
};

// The one source of the current team's group key for every holder that reads or writes team
// content. In order: the key held, the secure-store cache, the cloud backup of the user's team
// keys, the member's own envelope. A key held for another team counts as none; a key that is
// dropped is wiped, and one a newer version replaced stays in memory (a few, for the next
// rotation) until the team or the user changes. Rebuilt empty when the signed-in user changes.
// Kept; UI thread.
class GskManager : public state::Notifier<GskState> {
public:
    // Replaced keys kept for the next rotation.
    static constexpr std::size_t kReplacedKept = 4;

    GskState build() override;

    // Never fails: none when no step gives a key. With `minVersion`, a key at least that new
    // is looked for; an older cached one is still given when nothing newer exists.
    Task<std::optional<QByteArray>> ensureGsk(
        QString teamId, std::optional<int64_t> minVersion = std::nullopt);
    void clearGsk();

    // Seals new team content with the key of the team's current version as the backend holds
    // it (`knownVersion`, the loaded team's, when the backend does not answer), never with an
    // older one: `write` gets that key and its version. When the backend refuses the write as
    // sealed under a stale version (another device rotated meanwhile), the current key is
    // loaded and `write` runs once more. False, without writing, when this device cannot
    // obtain a key that new; the write's own failures pass unchanged.
    Task<bool> writeSealed(QString teamId, int64_t knownVersion,
        std::function<Task<void>(QByteArray gsk, int64_t version)> write);
    // Whether a failure is the backend's refusal of a row sealed under an old key version.
    static bool isStaleKeyRefusal(const std::exception_ptr& failure);
    // The key to seal new team content with: the team's current version (at least
    // `knownVersion`) and that key; none when this device cannot obtain a key that new.
    Task<std::optional<std::pair<QByteArray, int64_t>>> sealingKey(
        QString teamId, int64_t knownVersion);

    // A rotation of the team's key; the new key is cached and held. The rotation's failure
    // passes unchanged and nothing is kept; a caching failure passes after the backend moved
    // on (the device's own envelope still gives the key).
    Task<GskRotationOutcome> rotate(Team team, QByteArray currentGsk, int64_t currentVersion);
    // Re-keys a team the backend marked as waiting, when this device holds the key of exactly
    // the team's version; a refused rotation leaves the mark for a later try. The items the
    // rotation could not carry over to the new key (0 when none ran).
    Task<int64_t> completePendingRekey(Team team);

private:
    // The held key of `teamId` when its version is at least `version`.
    std::optional<QByteArray> heldAtLeast(const QString& teamId, int64_t version) const;
    Task<void> restoreFromCloud();
    Task<std::optional<QByteArray>> unwrapFromEnvelope(
        QString teamId, std::optional<int64_t> minVersion);
    Task<void> persist(QString teamId, QByteArray gsk, int64_t version);
    void hold(QString teamId, QByteArray gsk, int64_t version);
    void wipeReplaced();

    // Keys of the current team that a newer one replaced in this process, newest first: rows a
    // device wrote under one of them are re-keyed by the next rotation.
    std::vector<QByteArray> m_replaced;
    QString m_replacedTeam;
    // Teams whose rotation this device runs now.
    std::vector<QString> m_rotating;
};

extern const state::NotifierProvider<GskManager> gskManagerProvider;

// Whether a failure, or the cause it carries, says `marker`: the backend's refusals are known by
// their text.
bool failureMentions(const std::exception_ptr& failure, QLatin1String marker);

// Seals a row (`sealing`, already under way) and hands it to `send`: the step a writer gives
// GskManager::writeSealed.
Task<void> sendSealedRow(Task<nlohmann::ordered_json> sealing,
    std::function<Task<void>(nlohmann::ordered_json row)> send);

} // namespace velmora
