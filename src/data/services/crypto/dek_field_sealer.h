#pragma once

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class KeyManager;

// A small value sealed with the DEK: the column form (base64 of ciphertext then tag; base64
// of the nonce), never compressed. The bound context text is not stored.
struct DekSealedField {
    QString ciphertext;
    QString nonce;
    friend bool operator==(const DekSealedField&, const DekSealedField&) = default;
};

// Seals and opens small values with the signed-in user's DEK, optionally bound to a context
// text that authenticates the value without being stored (an empty text is none). Stateless;
// catches nothing. UI thread.
class DekFieldSealer {
public:
    explicit DekFieldSealer(std::shared_ptr<KeyManager> keys);

    Task<DekSealedField> seal(QByteArray value, std::optional<QString> boundTo = {}) const;
    // FormatError "Sealed field shorter than its tag" for a ciphertext under 16 bytes.
    Task<QByteArray> open(DekSealedField field, std::optional<QString> boundTo = {}) const;
    Task<DekSealedField> sealText(QString text, std::optional<QString> boundTo = {}) const;
    // FormatError for bytes that are not UTF-8.
    Task<QString> openText(DekSealedField field, std::optional<QString> boundTo = {}) const;

private:
    std::shared_ptr<KeyManager> m_keys;
};

} // namespace velmora
