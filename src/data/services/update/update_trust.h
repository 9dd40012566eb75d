#pragma once

#include "core/ordered_map.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// The pinned feed keys: key id to an Ed25519 public key in standard Base64. Empty means that
// self-update is not configured in this build.
class UpdateTrust {
public:
    UpdateTrust() = default;
    explicit UpdateTrust(OrderedMap<QString, QString> keys);

    // The build's pinned keys (the setting VELMORA_UPDATE_KEYS, "id:base64" entries separated by
    // commas or spaces; malformed entries are left out).
    static UpdateTrust builtIn();
    static OrderedMap<QString, QString> parseKeyList(const QString& setting);

    const OrderedMap<QString, QString>& keys() const { return m_keys; }
    bool isConfigured() const { return m_keys.size() > 0; }

    // The id of the first pinned key whose signature `signature` (Base64 text) of the exact
    // `bytes` verifies; none otherwise. Never throws.
    std::optional<QString> verifyAny(const QByteArray& bytes, const QString& signature) const;

private:
    OrderedMap<QString, QString> m_keys;
};

// Ed25519 through OpenSSL. The release tooling and the tests sign; the application only
// verifies.
struct Ed25519KeyPair {
    QByteArray privateKey; // 32 raw bytes
    QByteArray publicKey; // 32 raw bytes
};
Ed25519KeyPair generateEd25519KeyPair();
// Throws StateError when the key is not a 32-byte private key.
QByteArray signEd25519(const QByteArray& privateKey, const QByteArray& bytes);
QByteArray ed25519PublicKeyOf(const QByteArray& privateKey);
bool verifyEd25519(
    const QByteArray& publicKey, const QByteArray& bytes, const QByteArray& signature);

} // namespace velmora
