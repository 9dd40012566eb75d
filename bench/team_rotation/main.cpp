// A team's group key rotated on the stand-in against its bare requests (rotation.cpp); sharing a
// play with the team and opening it again, against the bare steps they are made of: a play of
// 100 objects over 100 keyframes sealed by `shareStrategy` against codec encode, zlib 9, one
// AES-256-GCM seal and SHA-256; opened by `decryptTeamStrategy` against one AES-256-GCM open,
// inflate and decode. Medians of five alternating pairs in one run; each half of a pair of (b)
// repeats its work 200 times, since one play of a few kilobytes seals in well under a
// millisecond and a single call's time is mostly noise.

#include "../support/aes_gcm.h"
#include "../support/median_time.h"
#include "../support/team_play.h"
#include "rotation.h"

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
constexpr int kRepeats = 200;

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
    EVP_EncryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr, key, nonce);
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
    EVP_DecryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr, key, nonce);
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

int main(int argc, char** argv)
{
    const std::optional<double> rotationFigure = rotationRatio(argc, argv);
    if (!rotationFigure)
        return 1;

    const auto crypto = std::make_shared<CryptoService>();
    const auto encoder = std::make_shared<const StrategyEncoderService>();
    const TeamSharingService sharing(crypto, encoder);
    const Strategy play = bench::teamPlay(kObjects, kFrames);
    const QByteArray gsk = crypto->generateKey();
    std::size_t sink = 0;

    // The bare steps of a seal.
    unsigned char key[32];
    RAND_bytes(key, sizeof key);
    unsigned char nonce[12];
    unsigned char tag[16];
    const auto bareSealOnce = [&] {
        const QByteArray payload = encoder->encodeStrategyForCloudSync(play);
        const QByteArray packed = deflateZlib(payload, 9);
        const QByteArray sealed = sealGcm(packed, key, nonce, tag);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(payload.constData()), payload.size(), digest);
        sink += sealed.size() + digest[0];
    };
    Json row;
    const auto shareOnce = [&] {
        row = awaited(sharing.shareStrategy(
            gsk, 1, QStringLiteral("user-1"), play, QStringLiteral("team-1")));
        sink += row.size();
    };
    const auto repeated = [](const auto& work) {
        return [&work] {
            for (int i = 0; i < kRepeats; ++i)
                work();
        };
    };
    const auto share = repeated(shareOnce);
    const auto bareSeal = repeated(bareSealOnce);
    const double sealRatio = bench::pairedRatio(kPairs, share, bareSeal);

    // The bare steps of an open, over what the bare seal made.
    const QByteArray payload = encoder->encodeStrategyForCloudSync(play);
    const QByteArray sealed = sealGcm(deflateZlib(payload, 9), key, nonce, tag);
    const auto bareOpenOnce = [&] {
        const QByteArray packed = openGcm(sealed, key, nonce, tag);
        const QByteArray plain = inflateZlibCapped(packed);
        sink += encoder->decodeStrategyFromCloudSync(plain).frames().size();
    };
    const TeamStrategy record = TeamStrategy::fromSupabase(row);
    const auto openOnce
        = [&] { sink += awaited(sharing.decryptTeamStrategy(gsk, record)).frames().size(); };
    const auto open = repeated(openOnce);
    const auto bareOpen = repeated(bareOpenOnce);
    const double openRatio = bench::pairedRatio(kPairs, open, bareOpen);

    std::printf("ratio team_rotation_vs_bare_calls %.3f\n", *rotationFigure);
    std::printf("bytes team_share_payload %lld\n", static_cast<long long>(payload.size()));
    std::printf("ratio team_share_seal_vs_bare_crypto %.3f\n", sealRatio);
    std::printf("ratio team_share_open_vs_bare_crypto %.3f\n", openRatio);
    std::printf("checksum %zu\n", sink % 1000);
    return 0;
}
