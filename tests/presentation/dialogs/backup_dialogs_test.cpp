/*
 * Drives the backup and restore dialogs as a user would, from the choice through the work to the
 * last page, over an in-memory library and a service that runs on this thread. The fixture wires
 * both into a provider container; a dialog takes the service from there, and its coroutines move
 * on only when a test settles. Work that does go to the thread pool needs settleWorkers(), or
 * HeldWorkers to freeze it and look at the state in between. Savers and pickers are passed in as
 * functions, so files, cancellations and slow saves can be played. Smaller tests cover the
 * widgets, the error texts and saving into Downloads.
 */
#include "data/models/backup/backup_exceptions.h"
#include "data/providers/backup/backup_service_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/backup/backup_service.h"
#include "data/services/backup/storage_backup_library.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/backup/backup_dialog.h"
#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/dialogs/restore/restore_dialog.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include "core/async/microtask_queue.h"
#include "core/compression.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"

#include "data/services/backup/backup_test_support.h"
#include "support/drawn_contrast.h"
#include "support/memory_backup_library.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace velmora {
namespace {

// The planner as the restore sees it: an empty list, each build counted.
class CountedPlans final : public PersonalPlans {
public:
    explicit CountedPlans(std::shared_ptr<int> builds)
        : m_builds(std::move(builds))
    {
    }
    Task<std::vector<PersonalPlan>> build() override
    {
        // Counted through a shared integer, because the container may make a new planner and the
        // count has to outlive each one.
        ++*m_builds;
        return Task<std::vector<PersonalPlan>>::ready({});
    }

private:
    std::shared_ptr<int> m_builds;
};

using testing::MemoryLibrary;

// Keeps the thread pool down to one worker, busy until released: work handed to the pool
// meanwhile waits behind it.
class HeldWorkers {
public:
    // Takes over the process's shared pool: it waits for earlier work first, so that the one
    // remaining worker is free to take the blocking job at once.
    HeldWorkers()
        : m_threads(pool().maxThreadCount())
    {
        pool().waitForDone();
        pool().setMaxThreadCount(1);
        // The job keeps a shared future because a plain one cannot be copied, and waiting on a
        // shared one is allowed in a lambda that is not mutable.
        pool().start([held = m_gate.get_future().share()] { held.wait(); });
    }
    // Releases before anything else, or the worker would still be blocked when the old thread
    // count comes back.
    ~HeldWorkers()
    {
        release();
        pool().setMaxThreadCount(m_threads);
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    // Lets the worker go and waits until the work queued behind it has run.
    void release()
    {
        // Setting a promise twice throws, and release() runs again from the destructor after a
        // test has called it, hence the flag.
        if (!m_released) {
            m_released = true;
            m_gate.set_value();
        }
        // Waits on a repeated call too, so work queued after the first release has also ended on
        // return.
        pool().waitForDone();
    }

private:
    static QThreadPool& pool() { return *QThreadPool::globalInstance(); }

    int m_threads;
    // Set once to open the gate; the blocked worker waits on the future taken from it in the
    // constructor.
    std::promise<void> m_gate;
    bool m_released = false;
};

// The smallest play these tests need: one frame on a field of 100 by 70, with fixed dates so that
// each run packs the same content.
Strategy backupPlay(const char* id, const char* name)
{
    FieldConfiguration::Fields field;
    field.length = 100.0;
    field.width = 70.0;
    const DateTime created = DateTime::parse(u"2025-01-01T10:00:00Z");
    return Strategy({ .id = QString::fromLatin1(id),
        .name = QString::fromLatin1(name),
        .fieldConfiguration = FieldConfiguration(field),
        .frames = std::vector<TimelineFrame> { TimelineFrame({ .createdAt = created }) },
        .createdAt = created });
}

// A key from SHA-256 of password and salt, ready at once: the dialogs' flows, not Argon2id.
Task<QByteArray> quickKey(QString password, QByteArray salt, BackupKdf)
{
    // Both inputs go into the hash, so a wrong password still gives a different key and the
    // failing path stays real. The cost settings are ignored.
    co_return CryptoService::sha256Hash(password.toUtf8() + salt);
}

// Counts the syncs that a restore asks for and answers each with an empty result.
class FakeEngine final : public SyncEngineService {
public:
    int manualSyncs = 0;
    Task<SyncResult> performManualSync() override
    {
        ++manualSyncs;
        co_return SyncResult {};
    }
};

class BackupDialogs : public ::testing::Test {
protected:
    // May be called a second time by a test that sets `engine` first, because the container takes
    // the engine's value here. Library and service are then new as well, so the contents have to
    // be filled afterwards.
    void SetUp() override
    {
        library = std::make_shared<MemoryLibrary>();
        BackupService::Options options;
        options.offThread = false; // settled by draining microtasks
        options.derive = &quickKey;
        // A fixed clock makes the file name and the creation date predictable.
        options.clock = [] { return DateTime::parse(u"2025-03-09T13:05:07Z"); };
        service
            = std::make_shared<BackupService>(library, std::make_shared<CryptoService>(), options);
        // A local copy of the pointer, so the factory below shares the counter without holding on
        // to the fixture.
        const auto builds = planBuilds;
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { backupServiceProvider.overrideWithValue(service),
                personalPlansProvider.overrideWith(
                    [builds] { return std::make_shared<CountedPlans>(builds); }),
                activeSyncEngineProvider.overrideWithValue(engine) });
    }
    // Drains first, so that continuations still waiting run while the container they may read from
    // exists.
    void TearDown() override
    {
        drainMicrotasks();
        container.reset();
    }

