#pragma once

#include "standin/standin_client.h"
#include "support/standin_process.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// One stand-in per test suite, started before its first test and stopped after its last.
class StandinSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<StandinProcess>();
        QString error;
        // A failed start returns here with no client made; SetUp() then stops at its running check
        // before it uses the client.
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
        s_client = std::make_unique<StandinClient>(*s_standin);
    }
    static void TearDownTestSuite()
    {
        // The client holds a reference to the process, so it goes first.
        s_client.reset();
        s_standin.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_standin && s_standin->isRunning());
        // Removes faults an earlier test left behind.
        s_client->control("DELETE", "/faults");
    }

    static StandinClient& client() { return *s_client; }
    static QString uniqueEmail(const char* stem);
    // A new team of the owner's (empty, with a failure noted, when it cannot be made).
    static std::string createTeam(const Account& owner);
    // The member pointer is borrowed and must stay valid through addMembers().
    struct Membership {
        std::string team;
        const Account* member;
        const char* role;
    };
    // Active memberships as the database holds them after accepted invitations.
    static void addMembers(const std::vector<Membership>& memberships);

    static std::unique_ptr<StandinProcess> s_standin;
    static std::unique_ptr<StandinClient> s_client;
};

// Inline, so that several test sources can include this header and share one definition.
inline std::unique_ptr<StandinProcess> StandinSuite::s_standin;
inline std::unique_ptr<StandinClient> StandinSuite::s_client;

inline QString StandinSuite::uniqueEmail(const char* stem)
{
    // One counter serves all stems: "uploader" then "bystander" give uploader-1 and bystander-2.
    static int counter = 0;
    return QStringLiteral("%1-%2@example.test").arg(QString::fromUtf8(stem)).arg(++counter);
}

inline std::string StandinSuite::createTeam(const Account& owner)
{
    // The Prefer header asks for the inserted row in the answer. It arrives as an array, hence the
    // [0] below.
    const HttpResult team = client().rest("POST", "/teams", &owner,
        { { "owner_id", owner.userId.toStdString() }, { "encrypted_name", "bg==" },
            { "name_nonce", "bg==" } },
        { { "Prefer", "return=representation" } });
    if (team.status != 201) {
        ADD_FAILURE() << "team: " << team.status << " " << team.body.toStdString();
        return {};
    }
    return team.json()[0]["id"];
}

// Builds one INSERT with a tuple per entry, such as ('t1', 'u1', 'admin', 'active'), separated by
// commas. The list needs at least one entry, because VALUES without a tuple is not valid SQL.
inline void StandinSuite::addMembers(const std::vector<Membership>& memberships)
{
    std::string values;
    for (const Membership& m : memberships) {
        values += std::string(values.empty() ? "" : ", ") + "('" + m.team + "', '"
            + m.member->userId.toStdString() + "', '" + m.role + "', 'active')";
    }
    const HttpResult seeded = client().control("POST", "/sql",
        { { "sql",
            "INSERT INTO public.team_members (team_id, user_id, role, status) VALUES "
                + values } });
    EXPECT_EQ(seeded.status, 200) << seeded.body.toStdString();
}

} // namespace velmora::test
