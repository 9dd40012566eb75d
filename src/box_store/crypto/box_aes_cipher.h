#pragma once

#include "box_store/crypto/box_cipher.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::box_store {

class BoxStoreInternal;

// AES-256-CBC with PKCS#7 padding and a fresh random 16-byte vector in front of every value.
// The key schedule is expanded once per direction and kept.
class BoxAesCipher : public BoxCipher {
public:
    // The key must be exactly 32 integers of 0 to 255; otherwise ArgumentError
    // "The encryption key has to be a 32 byte (256 bit) array.".
    explicit BoxAesCipher(const std::vector<int>& key);
    explicit BoxAesCipher(const QByteArray& key);
    ~BoxAesCipher() override;
    BoxAesCipher(const BoxAesCipher&) = delete;
    BoxAesCipher& operator=(const BoxAesCipher&) = delete;

    uint32_t keyCrc() const override { return m_keyCrc; }
    size_t encrypt(const uint8_t* input, size_t length, uint8_t* output) override;
    // Throws ArgumentError "Invalid or corrupted pad block" for bad padding or a sealed region
    // that is no whole number of blocks after its vector.
    size_t decrypt(const uint8_t* input, size_t length, uint8_t* output) override;
    // The plain bytes start 16 bytes into `output`, behind what the vector opens to.
    Opened open(const uint8_t* input, size_t length, uint8_t* output) override;

    // 16 bytes from the secure random source.
    static QByteArray generateIv();

private:
    // Tests fix the vectors through BoxStoreInternal, so sealed bytes compare with known ones.
    friend class BoxStoreInternal;

    struct Contexts;
    void init(const QByteArray& key);
    QByteArray m_key;
    uint32_t m_keyCrc = 0;
    std::unique_ptr<Contexts> m_contexts;
    std::function<void(uint8_t*)> m_ivSource;
};

} // namespace velmora::box_store
