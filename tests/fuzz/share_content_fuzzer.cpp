// Feeds outside bytes to the readers of live links: the link key text, the blob columns in their
// three forms, the blob split, the share content document and the rows of a share, an access, a
// checksum, a status and the server time. The first byte picks the reader; the rest is the input.
#include "data/models/sharing/share_models.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/share_format.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmora;
    if (size == 0) {
        return 0;
    }
    const QByteArray input(
        reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const Json json
        = Json::parse(input.constData(), input.constData() + input.size(), nullptr, false);
    try {
        switch (data[0] % 9) {
        case 0:
            (void)KeyManager::decodeShareKeyFromUrl(QString::fromUtf8(input));
            break;
        case 1:
            (void)share_format::columnBytes(Json(input.toStdString()));
            break;
        case 2:
            if (!json.is_discarded())
                (void)share_format::columnBytes(json);
            break;
        case 3:
            (void)share_format::nonceOf(input);
            break;
        case 4:
            (void)share_format::readContentDocument(input);
            break;
        case 5:
            if (!json.is_discarded())
                (void)ShareInfo::fromDatabase(json).lifecycleAt(DateTime::nowUtc());
            break;
        case 6:
            if (!json.is_discarded())
                (void)ShareAccessEntry::fromDatabase(json);
            break;
        case 7:
            if (!json.is_discarded())
                (void)ShareChecksumResult::fromRow(json);
            break;
        default:
            if (json.is_object() && json.contains("server_time") && json["server_time"].is_string())
                (void)DateTime::parse(
                    QString::fromStdString(json["server_time"].get<std::string>()));
            break;
        }
    } catch (const std::exception&) {
        // Refusing bad input is the expected outcome; only crashes and leaks are findings.
    }
    return 0;
}