    // Does not wait for the thread pool; a result that comes from a worker needs settleWorkers().
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            drainMicrotasks();
    }
    // Settles, lets the work handed to workers end and delivers its results (a picked file is
    // listed on a worker).
    void settleWorkers()
    {
        // The order matters. The first settle lets the dialog's coroutine reach the point where it
        // hands over its work, the wait lets that work end, the posted events bring the result to
        // this thread, and the last settle runs what was waiting for it.
        settle();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        settle();
    }

    // Without a saver of its own, the dialog gets one that records bytes and name in `saved` and
    // reports the name unchanged, as if nothing had been in the way.
    std::unique_ptr<BackupDialog> backupDialog(BackupSaver saver = {})
    {
        if (!saver)
            saver
                = [this](QWidget*, QByteArray bytes, QString mime, QString name) -> Task<QString> {
                saved.push_back({ bytes, name });
                EXPECT_EQ(mime, "application/zip");
                co_return name;
            };
        // Bound to the container of this moment: a test that needs other overrides has to replace
        // the container before it makes the dialog.
        auto dialog = std::make_unique<BackupDialog>(*container, saver, nullptr);
        dialog->show();
        return dialog;
    }
    // The picker answers each request with the same file and counts it in `picks`; no file stands
    // for a cancelled picker.
    std::unique_ptr<RestoreDialog> restoreDialog(std::optional<PickedBackupFile> file)
    {
        auto dialog = std::make_unique<RestoreDialog>(
            *container,
            [this, file]() -> Task<std::optional<PickedBackupFile>> {
                ++picks;
                co_return file;
            },
            nullptr);
        dialog->show();
        return dialog;
    }

    // Packs what the library holds at the time of the call, so the contents have to be set before.
    // With a password the archive is sealed. It asks the service directly and so works even while
    // the provider is still waiting for it.
    QByteArray archive(std::optional<QString> password = std::nullopt)
    {
        Task<BackupFile> made = service->create({}, {}, std::move(password));
        settle();
        return made.result().bytes;
    }

    // Skips buttons that are hidden themselves, and gives null when none fits, which a test can
    // assert on.
    static QPushButton* button(QWidget& dialog, const QString& text)
    {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text && !b->isHidden())
                return b;
        return nullptr;
    }
    // Finds a choice by its text and leaves out buttons that cannot be checked, such as an action
    // with the same label.
    static QAbstractButton* box(QWidget& dialog, const QString& text)
    {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->isCheckable() && b->text() == text)
                return b;
        return nullptr;
    }
    // Leaves out empty labels; the count of a text matters to some tests, so repeated ones are
    // kept.
    static QStringList labels(QWidget* page)
    {
        QStringList out;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                out.push_back(label->text());
        return out;
    }

    std::shared_ptr<MemoryLibrary> library;
    std::shared_ptr<BackupService> service;
    std::shared_ptr<int> planBuilds = std::make_shared<int>(0);
    // Null unless a test sets it before SetUp() runs, which leaves the container without a sync
    // engine.
    std::shared_ptr<SyncEngineService> engine;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<std::pair<QByteArray, QString>> saved;
    int picks = 0;
};

TEST(BackupWidgets, SizesStepsAndCounts)
{
    // The unit is chosen before rounding: 1,048,575 bytes are still below a MiB, so they read as
    // 1024.0 KB, while one byte more reads as 1.0 MB.
    const std::pair<qint64, const char*> sizes[] = { { 1000, "1000 B" }, { 1023, "1023 B" },
        { 1536, "1.5 KB" }, { 1048575, "1024.0 KB" }, { 1048576, "1.0 MB" } };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(backupSizeText(bytes), text) << bytes;
    // Deriving the key is the one step listed twice, as it reads differently for a backup and for
    // a restore.
    const struct {
        BackupStep step;
        bool restoring;
        const char* label;
    } steps[] = {
        { BackupStep::gather, false, "Reading your library…" },
        { BackupStep::deriveKey, false, "Protecting with your password…" },
        { BackupStep::deriveKey, true, "Checking the password…" },
        { BackupStep::pack, false, "Writing the backup…" },
        { BackupStep::read, true, "Reading the backup…" },
        { BackupStep::restore, true, "Restoring…" },
    };
    for (const auto& s : steps)
        EXPECT_EQ(backupStepLabel(s.step, s.restoring), QString::fromUtf8(s.label));

    // Deriving a key has no count, so the view shows its text without a bar or numbers.
    BackupProgressView view({ BackupStep::deriveKey, 0, 0 }, false);
    EXPECT_EQ(view.stepText(), "Protecting with your password…");
    EXPECT_FALSE(view.showsBar());
    EXPECT_EQ(view.countText(), "");
    for (const BackupStep step : { BackupStep::pack, BackupStep::read, BackupStep::restore }) {
        view.setProgress({ step, 12, 40 });
        EXPECT_TRUE(view.showsBar());
        EXPECT_EQ(view.countText(), "12 / 40");
    }

    // Also deletes the rows it has read, so each list of rows can be passed in only once.
    const auto texts = [](const std::vector<BackupStatRow*>& rows) {
        QStringList out;
        for (BackupStatRow* row : rows) {
            out.push_back(row->label() + QLatin1Char('=') + row->value());
            delete row;
        }
        return out;
    };
    // Both kinds of folder go into one row, 1 + 2 = 3. Kinds with a count of zero are left out
    // unless the second argument asks for them.
    const BackupCounts counts { .strategies = 2, .strategyFolders = 1, .templateFolders = 2 };
    EXPECT_EQ(texts(backupCountRows(counts)), (QStringList { "Strategies=2", "Folders=3" }));
    EXPECT_EQ(texts(backupCountRows(counts, true)),
        (QStringList { "Strategies=2", "Templates=0", "Folders=3", "Planned sessions=0" }));
}

