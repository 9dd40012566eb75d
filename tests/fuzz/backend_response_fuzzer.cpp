// Feeds outside bytes to the readers of backend answers: REST, auth and storage error bodies,
// session (token) bodies, Content-Range headers and realtime frames. The first byte picks the
// reader; the rest is the input.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_errors.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/encrypted_data.h"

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
    HttpResponse response;
    response.statusCode = 400 + data[0] % 200;
    response.body = input;
    try {
        switch (data[0] % 6) {
        case 0:
            std::rethrow_exception(backend::restError(response));
        case 1:
            std::rethrow_exception(backend::authError(response));
        case 2:
            std::rethrow_exception(backend::storageError(response));
        case 3:
            (void)backend::contentRangeTotal(input);
            break;
        case 4: {
            const Json body
                = Json::parse(input.constData(), input.constData() + input.size(), nullptr, false);
            if (const auto session = AuthSession::fromJson(body)) {
                (void)session->toString();
                (void)session->isAnonymous();
            }
            if (!body.is_discarded()) {
                (void)EncryptedData::fromJson(body);
            }
            break;
        }
        case 5:
            (void)parsePhoenixFrame(QString::fromUtf8(input));
            (void)CryptoService::fromPostgresBytea(QString::fromUtf8(input));
            break;
        }
    } catch (const std::exception&) {
        // Refusals are the expected answer to bad input; only crashes and hangs are faults.
    }
    return 0;
}
