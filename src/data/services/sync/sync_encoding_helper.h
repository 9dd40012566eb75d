#pragma once

#include "data/models/strategy.h"
#include "data/models/sync_remote_models.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora {

class KeyManager;

// The sealing of sync payloads, shared by the engine's handlers: a payload sealed with the data
// key (compressed, envelope version 2) becomes the sync columns of a row, and a row's columns
// open back into the payload. The checksum is SHA-256 over ciphertext and tag, lower-case hex.
// UI thread; only `sealStrategy` hands its work to a worker.
class SyncEncodingHelper {
public:
    explicit SyncEncodingHelper(std::shared_ptr<KeyManager> keyManager);

    // encryptedData, nonce, checksum, dataSizeBytes, encryptionAlgorithm and
    // encryptionVersion of a row; the caller fills id, version, device and times.
    Task<EncryptedRowFields> seal(QByteArray payload) const;
    // The play encoded and sealed as `seal` of `encodeStrategy` would, both on one worker that
    // receives the play and the data key and returns the row's columns, so the sealing of one
    // play can run while the UI thread waits on another's requests. Without a data key it
    // fails as `seal` does, after the encoding.
    Task<EncryptedRowFields> sealStrategy(const Strategy& strategy) const;
    // The payload of a row; fails when the text is shorter than the tag or does not open.
    Task<QByteArray> open(EncryptedRowFields row) const;
    // A share's link key as sealed with the data key (no bound text): the key's bytes, which
    // the caller wipes once used.
    Task<QByteArray> decryptShareKey(QString ciphertext, QString nonce) const;

    // The play's cloud payload, encoded on a worker thread that receives the play as its JSON
    // map and returns the bytes.
    static Task<QByteArray> encodeStrategy(const Strategy& strategy);
    static Strategy decodeStrategy(const QByteArray& payload);

    static QString checksumOf(const QByteArray& ciphertextAndTag);

private:
    std::shared_ptr<KeyManager> m_keys;
};

} // namespace velmora
