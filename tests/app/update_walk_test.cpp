// Self-update as a user meets it: velmora installed in a folder of the installer's layout, a feed
// signed by the release tooling and served over HTTP. The settings page's "Check for updates"
// downloads the new version and "Restart" hands it to the updater (a recording stand-in here:
// the real hand-off is the update_handoff test's); a feed that stops supporting the running
// version shows the required update at start.
#include "answered_library.h"
#include "app_walk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace velmora::testing {
namespace {

class UpdateWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<test::StandinProcess>();
        QString error;
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_standin.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        // The keygen output is expected as an id, a colon and the rest. The whole line goes to the
        // application as its accepted keys, while publish takes only the part before the first
        // colon as the key id. The colon check stops the test here if the tool printed nothing
        // usable.
        const QString key = tool({ QStringLiteral("keygen"), path("feed.key") }).trimmed();
        ASSERT_TRUE(key.contains(QLatin1Char(':'))) << key.toStdString();
        m_keys = key;
        // The new version's package: its contents matter only to the updater.
        const QString release = path("release");
        QDir().mkpath(release);
        writeFile(release + QStringLiteral("/velmora"), "#!/bin/sh\n");
        writeFile(release + QStringLiteral("/sq.version"),
            "<package><metadata><id>Velmora</id><version>2.0.0</version></metadata></package>\n");
        QDir().mkpath(path("dist"));
        // The version stands in the manifest, in this argument and in the file name, and the first
        // test looks for that same file name in the updater's call and under root/packages, so a
        // new number has to change in all of them.
        tool({ QStringLiteral("pack"), QStringLiteral("--version"), QStringLiteral("2.0.0"),
            QStringLiteral("--from"), release, QStringLiteral("--output"),
            path("dist/Velmora-2.0.0-full.nupkg") });
        writeFile(path("notes.md"), "## 2.0.0\n\nFaster.\n");
        startServer();
    }
    // The application goes first, while its feed is still being served. The wait after the kill
    // lets the server end before the work folder it serves is removed.
    void TearDown() override
    {
        m_app.reset();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    QString path(const QString& name) const { return m_work.filePath(name); }
    // A failed open ends only this helper: the failure is recorded, but the caller carries on with
    // its next statement.
    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    // Runs the feed tool to its end and returns what it printed. A timeout or a nonzero exit code
    // marks the test as failed without stopping it, so a caller that needs the output has to check
    // it, as SetUp does with the key.
    static QString tool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VELMORA_UPDATE_FEED_TOOL), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // The feed folder `name` announcing 2.0.0, signed with the walk's key.
    void publish(const QString& name, const QString& minimum)
    {
        tool({ QStringLiteral("publish"), QStringLiteral("--feed"), path(name),
            QStringLiteral("--channel"), QStringLiteral("linux"), QStringLiteral("--key"),
            path("feed.key"), QStringLiteral("--key-id"), m_keys.section(QLatin1Char(':'), 0, 0),
            QStringLiteral("--minimum"), minimum, QStringLiteral("--notes"), path("notes.md"),
            path("dist/Velmora-2.0.0-full.nupkg") });
    }
    void startServer()
    {
        // Listening without a port number makes the system pick a free one. The probe is closed
        // again because the server has to bind that same port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        m_port = probe.serverPort();
        probe.close();
        m_server.setWorkingDirectory(m_work.path());
        // The server's root is the whole work folder, so a feed published after this point is
        // reachable under its folder name without a restart.
        m_server.start(QStringLiteral("python3"),
            { QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(m_port),
                QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--directory"), m_work.path() });
        ASSERT_TRUE(m_server.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // A started process is not yet listening, so connections are tried until one succeeds: up
        // to 200 ms for each attempt, a 100 ms pause between them, about ten seconds in all.
        while (clock.elapsed() < 10000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return;
            QThread::msleep(100);
        }
        FAIL() << "the feed server did not start";
    }
    // root/current/velmora (this build's walk application), its manifest, root/Update (records
    // how it was called) and root/packages, as the folder installer lays them out.
    QString install(const QString& name)
    {
        const QString root = path(name);
        QDir().mkpath(root + QStringLiteral("/current"));
        QDir().mkpath(root + QStringLiteral("/packages"));
        const QString exe = root + QStringLiteral("/current/velmora");
        // A hard link keeps the executable's resolved path inside the layout without a copy.
        if (!QFile::link(QStringLiteral(VELMORA_UPDATE_WALK_EXE), exe)
            || QFileInfo(exe).isSymLink()) {
            QFile::remove(exe);
            // On Unix QFile::link makes a symbolic link, which would resolve to the build folder,
            // so it is removed and ln makes a hard link instead. Where ln fails, as it does across
            // file systems, a copy serves.
            if (QProcess::execute(
                    QStringLiteral("ln"), { QStringLiteral(VELMORA_UPDATE_WALK_EXE), exe })
                != 0)
                QFile::copy(QStringLiteral(VELMORA_UPDATE_WALK_EXE), exe);
        }
        writeFile(root + QStringLiteral("/current/sq.version"),
            "<package><metadata><id>Velmora</id><version>0.1.0</version></metadata></package>\n");
        // The updater's stand-in notes its call and, for an apply, puts this build's 2.0.0 in
        // place as the real one would after the window has closed.
        writeFile(root + QStringLiteral("/Update"),
            QByteArray("#!/bin/sh\nroot=$(dirname \"$0\")\nprintf '%s\\n' \"$*\" >> "
                       "\"$root/updater-calls\"\n"
                       "case \"$1\" in apply) ln -f '")
                + QByteArray(VELMORA_UPDATE_WALK_2_EXE)
                + "' \"$root/current/velmora\" && printf '%s' '<package><metadata><id>Velmora</id>"
                  "<version>2.0.0</version></metadata></package>' > \"$root/current/sq.version\";; "
                  "esac\n");
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(root + QStringLiteral("/Update"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return exe;
    }
    // `feed` must be the folder name given to publish, since it becomes the path in the feed's
    // URL. The library is prepared between construction and start because the profile folder comes
    // from the WalkedApp object, and the window should find the library there when it opens.
    bool startInstalled(const QString& exe, const QString& feed, const QString& readyText)
    {
        WalkedApp::Options options;
        options.backendUrl = s_standin->baseUrl();
        options.anonKey = s_standin->anonKey();
        options.executable = exe;
        options.environment = { QStringLiteral("VELMORA_WALK_UPDATE_FEED=http://127.0.0.1:%1/%2/")
                                    .arg(m_port)
                                    .arg(feed),
            QStringLiteral("VELMORA_WALK_UPDATE_KEYS=") + m_keys };
        m_app = std::make_unique<WalkedApp>(std::move(options));
        prepareAnsweredLibrary(m_app->profile());
        QString error;
        const bool started = m_app->start(readyText, &error, 60);
        EXPECT_TRUE(started) << error.toStdString();
        return started;
    }

    static inline std::unique_ptr<test::StandinProcess> s_standin;
    // Declared before the server and the application, so it is destroyed after them and the folder
    // outlasts both.
    QTemporaryDir m_work;
    QString m_keys;
    quint16 m_port = 0;
    QProcess m_server;
    std::unique_ptr<WalkedApp> m_app;
};

TEST_F(UpdateWalk, UserUpdatesFromSettings)
{
    // The minimum equals the installed 0.1.0, so this version is still supported and the user
    // decides when to update.
    publish(QStringLiteral("feed"), QStringLiteral("0.1.0"));
    const QString exe = install(QStringLiteral("root"));
    ASSERT_TRUE(startInstalled(exe, QStringLiteral("feed"), QStringLiteral("Profile")));
    ASSERT_TRUE(walkLines(*m_app,
        { QStringLiteral("push /settings"), QStringLiteral("wait Check for updates 30"),
            QStringLiteral("click Check for updates"), QStringLiteral("wait Restart 90") }));
    // The about card sits at the foot of the page.
    QStringList down;
    for (int notch = 0; notch < 40; ++notch)
        down << QStringLiteral("wheel Restart");
    ASSERT_TRUE(walkLines(*m_app, down));
    m_app->shot(QStringLiteral("update-walk-ready"));
    ASSERT_TRUE(walkLines(*m_app, { QStringLiteral("click Restart") }));
    QElapsedTimer clock;
    clock.start();
    // The window closes by itself after Restart; polling gives it up to 30 seconds.
    while (m_app->isRunning() && clock.elapsed() < 30000)
        m_app->settle(0.5);
    EXPECT_FALSE(m_app->isRunning()) << "the window closes for the restart";
    QFile calls(path("root/updater-calls"));
    clock.restart();
    // The updater runs as a process of its own, so its record may appear only after the window is
    // gone.
    while (!calls.exists() && clock.elapsed() < 10000)
        QThread::msleep(100);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly)) << "the updater was not started";
    const QString line = QString::fromUtf8(calls.readAll());
    EXPECT_TRUE(line.contains(QStringLiteral("apply"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("Velmora-2.0.0-full.nupkg"))) << line.toStdString();
    EXPECT_TRUE(QFile::exists(path("root/packages/Velmora-2.0.0-full.nupkg")))
        << "the package is staged beside the installed ones";

    // Started again, now at 2.0.0: the coach's home says so once.
    EXPECT_EQ(QFileInfo(path("root/current/velmora")).size(),
        QFileInfo(QStringLiteral(VELMORA_UPDATE_WALK_2_EXE)).size());
    QString error;
    ASSERT_TRUE(m_app->start(QStringLiteral("Profile"), &error, 60)) << error.toStdString();
    ASSERT_TRUE(walkLines(*m_app, { QStringLiteral("wait Updated to 2.0.0 30") }));
    m_app->shot(QStringLiteral("update-walk-updated"));
    EXPECT_TRUE(walkToLocation(*m_app, QStringLiteral("/coach"), 10));
}

TEST_F(UpdateWalk, AFeedThatNoLongerSupportsThisVersionRequiresTheUpdate)
{
    // 1.0.0 lies between the installed 0.1.0 and the offered 2.0.0, so the running version is
    // refused and the offered one is enough.
    publish(QStringLiteral("required"), QStringLiteral("1.0.0"));
    const QString exe = install(QStringLiteral("root"));
    ASSERT_TRUE(
        startInstalled(exe, QStringLiteral("required"), QStringLiteral("An update is required")));
    m_app->shot(QStringLiteral("update-walk-required"));
}

} // namespace
} // namespace velmora::testing