// An error notice stands on the error's container on the dialog's ground, its title in the ink
// readable on it.
TEST(BackupWidgets, AnErrorNoticeStandsOnTheErrorContainer)
{
    const AppTheme& theme = currentTheme();
    // The expected colours come from the same tone function the theme offers, so the test follows
    // a change of the palette.
    const ContainerColours colours = Tones::containerOn(theme.scheme.error, theme.baseSurface);
    const QColor ground = colours.fill;
    BackupNotice notice(BackupTone::error, QStringLiteral("The backup could not be read"));
    notice.resize(360, notice.sizeHint().height());
    notice.show();
    const QImage face = testing::drawn(notice);
    // Sampled 3 pixels in from the right edge at half height, where the fill shows and neither
    // border nor text is expected.
    EXPECT_EQ(face.pixelColor(face.width() - 3, face.height() / 2).name(), ground.name());
    const QLabel* title = notice.findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    const QColor ink = testing::inkOn(face, testing::areaOf(title, &notice), ground);
    EXPECT_EQ(ink.name(), colours.ink.name());
    // The fill must also stand out from the dialog behind it, not just match its computed colour.
    EXPECT_GE(Tones::contrastRatio(ground, theme.baseSurface), 1.3);
}

// HOME (and with it Downloads) in `folder` until it goes.
class ScopedHome {
public:
    // The old values are read in the member initialisers, which run before the body overwrites the
    // variables.
    explicit ScopedHome(const QString& folder)
        : m_home(qgetenv("HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", folder.toUtf8());
        qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
    }
    ~ScopedHome()
    {
        qputenv("HOME", m_home);
        // An empty value counts as unset, because an empty XDG_CONFIG_HOME and a missing one read
        // the same through qgetenv.
        if (m_config.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QByteArray m_home;
    QByteArray m_config;
};

TEST(BackupSaving, AFileAlreadyInDownloadsIsNeverOverwritten)
{
    QTemporaryDir home;
    // Held in an optional so that the environment can be put back in the middle of the test; built
    // in place, as it cannot be copied.
    std::optional<ScopedHome> scoped(std::in_place, home.path());
    for (const char* bytes : { "first", "second", "third" }) {
        Task<QString> saved = saveToDownloads(nullptr, bytes, QStringLiteral("application/zip"),
            QStringLiteral("velmora_backup_20250309_140507.zip"));
        // Each save ends before the next begins, so the second and third find the name already
        // taken.
        drainMicrotasks();
        EXPECT_FALSE(saved.hasError());
    }
    scoped.reset();
    const QDir downloads(home.path() + QStringLiteral("/Downloads"));
    // The first file keeps its name and its content; numbering starts at 2, placed before the
    // extension.
    const struct {
        const char* name;
        const char* bytes;
    } files[] = { { "velmora_backup_20250309_140507.zip", "first" },
        { "velmora_backup_20250309_140507 (2).zip", "second" },
        { "velmora_backup_20250309_140507 (3).zip", "third" } };
    for (const auto& f : files) {
        QFile file(downloads.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
        EXPECT_EQ(file.readAll(), f.bytes);
        // Others may read the file but not change it.
        EXPECT_EQ(file.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther), 0);
        EXPECT_TRUE(file.permissions() & QFileDevice::ReadOther) << "mode 0644";
    }
}

TEST_F(BackupDialogs, ChoicesAndPasswordsAreCheckedBeforeAnyWork)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    const auto dialog = backupDialog();
    EXPECT_EQ(dialog->title(), "Create Backup");
    // With all three kinds off there is nothing to back up, which must be caught before the
    // library is read.
    for (const char* kind : { "Strategies", "Templates", "Planned sessions" })
        box(*dialog, QString::fromLatin1(kind))->setChecked(false);
    dialog->startBackup();
    ASSERT_NE(dialog->notice(), nullptr);
    EXPECT_EQ(dialog->notice()->title(), "Please select at least one item type to backup");
    EXPECT_EQ(library->exports, 0);
    box(*dialog, QStringLiteral("Templates"))->setChecked(true);
    EXPECT_EQ(dialog->notice(), nullptr) << "a change of the choice clears the notice";

    box(*dialog, QStringLiteral("Protect with a password"))->setChecked(true);
    const struct {
        const char* password;
        const char* confirmation;
        const char* passwordError;
        const char* confirmError;
    } cases[] = {
        { "", "", "Password is required when encryption is enabled", "" },
        { "1234567", "1234567", "Password must be at least 8 characters", "" },
        { "12345678", "12345679", "", "The two passwords are different" },
    };
    for (const auto& c : cases) {
        dialog->passwordField()->edit()->setText(QString::fromLatin1(c.password));
        dialog->confirmField()->edit()->setText(QString::fromLatin1(c.confirmation));
        dialog->startBackup();
        // A refused start must stay on the choosing page instead of passing through the working
        // one.
        EXPECT_EQ(dialog->phase(), BackupDialog::Phase::choosing) << c.password;
        EXPECT_EQ(dialog->passwordField()->error(), c.passwordError) << c.password;
        EXPECT_EQ(dialog->confirmField()->error(), c.confirmError) << c.password;
    }
    EXPECT_EQ(library->exports, 0);
    QAbstractButton* encrypt = box(*dialog, QStringLiteral("Protect with a password"));
    // Switching protection off and on clears the errors left by the last row but not the two typed
    // passwords.
    encrypt->setChecked(false);
    encrypt->setChecked(true);
    EXPECT_EQ(dialog->confirmField()->error(), "");
    EXPECT_EQ(dialog->passwordField()->text(), "12345678") << "the typed passwords stay";
    EXPECT_EQ(dialog->confirmField()->text(), "12345679");
    EXPECT_EQ(dialog->passwordField()->edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->passwordField()->revealButton()->toolTip(), "Show password");
    // One outlined field: the key in front and the eye at its end, both inside its frame.
    QApplication::processEvents();
    QLineEdit* edit = dialog->passwordField()->edit();
    QToolButton* eye = dialog->passwordField()->revealButton();
    EXPECT_EQ(eye->parentWidget(), edit);
    EXPECT_TRUE(edit->rect().contains(eye->geometry()));
    // Beyond the middle of the field, so at its end for a left-to-right layout.
    EXPECT_GT(eye->geometry().left(), edit->width() / 2);
    // The one action is the key in front; the eye is a button of its own and not counted here.
    EXPECT_EQ(edit->actions().size(), 1);
    eye->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), "Hide password");
}

