#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <string>

namespace velmora {

// Strict UTF-8 for bytes from outside: overlong forms, surrogates, code points above U+10FFFF,
// stray continuation bytes and a sequence cut off at the end all fail with FormatError
// "Invalid UTF-8 at offset <n>", n being `baseOffset` plus the index of the sequence's first
// byte (so a reader can name the offset in its whole payload).
QString decodeUtf8Strict(QByteArrayView bytes, int64_t baseOffset = 0);

// The UTF-8 bytes of `text` as QString::toStdString gives them, in one allocation when the text
// is ASCII (ids, names and dates nearly always are).
std::string utf8String(const QString& text);

} // namespace velmora
