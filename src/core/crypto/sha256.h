#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

namespace velmora {

// SHA-256 of the bytes, as 64 lower-case hexadecimal digits. Never fails. Any thread.
QString sha256Hex(std::string_view bytes);
QString sha256Hex(const QByteArray& bytes);
// The 32 raw bytes of the digest.
QByteArray sha256(QByteArrayView bytes);

} // namespace velmora
