#pragma once

// AES-256-GCM for the floors, taken as the application's crypto service takes it: fetched from
// the default provider once. The implicit EVP_aes_256_gcm() looks the algorithm up again at every
// initialisation, a cost the measured side does not pay.

#include <openssl/evp.h>

namespace velmora::bench {

inline const EVP_CIPHER* fetchedAesGcm()
{
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return fetched ? fetched : EVP_aes_256_gcm();
}

} // namespace velmora::bench