TEST_F(BackupDialogs, ASealedBackupIsMadeShownAndSaved)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    const auto dialog = backupDialog();
    box(*dialog, QStringLiteral("Protect with a password"))->setChecked(true);
    dialog->passwordField()->edit()->setText(QStringLiteral("password1"));
    dialog->confirmField()->edit()->setText(QStringLiteral("password1"));
    dialog->startBackup();
    // The page changes within the call itself, before any microtask has run, so the user sees the
    // work start at once.
    EXPECT_EQ(dialog->phase(), BackupDialog::Phase::working);
    EXPECT_EQ(dialog->title(), "Creating Backup...");
    settle();
    ASSERT_EQ(dialog->phase(), BackupDialog::Phase::done);
    EXPECT_EQ(dialog->title(), "Backup Complete");
    ASSERT_EQ(saved.size(), 1u) << "saved once on completion";
    // The name comes from the service's fixed clock and not from the time of the run.
    EXPECT_EQ(
        saved[0].second, BackupService::fileNameFor(DateTime::parse(u"2025-03-09T13:05:07Z")));
    ASSERT_NE(dialog->notice(), nullptr);
    EXPECT_EQ(dialog->notice()->title(), "Backup created successfully!");
    EXPECT_EQ(dialog->notice()->detail(), saved[0].second);
    const QStringList shown = labels(dialog.get());
    EXPECT_TRUE(shown.contains(QStringLiteral("Encrypted")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Yes")));
    // The size shown has to be that of the bytes handed to the saver, that is, of the sealed
    // archive.
    EXPECT_TRUE(shown.contains(backupSizeText(saved[0].first.size())));
    // Saving again passes through the same saver, so a second entry appears without a second
    // backup being started by the test.
    button(*dialog, QStringLiteral("Save again"))->click();
    settle();
    EXPECT_EQ(saved.size(), 2u);
}

// Saved into Downloads with the dialog as the context: the snack bar names the file with its
// way to the folder, and the Done page names the file as saved, " (2)" when the name was taken.
TEST_F(BackupDialogs, ASavedBackupIsNamedInTheSnackAndOnTheDonePage)
{
    QTemporaryDir home;
    std::optional<ScopedHome> scoped(std::in_place, home.path());
    const QString name = BackupService::fileNameFor(DateTime::parse(u"2025-03-09T13:05:07Z"));
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
    // An empty file that already has the expected name forces the saver to pick another one.
    QFile taken(home.path() + QStringLiteral("/Downloads/") + name);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    // The real saver this time, so the name it reports, and not the one proposed, must reach the
    // page.
    const auto dialog = backupDialog(saveToDownloads);
    dialog->startBackup();
    settle();
    // The save has ended by now, so HOME can go back before the checks, which use full paths.
    scoped.reset();
    ASSERT_EQ(dialog->phase(), BackupDialog::Phase::done);
    const QString second
        = QString(name).replace(QStringLiteral(".zip"), QStringLiteral(" (2).zip"));
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/Downloads/") + second));
    const SnackBar* bar = AppSnack::current(dialog.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Saved to Downloads as ") + second);
    EXPECT_EQ(bar->paintedPartName(0), QStringLiteral("Open Folder"));
    ASSERT_NE(dialog->notice(), nullptr);
    EXPECT_EQ(dialog->notice()->title(), "Backup created successfully!");
    EXPECT_EQ(dialog->notice()->detail(), second);
}

TEST_F(BackupDialogs, NothingToBackUpReturnsToTheChoice)
{
    // The library is left empty: the work starts and then finds nothing, which leads back to the
    // choice with a notice and not to the failed page.
    const auto dialog = backupDialog();
    dialog->startBackup();
    settle();
    EXPECT_EQ(dialog->phase(), BackupDialog::Phase::choosing);
    ASSERT_NE(dialog->notice(), nullptr);
    EXPECT_EQ(dialog->notice()->title(), "There is nothing to back up in what you chose.");
    EXPECT_TRUE(saved.empty());
}

// The backup service is made on demand and nothing else listens to it: while it is still being
// made (storage opening), the backup and the restore still get it.
TEST_F(BackupDialogs, ABackupAndARestoreWaitForTheServiceStillBeingMade)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    for (const bool restoring : { false, true }) {
        SCOPED_TRACE(restoring ? "restore" : "backup");
        // A new completer for each pass; while it is open, the provider has no service to give.
        Completer<void> opened;
        const auto made = service;
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            backupServiceProvider.overrideWith(
                [opened, made](state::Ref&) -> Task<std::shared_ptr<BackupService>> {
                    co_await opened.task();
                    co_return made;
                }),
            personalPlansProvider.overrideWith(
                [] { return std::make_shared<CountedPlans>(std::make_shared<int>(0)); }),
            activeSyncEngineProvider.overrideWithValue(engine) });
        if (!restoring) {
            const auto dialog = backupDialog();
            dialog->startBackup();
            // Lets the dialog ask for the service and start waiting before it is there; completing
            // at once would test nothing.
            settle();
            opened.complete();
            settle();
            EXPECT_EQ(dialog->phase(), BackupDialog::Phase::done);
            continue;
        }
        const auto dialog = restoreDialog(
            PickedBackupFile { archive(QStringLiteral("password1")), QStringLiteral("b.zip") });
        dialog->pickFile();
        settle();
        opened.complete();
        // A restore also lists the picked file on a worker once it has the service, so microtasks
        // alone would not bring it to the preview.
        settleWorkers();
        EXPECT_EQ(dialog->phase(), RestoreDialog::Phase::preview);
    }
}

