#include "data/services/sync/sync_encoding_helper.h"

#include "core/async/run_off_thread.h"
#include "core/crypto/sha256.h"
#include "core/errors/security_exceptions.h"
#include "core/json.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/encrypted_data.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <optional>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#endif

namespace velmora {

namespace {

// How far the sealing threads stand below the others: a pass's seal ahead compresses at the
// strongest level while the pass waits on the backend, and on a machine with few cores it must
// not hold up the UI thread or the network's threads, which the waited-for request needs.
constexpr int kSealingNiceness = 10;

// The threads of the play seals, which give way to the application's other threads; a thread
// is put below the others the first time it seals (on Linux a thread's niceness is its own).
QThreadPool& sealingPool()
{
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool();
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *pool;
}

void giveWayOnce()
{
#ifdef __linux__
    thread_local bool given = false;
    if (given)
        return;
    given = true;
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(current + kSealingNiceness, 19));
#endif
}

// runOffThread's road over the sealing threads: `work` runs there, its outcome is delivered on
// the UI thread.
template<typename Work> Task<EncryptedRowFields> sealOffThread(Work work)
{
    Completer<EncryptedRowFields> completer;
    Task<EncryptedRowFields> task = completer.task();
    auto run = [completer = std::move(completer), work = std::move(work)]() mutable {
        giveWayOnce();
        std::exception_ptr error;
        std::optional<EncryptedRowFields> result;
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        detail::postToUiThread(
            detail::MoveOnlyCall([completer = std::move(completer), error = std::move(error),
                                     result = std::move(result)]() mutable {
                if (error)
                    completer.completeError(error);
                else
                    completer.complete(std::move(*result));
            }));
    };
    sealingPool().start(std::function<void()>(detail::MoveOnlyCall(std::move(run))));
    return task;
}

QByteArray encodeOnWorker(const Strategy& play)
{
    return StrategyEncoderService().encodeStrategyForCloudSync(play);
}

EncryptedRowFields rowFieldsOf(const EncryptedData& envelope)
{
    const QByteArray body = envelope.ciphertext + envelope.tag;
    EncryptedRowFields row;
    row.encryptedData = QString::fromLatin1(body.toBase64());
    row.nonce = QString::fromLatin1(envelope.nonce.toBase64());
    row.checksum = SyncEncodingHelper::checksumOf(body);
    row.dataSizeBytes = body.size();
    row.encryptionAlgorithm = envelope.algorithm;
    row.encryptionVersion = envelope.version;
    return row;
}

Task<EncryptedRowFields> sealWith(std::shared_ptr<KeyManager> keys, QByteArray payload)
{
    Task<EncryptedData> sealing = keys->encryptWithDek(std::move(payload), true);
    co_return rowFieldsOf(co_await sealing);
}

// The crypto service keeps no state between calls, so the worker may use the one instance.
EncryptedRowFields sealOnWorker(
    const Strategy& play, const std::shared_ptr<CryptoService>& crypto, const QByteArray& dek)
{
    return rowFieldsOf(crypto->encryptNow(encodeOnWorker(play), dek, true));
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
    return sealWith(m_keys, std::move(payload));
}

Task<EncryptedRowFields> SyncEncodingHelper::sealStrategy(const Strategy& strategy) const
{
    if (m_keys->hasActiveDek())
        return sealOffThread(
            [play = strategy, crypto = m_keys->crypto(), dek = m_keys->getActiveDek()] {
                return sealOnWorker(play, crypto, dek);
            });
    // The key manager's own refusal, after the encoding as ever.
    return [](std::shared_ptr<KeyManager> keys, Strategy play) -> Task<EncryptedRowFields> {
        Task<QByteArray> encoded = encodeStrategy(play);
        QByteArray payload = co_await encoded;
        Task<EncryptedRowFields> sealing = sealWith(std::move(keys), std::move(payload));
        co_return co_await sealing;
    }(m_keys, strategy);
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

Task<QByteArray> SyncEncodingHelper::decryptShareKey(QString ciphertext, QString nonce) const
{
    const DekFieldSealer sealer(m_keys);
    Task<QByteArray> opening = sealer.open(DekSealedField { ciphertext, nonce });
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
