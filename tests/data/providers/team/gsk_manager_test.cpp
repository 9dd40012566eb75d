/*
 * Drives the team key holder through containers that each stand for one device, against the
 * fixture's backend. A test changes the member's row, storage or keys, asks ensureGsk for the
 * team's key, and compares the answer with the holder's state and the local cache. The request
 * journal shows whether an answer needed the backend. Containers of the same member share that
 * member's services, so a new one starts with no held key but finds what an earlier one cached.
 */
#include "data/providers/auth_provider.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"
#include "core/state/state.h"

#include "../../services/team/team_standin_fixture.h"

namespace velmora::testing {
namespace {

class GskManagerTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
    }

    // One device's container over the member's account, keys and services.
    std::unique_ptr<state::ProviderContainer> containerOf(Member& m)
    {
        std::vector<state::Override> overrides;
        overrides.push_back(cryptoServiceProvider.overrideWithValue(crypto));
        overrides.push_back(backendKeyManagerProvider.overrideWithValue(m.keys));
        overrides.push_back(teamCryptoServiceProvider.overrideWithValue(m.teamCrypto));
        overrides.push_back(remoteTeamRepositoryProvider.overrideWithValue(m.teams));
        *signedIn = m.userId();
        // The id is read through the shared pointer when the provider is built, so a later change
        // of *signedIn can still reach an existing container.
        overrides.push_back(
            currentUserIdProvider.overrideWith([user = signedIn](state::Ref&) { return *user; }));
        return std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    // minVersion makes the holder look beyond an older key, but it is no guarantee: when nothing
    // newer exists, a key below it is still returned. Nullopt means no usable key.
    std::optional<QByteArray> ensure(state::ProviderContainer& c, const QString& teamId,
        std::optional<int64_t> minVersion = std::nullopt)
    {
        return await(c.notifier(gskManagerProvider)->ensureGsk(teamId, minVersion));
    }
    // An envelope of `key` at `version` on the member's row, as a rotation leaves it.
    void giveEnvelope(Member& m, const QByteArray& key, int64_t version)
    {
        // Dereferenced unchecked, so the member must already have a team keypair in storage.
        const X25519KeyPair pair = *await(m.teamCrypto->getStoredTeamKeypair(team.id()));
        // Sealed to this member's public key, so the same envelope on another member's row does
        // not open.
        const WrappedGsk wrapped = owner.teamCrypto->wrapGskNow(key, pair.publicKey, team.id());
        // The version is stored beside the envelope and is not an input to the wrapping. Each arg
        // call fills the lowest markers left, so the order counts: three strings for %1 to %3, the
        // version for %4, the ids for %5 and %6.
        ownerSql(QStringLiteral("UPDATE public.team_members SET wrapped_gsk = convert_to('%1', "
                                "'UTF8'), gsk_wrap_nonce = convert_to('%2', 'UTF8'), "
                                "gsk_wrap_ephemeral_key = convert_to('%3', 'UTF8'), gsk_version "
                                "= %4 WHERE team_id = '%5' AND user_id = '%6'")
                     .arg(wrapped.encrypted.packBase64(), wrapped.encrypted.nonceBase64(),
                         QString::fromLatin1(wrapped.ephemeralPublicKey.toBase64()))
                     .arg(version)
                     .arg(team.id(), m.userId()));
    }

    Member coach;
    // Shared by all containers of a test; each containerOf call overwrites it, so the last one
    // built decides the user.
    std::shared_ptr<std::optional<QString>> signedIn = std::make_shared<std::optional<QString>>();
};

TEST_F(GskManagerTest, HeldKeysAreGivenWithoutReadingAnything)
{
    auto c = containerOf(coach);
    EXPECT_EQ(ensure(*c, team.id()), gsk) << "cached when joining";
    EXPECT_EQ(c->read(gskManagerProvider).gskVersion, 1);
    // With the storage emptied and the journal cleared, only the key in the holder's state can
    // answer the next two calls.
    coach.storage->entries.clear();
    control("DELETE", "/journal");
    EXPECT_EQ(ensure(*c, team.id(), 1), gsk);
    EXPECT_EQ(ensure(*c, team.id()), gsk);
    EXPECT_TRUE(journal("/rest/v1/").empty());

    // A key held for one team is never handed out for another.
    EXPECT_EQ(ensure(*c, QStringLiteral("00000000-0000-4000-8000-000000000001")), std::nullopt);

    // Locked keys give none unless the right key is held.
    c->notifier(gskManagerProvider)->clearGsk();
    // clearGsk has to come first, since a held key is given out even when nothing else is left to
    // load it from.
    coach.keys->clearKeys();
    control("DELETE", "/journal");
    EXPECT_EQ(ensure(*c, team.id()), std::nullopt);
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

TEST_F(GskManagerTest, ANewerEnvelopeWinsOverAnOlderCache)
{
    const QByteArray second = crypto->generateKey();
    // The row moves to version 2 while the device still has version 1 cached from joining.
    giveEnvelope(coach, second, 2);
    auto c = containerOf(coach);
    EXPECT_EQ(ensure(*c, team.id(), 2), second);
    EXPECT_EQ(c->read(gskManagerProvider).gskVersion, 2);
    const auto cached = await(coach.teamCrypto->getCachedGsk(team.id()));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->version, 2);
    EXPECT_EQ(cached->gsk, second);

    // Nothing newer than the cache: the older key is still given, and held.
    auto fresh = containerOf(coach);
    // Version 3 is asked for, but the row and the cache both stand at 2, so 2 is the best there
    // is.
    EXPECT_EQ(ensure(*fresh, team.id(), 3), second);
    EXPECT_EQ(fresh->read(gskManagerProvider).gskVersion, 2);

    // An envelope that does not open gives none, whatever the cache holds.
    giveEnvelope(owner, crypto->generateKey(), 4);
    // Copies the owner's envelope to the coach's row. It is sealed to the owner's key, so the
    // coach's pair cannot open it, while its version 4 makes it look newer than the cached 2.
    ownerSql(QStringLiteral("UPDATE public.team_members SET (wrapped_gsk, gsk_wrap_nonce, "
                            "gsk_wrap_ephemeral_key, gsk_version) = (SELECT wrapped_gsk, "
                            "gsk_wrap_nonce, gsk_wrap_ephemeral_key, gsk_version FROM "
                            "public.team_members WHERE team_id = '%1' AND user_id = '%2') WHERE "
                            "team_id = '%1' AND user_id = '%3'")
                 .arg(team.id(), owner.userId(), coach.userId()));
    auto third = containerOf(coach);
    EXPECT_EQ(ensure(*third, team.id(), 4), std::nullopt);
}

TEST_F(GskManagerTest, ASecondDeviceRestoresFromTheCloudCopy)
{
    // The same account and the same data key on a device with empty storage, so the pair must come
    // from the backend before the envelope can be opened.
    Member second = member(
        newDevice(coach.device->client->auth().currentSession()->email(), false), coach.dek);
    EXPECT_TRUE(second.storage->entries.empty());
    auto c = containerOf(second);
    EXPECT_EQ(ensure(*c, team.id()), gsk);
    // The restored pair is kept on the new device.
    EXPECT_TRUE(await(second.teamCrypto->getStoredTeamKeypair(team.id())));

    // Without a backup or a pair, the envelope cannot be used: none.
    Member bare = member(newDevice(coach.device->client->auth().currentSession()->email(), false),
        crypto->generateKey());
    // This device holds a random key in place of coach.dek, so it cannot get at the pair.
    auto other = containerOf(bare);
    control("DELETE", "/journal");
    EXPECT_EQ(ensure(*other, team.id()), std::nullopt);
    // Exactly one read: the lookup was tried and not repeated after it gave nothing.
    EXPECT_EQ(journal("/rest/v1/user_encryption", "GET").size(), 1u);
}

TEST_F(GskManagerTest, AnotherUserStartsEmptyAndWipesTheKey)
{
    auto c = containerOf(coach);
    ASSERT_EQ(ensure(*c, team.id()), gsk);
    // A QByteArray copy may share its buffer until one side writes, so the last check would catch
    // a wipe that reached the caller's bytes.
    const QByteArray held = *c->read(gskManagerProvider).gsk;
    *signedIn = owner.userId();
    // Changing the string notifies nobody. Invalidating makes the override run again, and draining
    // the microtasks lets the queued rebuilds finish before the state is read.
    c->invalidate(currentUserIdProvider);
    drainMicrotasks();
    EXPECT_EQ(c->read(gskManagerProvider), GskState {});
    EXPECT_EQ(held, gsk) << "callers keep their own copy";
}

} // namespace
} // namespace velmora::testing
