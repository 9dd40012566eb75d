// The "backup" group: the backup dialog choosing, with its notice, with password errors,
// working, done and failed; the restore dialog picking, previewing a plain and a sealed file,
// after a wrong password, working, with its reports (restored, skipped, nothing new) and failed;
// the restore comparison dialog.
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "data/providers/backup/backup_service_provider.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/backup/backup_service.h"
#include "data/services/crypto/crypto_service.h"
#include "presentation/dialogs/backup/backup_dialog.h"
#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/dialogs/restore/restore_dialog.h"
#include "presentation/dialogs/restore_comparison_dialog.h"
#include "presentation/theme/theme_host.h"

#include "shot_embed.h"
#include "shot_groups.h"
#include "shot_settle.h"
#include "support/memory_backup_library.h"
#include "support/zip_of.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QThreadPool>
#include <QVBoxLayout>

namespace velmora {

namespace backup_shots {

// Pictures the backup and restore dialogs by running the real backup service over an in-memory
// library. Each scene gets its own library, service and provider container, and the dialog is then
// driven through its own methods as a user would drive it. Scenes are told apart by what is
// prepared before the start call: an unticked box, a failure text, a cleared library or a gate
// that holds the work. Gates are opened after the picture is taken, so that no task is left
// waiting when the scene's objects go.
Strategy play(const QString& id, const QString& name)
{
    FieldConfiguration::Fields field;
    field.length = 100.0;
    field.width = 70.0;
    const DateTime created = DateTime::parse(u"2025-01-01T10:00:00Z");
    return Strategy({ .id = id,
        .name = name,
        .fieldConfiguration = FieldConfiguration(field),
        .frames = std::vector<TimelineFrame> { TimelineFrame({ .createdAt = created }) },
        .createdAt = created });
}

// Replaces the slow password derivation with a single SHA-256 over password and salt; the
// requested settings are ignored. The same function serves sealing and opening, so equal passwords
// still give equal keys. The parameters are taken by value because a coroutine may outlive its
// caller's arguments.
Task<QByteArray> quickKey(QString password, QByteArray salt, BackupKdf)
{
    co_return CryptoService::sha256Hash(password.toUtf8() + salt);
}

// A ZIP of seven broken play entries and a manifest, so that nothing of it restores.
QByteArray brokenArchive()
{
    std::vector<std::tuple<QString, QByteArray, bool>> entries;
    // The content is not gzip data despite the name, so none of the entries can be unpacked. The
    // loop count has to agree with strategyCount in the manifest below.
    for (int i = 0; i < 7; ++i)
        entries.emplace_back(QStringLiteral("strategies/s%1.json.gz").arg(i), "broken", false);
    entries.emplace_back(QStringLiteral("manifest.json"),
        R"({"createdAt":"2025-03-09T13:05:07Z","appVersion":"1.4.0","strategyCount":7})", true);
    return testing::zipOf(entries);
}

// The objects one scene works with. The library is shared with the service, so a scene can still
// set a failure or a gate after the dialog has been built on top of it.
struct Scene {
    std::shared_ptr<testing::MemoryLibrary> library = std::make_shared<testing::MemoryLibrary>();
    std::shared_ptr<BackupService> service;
    std::unique_ptr<state::ProviderContainer> container;

    // Builds from the inside out: the library is filled, the service is put over it, and the
    // container then hands that same service to the dialogs.
    Scene()
    {
        library->contents.strategies
            = { play(QStringLiteral("strategy_a"), QStringLiteral("Sweep")),
                  play(QStringLiteral("strategy_b"), QStringLiteral("Switch")) };
        library->contents.strategyFolders
            = { StrategyGroup::createRoot(QStringLiteral("Attack"), QString(), std::nullopt) };
        BackupService::Options options;
        options.offThread = false; // the scenes settle by draining microtasks
        options.derive = &quickKey;
        // A fixed clock gives the archives the same creation time in each run.
        options.clock = [] { return DateTime::parse(u"2025-03-09T13:05:07Z"); };
        service
            = std::make_shared<BackupService>(library, std::make_shared<CryptoService>(), options);
        // The sync engine is overridden with null, so the dialogs run without one.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { backupServiceProvider.overrideWithValue(service),
                activeSyncEngineProvider.overrideWithValue(nullptr) });
    }
    // Makes a real archive of the library as it stands, sealed if a password is given. With
    // offThread false the task can finish while the microtasks drain, which is why its result can
    // be read on the next line. Call it before setting a gate or a failure on the library.
    QByteArray archive(std::optional<QString> password)
    {
        Task<BackupFile> made = service->create({}, {}, std::move(password));
        drainMicrotasks();
        return made.result().bytes;
    }
};

