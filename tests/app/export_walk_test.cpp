#include "app/app_profile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A real `velmora` window on one answered profile, driven through the walk line driver: each
// line is answered in order with "ok ..." or "fail ...".
class AppWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora::testing::makeProfileFolders(m_dir.path());
        velmora::testing::prepareAnsweredLibrary(m_dir.path());
        QProcessEnvironment env = velmora::testing::profileEnvironment(m_dir.path());
        env.insert(QStringLiteral("VELMORA_WALK"), QStringLiteral("1"));
        if (!qEnvironmentVariableIsEmpty("VELMORA_WALK_PLATFORM"))
            env.insert(
                QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("VELMORA_WALK_PLATFORM"));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        m_app.start(QStringLiteral(VELMORA_EXE), {});
        ASSERT_TRUE(m_app.waitForStarted(5000));
    }
    void TearDown() override
    {
        m_app.closeWriteChannel();
        m_app.terminate();
        if (!m_app.waitForFinished(5000))
            m_app.kill();
        m_app.waitForFinished(2000);
    }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }

    // Sends one line and returns its answer ("ok ..." or "fail ...").
    QString send(const QString& line, int limitMs = 30000)
    {
        m_app.write((line + QLatin1Char('\n')).toUtf8());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            while (m_app.canReadLine()) {
                const QString answer = QString::fromUtf8(m_app.readLine()).trimmed();
                if (answer == QStringLiteral("ok") || answer.startsWith(QStringLiteral("ok "))
                    || answer.startsWith(QStringLiteral("fail")))
                    return answer;
            }
            m_app.waitForReadyRead(50);
        }
        return QStringLiteral("fail no answer to ") + line;
    }
    void expectOk(const QString& line, int limitMs = 30000)
    {
        const QString answer = send(line, limitMs);
        ASSERT_TRUE(answer.startsWith(QStringLiteral("ok")))
            << line.toStdString() << " -> " << answer.toStdString();
    }

    QTemporaryDir m_dir;
    QProcess m_app;
};

QJsonObject probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
            QStringLiteral("-print_format"), QStringLiteral("json"), path });
    ffprobe.waitForFinished(60000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// Held back: the editor's overflow entries live in a QMenu whose actions walk::findControl does
// not reach yet (nor the centre button's painted fan); the walk runs once it can press them.
TEST_F(AppWalk, DISABLED_CoachExportsAPlayAsVideo)
{
    expectOk(QStringLiteral("wait Create 30"));
    expectOk(QStringLiteral("push /strategy-browser"));
    // The tour of the library first; the centre button's fan paints its entries without names
    // a walk can read, so the new play opens on its route.
    (void)send(QStringLiteral("click Skip"));
    expectOk(QStringLiteral("push /strategy-editor"));
    expectOk(QStringLiteral("wait More options 30"));

    // The framing first: the dialog sends the user to compose, confirming brings it back.
    expectOk(QStringLiteral("click More options"));
    expectOk(QStringLiteral("wait Export as video 10"));
    expectOk(QStringLiteral("click Export as video"));
    expectOk(QStringLiteral("wait Adjust the view 30"));
    expectOk(QStringLiteral("wait The play's own frame 5"));
    expectOk(QStringLiteral("click Adjust the view"));
    expectOk(QStringLiteral("wait Continue 10"));
    if (!qEnvironmentVariableIsEmpty("VELMORA_WALK_SHOTS"))
        expectOk(QStringLiteral("shot ") + qEnvironmentVariable("VELMORA_WALK_SHOTS")
            + QStringLiteral("/framing.png"));
    expectOk(QStringLiteral("click Continue"));
    expectOk(QStringLiteral("wait Framed for this export 30"));

    expectOk(QStringLiteral("click Export"));
    expectOk(QStringLiteral("wait Saved to Downloads as 180"), 200000);

    const QDir downloads(home() + QStringLiteral("/Downloads"));
    const QStringList videos = downloads.entryList({ QStringLiteral("*.mp4") }, QDir::Files);
    ASSERT_EQ(videos.size(), 1) << downloads.entryList().join(", ").toStdString();
    const QJsonArray streams = probe(downloads.filePath(videos.front())).value("streams").toArray();
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    EXPECT_EQ(video.value("width").toInt(), 720);
    EXPECT_EQ(video.value("height").toInt(), 1280);
    EXPECT_EQ(video.value("r_frame_rate").toString(), QStringLiteral("24/1"));
    EXPECT_EQ(streams[1].toObject().value("codec_name").toString(), QStringLiteral("aac"));
}

} // namespace
