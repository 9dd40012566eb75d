#include "app_walk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

namespace velmora::testing {

void AppWalk::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    for (const char* sub : { "home", "data", "config", "runtime", "cache" })
        QDir().mkpath(m_dir.path() + QLatin1Char('/') + QString::fromLatin1(sub));
    const QString runtime = m_dir.path() + QStringLiteral("/runtime");
    QFile::setPermissions(
        runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
        env.contains(QStringLiteral("DISPLAY")) ? QStringLiteral("xcb")
                                                : QStringLiteral("offscreen"));
    // No backend answers here: the program runs offline, as a new user without an account.
    env.insert(QStringLiteral("SUPABASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("walk-key"));
    env.insert(QStringLiteral("VELMORA_WALK"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(m_dir.path() + QStringLiteral("/stderr.txt"));
    m_process->start(QStringLiteral(VELMORA_EXE), {});
    ASSERT_TRUE(m_process->waitForStarted(10000));
}

void AppWalk::TearDown()
{
    if (!m_process)
        return;
    m_process->closeWriteChannel();
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    if (HasFailure()) {
        QFile errors(m_dir.path() + QStringLiteral("/stderr.txt"));
        if (errors.open(QIODevice::ReadOnly))
            std::fprintf(
                stderr, "velmora's errors:\n%s\n", errors.readAll().right(4000).constData());
    }
}

QString AppWalk::send(const QString& line, int limitMs)
{
    m_process->write(line.toUtf8() + '\n');
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        m_pending += m_process->readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString answer = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            // The program's own notices share the output; answers begin with ok or fail.
            if (answer == QStringLiteral("ok") || answer.startsWith(QStringLiteral("ok "))
                || answer.startsWith(QStringLiteral("fail ")))
                return answer;
        }
        if (m_process->state() != QProcess::Running)
            return QStringLiteral("fail the program ended");
        m_process->waitForReadyRead(50);
    }
    return QStringLiteral("fail timeout");
}

namespace {
::testing::AssertionResult answered(const QString& line, const QString& answer)
{
    if (answer.startsWith(QStringLiteral("ok")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << qPrintable(line) << ": " << qPrintable(answer);
}
} // namespace

::testing::AssertionResult AppWalk::click(const QString& text)
{
    const QString line = QStringLiteral("click ") + text;
    return answered(line, send(line));
}

::testing::AssertionResult AppWalk::waitFor(const QString& text, int seconds)
{
    const QString line = QStringLiteral("wait ") + text + u' ' + QString::number(seconds);
    return answered(line, send(line, seconds * 1000 + 10000));
}

::testing::AssertionResult AppWalk::type(const QString& text)
{
    const QString line = QStringLiteral("type ") + text;
    return answered(line, send(line));
}

QString AppWalk::location()
{
    const QString answer = send(QStringLiteral("location"));
    return answer.startsWith(QStringLiteral("ok ")) ? answer.mid(3) : QString();
}

::testing::AssertionResult AppWalk::waitForLocation(const QString& prefix, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    QString at;
    while (timer.elapsed() < seconds * 1000) {
        at = location();
        if (at.startsWith(prefix))
            return ::testing::AssertionSuccess();
        m_process->waitForReadyRead(100);
    }
    return ::testing::AssertionFailure()
        << "at " << qPrintable(at) << ", not " << qPrintable(prefix);
}

void AppWalk::shot(const QString& name)
{
    const QString dir = QStringLiteral(VELMORA_WALK_SHOTS);
    QDir().mkpath(dir);
    send(QStringLiteral("shot ") + dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace velmora::testing
