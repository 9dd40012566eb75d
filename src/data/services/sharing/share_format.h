#pragma once

#include "data/models/strategy.h"

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora::share_format {

// The encrypted blobs of a live link: ciphertext, the 12-byte nonce, the 16-byte tag.
constexpr qsizetype kNonceBytes = 12;
constexpr qsizetype kTagBytes = 16;
constexpr qsizetype kBlobOverhead = kNonceBytes + kTagBytes;

// The nonce bytes of a blob (from length - 28 up to length - 16); FormatError for a blob shorter
// than 28 bytes.
QByteArray nonceOf(const QByteArray& blob);

// The share content document, compact UTF-8 JSON: {"strategy": <play>} followed by
// "shareName" only when there is a name.
QByteArray contentDocument(const Strategy& strategy, const std::optional<QString>& shareName);

struct ShareContent {
    Strategy strategy;
    std::optional<QString> shareName;
};
// Reads a content document; an object without "strategy" is a bare play with no name.
// FormatError (or the play reader's error) for anything that is not such a document.
ShareContent readContentDocument(const QByteArray& utf8);

// A blob column in any of the forms the backend hands out: base64 text, the database's "\x" hex
// text of that base64 text's bytes, or a list of byte values. FormatError otherwise, also
// "Unexpected bytes type: <type>" for a value of another kind.
QByteArray columnBytes(const Json& value);

// Lower-case SHA-256 hex of the UTF-8 bytes of the content blob's base64 text.
QString checksumOf(const QString& contentBase64);

// "https://" + web domain + "/open?s=" + share id + "#" + key text, neither escaped.
QString shareUrl(const QString& shareId, const QString& keyText);

} // namespace velmora::share_format