// Escape and the window's close button leave an idle dialog as its own Cancel does, and do
// nothing while the work runs.
TEST_F(BackupDialogs, EscapeAndCloseLeaveAnIdleDialogAndWaitOnABusyOne)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    // Escape is sent as a key press straight to the dialog and the other way uses close(), so both
    // routes meet the same checks.
    const auto leave = [](QDialog& dialog, bool byEscape) {
        if (byEscape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &escape);
        } else {
            dialog.close();
        }
        drainMicrotasks();
    };
    for (const bool byEscape : { true, false }) {
        SCOPED_TRACE(byEscape ? "Escape" : "close");
        {
            const auto choosing = backupDialog();
            leave(*choosing, byEscape);
            EXPECT_FALSE(choosing->isVisible());
            EXPECT_EQ(choosing->result(), QDialog::Rejected);
            EXPECT_TRUE(saved.empty());
        }
        {
            // No file is picked, so this dialog is still on its first page when it is left.
            const auto picking = restoreDialog(std::nullopt);
            leave(*picking, byEscape);
            EXPECT_FALSE(picking->isVisible());
        }
        {
            const auto preview = restoreDialog(
                PickedBackupFile { archive(QStringLiteral("password1")), QStringLiteral("b.zip") });
            preview->pickFile();
            settleWorkers();
            ASSERT_EQ(preview->phase(), RestoreDialog::Phase::preview);
            leave(*preview, byEscape);
            EXPECT_FALSE(preview->isVisible());
            EXPECT_EQ(preview->result(), QDialog::Rejected);
        }
        // Busy: the backup waits for its service, so it stays on its working page.
        Completer<void> opened;
        const auto made = service;
        // The fixture's container is set aside rather than destroyed, because the next pass of the
        // loop needs it again.
        auto before = std::move(container);
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            backupServiceProvider.overrideWith(
                [opened, made](state::Ref&) -> Task<std::shared_ptr<BackupService>> {
                    co_await opened.task();
                    co_return made;
                }),
            personalPlansProvider.overrideWith(
                [] { return std::make_shared<CountedPlans>(std::make_shared<int>(0)); }),
            activeSyncEngineProvider.overrideWithValue(engine) });
        {
            const auto working = backupDialog();
            working->startBackup();
            settle();
            // Busy for certain: the provider waits on `opened`, which nobody has completed.
            ASSERT_EQ(working->phase(), BackupDialog::Phase::working);
            leave(*working, byEscape);
            // The request to leave is dropped, not kept for later: after the work ends the dialog
            // is still open on its done page.
            EXPECT_TRUE(working->isVisible());
            opened.complete();
            settle();
            ASSERT_EQ(working->phase(), BackupDialog::Phase::done);
            // The finished backup has been saved, while the next pass expects an empty list after
            // leaving the choice.
            saved.clear();
            leave(*working, byEscape);
            EXPECT_FALSE(working->isVisible());
            // Leaving after a finished backup counts as accepted, unlike leaving the choice before
            // it.
            EXPECT_EQ(working->result(), QDialog::Accepted);
        }
        // The dialog went with the block above, so no dialog still uses this container when it is
        // destroyed.
        container.reset();
        container = std::move(before);
    }
}

TEST_F(BackupDialogs, SaveAgainWaitsForTheRunningSave)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    int saves = 0;
    // Keeps the first save open until the test completes it.
    Completer<void> release;
    const auto dialog = backupDialog([&](QWidget*, QByteArray, QString, QString) -> Task<QString> {
        ++saves;
        co_await release.task();
        co_return QString();
    });
    dialog->startBackup();
    settle();
    // The backup counts as done as soon as the archive is made, while its save still runs.
    ASSERT_EQ(dialog->phase(), BackupDialog::Phase::done);
    EXPECT_TRUE(dialog->isSaving());
    QPushButton* again = button(*dialog, QStringLiteral("Save again"));
    EXPECT_FALSE(again->isEnabled());
    // Called directly, past the disabled button: saveFile() itself has to refuse while a save
    // runs, so the count stays at 1.
    dialog->saveFile();
    EXPECT_EQ(saves, 1);
    release.complete();
    settle();
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_TRUE(again->isEnabled());
}

