// Outside input of device authorisation. The first byte picks the reader: a session row, a
// request row, a sealed key blob to split, a decrypted key payload, or the waiting screen's
// navigation extra (JSON turned into the variant map a navigation carries).
#include "data/models/device_models.h"
#include "data/services/device/device_auth_service.h"

#include "core/json.h"

#include <QJsonDocument>
#include <QVariantMap>

#include <cstdint>
#include <string>

using namespace velmora;

namespace {

template<typename Record> void readRow(const Json& row)
{
    try {
        const Record record = Record::fromJson(row);
        (void)Record::fromJson(record.toJson());
        (void)record.hash();
        (void)record.toString();
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 5;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (mode) {
    case 0:
    case 1: {
        const Json row = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (mode == 0)
            readRow<DeviceSession>(row);
        else
            readRow<DeviceAuthRequest>(row);
        break;
    }
    case 2:
        try {
            const auto parts = DeviceAuthService::splitSealedBlob(bytes);
            if (parts.ciphertext.size() + 28 != bytes.size())
                __builtin_trap();
        } catch (const std::exception&) {
        }
        break;
    case 3:
        try {
            const DeviceAuthResult result = DeviceAuthService::readKeyPayload(bytes);
            if (result.dek.size() != 32)
                __builtin_trap();
            (void)DeviceAuthService::buildKeyPayload(result.dek, result.teamKeypairs);
        } catch (const std::exception&) {
        }
        break;
    default: {
        const QVariantMap extra = QJsonDocument::fromJson(bytes).toVariant().toMap();
        (void)readWaitingExtra(extra);
        break;
    }
    }
    return 0;
}
