// A small application that updates itself as Velmora does, built at 1.0.0 and at 2.0.0: it
// reconciles, then (at 1.0.0) checks, stages and hands over to the updater with a restart.
// Its settings come from the environment of the end-to-end test; the lines it writes to
// HANDOFF_REPORT tell the test what happened.
#include "core/app_version.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_downloader.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_feed_client.h"
#include "data/services/update/update_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace velmora;

namespace {

void report(const QString& line)
{
    QFile file(qEnvironmentVariable("HANDOFF_REPORT"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

Task<void> run(AppUpdateService& service)
{
    try {
        const std::optional<UpdateReconciled> reconciled = co_await service.reconcile();
        const UpdateStateRecord record = co_await service.state();
        report(QStringLiteral("running ") + AppVersion::version());
        if (reconciled)
            report(QStringLiteral("reconciled ")
                + (reconciled->outcome == UpdateReconciliation::applied ? QStringLiteral("applied")
                                                                        : QStringLiteral("failed"))
                + QLatin1Char(' ') + reconciled->pendingApply.from + QLatin1Char(' ')
                + reconciled->pendingApply.to);
        if (record.whatsNew)
            report(QStringLiteral("whats-new ") + record.whatsNew->version);
        if (AppVersion::version() != QStringLiteral("1.0.0"))
            co_return;
        const auto onProgress0 = [](double) {};
        const UpdateCheckOutcome outcome = co_await service.checkAndStage(onProgress0);
        const auto* staged = std::get_if<CheckStaged>(&outcome);
        if (!staged) {
            report(QStringLiteral("up to date"));
            co_return;
        }
        report(QStringLiteral("staged ") + staged->staged.version + QLatin1Char(' ')
            + QFileInfo(staged->staged.path).fileName());
        co_await service.apply(true, staged->staged);
        report(QStringLiteral("handed over"));
    } catch (const UpdateFailure& failure) {
        report(QStringLiteral("failed ") + updateStageName(failure.stage()) + QStringLiteral(": ")
            + failure.reason());
    } catch (const std::exception& error) {
        report(QStringLiteral("error ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    AppVersion::set(QStringLiteral(HANDOFF_VERSION), QStringLiteral("1"));
    AppUpdateService::Parts parts;
    parts.locator = std::make_shared<const VelopackLocator>();
    parts.feedClient
        = std::make_shared<UpdateFeedClient>(QUrl(qEnvironmentVariable("HANDOFF_FEED")),
            UpdateTrust(UpdateTrust::parseKeyList(qEnvironmentVariable("HANDOFF_KEY"))));
    parts.downloader = std::make_shared<UpdateDownloader>();
    parts.launcher = std::make_shared<ProcessUpdaterLauncher>();
    parts.stateStore = std::make_shared<UpdateStateStore>(qEnvironmentVariable("HANDOFF_STATE"));
    parts.runningVersion = [] { return AppVersion::version(); };
    parts.nowMs = [] { return DateTime::now().millisecondsSinceEpoch(); };
    parts.processId = [] { return QCoreApplication::applicationPid(); };
    AppUpdateService service(std::move(parts));
    Task<void> done = run(service);
    done.then([](const Task<void>&) { QCoreApplication::quit(); });
    if (!done.isReady())
        application.exec();
    return 0;
}