// Finds a check box by its exact label and returns null if there is none. The callers use the
// result unchecked, so their texts must follow the dialog's labels.
QAbstractButton* box(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isCheckable() && b->text() == text)
            return b;
    return nullptr;
}

// Opens the dialog, lets it settle and then brings it into the scene's state. backup-choosing
// matches no branch and stays as opened. The caller settles once more before the picture.
void backupScene(const QString& scene, Scene& s, QMainWindow& window, VirtualScheduler& scheduler)
{
    auto* dialog = new BackupDialog(
        *s.container,
        [](QWidget*, QByteArray, QString, QString name) { return Task<QString>::ready(name); },
        nullptr);
    shots::embedDialog(window, dialog);
    shots::settleFrames(scheduler);
    if (scene == QStringLiteral("backup-notice")) {
        // The kinds are unticked before the start, so that the dialog answers with its notice
        // instead of a backup.
        for (const char* kind : { "Strategies", "Templates", "Planned sessions" })
            box(dialog, QString::fromLatin1(kind))->setChecked(false);
        dialog->startBackup();
    } else if (scene == QStringLiteral("backup-password-errors")) {
        box(dialog, QStringLiteral("Protect with a password"))->setChecked(true);
        dialog->passwordField()->edit()->setText(QStringLiteral("short"));
        dialog->startBackup();
    } else if (scene == QStringLiteral("backup-working")) {
        // The gate must exist before the start; without it the backup would run to its end while
        // the frames settle.
        s.library->gate.emplace();
        dialog->startBackup();
        shots::settleFrames(scheduler);
        // Set by hand once the work is waiting, so the bar stands at a known place: 12 of 40 is 30
        // percent.
        dialog->progressView()->setProgress({ BackupStep::pack, 12, 40 });
    } else if (scene == QStringLiteral("backup-done")) {
        dialog->startBackup();
    } else if (scene == QStringLiteral("backup-failed")) {
        // Read by the library during the export, so it has to be set before the start.
        s.library->exportFailure = "The library box could not be read";
        dialog->startBackup();
    }
}

// Prepares the file, opens the dialog with a picker that returns it, lets the file be listed and
// then starts the restore where the scene needs one.
void restoreScene(const QString& scene, Scene& s, QMainWindow& window, VirtualScheduler& scheduler)
{
    std::optional<PickedBackupFile> file;
    // These archives are made from the library as it is now. restore-nothing-new leaves the
    // library unchanged, so the file holds nothing it lacks.
    if (scene == QStringLiteral("restore-preview") || scene == QStringLiteral("restore-done")
        || scene == QStringLiteral("restore-nothing-new")
        || scene == QStringLiteral("restore-working"))
        file = PickedBackupFile { s.archive(std::nullopt),
            QStringLiteral("velmora_backup_20250309_140507.zip") };
    else if (scene.startsWith(QStringLiteral("restore-preview-sealed"))
        || scene == QStringLiteral("restore-wrong-password"))
        file = PickedBackupFile { s.archive(QStringLiteral("password1")),
            QStringLiteral("velmora_backup_20250309_140507.zip") };
    else if (scene == QStringLiteral("restore-skipped"))
        file = PickedBackupFile { brokenArchive(), QStringLiteral("damaged.zip") };
    else if (scene == QStringLiteral("restore-failed"))
        file = PickedBackupFile { "not a backup", QStringLiteral("notes.zip") };
    // Cleared after the archive was made, so both plays are in the file but no longer in the
    // library and count as restored.
    if (scene == QStringLiteral("restore-done"))
        s.library->contents.strategies.clear();
    auto* dialog = new RestoreDialog(
        *s.container, [file]() -> Task<std::optional<PickedBackupFile>> { co_return file; },
        nullptr);
    shots::embedDialog(window, dialog);
    shots::settleFrames(scheduler);
    // Leaves before a file is picked, which is the state this scene shows.
    if (scene == QStringLiteral("restore-picking"))
        return;
    dialog->pickFile();
    shots::settleFrames(scheduler);
    // The picked file is listed on a worker.
    QThreadPool::globalInstance()->waitForDone();
    // Brings the worker's result back into the dialog. The settling before the wait is needed too,
    // as it lets the pick reach the point where the listing is queued.
    shots::settleFrames(scheduler);
    if (scene == QStringLiteral("restore-wrong-password")) {
        // The archive was sealed with "password1", so this one derives a different key and the
        // file does not open.
        dialog->passwordField()->edit()->setText(QStringLiteral("password2"));
        dialog->restoreNow();
    } else if (scene == QStringLiteral("restore-working")) {
        // Set only now, because the archive and the preview had to be finished first.
        s.library->inventoryGate.emplace();
        dialog->restoreNow();
        shots::settleFrames(scheduler);
        dialog->progressView()->setProgress({ BackupStep::read, 12, 40 });
    } else if (scene == QStringLiteral("restore-done") || scene == QStringLiteral("restore-skipped")
        || scene == QStringLiteral("restore-nothing-new")) {
        // The three scenes take the same step; their reports differ through the file and the
        // library prepared above.
        dialog->restoreNow();
    }
}

