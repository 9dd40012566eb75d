#include "app_walk.h"

#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/safe/device_safe.h"
#include "platform/file_secure_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace velmora::testing {

void editWalkLibrary(const QString& root, const std::function<void(StorageRepository&)>& edit)
{
    const QString documents = root + QStringLiteral("/home/Documents");
    const QString secureFolder = root + QStringLiteral("/data/Velmora/Velmora/secure_storage");
    QDir().mkpath(documents);
    DeviceSafe::unsealForTesting();
    {
        box_store::BoxStore engine;
        const auto service
            = std::make_shared<DataInitializationService>(DataInitializationService::Config {
                &engine, documents, std::make_shared<FileSecureStorage>(secureFolder) });
        finishWalkTask(service->initialize());
        StorageRepository repository(service->boxOpener());
        finishWalkTask(repository.initialize());
        edit(repository);
        AnalyticsConsentService(service->boxOpener()).markConsentAsked();
        finishWalkTask(repository.flush());
        finishWalkTask(repository.close());
        QStringList names = StorageRepository::boxNames();
        names << QStringLiteral("metadata") << QStringLiteral("settings") << QStringLiteral("cache")
              << QStringLiteral("app_metadata");
        for (const QString& name : names) {
            if (engine.isBoxOpen(name))
                engine.closeBox(name);
        }
    }
    DeviceSafe::unsealForTesting();
}

void AppWalk::SetUp()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QStringLiteral("xcb"))
        GTEST_SKIP() << "walks run in a real window: under xvfb-run on xcb";
    for (const char* sub : { "home", "data", "config", "runtime" })
        QDir().mkpath(m_dir.path() + QLatin1Char('/') + QString::fromLatin1(sub));
    QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void AppWalk::TearDown()
{
    stop();
    // Kept for a look when a walk failed.
    if (HasFailure())
        m_dir.setAutoRemove(false);
}

QProcessEnvironment AppWalk::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/runtime"));
    // Nothing listens there: the walks that need no backend see it offline.
    env.insert(QStringLiteral("SUPABASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("test-key"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("VELMORA_WALK"), QStringLiteral("1"));
    // Qt's own file dialog, whose name field the walks type into.
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    return env;
}

void AppWalk::prepareCoachLibrary(
    const QString& activity, const std::function<void(StorageRepository&)>& more)
{
    editWalkLibrary(m_dir.path(), [&](StorageRepository& repository) {
        finishWalkTask(
            repository.metadata().setValue(QStringLiteral("selected_activity"), activity));
        finishWalkTask(
            repository.metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        if (more)
            more(repository);
    });
}

void AppWalk::start()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment());
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral(VELMORA_EXE), {});
    ASSERT_TRUE(m_process->waitForStarted(10000));
}

void AppWalk::stop()
{
    if (!m_process)
        return;
    m_process->closeWriteChannel();
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

QString AppWalk::send(const QString& line, int limitMs)
{
    if (!m_process)
        return QStringLiteral("not started");
    m_process->write(line.toUtf8() + '\n');
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        while (m_process->canReadLine()) {
            const QString answer = QString::fromUtf8(m_process->readLine()).trimmed();
            if (answer == QStringLiteral("ok") || answer.startsWith(QStringLiteral("ok "))
                || answer.startsWith(QStringLiteral("fail ")))
                return answer;
        }
        if (m_process->state() == QProcess::NotRunning)
            return QStringLiteral("ended");
        m_process->waitForReadyRead(50);
    }
    return QStringLiteral("timeout");
}

void AppWalk::expectOk(const QString& line, int limitMs)
{
    const QString answer = send(line, limitMs);
    EXPECT_EQ(answer.toStdString(), "ok") << line.toStdString();
}

} // namespace velmora::testing
