/*
 * Checks which asset names, digests and sizes UpdateDownloader accepts, and what a download leaves
 * on disk. The fixture pairs a local feed server with a temporary packages folder; download()
 * starts a task, pumpUntil finishes it, and failureOf turns it into text. A second download of the
 * same asset must be served from the file left by the first, so those two steps depend on their
 * order. Sweeping and file verification work directly on files that the tests write.
 */
#include "data/services/update/update_downloader.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::UpdateFeedServer;

// For a finished task: the failure's text, or "ok", so that one comparison covers both endings.
QString failureOf(const Task<QString>& task)
{
    if (const auto error = task.error()) {
        return testing::failureText(error);
    }
    return QStringLiteral("ok");
}

TEST(SanitizeAssetFileName, TakesOnlyPlainPackageNames)
{
    // The length limit counts the ending: 122 letters plus the 6 of ".nupkg" make 128 and pass,
    // 129 do not. Windows device names are refused in any case and with further dots after them,
    // as in "lpt9.extra", but only as the whole part before the first dot, so "console" passes.
    // The ending must be in lower case.
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        { QStringLiteral("Velmora-2.0.0-full.nupkg"), true },
        { QStringLiteral("console.nupkg"), true },
        { QString(122, u'a') + QStringLiteral(".nupkg"), true },
        { QString(123, u'a') + QStringLiteral(".nupkg"), false },
        { QStringLiteral("con.nupkg"), false },
        { QStringLiteral("COM1.nupkg"), false },
        { QStringLiteral("lpt9.extra.nupkg"), false },
        { QStringLiteral("Aux.nupkg"), false },
        { QStringLiteral("Velmora.NUPKG"), false },
        { QStringLiteral(".hidden.nupkg"), false },
        { QStringLiteral("-dash.nupkg"), false },
        { QStringLiteral("a..b.nupkg"), false },
        { QStringLiteral("../up.nupkg"), false },
        { QStringLiteral("dir/file.nupkg"), false },
        { QStringLiteral("dir\\file.nupkg"), false },
        { QStringLiteral("space name.nupkg"), false },
        { QStringLiteral("Velmora.zip"), false },
        { QString(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeAssetFileName(c.name).has_value(), c.safe) << c.name.toStdString();
}

TEST(ExpectedDigest, DigestBeforeSize)
{
    UpdateAsset asset;
    asset.fileName = QStringLiteral("p.nupkg");
    // Digest and size are both missing here, so the message shows which one is checked first.
    asset.size = 0;
    try {
        UpdateDownloader::expectedDigest(asset);
        // Reached only if nothing was thrown; FAIL then leaves the test.
        FAIL();
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.toString(), QStringLiteral("UpdateFailure(verify: p.nupkg: no sha256)"));
    }
    // With a digest in place the size is checked next, and 0 counts as no size.
    asset.sha256 = QString(64, u'A');
    try {
        UpdateDownloader::expectedDigest(asset);
        FAIL();
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(failure.toString(), QStringLiteral("UpdateFailure(verify: p.nupkg: no size)"));
    }
    asset.size = 3;
    // The digest is returned in lower case, so a feed that writes it in capitals still matches.
    EXPECT_EQ(UpdateDownloader::expectedDigest(asset), QString(64, u'a'));
}

