/*
 * Checks how the application starts, closes and reports failures. The fixture tests launch the
 * real executable through QProcess inside a temporary profile and judge it by exit code, by files
 * it leaves there and by marked lines on its standard output. Processes started in one test share
 * that profile, so a second start can find the first one's socket and hand over its arguments. The
 * plain tests below them call the same startup code in this process under a virtual clock or with
 * recording handlers, and put back the process-wide state they replace.
 */
#include "app/app_profile.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/unhandled_error.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform/crash_reporting.h"
#include "core/platform_errors.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/safe/device_safe.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "platform/file_secure_storage.h"
#include "presentation/services/lifecycle_save_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace velmora {
using namespace std::chrono_literals;

namespace {

// Real processes of the application with their own HOME and XDG folders.
class StartupProcessTest : public ::testing::Test {
protected:
    void SetUp() override { velmora::testing::makeProfileFolders(m_dir.path()); }
    // The runtime folder is where a running instance leaves velmora_data, so tests read that
    // file's presence as "an instance came up" and its absence as "the process ended before that".
    QString runtime() const { return m_dir.path() + QStringLiteral("/runtime"); }
    QString desktopFile() const
    {
        return m_dir.path() + QStringLiteral("/data/applications/velmora-url.desktop");
    }
    QProcessEnvironment environment(bool configured = true) const
    {
        return velmora::testing::profileEnvironment(m_dir.path(), configured);
    }
    std::unique_ptr<QProcess> start(const QStringList& arguments, QProcessEnvironment env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(VELMORA_EXE), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    // Returns the exit code, or -1 when the process outlives limitMs. In that case the QProcess
    // destructor kills it on return, so a hung start does not linger into later steps. The elapsed
    // time covers launching as well as running, and m_lastOutput is replaced by every call, so
    // read it before the next run.
    int run(const QStringList& arguments, QProcessEnvironment env, int limitMs = 20000,
        qint64* elapsed = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        const auto process = start(arguments, std::move(env));
        const bool finished = process->waitForFinished(limitMs);
        if (elapsed)
            *elapsed = timer.elapsed();
        EXPECT_TRUE(finished) << "still running";
        m_lastOutput = QString::fromUtf8(process->readAllStandardOutput());
        return finished ? process->exitCode() : -1;
    }
    // Starts the instance and waits until it has painted its first frame.
    std::unique_ptr<QProcess> startInstance()
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("VELMORA_REPORT_FORWARDED"), QStringLiteral("1"));
        auto process = start({}, env);
        QElapsedTimer timer;
        timer.start();
        // waitForReadyRead serves as the pause between two looks at the file. It moves output into
        // QProcess's buffer without consuming it, so readForwarded can still find lines that
        // arrived during this wait.
        while (
            !QFile::exists(runtime() + QStringLiteral("/velmora_data")) && timer.elapsed() < 20000)
            process->waitForReadyRead(50);
        // An EXPECT, because gtest's ASSERT macros need a function returning void; a caller
        // therefore gets the process even when the file never appeared.
        EXPECT_TRUE(QFile::exists(runtime() + QStringLiteral("/velmora_data")));
        return process;
    }
    // The next line of the instance's output that reports a forwarded list (the engine's own
    // notices share the output).
    QString readForwarded(QProcess& process)
    {
        QElapsedTimer timer;
        timer.start();
        // Lines without the prefix are read and dropped, so successive calls walk forward through
        // the output and cannot go back. canReadLine holds back a half-written line until its
        // newline arrives. After 20 seconds without a match the result is empty, which fails the
        // caller's comparison.
        while (timer.elapsed() < 20000) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("forwarded ")))
                    return line;
            }
            process.waitForReadyRead(50);
        }
        return {};
    }
    // Waits on the running instance (its output or its end) until the condition holds.
    static bool eventually(QProcess& process, const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 20000)
            process.waitForReadyRead(20);
        // Evaluated once more after the loop, so a condition that turns true during the last wait
        // still counts.
        return condition();
    }

    // The next line of the instance's output that begins with "routes ", or the empty text.
    static QString readRoutes(QProcess& process)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("routes ")))
                    return line;
            }
            process.waitForReadyRead(50);
        }
        return {};
    }
    void prepareAnsweredLibrary() { velmora::testing::prepareAnsweredLibrary(m_dir.path()); }
    template<typename T> static void waitFor(const Task<T>& task)
    {
        velmora::testing::waitForTask(task);
    }

    // gtest builds a new fixture for each test, so every test gets an empty profile of its own,
    // removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_lastOutput;
};