// The made archive can run to hundreds of MiB: the dialog that goes lets go of it on a worker.
// The worker is held back here, so the copy the saver kept stays shared until it runs.
TEST_F(BackupDialogs, AClosedDialogLetsGoOfItsArchiveOnAWorker)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    QByteArray kept;
    auto dialog = backupDialog([&kept](QWidget*, QByteArray bytes, QString, QString name) {
        // A QByteArray copy shares its data, so isDetached() stays false for as long as the
        // dialog's copy lives.
        kept = bytes;
        return Task<QString>::ready(name);
    });
    dialog->startBackup();
    settle();
    ASSERT_EQ(dialog->phase(), BackupDialog::Phase::done);
    ASSERT_FALSE(kept.isEmpty());
    // Taken after the backup is done and before the dialog goes, so the job that frees the archive
    // has to queue behind the held worker.
    HeldWorkers held;
    dialog.reset();
    EXPECT_FALSE(kept.isDetached()) << "let go of on the window's thread";
    held.release();
    // release() has waited for the queued job, so by now the test's copy is the only one.
    EXPECT_TRUE(kept.isDetached()) << "the worker let go of it";
}

TEST_F(BackupDialogs, ADialogClosedMeanwhileChangesNothing)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    // Holds the library's export until completed, which leaves the dialog in the middle of its
    // work.
    library->gate.emplace();
    const auto dialog = backupDialog();
    dialog->startBackup();
    settle();
    // done() closes the dialog directly, without the check that keeps Escape and the close button
    // from ending a busy one.
    dialog->done(QDialog::Rejected);
    library->gate->complete();
    settle();
    // The late result must neither move the closed dialog to its done page nor start a save.
    EXPECT_EQ(dialog->phase(), BackupDialog::Phase::working);
    EXPECT_TRUE(saved.empty());
}

TEST_F(BackupDialogs, AFailedBackupOffersTryAgainWithTheChoicesKept)
{
    library->exportFailure = "disk unreadable";
    const auto dialog = backupDialog();
    BackupDialog& other = *dialog;
    // One choice differs from the others, so keeping it can be told from going back to the
    // defaults.
    box(other, QStringLiteral("Templates"))->setChecked(false);
    other.startBackup();
    settle();
    ASSERT_EQ(other.phase(), BackupDialog::Phase::failed);
    EXPECT_EQ(other.title(), "Backup Failed");
    ASSERT_NE(other.notice(), nullptr);
    // The failure's own words, "disk unreadable", do not appear; the user gets a general title and
    // advice.
    EXPECT_EQ(other.notice()->title(), "An unknown error occurred");
    EXPECT_EQ(
        other.notice()->detail(), "System error occurred. Please restart the app and try again.");
    // Back to choosing and not straight into another attempt, so the choices can still be changed.
    button(other, QStringLiteral("Try Again"))->click();
    EXPECT_EQ(other.phase(), BackupDialog::Phase::choosing);
    EXPECT_FALSE(other.selection().templates);
    EXPECT_FALSE(box(other, QStringLiteral("Templates"))->isChecked());
}

// Each phase's actions: the one that starts the work filled, the ways out text buttons, the
// others the theme's default button of no kind.
TEST_F(BackupDialogs, EachPhasesActionsAreOfTheirKinds)
{
    struct Action {
        const char* label;
        const char* kind; // none: the default button
    };
    const auto expectKinds = [](QWidget& dialog, std::initializer_list<Action> actions) {
        for (const Action& a : actions) {
            QPushButton* found = button(dialog, QString::fromUtf8(a.label));
            // A failed assertion here leaves only the lambda, so the remaining buttons of this
            // list are skipped but the test goes on.
            ASSERT_NE(found, nullptr) << a.label;
            EXPECT_EQ(found->property("buttonKind").toString(), QString::fromLatin1(a.kind))
                << a.label;
            // A null kind turns into an empty byte array, which differs from "text", so "Try
            // Again" is expected to be the default button as well.
            EXPECT_EQ(found->isDefault(), QByteArray(a.kind) != "text") << a.label;
        }
    };
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    // Made before the export is set to fail, because packing the archive reads the same library.
    const QByteArray bytes = archive(QStringLiteral("password1"));
    library->exportFailure = "disk unreadable";
    const auto backup = backupDialog();
    expectKinds(*backup, { { "Cancel", "text" }, { "Create Backup", "filled" } });
    backup->startBackup();
    settle();
    ASSERT_EQ(backup->phase(), BackupDialog::Phase::failed);
    expectKinds(*backup, { { "Close", "text" }, { "Try Again", nullptr } });

    const auto restore = restoreDialog(PickedBackupFile { bytes, QStringLiteral("b.zip") });
    expectKinds(*restore, { { "Cancel", "text" } });
    // Checked through its accessor and apart from the list, since it belongs to the picking page
    // and not to the row of actions.
    EXPECT_EQ(restore->pickButton()->property("buttonKind").toString(), "filled");
    restore->pickFile();
    settleWorkers();
    ASSERT_EQ(restore->phase(), RestoreDialog::Phase::preview);
    expectKinds(*restore, { { "Back", "text" }, { "Restore Now", "filled" } });
}