// Compares a local play at version 6 with a cloud copy at version 8 that was changed later.
void comparisonScene(QMainWindow& window)
{
    Strategy local = play(QStringLiteral("strategy_a"), QStringLiteral("Sweep"));
    // Both times are counted back from now, so their ages stay 30 hours and 10 minutes whenever
    // the tool runs. Here that is 108,000,000 milliseconds.
    local = local.copyWith(
        { .modifiedAt = DateTime::now().addMilliseconds(-30LL * 3600 * 1000), .version = 6 });
    RemoteStrategyMetadata cloud;
    cloud.version = 8;
    cloud.lastModifiedAt = DateTime::now().addMilliseconds(-10LL * 60 * 1000);
    auto* dialog = new RestoreComparisonDialog(
        local, cloud, [] { return Task<std::optional<Strategy>>::ready(std::nullopt); });
    shots::embedDialog(window, dialog);
}

int runBackupGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* scenes[] = { "backup-choosing", "backup-notice", "backup-password-errors",
        "backup-working", "backup-done", "backup-failed", "restore-picking", "restore-preview",
        "restore-preview-sealed", "restore-wrong-password", "restore-working", "restore-done",
        "restore-skipped", "restore-nothing-new", "restore-failed", "restore-comparison",
        "backup-choosing-dark", "backup-password-errors-dark", "restore-preview-dark" };
    for (const char* name : scenes) {
        // A "-dark" scene is its light one in the dark theme.
        const QString shot = QString::fromLatin1(name);
        const bool dark = shot.endsWith(QStringLiteral("-dark"));
        // Drops the five characters of "-dark": "restore-preview-dark" is arranged as
        // "restore-preview" but saved under its full name.
        const QString scene = dark ? shot.chopped(5) : shot;
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Declared after the scheduler is made current, so the service and container are created
        // under it and destroyed before it.
        Scene s;
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        window.show();
        // The comparison also begins with "restore-", so it is tested before the last branch,
        // which takes all remaining names.
        if (scene.startsWith(QStringLiteral("backup-")))
            backupScene(scene, s, window, scheduler);
        else if (scene == QStringLiteral("restore-comparison"))
            comparisonScene(window);
        else
            restoreScene(scene, s, window, scheduler);
        shots::settleFrames(scheduler);
        if (!shots::writeShot(window, out, shot))
            return 1;
        // The dialog goes before the gates open, so released work does not change it any more. The
        // settling at the end lets that work finish while the scene and its scheduler still exist.
        delete window.takeCentralWidget();
        // Work held back for the scene ends with it.
        if (s.library->gate)
            s.library->gate->complete();
        if (s.library->inventoryGate)
            s.library->inventoryGate->complete();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace backup_shots

VELMORA_SHOT_GROUP("backup", backup_shots::runBackupGroup);

} // namespace velmora