TEST_F(StartupProcessTest, InstallerHooksEndAtOnce)
{
    // The registration is written by hand, since no instance runs here to create it. It shows that
    // a hook other than uninstall leaves the file alone, while uninstall deletes it.
    QDir().mkpath(QFileInfo(desktopFile()).absolutePath());
    QFile registration(desktopFile());
    ASSERT_TRUE(registration.open(QIODevice::WriteOnly));
    registration.write("[Desktop Entry]\n");
    registration.close();
    // The link beside the hook must not win: the process ends with 0 and no velmora_data appears,
    // so the link opened nothing.
    EXPECT_EQ(
        run({ QStringLiteral("--veloapp-x"), QStringLiteral("velmora://c/1") }, environment()), 0);
    EXPECT_TRUE(QFile::exists(desktopFile()));
    EXPECT_FALSE(QFile::exists(runtime() + QStringLiteral("/velmora_data")));
    EXPECT_EQ(run({ QStringLiteral("--veloapp-uninstall") }, environment()), 0);
    EXPECT_FALSE(QFile::exists(desktopFile()));
}

TEST_F(StartupProcessTest, PlaceholderAddressShowsOnlyTheConfigurationError)
{
    // Passing false leaves the profile unconfigured. A frame is still painted, but neither the
    // socket nor the scheme registration may appear.
    QProcessEnvironment env = environment(false);
    env.insert(QStringLiteral("VELMORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    EXPECT_EQ(run({}, env), 0);
    EXPECT_TRUE(m_lastOutput.contains(QStringLiteral("first-frame")));
    EXPECT_FALSE(QFile::exists(runtime() + QStringLiteral("/velmora_data")));
    EXPECT_FALSE(QFile::exists(desktopFile()));
}

TEST_F(StartupProcessTest, SecondStartsDeliverTheirListsAndEnd)
{
    const auto first = startInstance();
    // The scheme is registered at start, just after the instance took the socket.
    EXPECT_TRUE(eventually(*first, [this] { return QFile::exists(desktopFile()); }));
    // What loading the executable alone costs on this machine right now: an installer hook
    // ends before anything else runs.
    qint64 loading = 0;
    EXPECT_EQ(run({ QStringLiteral("--veloapp-none") }, environment(), 20000, &loading), 0);
    // Two cases: a link plus an argument containing a space, which must arrive as one entry, and a
    // start without arguments, which must still reach the instance as an empty list.
    for (const QStringList& arguments :
        { QStringList { QStringLiteral("velmora://open?data=abc"), QStringLiteral("x y") },
            QStringList {} }) {
        qint64 elapsed = 0;
        EXPECT_EQ(run(arguments, environment(), 20000, &elapsed), 0);
        // The limit moves with the machine: if loading took 300 ms, the second start must end in
        // under 2300 ms.
        EXPECT_LT(elapsed, loading + 2000);
        EXPECT_FALSE(m_lastOutput.contains(QStringLiteral("first-frame")));
        const QString line = readForwarded(*first);
        const QString expected = arguments.isEmpty()
            ? QStringLiteral("forwarded []")
            : QStringLiteral("forwarded [\"velmora://open?data=abc\",\"x y\"]");
        EXPECT_EQ(line, expected);
    }
    // kill gives the process no chance to remove its socket, and waiting for its end makes sure
    // the next start meets a leftover file and not a live instance.
    first->kill();
    first->waitForFinished(5000);

    // Killed without a chance to clean up: the next start becomes the instance.
    ASSERT_TRUE(QFile::exists(runtime() + QStringLiteral("/velmora_data")));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("VELMORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    EXPECT_EQ(run({}, env), 0);
    EXPECT_TRUE(m_lastOutput.contains(QStringLiteral("first-frame")));
}

TEST_F(StartupProcessTest, StartLinkOpensOverHomeAndForwardedLinksFollow)
{
    prepareAnsweredLibrary();
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("VELMORA_REPORT_ROUTES"), QStringLiteral("1"));
    const auto first = start({ QStringLiteral("velmora://c/post1") }, env);
    QString routes;
    // The stack may be reported while it is still growing. "routes coach-welcome" has no comma, so
    // reading goes on; "routes coach-welcome,community-post" has one and ends the loop, as does
    // the empty text after a timeout.
    do
        routes = readRoutes(*first);
    while (!routes.isEmpty() && routes.count(QLatin1Char(',')) < 1);
    EXPECT_EQ(routes, QStringLiteral("routes coach-welcome,community-post"));

    EXPECT_EQ(run({ QStringLiteral("velmora://u/user2") }, environment()), 0);
    EXPECT_EQ(readRoutes(*first),
        QStringLiteral("routes coach-welcome,community-post,community-profile"));
    first->kill();
    first->waitForFinished(5000);
}

TEST_F(StartupProcessTest, AFreshLibraryLandsOnActivitySelection)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("VELMORA_REPORT_ROUTES"), QStringLiteral("1"));
    const auto process = start({}, env);
    // Each reported stack is kept, so an extra screen shown on the way would make the joined text
    // differ from the single expected line.
    QStringList seen;
    for (QString routes = readRoutes(*process); !routes.isEmpty(); routes = readRoutes(*process)) {
        seen.append(routes);
        if (routes == QStringLiteral("routes activity-selection"))
            break;
    }
    // The first route is on the stack before the report starts; the change replaces it.
    EXPECT_EQ(seen.join(QStringLiteral(" | ")).toStdString(), "routes activity-selection");
    process->kill();
    process->waitForFinished(5000);
}

