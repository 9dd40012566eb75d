// A backup restored on a new device that then signs in to the account that made it: the
// restored play and the cloud's copy of it are one play, and so are the restored folder and the
// cloud's.
#include "app/app_walk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <functional>

namespace velmora::testing {
namespace {

// A new coach `name`, signed in, whose play (and `folder`, when given) is synced to the cloud and
// backed up to a file through the settings page; `file` is the backup in the profile's Downloads.
void backUpASyncedLibrary(WalkedApp& app, const QString& name, const QString& email,
    const QString& password, const QString& folder, const std::function<Json()>& cloudPlays,
    QString* file)
{
    ASSERT_TRUE(walkAsNewCoach(app, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpFromSettings(app, name, email, password));
    // The stand-in confirms the address by itself: the sign-in page takes it from here.
    ASSERT_TRUE(app.send(QStringLiteral("push /auth?return=%2Fsettings")).startsWith("ok"));
    ASSERT_TRUE(signInOnTab(app, email, password, true));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app));
    if (!folder.isEmpty()) {
        ASSERT_TRUE(walkLines(app,
            { QStringLiteral("push /strategy-browser"), QStringLiteral("wait Create Folder 30"),
                QStringLiteral("click Create Folder"), QStringLiteral("wait Folder name 10"),
                QStringLiteral("click Folder name"), QStringLiteral("type ") + folder,
                QStringLiteral("click Save"), QStringLiteral("wait ") + folder + " 20" }));
    }
    ASSERT_TRUE(walkLines(app,
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    Json rows;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kBackendSeconds * 1000) {
        rows = cloudPlays();
        if (rows.is_array() && !rows.empty())
            break;
        app.settle(1);
    }
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    // The folder's upload follows the plays' in the same sync: the backup comes once nothing
    // waits.
    ASSERT_TRUE(walkLines(app, { backendWait(QStringLiteral("All changes synced")) }));
    ASSERT_TRUE(walkLines(app,
        { QStringLiteral("click Backup Data"), QStringLiteral("wait Create Backup 20"),
            QStringLiteral("click Create Backup"), QStringLiteral("wait Backup Complete 60") }));
    const QDir downloads(app.profile() + QStringLiteral("/home/Downloads"));
    const QStringList files = downloads.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    *file = downloads.filePath(files.front());
}

// A second device restores `file` while signed out, then signs in as `email` and syncs.
void restoreThenSignIn(
    WalkedApp& other, const QString& file, const QString& email, const QString& password)
{
    ASSERT_TRUE(walkAsNewCoach(other, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(walkLines(other,
        { QStringLiteral("click Profile"), QStringLiteral("wait Restore Backup 20"),
            QStringLiteral("click Restore Backup"), QStringLiteral("wait Select Backup File 20"),
            QStringLiteral("click Select Backup File"), QStringLiteral("wait Files of type: 20"),
            QStringLiteral("type ") + file, QStringLiteral("key Return"),
            QStringLiteral("wait Restore Now 30"), QStringLiteral("click Restore Now"),
            QStringLiteral("wait Restore Complete 60"), QStringLiteral("click Done") }));
    ASSERT_TRUE(walkLines(other,
        { QStringLiteral("push /strategy-browser"), QStringLiteral("wait 2 v 1 Passing Drill 30"),
            QStringLiteral("push /settings"), QStringLiteral("wait Sign In 20"),
            QStringLiteral("click Sign In") }));
    ASSERT_TRUE(signInOnTab(other, email, password, false));
    ASSERT_TRUE(walkLines(other,
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    // The sync has run once it reads synced with nothing waiting.
    ASSERT_TRUE(walkLines(other,
        { backendWait(QStringLiteral("All synced")),
            backendWait(QStringLiteral("All changes synced")) }));
}

TEST_F(AppWalk, ARestoreThenSignInKeepsOnePlay)
{
    const QString email
        = QStringLiteral("rhea.restore%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    const auto cloudPlays
        = [&] { return readAs(email, password, QStringLiteral("/rest/v1/strategies?select=id")); };
    QString file;
    backUpASyncedLibrary(
        app(), QStringLiteral("Rhea Restore"), email, password, QString(), cloudPlays, &file);
    ASSERT_FALSE(HasFatalFailure());

    std::unique_ptr<WalkedApp> other = secondApp(firstScreenText());
    restoreThenSignIn(*other, file, email, password);
    ASSERT_FALSE(HasFatalFailure());
    const Json rows = cloudPlays();
    EXPECT_TRUE(rows.is_array() && rows.size() == 1) << "one play in the cloud: " << rows.dump();
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /strategy-browser"),
            QStringLiteral("wait 2 v 1 Passing Drill 30") }));
    other->shot(QStringLiteral("restore-walk-library"));
    const QString duplicate = other->send(QStringLiteral("wait 2 v 1 Passing Drill (Restored) 1"));
    EXPECT_FALSE(duplicate.startsWith(QStringLiteral("ok"))) << "no marked copy either";
}

TEST_F(AppWalk, ARestoreThenSignInKeepsOneFolder)
{
    const QString email
        = QStringLiteral("rhea.folder%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    const auto cloudPlays
        = [&] { return readAs(email, password, QStringLiteral("/rest/v1/strategies?select=id")); };
    const auto cloudFolders = [&] {
        return readAs(email, password,
            QStringLiteral("/rest/v1/strategy_groups?select=id&deleted_at=is.null"));
    };
    QString file;
    backUpASyncedLibrary(app(), QStringLiteral("Fenna Folder"), email, password,
        QStringLiteral("Attacking"), cloudPlays, &file);
    ASSERT_FALSE(HasFatalFailure());
    const Json uploaded = readAsUntil(email, password,
        QStringLiteral("/rest/v1/strategy_groups?select=id&deleted_at=is.null"),
        [](const Json& rows) { return rows.is_array() && rows.size() == 1; });
    ASSERT_EQ(uploaded.size(), 1u) << uploaded.dump();

    std::unique_ptr<WalkedApp> other = secondApp(firstScreenText());
    restoreThenSignIn(*other, file, email, password);
    ASSERT_FALSE(HasFatalFailure());
    const Json folders = cloudFolders();
    EXPECT_TRUE(folders.is_array() && folders.size() == 1)
        << "the restored folder and the cloud's are one: " << folders.dump();
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /strategy-browser"), QStringLiteral("wait Attacking 30"),
            QStringLiteral("wait 2 v 1 Passing Drill 30") }));
    other->shot(QStringLiteral("restore-walk-one-folder"));
}

} // namespace
} // namespace velmora::testing
