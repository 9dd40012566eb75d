#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

namespace velmora {

// The most that a reader of deflated outside bytes (links, QR codes, downloads) inflates. An
// honest strategy link holds at most 3000 compressed bytes, which never inflate near this.
inline constexpr std::size_t kMaxInflatedBytes = 4 * 1024 * 1024;

// A zlib stream (RFC 1950) of `data` at the given level (0 to 9).
QByteArray deflateZlib(QByteArrayView data, int level = 9);

// The bytes of the zlib stream `stream`, inflated into an output that never grows beyond
// `maxBytes`. Throws FormatError "Inflated payload exceeds <maxBytes> bytes" as soon as the
// output would pass the cap (without inflating the rest), and FormatError for a broken or
// truncated stream. Bytes behind the end of the stream are ignored. Thread-safe.
QByteArray inflateZlibCapped(QByteArrayView stream, std::size_t maxBytes = kMaxInflatedBytes);

// A gzip stream (RFC 1952, no file name, modification time 0) of `data` at the given level.
QByteArray deflateGzip(QByteArrayView data, int level = 6);

// The same as inflateZlibCapped, for a gzip stream.
QByteArray inflateGzipCapped(QByteArrayView stream, std::size_t maxBytes = kMaxInflatedBytes);

} // namespace velmora
