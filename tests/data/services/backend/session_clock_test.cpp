#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"

#include "data/repositories/remote/standin_backend.h"
#include "data/services/startup_test_support.h"

namespace velmora::testing {
namespace {

// A session counted from `expires_in` on this machine's clock: a server whose clock runs
// ahead of or behind ours changes nothing, neither at sign-in nor after a restart.
class SessionClockTest : public StandinBackendTest, public ::testing::WithParamInterface<int> {
protected:
    size_t refreshes() { return journal("/auth/v1/token?grant_type=refresh_token").size(); }
    // One of the account's own reads, which the server judges by its own clock.
    bool readsRows(BackendClient& client)
    {
        Task<RestResult> reading = client.from("device_sessions").select("id").execute();
        EXPECT_TRUE(pumpUntilReady(reading));
        return !reading.hasError() && reading.result().rows.is_array();
    }
};

TEST_P(SessionClockTest, ASessionSurvivesTheOffsetAndARestart)
{
    const int offsetHours = GetParam();
    control("PUT", "/clock", Json { { "offset_ms", offsetHours * 3600LL * 1000 } });
    control("DELETE", "/journal");
    const auto storage = std::make_shared<MemorySecureStorage>();
    ResilientHttpClient http;
    BackendClient client(QUrl(s_standin->baseUrl()), s_standin->anonKey(), http, storage);
    await(client.auth().signInWithPassword(email, QStringLiteral("correct-horse-9")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(readsRows(client)) << offsetHours << " h, read " << i;
    }

    ResilientHttpClient otherHttp;
    BackendClient restarted(QUrl(s_standin->baseUrl()), s_standin->anonKey(), otherHttp, storage);
    await(restarted.auth().restoreSession());
    ASSERT_TRUE(restarted.auth().currentSession().has_value()) << offsetHours << " h";
    EXPECT_EQ(restarted.auth().currentSession()->userId(), device->userId);
    EXPECT_TRUE(readsRows(restarted)) << offsetHours << " h";
    EXPECT_EQ(refreshes(), 0u) << offsetHours << " h: an hour's token needs no refresh";
}

// Server behind by two hours (its expiry stamp is already past on our clock), ahead by two, a
// day ahead.
INSTANTIATE_TEST_SUITE_P(Offsets, SessionClockTest, ::testing::Values(-2, 2, 24));

} // namespace
} // namespace velmora::testing
