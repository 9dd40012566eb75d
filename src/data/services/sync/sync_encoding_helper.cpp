#include "data/services/sync/sync_encoding_helper.h"

#include "core/async/run_off_thread.h"
#include "core/crypto/sha256.h"
#include "core/errors/security_exceptions.h"
#include "core/json.h"
#include "data/services/crypto/encrypted_data.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/strategy_encoder_service.h"

namespace velmora {

namespace {

QByteArray encodeOnWorker(const Strategy& play)
{
    return StrategyEncoderService().encodeStrategyForCloudSync(play);
}

} // namespace

SyncEncodingHelper::SyncEncodingHelper(std::shared_ptr<KeyManager> keyManager)
    : m_keys(std::move(keyManager))
{
}

QString SyncEncodingHelper::checksumOf(const QByteArray& ciphertextAndTag)
{
    return sha256Hex(ciphertextAndTag);
}

Task<EncryptedRowFields> SyncEncodingHelper::seal(QByteArray payload) const
{
    Task<EncryptedData> sealing = m_keys->encryptWithDek(std::move(payload), true);
    const EncryptedData envelope = co_await sealing;
    const QByteArray body = envelope.ciphertext + envelope.tag;
    EncryptedRowFields row;
    row.encryptedData = QString::fromLatin1(body.toBase64());
    row.nonce = QString::fromLatin1(envelope.nonce.toBase64());
    row.checksum = checksumOf(body);
    row.dataSizeBytes = body.size();
    row.encryptionAlgorithm = envelope.algorithm;
    row.encryptionVersion = envelope.version;
    co_return row;
}

Task<QByteArray> SyncEncodingHelper::open(EncryptedRowFields row) const
{
    const QByteArray body = QByteArray::fromBase64(row.encryptedData.toLatin1());
    if (body.size() < EncryptedRowFields::tagLength)
        throw EncryptionException(QStringLiteral("Encrypted payload is shorter than its tag"),
            { .code = QStringLiteral("CLOUD_SYNC_DECODE_FAILED") });
    EncryptedData envelope;
    envelope.ciphertext = body.left(body.size() - EncryptedRowFields::tagLength);
    envelope.tag = body.right(EncryptedRowFields::tagLength);
    envelope.nonce = QByteArray::fromBase64(row.nonce.toLatin1());
    envelope.algorithm = QStringLiteral("AES-256-GCM");
    envelope.version = row.encryptionVersion;
    Task<QByteArray> opening = m_keys->decryptWithDek(std::move(envelope));
    co_return co_await opening;
}

Task<QByteArray> SyncEncodingHelper::encodeStrategy(const Strategy& strategy)
{
    // A play is immutable and its copies share their collections by atomic counts, so the
    // worker reads the play itself: turning it into JSON once is the encoder's part, there.
    return runOffThread(encodeOnWorker, strategy);
}

Strategy SyncEncodingHelper::decodeStrategy(const QByteArray& payload)
{
    return StrategyEncoderService().decodeStrategyFromCloudSync(payload);
}

} // namespace velmora
