#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velmora {

// Base64url (RFC 4648 section 5: "-" and "_"), with "=" padding.
QString toBase64UrlPadded(QByteArrayView bytes);

// The bytes of base64url text, with or without its "=" padding. Anything else (the standard
// alphabet's "+" and "/", white space, padding in the middle or of the wrong length, a length
// no encoder gives) throws FormatError "Invalid base64url data at offset <n>" or
// "Invalid base64url length: <n>".
QByteArray fromBase64Url(QStringView text);

} // namespace velmora
