// Sharing a play with the team and opening it again, against the bare steps they are made of: a
// play of 100 objects over 100 keyframes sealed by `shareStrategy` against codec encode, zlib 9,
// one AES-256-GCM seal and SHA-256; opened by `decryptTeamStrategy` against one AES-256-GCM open,
// inflate and decode. Medians of five alternating pairs in one run.

#include "../support/median_time.h"
#include "domain/services/exercises/exercise_fixtures.h"

#include "data/models/strategy.h"
#include "data/models/team/team_strategy_models.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/team_sharing_service.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/compression.h"
#include "core/json.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>
#include <memory>

using namespace velmora;

namespace {

constexpr int kObjects = 100;
constexpr int kFrames = 100;
constexpr int kPairs = 5;

Strategy benchPlay()
{
    exercises::testing::PlayBuilder b;
    for (int i = 0; i < kObjects; ++i)
        b.player(QStringLiteral("p%1").arg(i),
            i % 2 ? exercises::testing::red : exercises::testing::blue, QString::number(i + 1));
    for (int f = 0; f < kFrames; ++f) {
        b.frame();
        for (int i = 0; i < kObjects; ++i)
            b.at(QStringLiteral("p%1").arg(i), 5 + (i % 10) * 9 + f * 0.1,
                5 + (i / 10) * 6 + f * 0.05);
    }
    return b.play();
}

template<typename T> T awaited(Task<T> task)
{
    while (!task.isReady())
        drainMicrotasks();
    return task.result();
}

QByteArray sealGcm(
    const QByteArray& plain, const unsigned char* key, unsigned char* nonce, unsigned char* tag)
{
    RAND_bytes(nonce, 12);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce);
    QByteArray out(plain.size(), Qt::Uninitialized);
    int length = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
        reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    int tail = 0;
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &tail);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

QByteArray openGcm(const QByteArray& sealed, const unsigned char* key, const unsigned char* nonce,
    unsigned char* tag)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce);
    QByteArray out(sealed.size(), Qt::Uninitialized);
    int length = 0;
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
        reinterpret_cast<const unsigned char*>(sealed.constData()), int(sealed.size()));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag);
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &tail) <= 0)
        out.clear();
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

} // namespace

int main()
{
    const auto crypto = std::make_shared<CryptoService>();
    const auto encoder = std::make_shared<const StrategyEncoderService>();
    const TeamSharingService sharing(crypto, encoder);
    const Strategy play = benchPlay();
    const QByteArray gsk = crypto->generateKey();
    std::size_t sink = 0;

    // The bare steps of a seal.
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    unsigned char nonce[12];
    unsigned char tag[16];
    const auto bareSeal = [&] {
        const QByteArray payload = encoder->encodeStrategyForCloudSync(play);
        const QByteArray packed = deflateZlib(payload, 9);
        const QByteArray sealed = sealGcm(packed, key, nonce, tag);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(payload.constData()), payload.size(), digest);
        sink += sealed.size() + digest[0];
    };
    Json row;
    const auto share = [&] {
        row = awaited(sharing.shareStrategy(
            gsk, 1, QStringLiteral("user-1"), play, QStringLiteral("team-1")));
        sink += row.size();
    };
    const double sealRatio = bench::pairedRatio(kPairs, share, bareSeal);

    // The bare steps of an open, over what the bare seal made.
    const QByteArray payload = encoder->encodeStrategyForCloudSync(play);
    const QByteArray sealed = sealGcm(deflateZlib(payload, 9), key, nonce, tag);
    const auto bareOpen = [&] {
        const QByteArray packed = openGcm(sealed, key, nonce, tag);
        const QByteArray plain = inflateZlibCapped(packed);
        sink += encoder->decodeStrategyFromCloudSync(plain).frames().size();
    };
    const TeamStrategy record = TeamStrategy::fromSupabase(row);
    const auto open
        = [&] { sink += awaited(sharing.decryptTeamStrategy(gsk, record)).frames().size(); };
    const double openRatio = bench::pairedRatio(kPairs, open, bareOpen);

    std::printf("bytes team_share_payload %lld\n", static_cast<long long>(payload.size()));
    std::printf("ratio team_share_seal_vs_bare_crypto %.3f\n", sealRatio);
    std::printf("ratio team_share_open_vs_bare_crypto %.3f\n", openRatio);
    std::printf("checksum %zu\n", sink % 1000);
    return 0;
}
