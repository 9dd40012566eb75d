#include "standin/standin_client.h"
#include "support/standin_process.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QProcess>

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

// The local settings the application runs with name the stand-in's breach range beside its
// address, so the password check runs against it; there a known-breached password is listed.
TEST(StandinProcess, TheLocalSettingsCheckPasswordsAgainstTheStandin)
{
    QProcess env;
    env.start(sourcePath(QStringLiteral("scripts/standin")),
        { QStringLiteral("env"), QStringLiteral("--profile"), QStringLiteral("test"),
            QStringLiteral("--dir"), buildPath(QStringLiteral("standin")) });
    ASSERT_TRUE(env.waitForFinished(60000));
    ASSERT_EQ(env.exitCode(), 0) << env.readAllStandardError().toStdString();
    QString address;
    QString breach;
    for (const QString& line : QString::fromUtf8(env.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("SUPABASE_URL=")))
            address = line.mid(13);
        if (line.startsWith(QStringLiteral("VELMORA_BREACH_RANGE_URL=")))
            breach = line.mid(25);
    }
    ASSERT_FALSE(address.isEmpty());
    EXPECT_EQ(breach, address + QStringLiteral("/breach"));

    // The check asks for "<range address>/range/<first five of the SHA-1>" and looks for the rest.
    StandinProcess standin;
    QString error;
    ASSERT_TRUE(standin.start(&error)) << error.toStdString();
    const QByteArray hash = QCryptographicHash::hash("password1234567890", QCryptographicHash::Sha1)
                                .toHex()
                                .toUpper();
    const HttpResult r = StandinClient(standin).send(
        "GET", breach.mid(address.size()) + QStringLiteral("/range/") + hash.left(5));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(hash.mid(5) + ':')) << "listed as breached";
}

} // namespace
} // namespace velmora::test
