#include "standin/standin_client.h"
#include "support/standin_process.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Two stand-ins started side by side each get their own database, ports and secrets.
TEST(StandinProcess, InstancesAreIsolated)
{
    StandinProcess first;
    StandinProcess second;
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    EXPECT_NE(first.port(), second.port());
    EXPECT_NE(first.databaseName(), second.databaseName());
    EXPECT_NE(first.anonKey(), second.anonKey());
    EXPECT_NE(first.controlToken(), second.controlToken());

    StandinClient a(first);
    StandinClient b(second);
    const Account account = a.signUp("isolated@example.test");
    ASSERT_FALSE(account.accessToken.isEmpty());
    EXPECT_TRUE(b.signIn("isolated@example.test").accessToken.isEmpty());
    // A token of one instance means nothing to the other.
    EXPECT_EQ(b.send("GET", "/auth/v1/user", {}, {}, account.accessToken).status, 401);

    const QString database = first.databaseName();
    first.stop();
    EXPECT_FALSE(first.isRunning());
    EXPECT_TRUE(first.databaseName().isEmpty());
    // Starting again makes a fresh clone.
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    EXPECT_NE(first.databaseName(), database);
    StandinClient again(first);
    EXPECT_TRUE(again.signIn("isolated@example.test").accessToken.isEmpty());
}

} // namespace
} // namespace velmora::test