TEST(RestoreTexts, ErrorsAreDescribed)
{
    EXPECT_EQ(describeRestoreError(
                  std::make_exception_ptr(BackupFormatException(BackupProblem::notABackup))),
        "This file is not a Velmora backup.");
    EXPECT_EQ(describeRestoreError(
                  std::make_exception_ptr(BackupFormatException(BackupProblem::newerFormat))),
        "This backup was made by a newer version of Velmora. Update the app to restore it.");
    EXPECT_EQ(describeRestoreError(
                  std::make_exception_ptr(BackupFormatException(BackupProblem::damaged))),
        "This backup is damaged and cannot be read.");
    // Any other failure reads as its kind, not in its own words.
    EXPECT_EQ(describeRestoreError(std::make_exception_ptr(std::runtime_error("boom"))),
        "System error occurred. Please restart the app and try again.");
}

TEST_F(BackupDialogs, CancellingThePickerStaysOnPicking)
{
    const auto dialog = restoreDialog(std::nullopt);
    EXPECT_EQ(dialog->title(), "Restore Backup");
    button(*dialog, QStringLiteral("Select Backup File"))->click();
    settle();
    // The picker was really asked, so staying on the page is the answer to a cancellation and not
    // a dead button.
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(dialog->phase(), RestoreDialog::Phase::picking);
    // The button is disabled while a pick runs and has to come back after a cancelled one.
    EXPECT_TRUE(dialog->pickButton()->isEnabled());
}

TEST_F(BackupDialogs, AFileThatIsNoBackupFailsAndStartsOver)
{
    const auto dialog
        = restoreDialog(PickedBackupFile { "just some text", QStringLiteral("x.zip") });
    dialog->pickFile();
    settleWorkers();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::failed);
    EXPECT_EQ(dialog->title(), "Restore Failed");
    EXPECT_TRUE(
        labels(dialog->page()).contains(QStringLiteral("This file is not a Velmora backup.")));
    button(*dialog, QStringLiteral("Try Again"))->click();
    // Starting over leads to the picker, so another file can be chosen.
    EXPECT_EQ(dialog->phase(), RestoreDialog::Phase::picking);
}

// Opening the picked file lists the whole archive: that runs on a worker, the dialog stays on
// its picking page with the pick held meanwhile, and then shows what it showed before: the
// preview of a backup, the failure of a file that is none or is newer.
TEST_F(BackupDialogs, APickedFileIsListedOnAWorker)
{
    library->contents.strategies = { backupPlay("strategy_a", "A"), backupPlay("strategy_b", "B") };
    // Built with the same function and language as the page, so the check holds in any locale.
    const QString created = restoreCreatedText(DateTime::parse(u"2025-03-09T13:05:07Z"),
        i18n::languageCode(i18n::LocaleSettings::instance().currentLocale()));
    const struct {
        const char* name;
        QByteArray bytes;
        RestoreDialog::Phase phase;
        QStringList shown;
    } rows[] = {
        { "a backup", archive(), RestoreDialog::Phase::preview,
            { "b.zip", "Created=" + created, "Strategies=2", "Templates=0" } },
        { "no backup", "just some text", RestoreDialog::Phase::failed,
            { "This file is not a Velmora backup." } },
        { "a newer backup",
            testing::zipOf({ { QStringLiteral("manifest.json"),
                R"({"version":"3.0","createdAt":"2025-01-01T00:00:00Z"})", true } }),
            RestoreDialog::Phase::failed,
            { "This backup was made by a newer version of Velmora. Update the app to restore "
              "it." } },
    };
    // The page's texts, a stat row as "label=value".
    const auto shownOn = [](QWidget* page) {
        QStringList out;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (!dynamic_cast<BackupStatRow*>(label->parentWidget()))
                out.push_back(label->text());
        // The row has no meta-object of its own: told apart by its C++ type.
        for (QWidget* child : page->findChildren<QWidget*>())
            if (const auto* row = dynamic_cast<BackupStatRow*>(child))
                out.push_back(row->label() + QLatin1Char('=') + row->value());
        return out;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto dialog = restoreDialog(PickedBackupFile { row.bytes, QStringLiteral("b.zip") });
        {
            // Only for this block: its end releases the worker and waits for it, and
            // settleWorkers() then brings the result to the dialog.
            const HeldWorkers held;
            dialog->pickFile();
            settle();
            // With the worker held, listing the file on this thread would already have led to
            // another page.
            ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::picking) << "listed on a worker";
            ASSERT_TRUE(dialog->pickButton());
            EXPECT_FALSE(dialog->pickButton()->isEnabled()) << "no second pick meanwhile";
        }
        settleWorkers();
        ASSERT_EQ(dialog->phase(), row.phase);
        const QStringList shown = shownOn(dialog->page());
        for (const QString& text : row.shown)
            EXPECT_TRUE(shown.contains(text))
                << text.toStdString() << " in " << shown.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(BackupDialogs, ASealedFileAsksForItsPassword)
{
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    const QByteArray bytes = archive(QStringLiteral("password1"));
    // Emptied after packing, so the play in the archive is missing from the library and the
    // restore has something to add.
    library->contents.strategies.clear();
    const auto dialog = restoreDialog(PickedBackupFile { bytes, QStringLiteral("b.zip") });
    dialog->pickFile();
    settleWorkers();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::preview);
    EXPECT_EQ(dialog->title(), "Backup Preview");
    EXPECT_FALSE(dialog->passwordField()->isHidden());
    // The password field has the focus at once, so the user can type without a click.
    EXPECT_EQ(dialog->focusWidget(), dialog->passwordField()->edit());
    const QStringList shown = labels(dialog->page());
    EXPECT_TRUE(shown.contains(QStringLiteral("b.zip")));
    EXPECT_TRUE(shown.contains(
        QStringLiteral("This backup is protected. Enter the password chosen when it was made.")));

    button(*dialog, QStringLiteral("Restore Now"))->click();
    // An empty password is refused on the page itself, without going through the working page.
    EXPECT_EQ(dialog->passwordField()->error(), "Password is required");
    EXPECT_EQ(dialog->phase(), RestoreDialog::Phase::preview);

    // Long enough but wrong, so it passes the check on the page and fails only against the
    // archive.
    dialog->passwordField()->edit()->setText(QStringLiteral("password2"));
    dialog->restoreNow();
    EXPECT_EQ(dialog->phase(), RestoreDialog::Phase::working);
    settle();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::preview);
    EXPECT_EQ(dialog->passwordField()->error(), "Incorrect password. Please try again.");
    // The typed password stays and has the focus again, so a slip can be corrected instead of
    // typed anew.
    EXPECT_EQ(dialog->passwordField()->text(), "password2");
    EXPECT_EQ(dialog->focusWidget(), dialog->passwordField()->edit());
    // A wrong password must not have restored a part of the backup.
    EXPECT_TRUE(library->contents.strategies.empty());

    dialog->passwordField()->edit()->setText(QStringLiteral("password1"));
    dialog->restoreNow();
    settle();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::done);
    EXPECT_TRUE(labels(dialog->page()).contains(QStringLiteral("1 item restored successfully!")));
    EXPECT_EQ(library->contents.strategies.size(), 1u);
}

