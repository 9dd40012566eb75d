// What start-up and the sync owe a user: a change queued by an older start still reaches the
// cloud after the device safe moved the boxes in, a template made from the bottom bar reaches
// another device without waiting for a restart, and a window that follows a German device
// writes its dates in German.
#include "app/answered_library.h"
#include "app/app_walk.h"
#include "i18n/date_skeleton.h"

#include "box_store/box_store.h"
#include "data/models/box/sync_type_adapters.h"
#include "data/models/id_utils.h"
#include "data/models/strategy.h"
#include "data/models/sync_models.h"
#include "data/repositories/box/box_strategy_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

namespace velmora::testing {
namespace {

QString uniqueEmail(const char* name)
{
    return QStringLiteral("%1%2@club.org")
        .arg(QString::fromLatin1(name))
        .arg(QCoreApplication::applicationPid());
}

using Reader = std::function<Json(const QString& path)>;

// Rows of `path` once `done` holds for them, within kBackendSeconds; the last rows read.
Json rowsOnceThey(WalkedApp& app, const Reader& read, const QString& path,
    const std::function<bool(const Json&)>& done)
{
    Json rows;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kBackendSeconds * 1000) {
        rows = read(path);
        if (rows.is_array() && done(rows))
            break;
        app.settle(1);
    }
    return rows;
}

// A signed-in coach with one play in the cloud; its id.
QString coachWithACloudPlay(WalkedApp& app, const Reader& read, const QString& name,
    const QString& email, const QString& password)
{
    EXPECT_TRUE(signUpFromSettings(app, name, email, password));
    // The stand-in confirms the address by itself: the sign-in page takes it from here.
    EXPECT_TRUE(app.send(QStringLiteral("push /auth?return=%2Fsettings")).startsWith("ok"));
    EXPECT_TRUE(signInOnTab(app, email, password, true));
    EXPECT_TRUE(saveRugbyDrillToPlaybook(app));
    EXPECT_TRUE(walkLines(app,
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    const Json rows = rowsOnceThey(app, read, QStringLiteral("/rest/v1/strategies?select=id"),
        [](const Json& rows) { return !rows.empty(); });
    if (!rows.is_array() || rows.size() != 1) {
        ADD_FAILURE() << "the play is in the cloud: " << rows.dump();
        return {};
    }
    return QString::fromStdString(rows.front().value("id", ""));
}

TEST_F(AppWalk, AQueuedDeleteSurvivesTheSafesMove)
{
    const QString email = uniqueEmail("quinn.queue");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    const Reader read = [&](const QString& path) { return readAs(email, password, path); };
    const QString playId
        = coachWithACloudPlay(app(), read, QStringLiteral("Quinn Queue"), email, password);
    ASSERT_FALSE(playId.isEmpty());
    app().stop();

    // An older start, before the safe, left its queue in the plain folder: the play's delete.
    {
        box_store::BoxStore engine;
        engine.init(folder() + QStringLiteral("/home/Documents/velmora_data"));
        SyncTypeAdapters::registerAdapters(engine);
        const auto queue = engine.openBox(QStringLiteral("offline_sync_queue"));
        const SyncOperation remove
            = SyncOperation::create(playId, SyncEntityType::strategy, SyncOperationType::remove, 2);
        queue->put(box_store::BoxKey(remove.id), box_store::BoxValue::object(remove));
        queue->close();
    }
    QString error;
    ASSERT_TRUE(app().start(QStringLiteral("Profile"), &error, 60)) << error.toStdString();
    // The restarted device's keys are locked until the password unlocks them.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /settings"), QStringLiteral("wait Unlock to Sync 30"),
            QStringLiteral("click Unlock"), QStringLiteral("wait Password 20"),
            QStringLiteral("click Password") }));
    ASSERT_TRUE(type(password));
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("key Return"), QStringLiteral("wait Sync Now 40"),
            QStringLiteral("click Sync") }));
    const Json rows = rowsOnceThey(app(), read,
        QStringLiteral("/rest/v1/strategies?select=id,deleted_at"), [](const Json& rows) {
            return rows.size() == 1 && !rows.front().value("deleted_at", Json()).is_null();
        });
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    EXPECT_FALSE(rows.front().value("deleted_at", Json()).is_null())
        << "the queued delete reached the cloud: " << rows.dump();
    shot(QStringLiteral("queued-delete-after-the-move"));
}