TEST(InstallerHook, FirstMatchingArgumentWins)
{
    // The order of the arguments decides: "a" is passed over, and the updated hook is returned
    // although uninstall follows it.
    EXPECT_EQ(app::installerHook({ QStringLiteral("a"), QStringLiteral("--veloapp-updated"),
                  QStringLiteral("--veloapp-uninstall") }),
        QStringLiteral("--veloapp-updated"));
    EXPECT_EQ(app::installerHook({ QStringLiteral("velmora://c/1") }), std::nullopt);
}

TEST(CloseHook, HungStagedUpdateEndsTwoSecondsAfterTheSave)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container;
    LifecycleSaveGuard::resetForTesting();
    LifecycleSaveGuard::initialize(container);
    auto window = app::createMainWindow();
    // Never completed, so the staged update stays pending and only the time limit can let the
    // close go on.
    const Completer<void> never;
    window->setCloseHandler(
        [never] { return app::closeApplication([never] { return never.task(); }); });
    window->show();
    EXPECT_FALSE(window->close()); // the first close is ignored while the handler runs
    drainMicrotasks();
    EXPECT_TRUE(window->isVisible());
    // At 1999 ms the window must still stand; one more millisecond reaches the two seconds. The
    // drain then runs the continuations that the timer released, which close the window.
    scheduler.advance(1999ms);
    EXPECT_TRUE(window->isVisible());
    scheduler.advance(1ms);
    drainMicrotasks();
    EXPECT_FALSE(window->isVisible());
    LifecycleSaveGuard::resetForTesting();
}

TEST(DeviceLanguage, AFailedLanguageStepReachesTheErrorHandlerAndEnglishStays)
{
    std::vector<std::exception_ptr> caught;
    const auto previous
        = setUnhandledErrorHandler([&caught](std::exception_ptr e) { caught.push_back(e); });
    i18n::LocaleSettings::registerLanguage(i18n::AppLocale::de, [] {
        return Task<std::shared_ptr<const i18n::Translations>>::failed(
            StateError(QStringLiteral("no tree")));
    });
    i18n::LocaleSettings settings([] { return QStringList { QStringLiteral("de-DE") }; });
    app::followDeviceLanguage(settings);
    drainMicrotasks();
    // The handler refers to the local vector and the language table is shared, so both are
    // restored before ASSERT_EQ, which would leave the test early on a failure.
    setUnhandledErrorHandler(previous);
    i18n::LocaleSettings::registerLanguage(i18n::AppLocale::de, {});
    i18n::registerBuiltInLanguages();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(caught.front()), StateError);
    EXPECT_EQ(settings.currentLocale(), i18n::AppLocale::en);
}

// Crash reports, while collection is on, are what ends the process outside the guarded zone;
// what the zone's handler takes is handled there and reported as nothing.
struct RecordingCrashReporting final : CrashReporting {
    void setCollectionEnabled(bool enabled) override { on = enabled; }
    bool isCollectionEnabled() const override { return on; }
    void recordFatal(const QString& report) override
    {
        // A death test runs its statement in a child process, so this list stays empty in the
        // parent. The copy on stderr is what EXPECT_DEATH can match.
        reports.push_back(report);
        std::fprintf(stderr, "fatal report: %s\n", qPrintable(report));
    }
    void recordError(const QString& report) override { errors.push_back(report); }
    bool on = true;
    QStringList reports;
    QStringList errors;
};

TEST(GuardedZone, OnlyWhatEndsTheProcessOutsideTheZoneIsAFatalCrashReport)
{
    const auto previous = CrashReporting::instance();
    const auto reporting = std::make_shared<RecordingCrashReporting>();
    CrashReporting::setInstance(reporting);
    app::handleGuardedError(std::make_exception_ptr(StateError(QStringLiteral("inside"))));
    app::handleGuardedError(std::make_exception_ptr(std::runtime_error("foreign")));
    EXPECT_EQ(reporting->reports, QStringList {}) << "errors of the zone are no crash reports";

    // The toolkit's errors are recorded with their text; its warnings are not.
    app::installToolkitMessageReport();
    qCritical("cannot paint");
    qWarning("a warning");
    // Returns to Qt's default handler, so messages of later tests do not reach this recorder.
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(reporting->errors, QStringList { QStringLiteral("[toolkit] cannot paint") });
    EXPECT_EQ(reporting->reports, QStringList {});

    EXPECT_DEATH(
        {
            app::installTerminationReport();
            try {
                // Terminating inside the catch block leaves an exception current, which is where
                // the report's text "outside" comes from.
                throw std::runtime_error("outside");
            } catch (...) {
                std::terminate();
            }
        },
        "fatal report: \\[terminate\\] outside");
    reporting->on = false;
    // With collection off the pattern demands an empty stderr, so even one printed report would
    // fail the test.
    EXPECT_DEATH(
        {
            app::installTerminationReport();
            std::terminate();
        },
        "^$")
        << "nothing is recorded before the user consents";
    CrashReporting::setInstance(previous);
}

} // namespace

} // namespace velmora
