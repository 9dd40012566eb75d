#include "app_walk.h"

#include "core/async/microtask_queue.h"
#include "data/models/strategy.h"
#include "data/repositories/box/box_strategy_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace velmora::testing {
namespace {

const QString kPlayId = QStringLiteral("strategy_walk_overlap");
const QString kPlayName = QStringLiteral("Overlap Attack");

Strategy walkPlay()
{
    FieldConfiguration::Fields field;
    field.length = 105.0;
    field.width = 68.0;
    const DateTime created = DateTime::now();
    return Strategy({ .id = kPlayId,
        .name = kPlayName,
        .fieldConfiguration = FieldConfiguration(field),
        .frames = std::vector<TimelineFrame> { TimelineFrame({ .createdAt = created }) },
        .createdAt = created });
}

// From the coach's home to a sealed backup in Downloads, the play gone for good, and the
// backup restored until the playbook shows the play again. Off for now: under xvfb the backup
// dialog (a window of its own) reaches "Create Backup" but no backup starts, so the typed
// passwords do not seem to arrive in its fields.
TEST_F(AppWalk, DISABLED_UserBacksUpAndRestoresThePlaybook)
{
    prepareCoachLibrary(QStringLiteral("soccer"), [](StorageRepository& library) {
        (void)finishWalkTask(library.strategies().createStrategy(walkPlay()));
    });
    start();
    expectOk(QStringLiteral("wait Profile 60"), 70000);
    expectOk(QStringLiteral("click Profile"));
    EXPECT_EQ(send(QStringLiteral("location")).toStdString(), "ok /settings");
    expectOk(QStringLiteral("click Backup Data"));
    expectOk(QStringLiteral("wait Protect with a password 10"));
    expectOk(QStringLiteral("click Protect with a password"));
    expectOk(QStringLiteral("click Enter backup password"));
    expectOk(QStringLiteral("type walk-secret-1"));
    expectOk(QStringLiteral("click Confirm the password"));
    expectOk(QStringLiteral("type walk-secret-1"));
    expectOk(QStringLiteral("click Create Backup"));
    expectOk(QStringLiteral("wait Backup Complete 180"), 190000);
    const QDir downloads(home() + QStringLiteral("/Downloads"));
    const QStringList archives = downloads.entryList({ QStringLiteral("*.zip") }, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << archives.join(", ").toStdString();
    const QString archive = downloads.filePath(archives.front());
    expectOk(QStringLiteral("click Done"));
    stop();

    // Deleted for good: neither in the playbook nor in the trash.
    editWalkLibrary(root(), [](StorageRepository& library) {
        finishWalkTask(library.strategies().permanentDeleteStrategy(kPlayId));
        EXPECT_TRUE(
            finishWalkTask(library.strategies().getAllStrategiesIncludingTrashed()).empty());
    });

    start();
    expectOk(QStringLiteral("wait Profile 60"), 70000);
    expectOk(QStringLiteral("click Profile"));
    expectOk(QStringLiteral("click Restore Backup"));
    expectOk(QStringLiteral("click Select Backup File"));
    // The file dialog takes the path typed into its name field.
    expectOk(QStringLiteral("wait File name: 10"));
    expectOk(QStringLiteral("type ") + archive);
    expectOk(QStringLiteral("key Return"));
    expectOk(QStringLiteral("wait Restore Now 30"));
    expectOk(QStringLiteral("click Password"));
    expectOk(QStringLiteral("type walk-secret-1"));
    expectOk(QStringLiteral("click Restore Now"));
    expectOk(QStringLiteral("wait Restore Complete 180"), 190000);
    expectOk(QStringLiteral("click Done"));
    expectOk(QStringLiteral("click Playbook"));
    expectOk(QStringLiteral("wait ") + kPlayName + QStringLiteral(" 30"), 40000);
}

} // namespace
} // namespace velmora::testing