TEST_F(AppWalk, ATemplateMadeFromTheBarReachesAnotherDevice)
{
    const QString email = uniqueEmail("tess.template");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    const QString name
        = QStringLiteral("Corner routine %1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpFromSettings(app(), QStringLiteral("Tess Template"), email, password));
    ASSERT_TRUE(send(QStringLiteral("push /auth?return=%2Fsettings")).startsWith("ok"));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));

    // The bar's create button on the library's templates tab.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /strategy-browser?tab=templates"), QStringLiteral("wait Dismiss 20"),
            QStringLiteral("click Dismiss"), QStringLiteral("click Create") }));
    app().settle(0.6);
    ASSERT_TRUE(click(QStringLiteral("Create New Template")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Template"), 20));
    ASSERT_TRUE(click(QStringLiteral("Enter template name")));
    ASSERT_TRUE(type(name));
    shot(QStringLiteral("template-from-the-bar-dialog"));
    ASSERT_TRUE(click(QStringLiteral("Create Template")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor"), 30))
        << app().errors().right(3000).toStdString();

    // Without a manual sync or a restart, the template is in the cloud.
    const Reader read = [&](const QString& path) { return readAs(email, password, path); };
    const Json rows = rowsOnceThey(app(), read, QStringLiteral("/rest/v1/templates?select=id"),
        [](const Json& rows) { return !rows.empty(); });
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << "the template went up: " << rows.dump();

    // B: the same account on another device lists it.
    std::unique_ptr<WalkedApp> other = secondApp(firstScreenText());
    ASSERT_TRUE(walkAsNewCoach(*other, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /settings"), QStringLiteral("wait Sign In 20"),
            QStringLiteral("click Sign In") }));
    ASSERT_TRUE(signInOnTab(*other, email, password, false));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    EXPECT_TRUE(walkLines(*other,
        { QStringLiteral("push /strategy-browser?tab=templates"),
            QStringLiteral("wait ") + name + QStringLiteral(" 60") }))
        << "B's library lists the template";
    other->shot(QStringLiteral("template-from-the-bar-on-b"));
}

TEST_F(AppWalk, AGermanWindowSpeaksGermanDates)
{
    // No language is stored: the window follows the device, here a German one.
    WalkedApp::Options options = walkOptions();
    options.environment = { QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LANGUAGE=de"),
        QStringLiteral("LC_ALL=") };
    WalkedApp german(std::move(options));
    // With a play of their own the coach's home shows its week.
    prepareAnsweredLibrary(german.profile(), [](StorageRepository& repository) {
        waitForTask(
            repository.strategies().createStrategy(Strategy({ .id = IdUtils::generateStrategyId(),
                .name = QStringLiteral("Pressing"),
                .frames = std::vector<TimelineFrame> { TimelineFrame::createEmpty() },
                .createdAt = DateTime::now(),
                .activityId = QStringLiteral("soccer") })));
    });
    QString error;
    ASSERT_TRUE(german.start(QStringLiteral("Profil"), &error, 60)) << error.toStdString();
    // The day as each language orders its weekday, month and day ("Sa., 2. Jan." in German).
    const DateTime today = DateTime::now();
    const QString inGerman
        = QStringLiteral("Heute, ") + i18n::formatDateSkeleton(today, u"MMMEd", u"de");
    const QString inEnglish
        = QStringLiteral("Heute, ") + i18n::formatDateSkeleton(today, u"MMMEd", u"en");
    ASSERT_NE(inGerman, inEnglish);
    EXPECT_TRUE(walkLines(german, { QStringLiteral("wait ") + inGerman + QStringLiteral(" 30") }))
        << "the week strip's today in German";
    EXPECT_FALSE(
        german.send(QStringLiteral("wait ") + inEnglish + QStringLiteral(" 1")).startsWith("ok"))
        << "no English day name";
    german.shot(QStringLiteral("german-window-week-strip"));
}

} // namespace
} // namespace velmora::testing