TEST_F(BackupDialogs, APlainFileRestoresAtOnceAndRefreshesTheLibrary)
{
    auto sync = std::make_shared<FakeEngine>();
    // Set before the fixture is built again, since the container takes the engine's value at that
    // point.
    engine = sync;
    SetUp();
    library->contents.strategies = { backupPlay("strategy_a", "A"), backupPlay("strategy_b", "B") };
    const QByteArray bytes = archive();
    // A listener keeps the planner in use, so a refresh after the restore builds it again; the
    // subscription has to stay in scope until the count is compared.
    auto plans = container->listen(personalPlansProvider, [](const auto&, const auto&) {});
    container->read(activeSyncEngineProvider); // the signed-in user's engine is up
    settle();
    // Taken after settling, so the planner's first build is not mistaken for the refresh.
    const int before = *planBuilds;
    library->contents.strategies.clear();
    const auto dialog = restoreDialog(PickedBackupFile { bytes, QStringLiteral("b.zip") });
    dialog->pickFile();
    settleWorkers();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::preview);
    // Without a seal the password field stays hidden and the restore can start at once.
    EXPECT_TRUE(dialog->passwordField()->isHidden());
    dialog->restoreNow();
    settle();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::done);
    EXPECT_TRUE(labels(dialog->page()).contains(QStringLiteral("2 items restored successfully!")));
    // More than before and not exactly one more, because the number of rebuilds is not the point.
    EXPECT_GT(*planBuilds, before) << "the planner reloads";
    // One sync for the whole restore, not one for each of the two items.
    EXPECT_EQ(sync->manualSyncs, 1);
}

TEST_F(BackupDialogs, EverythingPresentSaysSoWithoutSyncing)
{
    // The play is left in the library after packing, so the restore finds it present and has
    // nothing to add.
    library->contents.strategies = { backupPlay("strategy_a", "A") };
    library->contents.plans = {};
    const QByteArray bytes = archive();
    const auto dialog = restoreDialog(PickedBackupFile { bytes, QStringLiteral("b.zip") });
    dialog->pickFile();
    settleWorkers();
    dialog->restoreNow();
    settle();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::done);
    const QStringList shown = labels(dialog->page());
    EXPECT_TRUE(
        shown.contains(QStringLiteral("Everything in this backup is already on this device.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Already on this device")));
    // The number of items already present: the one play, counted as skipped and not as restored.
    EXPECT_TRUE(shown.contains(QStringLiteral("1")));
}

TEST_F(BackupDialogs, SevenSkippedItemsShowFiveLinesAndTheRest)
{
    std::vector<std::tuple<QString, QByteArray, bool>> entries;
    // Seven entries with names of plays, s0 to s6, whose content is not gzip data, so each is
    // found in the list and fails on reading.
    for (int i = 0; i < 7; ++i)
        entries.emplace_back(QStringLiteral("strategies/s%1.json.gz").arg(i), "broken", false);
    // The manifest is valid and promises seven plays, so the file is accepted as a backup and the
    // fault shows only item by item.
    entries.emplace_back(QStringLiteral("manifest.json"),
        R"({"createdAt":"2025-01-01T00:00:00Z","strategyCount":7})", true);
    const auto dialog
        = restoreDialog(PickedBackupFile { testing::zipOf(entries), QStringLiteral("b.zip") });
    dialog->pickFile();
    settleWorkers();
    dialog->restoreNow();
    settle();
    ASSERT_EQ(dialog->phase(), RestoreDialog::Phase::done);
    const QStringList shown = labels(dialog->page());
    // Unreadable items do not make the restore fail: it ends on the done page, which says that
    // nothing was added.
    EXPECT_TRUE(shown.contains(QStringLiteral("Nothing new was restored.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("7 items could not be restored")));
    // Five lines and "2 more" make up the seven, so a badly damaged archive cannot fill the page
    // with one line for each item.
    EXPECT_EQ(shown.count(QStringLiteral("An unreadable strategy")), 5);
    EXPECT_TRUE(shown.contains(QStringLiteral("... and 2 more")));
}

} // namespace
} // namespace velmora