class UpdateDownloaderTest : public ::testing::Test {
protected:
    // Not created by the fixture; a download into it has to create the folder itself.
    QString packages() const { return m_dir.filePath(QStringLiteral("packages")); }
    // Includes hidden files, so a partial file under a dotted name would show up too. A folder
    // that does not exist gives an empty list.
    QStringList leftOver() const
    {
        return QDir(packages()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The callback keeps the bare pointer, so the vector must outlive the task. Without one the
    // progress is ignored.
    Task<QString> download(const UpdateAsset& asset, std::vector<double>* reports = nullptr)
    {
        return m_downloader.download(
            asset, QUrl(m_server.url(QStringLiteral("linux/"))),
            [reports](double p) {
                if (reports)
                    reports->push_back(p);
            },
            packages());
    }

    QTemporaryDir m_dir;
    UpdateFeedServer m_server;
    UpdateDownloader m_downloader;
};

TEST_F(UpdateDownloaderTest, FailuresLeaveNoPartialFile)
{
    const QByteArray bytes(1000, 'p');
    const QString name = QStringLiteral("Velmora-2.0.0-full.nupkg");
    const QString path = QStringLiteral("linux/") + name;
    const UpdateAsset asset
        = testing::assetOf(QStringLiteral("2.0.0"), UpdateAssetType::full, name, bytes);
    // With -2 no length is declared, so the received bytes decide: 900 bytes end in a digest
    // mismatch, and 1005 break the limit of 1000. A declared length of 999 is refused as such,
    // although 1000 bytes follow. Content of the right length is caught by its digest alone.
    const struct {
        const char* what;
        UpdateFeedServer::Answer answer;
        QString expected;
    } cases[] = {
        { "fewer bytes without a length", { 200, bytes.left(900), -2 },
            QStringLiteral("UpdateFailure(verify: %1: digest mismatch)").arg(name) },
        { "other content", { 200, QByteArray(1000, 'q') },
            QStringLiteral("UpdateFailure(verify: %1: digest mismatch)").arg(name) },
        { "declared length differs", { 200, bytes, 999 },
            QStringLiteral("UpdateFailure(download: %1: length 999 != 1000)").arg(name) },
        { "more bytes than the size", { 200, bytes + "extra", -2 },
            QStringLiteral("UpdateFailure(download: %1: more than 1000 bytes)").arg(name) },
        { "not found", { 404, QByteArray("no") },
            QStringLiteral("UpdateFailure(download: %1: HTTP 404)").arg(name) },
        { "redirect",
            [] {
                // The redirect must be reported as an error and not followed.
                UpdateFeedServer::Answer moved(301);
                moved.extraHeaders = "Location: /x\r\n";
                return moved;
            }(),
            QStringLiteral("UpdateFailure(download: %1: HTTP 301)").arg(name) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the answer at the same path. As no failed case leaves a file, each one really
        // asks the server.
        m_server.set(path, c.answer);
        const Task<QString> done = download(asset);
        ASSERT_TRUE(testing::pumpUntil(done));
        EXPECT_EQ(failureOf(done), c.expected);
        EXPECT_EQ(leftOver(), QStringList());
    }
    // Digest and size stay valid, so only the name can be the reason. The message does not repeat
    // the refused name.
    UpdateAsset unsafe = asset;
    unsafe.fileName = QStringLiteral("../evil.nupkg");
    const Task<QString> refused = download(unsafe);
    ASSERT_TRUE(testing::pumpUntil(refused));
    EXPECT_EQ(failureOf(refused), QStringLiteral("UpdateFailure(download: unsafe name)"));
}

TEST_F(UpdateDownloaderTest, StreamsWithProgressThenReusesWithoutARequest)
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(char('a' + i % 26));
    const QString name = QStringLiteral("Velmora-2.0.0-full.nupkg");
    UpdateAsset asset
        = testing::assetOf(QStringLiteral("2.0.0"), UpdateAssetType::full, name, bytes);
    // In capitals on purpose: both the first download and the later reuse have to accept it.
    asset.sha256 = asset.sha256->toUpper();
    // Sends 1000 bytes in 100 pieces of 10, so each piece is one percent and progress can be seen
    // on the way.
    UpdateFeedServer::Answer slow { 200, bytes };
    slow.pieceSize = 10;
    slow.pieceDelayMs = 4;
    m_server.set(QStringLiteral("linux/") + name, slow);
    std::vector<double> reports;
    const Task<QString> first = download(asset, &reports);
    ASSERT_TRUE(testing::pumpUntil(first));
    ASSERT_EQ(failureOf(first), QStringLiteral("ok"));
    EXPECT_EQ(first.result(), QDir(packages()).filePath(name));
    // One report per whole percent reached: pieces that arrive together (the socket may join
    // them on a busy machine) skip the percents between them.
    EXPECT_LE(reports.size(), 100u);
    EXPECT_GE(reports.size(), 10u);
    // The whole percent of a report, from its byte count (the file is 1000 bytes).
    const auto percent = [](double share) { return std::lround(share * 1000) * 100 / 1000; };
    // The percents must rise strictly, so none is reported twice. A share of 0.257 is 257 bytes
    // and gives 25; rounding to whole bytes first keeps floating-point error from pushing a value
    // down to the percent below.
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LT(percent(reports[i - 1]), percent(reports[i])) << "report " << i;
    // back() on an empty vector is undefined, so the test stops here if nothing was reported.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    EXPECT_EQ(leftOver(), QStringList { name });

    // Cleared so that only the reports of the second run are counted.
    reports.clear();
    const Task<QString> again = download(asset, &reports);
    ASSERT_TRUE(testing::pumpUntil(again));
    EXPECT_EQ(again.result(), first.result());
    // Reuse gives a single report of completion, and the server's count stays at the one request
    // of the first run.
    EXPECT_EQ(reports, std::vector<double> { 1.0 });
    EXPECT_EQ(m_server.requests(QStringLiteral("linux/") + name), 1);
}

TEST_F(UpdateDownloaderTest, SweepKeepsNamedPackagesOtherFilesAndFolders)
{
    QDir().mkpath(packages() + QStringLiteral("/sub"));
    // Only keep.nupkg is named to the sweep. old.nupkg, the .partial and the .tmp file go, while
    // notes.txt stays because its ending is none of these.
    for (const char* file :
        { "keep.nupkg", "old.nupkg", "a.nupkg.partial", "x.step0.tmp", "notes.txt" })
        ASSERT_TRUE(testing::writeFile(QDir(packages()).filePath(QString::fromLatin1(file)), "x"));
    // Has a package's ending but lies in a subfolder, which the sweep must not enter.
    ASSERT_TRUE(testing::writeFile(packages() + QStringLiteral("/sub/inner.nupkg"), "x"));
    UpdateDownloader::sweep({ QStringLiteral("keep.nupkg") }, packages());
    EXPECT_EQ(
        leftOver(), (QStringList { QStringLiteral("keep.nupkg"), QStringLiteral("notes.txt") }));
    EXPECT_TRUE(QFileInfo::exists(packages() + QStringLiteral("/sub/inner.nupkg")));
    // A folder that does not exist must be accepted without an exception.
    UpdateDownloader::sweep({}, m_dir.filePath(QStringLiteral("missing")));
}

TEST_F(UpdateDownloaderTest, VerifyFileAndDigest)
{
    const QString file = m_dir.filePath(QStringLiteral("f.nupkg"));
    ASSERT_TRUE(testing::writeFile(file, "abc"));
    const QString digest = sha256Hex(QByteArray("abc"));
    EXPECT_EQ(UpdateDownloader::digestOf(file), digest);
    // Digest and size must both fit: the file has 3 bytes, so 4 fails even with the right digest.
    EXPECT_TRUE(UpdateDownloader::verifyFile(file, digest, 3));
    EXPECT_FALSE(UpdateDownloader::verifyFile(file, digest, 4));
    EXPECT_FALSE(UpdateDownloader::verifyFile(file, QString(64, u'0'), 3));
    // A missing file is an ordinary false here, and nullopt from digestOf, not an exception.
    EXPECT_FALSE(UpdateDownloader::verifyFile(m_dir.filePath(QStringLiteral("none")), digest, 3));
    EXPECT_EQ(UpdateDownloader::digestOf(m_dir.filePath(QStringLiteral("none"))), std::nullopt);
}

} // namespace
} // namespace velmora
