// Arbitrary text as a strategy link. Reading may fail only with the codec's decoding failure.

#include "data/services/sharing/strategy_encoder_service.h"

#include "data/models/strategy.h"

#include "core/errors/system_exceptions.h"

#include <QStringDecoder>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        StrategyEncoderService::readDeepLink(text);
    } catch (const DecodingException&) {
    }
    return 0;
}
