/*
 * Deflates and inflates zlib and gzip streams held in memory. Both deflaters allocate zlib's
 * worst-case size up front, finish in one call and then shrink the buffer. Both inflaters share
 * one loop that grows its output chunk by chunk up to the caller's cap. Failures surface as
 * FormatError, after the stream state has been released.
 */
#include "core/compression.h"

#include "core/platform_errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

QString zlibText(const z_stream& stream, int status)
{
    if (stream.msg)
        return QString::fromLatin1(stream.msg);
    return QStringLiteral("zlib status ") + QString::number(status);
}

} // namespace

QByteArray deflateZlib(QByteArrayView data, int level)
{
    // Passed to compress2 as the capacity of the buffer and overwritten with the number of bytes
    // written.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
        reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
    if (status != Z_OK)
        throw FormatError(QStringLiteral("Deflate failed: zlib status ") + QString::number(status));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

namespace {

// windowBits 15 reads a zlib stream, 31 a gzip stream.
QByteArray inflateCapped(QByteArrayView stream, std::size_t maxBytes, int windowBits)
{
    // Zeroed fields make zlib use its default allocators and start without input.
    z_stream z {};
    if (inflateInit2(&z, windowBits) != Z_OK)
        throw FormatError(QStringLiteral("Inflate could not start"));
    // Never more than the cap plus one chunk is held, so a bomb fails within the cap.
    constexpr std::size_t chunk = 16 * 1024;
    QByteArray out;
    z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(stream.data()));
    z.avail_in = static_cast<uInt>(std::min<qsizetype>(
        stream.size(), static_cast<qsizetype>(std::numeric_limits<uInt>::max())));
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const auto used = static_cast<std::size_t>(out.size());
        // One byte beyond the cap tells an output of exactly maxBytes from a longer one.
        const std::size_t room = std::min(chunk, maxBytes + 1 - used);
        out.resize(static_cast<qsizetype>(used + room));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        // Cuts off the part of the chunk that inflate left unwritten, so the size is the true
        // output length.
        out.resize(static_cast<qsizetype>(used + room - z.avail_out));
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR
            || status == Z_STREAM_ERROR) {
            const QString text = zlibText(z, status);
            inflateEnd(&z);
            throw FormatError(QStringLiteral("Invalid zlib stream: ") + text);
        }
        // Tested before the loop condition sees Z_STREAM_END, so a stream that ends just beyond
        // the cap is refused too.
        if (static_cast<std::size_t>(out.size()) > maxBytes) {
            inflateEnd(&z);
            throw FormatError(QStringLiteral("Inflated payload exceeds ")
                + QString::number(maxBytes) + QStringLiteral(" bytes"));
        }
        // Z_BUF_ERROR means that no progress was possible. Output room was offered, so with no
        // input left the stream stops short of its end; an empty input ends here on the first
        // turn.
        if (status == Z_BUF_ERROR && z.avail_in == 0) {
            inflateEnd(&z);
            throw FormatError(QStringLiteral("Truncated zlib stream"));
        }
    }
    inflateEnd(&z);
    return out;
}

} // namespace

QByteArray inflateZlibCapped(QByteArrayView stream, std::size_t maxBytes)
{
    return inflateCapped(stream, maxBytes, 15);
}

QByteArray inflateGzipCapped(QByteArrayView stream, std::size_t maxBytes)
{
    return inflateCapped(stream, maxBytes, 31);
}

QByteArray deflateGzip(QByteArrayView data, int level)
{
    z_stream z {};
    if (deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw FormatError(QStringLiteral("Deflate could not start"));
    // Asked after deflateInit2, as the bound depends on the stream's settings. The single Z_FINISH
    // call below relies on this much room.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))),
        Qt::Uninitialized);
    z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    // Released before the status check, so the throwing path does not leak; total_out lives in the
    // z_stream itself and stays readable.
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw FormatError(QStringLiteral("Deflate failed: zlib status ") + QString::number(status));
    out.resize(static_cast<qsizetype>(z.total_out));
    return out;
}

} // namespace velmora
