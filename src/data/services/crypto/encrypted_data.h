#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace velmora {

// AES-256-GCM's sizes in bytes: the key, the nonce and the tag.
inline constexpr qsizetype kKeyBytes = 32;
inline constexpr qsizetype kNonceBytes = 12;
inline constexpr qsizetype kTagBytes = 16;

// The encrypted envelope of every AES-256-GCM value the system stores or sends. Version 1: the
// plaintext was encrypted unchanged; version 2: it was a zlib stream (level 9) before. An
// immutable value.
struct EncryptedData {
    QByteArray ciphertext;
    QByteArray nonce; // 12 bytes
    QByteArray tag; // 16 bytes
    QString algorithm = QStringLiteral("AES-256-GCM");
    int64_t version = 1;

    // {"ciphertext", "nonce", "tag" (standard base64), "algorithm", "version"}.
    nlohmann::ordered_json toJson() const;
    // Reads the map form; a missing algorithm or version reads as "AES-256-GCM" and 1 (the
    // team keys kept in secure storage have neither). Throws FormatError for another shape.
    static EncryptedData fromJson(const nlohmann::ordered_json& json);

    // The column form's first text: base64 of the ciphertext followed by the tag.
    QString packBase64() const;
    QString nonceBase64() const;
    // The column form back: the last 16 bytes of `packed` are the tag. The form carries no
    // version, so a row that may hold compressed payloads gives its own. Throws FormatError for
    // texts that are not base64, a nonce that is not 12 bytes or a pack shorter than a tag.
    static EncryptedData unpackBase64(
        const QString& packed, const QString& nonce, int64_t version = 1);

    // The share blob form: ciphertext, then the 12-byte nonce, then the 16-byte tag.
    QByteArray toShareBlob() const;
    // Throws FormatError for a blob shorter than nonce and tag.
    static EncryptedData fromShareBlob(const QByteArray& blob, int64_t version = 1);

    QString toString() const;
    friend bool operator==(const EncryptedData&, const EncryptedData&) = default;
};

} // namespace velmora
