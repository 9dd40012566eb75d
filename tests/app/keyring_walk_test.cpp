#include "app_walk.h"
#include "platform/private_keyring.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace velmora::testing {
namespace {

// The walked application on a Secret Service of the test's own, as a desktop session gives it.
class KeyringWalk : public AppWalk {
protected:
    void SetUp() override
    {
        if (!PrivateKeyring::installed())
            GTEST_SKIP() << "gnome-keyring-daemon or dbus-daemon is not installed";
        ASSERT_NE(PrivateKeyring::shared(), nullptr) << "the private keyring did not start";
        AppWalk::SetUp();
    }
    void TearDown() override
    {
        AppWalk::TearDown();
        // The walks after this one run without a keyring, as before.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    QByteArray secureStorageBytes() const
    {
        QFile file(
            folder() + QStringLiteral("/data/Velmora/Velmora/secure_storage/secure_storage.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// A new user's play survives a restart while the key of the library lives only in the keyring:
// the secure storage file on disk is sealed bytes, no JSON and no readable key.
TEST_F(KeyringWalk, TheLibraryIsSealedByTheKeyringAndOpensAfterRestart)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Sealed Play")));
    app().settle(4.0); // the full save after the last edit
    app().stop();

    const QByteArray bytes = secureStorageBytes();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("VMSS"));
    QJsonParseError error {};
    QJsonDocument::fromJson(bytes, &error);
    EXPECT_NE(error.error, QJsonParseError::NoError) << "the data file still reads as JSON";
    EXPECT_FALSE(bytes.contains("device_safe_key"));

    QString reason;
    ASSERT_TRUE(app().start(QStringLiteral("Recent Strategies"), &reason, 40))
        << qPrintable(reason);
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sealed Play")));
    shot(QStringLiteral("keyring-library-after-restart"));
    ASSERT_TRUE(click(QStringLiteral("Sealed Play")));
    EXPECT_TRUE(waitFor(QStringLiteral("More options"), 30));
}

} // namespace
} // namespace velmora::testing
