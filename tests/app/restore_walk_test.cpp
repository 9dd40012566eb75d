// A backup restored on a new device that then signs in to the account that made it: the
// restored play and the cloud's copy of it are one play.
#include "app/app_walk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, ARestoreThenSignInKeepsOnePlay)
{
    const QString email
        = QStringLiteral("rhea.restore%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    const auto cloudPlays
        = [&] { return readAs(email, password, QStringLiteral("/rest/v1/strategies?select=id")); };

    // A: an account whose play is in the cloud, backed up to a file.
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpFromSettings(app(), QStringLiteral("Rhea Restore"), email, password));
    // The stand-in confirms the address by itself: the sign-in page takes it from here.
    ASSERT_TRUE(send(QStringLiteral("push /auth?return=%2Fsettings")).startsWith("ok"));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    Json rows;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        rows = cloudPlays();
        if (rows.is_array() && !rows.empty())
            break;
        app().settle(1);
    }
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    ASSERT_TRUE(click(QStringLiteral("Backup Data")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Backup"), 20));
    ASSERT_TRUE(click(QStringLiteral("Create Backup")));
    ASSERT_TRUE(waitFor(QStringLiteral("Backup Complete"), 60));
    const QDir downloads(folder() + QStringLiteral("/home/Downloads"));
    const QStringList files = downloads.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    const QString file = downloads.filePath(files.front());

    // B: restores the file while signed out, then signs in to the same account.
    std::unique_ptr<WalkedApp> other = secondApp(firstScreenText());
    ASSERT_TRUE(walkAsNewCoach(*other, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Profile"), QStringLiteral("wait Restore Backup 20"),
            QStringLiteral("click Restore Backup"), QStringLiteral("wait Select Backup File 20"),
            QStringLiteral("click Select Backup File"), QStringLiteral("wait Files of type: 20"),
            QStringLiteral("type ") + file, QStringLiteral("key Return"),
            QStringLiteral("wait Restore Now 30"), QStringLiteral("click Restore Now"),
            QStringLiteral("wait Restore Complete 60"), QStringLiteral("click Done") }));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /strategy-browser"), QStringLiteral("wait 2 v 1 Passing Drill 30"),
            QStringLiteral("push /settings"), QStringLiteral("wait Sign In 20"),
            QStringLiteral("click Sign In") }));
    ASSERT_TRUE(signInOnTab(*other, email, password, false));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    // The sync has run once its time shows; the cloud still holds the one play.
    other->settle(8);
    rows = cloudPlays();
    EXPECT_TRUE(rows.is_array() && rows.size() == 1) << "one play in the cloud: " << rows.dump();
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /strategy-browser"),
            QStringLiteral("wait 2 v 1 Passing Drill 30") }));
    other->shot(QStringLiteral("restore-walk-library"));
    const QString duplicate = other->send(QStringLiteral("wait 2 v 1 Passing Drill (Restored) 1"));
    EXPECT_FALSE(duplicate.startsWith(QStringLiteral("ok"))) << "no marked copy either";
}

} // namespace
} // namespace velmora::testing
