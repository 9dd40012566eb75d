// A signed-in coach loses the network, keeps working, and gets it back: the settings' sync status
// and the library's sync icon say that changes wait while they do, and the return sends them.
#include "app/app_walk.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, OfflineChangesNeverReadAllSynced)
{
    // The suite's stand-in serves the walks after this one.
    const auto reconnect = qScopeGuard([] {
        control("PUT", QStringLiteral("/offline"), Json { { "offline", false } });
    });
    const QString email
        = QStringLiteral("olga.offline%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpFromSettings(app(), QStringLiteral("Olga Offline"), email, password));
    ASSERT_TRUE(send(QStringLiteral("push /auth?return=%2Fsettings")).startsWith("ok"));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync"), backendWait(QStringLiteral("All synced")) }));

    // The network goes.
    control("PUT", QStringLiteral("/offline"), Json { { "offline", true } });
    // A pass caught in flight retries inside its call's 60 s budget before the row says offline.
    ASSERT_TRUE(waitFor(QStringLiteral("Offline - sync when connected"), 90));

    // Two new folders while offline wait in the queue.
    ASSERT_TRUE(createLibraryFolders(
        app(), { QStringLiteral("Offline One"), QStringLiteral("Offline Two") }));
    // Neither the library's sync icon nor the settings call the waiting changes synced.
    const auto readsSynced = [&] {
        return send(QStringLiteral("wait All synced 1")).startsWith(QStringLiteral("ok"))
            || send(QStringLiteral("wait Synced just now 1")).startsWith(QStringLiteral("ok"));
    };
    EXPECT_FALSE(readsSynced()) << "the library's sync icon";
    shot(QStringLiteral("sync-status-walk-library-offline"));

    ASSERT_TRUE(walkLines(app(), { QStringLiteral("push /settings") }));
    ASSERT_TRUE(waitFor(QStringLiteral("2 changes waiting"), 20));
    EXPECT_FALSE(readsSynced()) << "the status reads synced above the waiting changes";
    shot(QStringLiteral("sync-status-walk-settings-offline"));

    // The network returns: the changes go out and the status is true again.
    control("PUT", QStringLiteral("/offline"), Json { { "offline", false } });
    ASSERT_TRUE(waitFor(QStringLiteral("Manually trigger sync"), 90));
    ASSERT_TRUE(click(QStringLiteral("Sync")));
    EXPECT_TRUE(waitFor(QStringLiteral("All changes synced")));
    EXPECT_TRUE(waitFor(QStringLiteral("All synced")));
    const Json rows
        = readAsUntil(email, password, QStringLiteral("/rest/v1/strategy_groups?select=id"),
            [](const Json& rows) { return rows.is_array() && rows.size() == 2; });
    EXPECT_TRUE(rows.is_array() && rows.size() == 2) << rows.dump();
}

} // namespace
} // namespace velmora::testing
