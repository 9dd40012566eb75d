#pragma once

#include <QByteArray>

#include <optional>

namespace velmora::sealed_file {

// The secure storage's data file sealed with AES-256-GCM under a 32-byte key:
// "VMSS" 0x01, a 12-byte nonce, the cipher text, a 16-byte tag; the first five bytes are also
// the authenticated data. A plain data file is JSON and so never starts with these bytes.
bool isSealed(const QByteArray& bytes);
// Throws StateError when the cipher fails (never for a good key).
QByteArray seal(const QByteArray& plain, const QByteArray& key);
// The plain bytes, or none when the bytes are not sealed under `key` or were changed.
std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& key);

} // namespace velmora::sealed_file
