#include "data/services/community/community_share_service.h"

#include "data/repositories/community/remote_community_repository.h"
#include "data/services/backend/backend_client.h"

#include "core/links/app_link.h"
#include "data/repositories/remote/standin_backend.h"

#include <QFile>
#include <QTemporaryDir>

namespace velmora::testing {
namespace {

// Records what it was asked to share and closes when told to.
class RecordingSheet final : public SystemShareSheet {
public:
    // Notes the arguments at once but returns a task that stays pending until `closed` is
    // completed. That gap lets a test look at what happens while the sheet is still open.
    Task<void> share(QString text, QString subject, std::optional<SharedFile> file) override
    {
        texts << text;
        subjects << subject;
        files.push_back(file);
        return closed.task();
    }
    QStringList texts;
    QStringList subjects;
    std::vector<std::optional<SharedFile>> files;
    // Shared by every call on this sheet, so completing it ends all of them; a test that needs two
    // separate closings needs two sheets.
    Completer<void> closed;
};

TEST(CommunityShareText, EnglishTextAndAttachments)
{
    const CommunityPostMetadata post({ .id = QStringLiteral("p-1"),
        .authorDisplayName = QStringLiteral("Ana"),
        .title = QStringLiteral("Press") });
    const QString url = CommunityShareService::postUrl(QStringLiteral("p-1"));
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
    EXPECT_TRUE(url.endsWith(QStringLiteral("/c/p-1"))) << url.toStdString();
    // The title in quotes, the author, a fixed sentence, then the link on a line of its own.
    EXPECT_EQ(CommunityShareService::shareTextFromMetadata(post),
        QStringLiteral("\"Press\" by Ana \u2014 Watch the animated play on Velmora\n") + url);
    EXPECT_EQ(AppLink::communityPost("a"), AppLink::communityPost("a"));

    QTemporaryDir dir;
    // Makes a real file of one byte, because the choice of attachment depends on whether the file
    // exists and not on its content.
    const auto file = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return path;
    };
    const QString mp4 = file("clip.mp4");
    const QString upper = file("clip.MP4");
    const QString gif = file("clip.gif");
    const QString png = file("thumb.png");
    // Named but never created, to stand for an animation that has disappeared.
    const QString missing = dir.filePath("gone.mp4");
    struct Case {
        std::optional<QString> animation;
        std::optional<QString> image;
        std::optional<SharedFile> expected;
    };
    // An existing animation wins over the image; a missing one falls back to the image, or to
    // nothing. The type follows the name: ".mp4" in lower case gives video/mp4, and the other
    // animations here, "clip.MP4" among them, give image/gif.
    const Case cases[] = {
        { mp4, png, SharedFile { mp4, "video/mp4" } },
        { upper, png, SharedFile { upper, "image/gif" } },
        { gif, std::nullopt, SharedFile { gif, "image/gif" } },
        { missing, png, SharedFile { png, "image/png" } },
        { missing, std::nullopt, std::nullopt },
        { std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommunityShareService::attachmentFor(c.animation, c.image), c.expected)
            << c.animation.value_or("none").toStdString();
}

TEST(ShareThumbnail, OnlyThePublicStorageOfTheBackendIsFetched)
{
    const QUrl base(QStringLiteral("https://api.example.test"));
    const QString prefix = QStringLiteral("https://api.example.test/storage/v1/object/public/");
    // An address must match the backend in scheme, host and port, with the host compared in any
    // case, and must name an object below the public prefix. The prefix alone is refused, as is
    // one with user information. "%2E%2E" stands for "..", so that row would climb out of the
    // public folder once decoded.
    const struct {
        QString address;
        bool fetched;
    } cases[] = {
        { prefix + QStringLiteral("community-thumbnails/u/p.png"), true },
        { QStringLiteral("https://API.example.test/storage/v1/object/public/b/p.png"), true },
        { QStringLiteral("http://api.example.test/storage/v1/object/public/b/p.png"), false },
        { QStringLiteral("https://other.test/storage/v1/object/public/b/p.png"), false },
        { QStringLiteral("https://api.example.test:8443/storage/v1/object/public/b/p.png"), false },
        { QStringLiteral("https://me@api.example.test/storage/v1/object/public/b/p.png"), false },
        { QStringLiteral("https://api.example.test/storage/v1/object/sign/b/p.png"), false },
        { prefix, false },
        { prefix + QStringLiteral("b/%2E%2E/%2E%2E/auth/v1/user"), false },
        { QStringLiteral("file:///etc/passwd"), false },
        { QStringLiteral("not a url"), false },
    };
    for (const auto& each : cases)
        EXPECT_EQ(ShareThumbnail::isPublicStorageAddress(base, each.address), each.fetched)
            << each.address.toStdString();
    // Plain http passes when the backend itself uses it, so the rule is a match with the base and
    // not a demand for https. The slash at the end of the base makes no difference.
    EXPECT_TRUE(
        ShareThumbnail::isPublicStorageAddress(QUrl(QStringLiteral("http://127.0.0.1:5400/")),
            QStringLiteral("http://127.0.0.1:5400/storage/v1/object/public/b/p.png")));
    // Letters, digits, "_" and "-" stay and the other characters here are percent-encoded by UTF-8
    // byte. "../x" becomes "%2E%2E%2Fx", one file name inside the folder, and the two bytes of the
    // last id become "%C3%A9".
    const struct {
        const char* id;
        const char* name;
    } names[] = {
        { "post_1-a", "share_thumb_post_1-a.png" },
        { "../x", "share_thumb_%2E%2E%2Fx.png" },
        { "a b/c", "share_thumb_a%20b%2Fc.png" },
        { "~x.", "share_thumb_%7Ex%2E.png" },
        { "\xC3\xA9", "share_thumb_%C3%A9.png" },
    };
    for (const auto& each : names)
        EXPECT_EQ(ShareThumbnail::pathFor(QStringLiteral("/tmp/t"), QString::fromUtf8(each.id)),
            QStringLiteral("/tmp/t/") + QString::fromLatin1(each.name));
}

class CommunityShareTest : public StandinBackendTest { };

TEST_F(CommunityShareTest, OneCounterCallAfterTheSheetCloses)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The row is written straight to the table, so the test needs no publishing and the journal
    // concerns sharing alone.
    ownerSql(QStringLiteral("INSERT INTO public.community_posts (id, author_id, title, "
                            "strategy_data) VALUES ('%1', '%2', 'Press', '{}')")
                 .arg(id, device->userId));
    auto repo = std::make_shared<RemoteCommunityRepository>(device->backend(), nullptr);
    auto sheet = std::make_shared<RecordingSheet>();
    CommunityShareService service(repo, sheet);
    // Cleared just before sharing, so the counts below start from zero.
    control("DELETE", "/journal");
    Task<void> shared
        = service.sharePost(CommunityPostMetadata({ .id = id, .title = QStringLiteral("Press") }),
            std::nullopt, std::nullopt);
    // Pumps for a while with the sheet still open. The task must stay pending and the counter
    // untouched, or a share would be counted before the user had finished with the sheet.
    pumpUntilReady(shared, 300);
    EXPECT_FALSE(shared.isReady());
    EXPECT_TRUE(journal("/rest/v1/rpc/increment_post_shares").empty());
    ASSERT_EQ(sheet->texts.size(), 1);
    EXPECT_EQ(sheet->texts[0], sheet->subjects[0]);
    // Neither an animation nor an image was passed, so the sheet gets no file.
    EXPECT_FALSE(sheet->files[0]);
    sheet->closed.complete();
    (void)await(shared);
    QElapsedTimer timer;
    timer.start();
    // The share task can finish before the counter request has reached the server, so the journal
    // is polled for up to ten seconds while events are processed.
    while (journal("/rest/v1/rpc/increment_post_shares").empty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(journal("/rest/v1/rpc/increment_post_shares").size(), 1u);
}

TEST_F(CommunityShareTest, TheThumbnailIsFetchedOnceWithinItsLimitsIntoAFileOfItsId)
{
    // A PNG signature followed by 64 filler bytes, with no image behind it. The test compares
    // bytes, so nothing here has to decode as a picture.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'x');
    const QString path = QStringLiteral("%1/thumb.png").arg(device->userId);
    Task<void> uploaded = device->client->upload(
        QStringLiteral("community-thumbnails"), path, picture, QStringLiteral("image/png"), true);
    ASSERT_TRUE(pumpUntilReady(uploaded));
    ASSERT_FALSE(uploaded.hasError());
    const QString address = device->client->publicUrl(QStringLiteral("community-thumbnails"), path);
    QTemporaryDir folder;
    Task<std::optional<QString>> fetched
        = ShareThumbnail::download(*device->client, address, QStringLiteral("p/1"), folder.path());
    ASSERT_TRUE(pumpUntilReady(fetched));
    ASSERT_TRUE(fetched.result());
    // The slash in "p/1" is encoded, so the file lies directly in the folder and not in a
    // subfolder "p".
    EXPECT_EQ(*fetched.result(), folder.filePath(QStringLiteral("share_thumb_p%2F1.png")));
    QFile file(*fetched.result());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    // A missing object and an address elsewhere give none.
    Task<std::optional<QString>> missing = ShareThumbnail::download(
        *device->client, address + QStringLiteral("-gone"), QStringLiteral("p2"), folder.path());
    ASSERT_TRUE(pumpUntilReady(missing));
    EXPECT_FALSE(missing.result());
    control("DELETE", "/journal");
    // The path has the public form but the host is not the backend's, so the result is empty.
    Task<std::optional<QString>> elsewhere = ShareThumbnail::download(*device->client,
        QStringLiteral("http://127.0.0.2:9/storage/v1/object/public/b/p.png"), QStringLiteral("p3"),
        folder.path());
    ASSERT_TRUE(pumpUntilReady(elsewhere));
    EXPECT_FALSE(elsewhere.result());
    // A refused address must not leave even an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("share_thumb_p3.png"))));
}

} // namespace
} // namespace velmora::testing
