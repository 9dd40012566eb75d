/*
 * Turns a password into the key of one sealed archive and uses that key to seal and open values.
 * Making a backup draws a salt, derives the key and seals a fixed marker with it; salt, costs and
 * sealed marker travel in the archive's seal. Restoring checks those values, derives the key again
 * from them and accepts it only if the marker opens. The cipher owns its key until it is closed,
 * and after that it opens nothing.
 */
#include "data/services/backup/backup_cipher.h"

#include "data/models/backup/backup_exceptions.h"
#include "data/services/crypto/crypto_service.h"

#include <QLatin1StringView>

namespace velmora {

namespace {

constexpr qsizetype kNonceSize = 12;
constexpr qsizetype kTagSize = 16;
constexpr qsizetype kSaltSize = 16;

BackupKeyDeriver deriverOf(
    const std::shared_ptr<const CryptoService>& crypto, BackupKeyDeriver derive)
{
    if (derive)
        return derive;
    // The lambda holds its own reference to the service, which therefore lives as long as the
    // deriver.
    return [crypto](QString password, QByteArray salt, BackupKdf kdf) {
        return crypto->deriveKeyWithSalt(std::move(password), std::move(salt),
            static_cast<uint32_t>(kdf.iterations), static_cast<uint32_t>(kdf.memoryKiB),
            static_cast<uint32_t>(kdf.parallelism));
    };
}

// A value derived into the task's own buffer is copied out and the shared one wiped, so only
// the cipher holds the key.
QByteArray takeKey(const CryptoService& crypto, QByteArray derived)
{
    // Pointer and size force a deep copy; copying the QByteArray itself would only share the
    // buffer wiped next.
    QByteArray key(derived.constData(), derived.size());
    crypto.secureWipe(derived);
    return key;
}

bool sealWithinBounds(const BackupSeal& seal)
{
    if (seal.kdf != QLatin1StringView("argon2id"))
        return false;
    if (seal.parallelism < 1 || seal.parallelism > 16)
        return false;
    if (seal.iterations < 1 || seal.iterations > 16)
        return false;
    // With parallelism 4 the memory must lie between 32 KiB and 1048576 KiB (1 GiB). Parallelism
    // is at most 16 by now, so the product cannot overflow.
    return seal.memoryKiB >= 8 * seal.parallelism && seal.memoryKiB <= 1048576;
}

QByteArray strictBase64(const QString& text)
{
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Qt accepts missing padding, so the length is checked too: "QUI" would decode to "AB" but is
    // refused, while "QUI=" passes.
    if (!decoded || text.size() % 4 != 0)
        throw BackupFormatException(BackupProblem::damaged);
    return *decoded;
}

} // namespace

BackupCipher::BackupCipher(std::shared_ptr<const CryptoService> crypto, QByteArray key)
    : m_crypto(std::move(crypto))
    , m_key(std::move(key))
{
}

BackupCipher::~BackupCipher()
{
    close();
}

void BackupCipher::close()
{
    // Lets an explicit close be followed by the destructor's.
    if (m_key.isEmpty())
        return;
    m_crypto->secureWipe(m_key);
    m_key.clear();
}

QByteArray BackupCipher::seal(const QString& path, const QByteArray& plaintext) const
{
    const EncryptedData sealed = m_crypto->encryptNow(plaintext, m_key, true, path.toUtf8());
    return sealed.nonce + sealed.ciphertext + sealed.tag;
}

QByteArray BackupCipher::open(const QString& path, const QByteArray& sealed) const
{
    // The size check also keeps the slices below in range: 28 bytes leave an empty ciphertext, 100
    // bytes leave 72 between nonce and tag.
    if (sealed.size() < kMinSealedSize || m_key.isEmpty())
        throw BackupFormatException(BackupProblem::damaged);
    EncryptedData data;
    data.nonce = sealed.first(kNonceSize);
    data.tag = sealed.last(kTagSize);
    data.ciphertext = sealed.sliced(kNonceSize, sealed.size() - kNonceSize - kTagSize);
    data.version = 2;
    try {
        // The path must be the one used for sealing, so an entry's bytes moved under another path
        // do not open.
        return m_crypto->decryptNow(data, m_key, path.toUtf8());
    } catch (const std::exception&) {
        // One exception type for every failure lets a restore skip the entry and unlock treat it
        // as a mismatch.
        throw BackupFormatException(BackupProblem::damaged);
    }
}

Task<std::pair<std::unique_ptr<BackupCipher>, BackupSeal>> BackupCipher::create(QString password,
    std::shared_ptr<const CryptoService> crypto, BackupKdf kdf, BackupKeyDeriver derive)
{
    const QByteArray salt = crypto->generateSecureRandom(kSaltSize);
    // Kept as a local across the await, since a deriver that is a coroutine lambda reads its
    // captures from this object.
    const BackupKeyDeriver deriver = deriverOf(crypto, std::move(derive));
    // Started before the await: GCC 12 mishandles temporaries inside a co_await expression.
    Task<QByteArray> deriving = deriver(std::move(password), salt, kdf);
    QByteArray derived = co_await std::move(deriving);
    auto cipher = std::make_unique<BackupCipher>(crypto, takeKey(*crypto, std::move(derived)));
    BackupSeal seal;
    seal.memoryKiB = kdf.memoryKiB;
    seal.iterations = kdf.iterations;
    seal.parallelism = kdf.parallelism;
    seal.salt = QString::fromLatin1(salt.toBase64());
    seal.check = QString::fromLatin1(
        cipher->seal(QString::fromLatin1(kCheckLabel), QByteArray(kMarker)).toBase64());
    co_return std::pair { std::move(cipher), std::move(seal) };
}

Task<std::unique_ptr<BackupCipher>> BackupCipher::unlock(QString password, BackupSeal seal,
    std::shared_ptr<const CryptoService> crypto, BackupKeyDeriver derive)
{
    // The costs come from the archive, so they are bounded before they can claim memory or time.
    if (!sealWithinBounds(seal))
        throw BackupFormatException(BackupProblem::damaged);
    const QByteArray salt = strictBase64(seal.salt);
    const QByteArray check = strictBase64(seal.check);
    if (salt.size() < 8)
        throw BackupFormatException(BackupProblem::damaged);
    // Checked after the seal, so a malformed seal counts as damaged even when no password was
    // given.
    if (password.isEmpty())
        throw BackupPasswordException();
    const BackupKeyDeriver deriver = deriverOf(crypto, std::move(derive));
    const BackupKdf kdf {
        .memoryKiB = seal.memoryKiB, .iterations = seal.iterations, .parallelism = seal.parallelism
    };
    Task<QByteArray> deriving = deriver(std::move(password), salt, kdf);
    QByteArray derived = co_await std::move(deriving);
    auto cipher = std::make_unique<BackupCipher>(crypto, takeKey(*crypto, std::move(derived)));
    bool matches = false;
    try {
        matches = CryptoService::constantTimeEquals(
            cipher->open(QString::fromLatin1(kCheckLabel), check), QByteArray(kMarker));
    } catch (const BackupFormatException&) {
        // A wrong password gives a different key, under which the check does not open; that means
        // a password error here, not a damaged archive.
        matches = false;
    }
    if (!matches) {
        cipher->close();
        throw BackupPasswordException();
    }
    co_return cipher;
}

} // namespace velmora
