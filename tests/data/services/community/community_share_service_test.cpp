#include "data/services/community/community_share_service.h"

#include "data/repositories/community/remote_community_repository.h"

#include "core/links/app_link.h"
#include "data/repositories/remote/standin_backend.h"

#include <QFile>
#include <QTemporaryDir>

namespace velmora::testing {
namespace {

// Records what it was asked to share and closes when told to.
class RecordingSheet final : public SystemShareSheet {
public:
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
    EXPECT_EQ(CommunityShareService::shareTextFromMetadata(post),
        QStringLiteral("\"Press\" by Ana \u2014 Watch the animated play on Velmora\n") + url);
    EXPECT_EQ(AppLink::communityPost("a"), AppLink::communityPost("a"));

    QTemporaryDir dir;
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
    const QString missing = dir.filePath("gone.mp4");
    struct Case {
        std::optional<QString> animation;
        std::optional<QString> image;
        std::optional<SharedFile> expected;
    };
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

class CommunityShareTest : public StandinBackendTest { };

TEST_F(CommunityShareTest, OneCounterCallAfterTheSheetCloses)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ownerSql(QStringLiteral("INSERT INTO public.community_posts (id, author_id, title, "
                            "strategy_data) VALUES ('%1', '%2', 'Press', '{}')")
                 .arg(id, device->userId));
    auto repo = std::make_shared<RemoteCommunityRepository>(device->backend(), nullptr);
    auto sheet = std::make_shared<RecordingSheet>();
    CommunityShareService service(repo, sheet);
    control("DELETE", "/journal");
    Task<void> shared
        = service.sharePost(CommunityPostMetadata({ .id = id, .title = QStringLiteral("Press") }),
            std::nullopt, std::nullopt);
    pumpUntilReady(shared, 300);
    EXPECT_FALSE(shared.isReady());
    EXPECT_TRUE(journal("/rest/v1/rpc/increment_post_shares").empty());
    ASSERT_EQ(sheet->texts.size(), 1);
    EXPECT_EQ(sheet->texts[0], sheet->subjects[0]);
    EXPECT_FALSE(sheet->files[0]);
    sheet->closed.complete();
    (void)await(shared);
    QElapsedTimer timer;
    timer.start();
    while (journal("/rest/v1/rpc/increment_post_shares").empty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(journal("/rest/v1/rpc/increment_post_shares").size(), 1u);
}

} // namespace
} // namespace velmora::testing
