#include "data/services/crypto/key_manager.h"

#include "core/errors/security_exceptions.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

constexpr qsizetype kTagBytes = 16;
constexpr qsizetype kKeyBytes = 32;

DekException dekError(
    const QString& message, const char* operation, std::optional<ErrorCause> cause = {})
{
    return DekException(
        message, { .cause = std::move(cause), .dekOperation = QString::fromLatin1(operation) });
}

EncryptedDekData wrapped(const EncryptedData& data)
{
    return { data.ciphertext + data.tag, data.nonce, 1 };
}

} // namespace

KeyManager::KeyManager(std::shared_ptr<CryptoService> crypto, BackendClient* client,
    std::shared_ptr<SecureStorage> storage, std::shared_ptr<RequestExecutor> executor)
    : RepositoryRunner(std::move(executor))
    , m_crypto(crypto ? std::move(crypto) : std::make_shared<CryptoService>())
    , m_client(client)
    , m_storage(std::move(storage))
{
}

KeyManager::~KeyManager()
{
    clearKeys();
}

QByteArray KeyManager::unwrap(
    const QByteArray& nonce, const QByteArray& encryptedDek, const QByteArray& mek) const
{
    if (encryptedDek.size() < kTagBytes) {
        throw FormatError(QStringLiteral("Wrapped key shorter than its tag"));
    }
    EncryptedData data;
    data.ciphertext = encryptedDek.first(encryptedDek.size() - kTagBytes);
    data.tag = encryptedDek.last(kTagBytes);
    data.nonce = nonce;
    data.version = 1;
    QByteArray dek = m_crypto->decryptNow(data, mek);
    if (dek.size() != kKeyBytes) {
        // A row that opens to something that is not a key must not become one.
        m_crypto->secureWipe(dek);
        throw FormatError(QStringLiteral("The unwrapped key is not 32 bytes"));
    }
    return dek;
}

Task<EncryptedDekData> KeyManager::generateNewDek(QByteArray mek)
{
    try {
        QByteArray dek = m_crypto->generateKey();
        const EncryptedData data = m_crypto->encryptNow(dek, mek, false);
        if (m_dek) {
            m_crypto->secureWipe(*m_dek);
        }
        m_dek = dek;
        return Task<EncryptedDekData>::ready(wrapped(data));
    } catch (const std::exception& e) {
        return Task<EncryptedDekData>::failed(
            dekError(QStringLiteral("Failed to generate DEK"), "generate", ErrorCause::of(e)));
    }
}

Task<void> KeyManager::unlockDek(QByteArray nonce, QByteArray encryptedDek, QByteArray mek)
{
    try {
        QByteArray dek = unwrap(nonce, encryptedDek, mek);
        if (m_dek) {
            m_crypto->secureWipe(*m_dek);
        }
        m_dek = dek;
        return Task<void>::ready();
    } catch (const std::exception& e) {
        return Task<void>::failed(
            dekError(QStringLiteral("Failed to unlock DEK"), "unlock", ErrorCause::of(e)));
    }
}

void KeyManager::setActiveDek(const QByteArray& dek)
{
    if (dek.size() != kKeyBytes) {
        throw dekError(
            QStringLiteral("Invalid DEK length: expected 32 bytes, got %1").arg(dek.size()), "set");
    }
    if (m_dek) {
        m_crypto->secureWipe(*m_dek);
    }
    // A deep copy: the caller may wipe its own buffer.
    m_dek = QByteArray(dek.constData(), dek.size());
}

QByteArray KeyManager::getActiveDek() const
{
    return requireDek("get", "DEK not available. User must authenticate first.");
}

QByteArray KeyManager::requireDek(const char* operation, const char* message) const
{
    if (!m_dek) {
        throw dekError(QString::fromLatin1(message), operation);
    }
    return *m_dek;
}

Task<EncryptedDekData> KeyManager::reEncryptDek(QByteArray newMek)
{
    if (!m_dek) {
        return Task<EncryptedDekData>::failed(dekError(
            QStringLiteral("Cannot re-encrypt: DEK not available in memory"), "re-encrypt"));
    }
    try {
        return Task<EncryptedDekData>::ready(wrapped(m_crypto->encryptNow(*m_dek, newMek, false)));
    } catch (const std::exception& e) {
        return Task<EncryptedDekData>::failed(
            dekError(QStringLiteral("Failed to re-encrypt DEK"), "re-encrypt", ErrorCause::of(e)));
    }
}

Task<bool> KeyManager::verifyMekUnlocksDek(
    QByteArray nonce, QByteArray encryptedDek, QByteArray mek)
{
    try {
        QByteArray copy = unwrap(nonce, encryptedDek, mek);
        m_crypto->secureWipe(copy);
        return Task<bool>::ready(true);
    } catch (...) {
        return Task<bool>::ready(false);
    }
}

Task<EncryptedData> KeyManager::encryptWithDek(QByteArray plaintext, bool compress)
{
    try {
        const QByteArray dek = requireDek("encrypt", "Cannot encrypt: DEK not available");
        return m_crypto->encrypt(std::move(plaintext), dek, compress);
    } catch (...) {
        return Task<EncryptedData>::failed(std::current_exception());
    }
}

Task<QByteArray> KeyManager::decryptWithDek(EncryptedData data)
{
    try {
        const QByteArray dek = requireDek("decrypt", "Cannot decrypt: DEK not available");
        return m_crypto->decrypt(std::move(data), dek);
    } catch (...) {
        return Task<QByteArray>::failed(std::current_exception());
    }
}

Task<EncryptedData> KeyManager::encryptBoundWithDek(QByteArray plaintext, QByteArray aad)
{
    try {
        const QByteArray dek = requireDek("encrypt", "Cannot encrypt: DEK not available");
        return m_crypto->encrypt(std::move(plaintext), dek, false, std::move(aad));
    } catch (...) {
        return Task<EncryptedData>::failed(std::current_exception());
    }
}

Task<QByteArray> KeyManager::decryptBoundWithDek(EncryptedData data, QByteArray aad)
{
    try {
        const QByteArray dek = requireDek("decrypt", "Cannot decrypt: DEK not available");
        return m_crypto->decrypt(std::move(data), dek, std::move(aad));
    } catch (...) {
        return Task<QByteArray>::failed(std::current_exception());
    }
}

void KeyManager::clearKeys()
{
    if (m_dek) {
        m_crypto->secureWipe(*m_dek);
        m_dek.reset();
    }
}

} // namespace velmora
