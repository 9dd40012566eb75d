// Arbitrary text as a video address. Reading never throws; an id it finds is eleven letters,
// digits, "_" or "-" taken from the text itself.

#include "domain/video/youtube_link.h"

#include <QStringDecoder>

#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const std::optional<QString> id = youtubeVideoIdOf(text);
    if (!id)
        return 0;
    if (id->size() != 11 || !text.contains(*id))
        std::abort();
    for (const QChar c : *id) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
            || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!allowed)
            std::abort();
    }
    return 0;
}
