#include "data/services/community/community_publish_service.h"

#include "data/repositories/community/remote_community_repository.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "data/models/sample_play.h"
#include "data/repositories/remote/standin_backend.h"

#include "core/compression.h"
#include "core/errors/community_exceptions.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace velmora::testing {
namespace {

// Writes a plain 600 x 315 PNG per post, or fails when told to.
class FileThumbnails final : public CommunityThumbnailGenerator {
public:
    // The fail flag is read at each call, so a test can set it after the service was built. The
    // failure arrives through the task and not as a throw from the call.
    Task<QString> generateCommunityThumbnail(QString postId, Strategy) override
    {
        if (fail)
            return Task<QString>::failed(StateError(QStringLiteral("render failed")));
        // The size is checked again on the image downloaded at the end of the publishing test,
        // which ties the stored object to this file.
        QImage image(600, 315, QImage::Format_ARGB32);
        image.fill(0xFF1A1A2E);
        const QString path = dir.filePath(QStringLiteral("community_") + postId + "_og.png");
        image.save(path, "PNG");
        return Task<QString>::ready(path);
    }
    void deleteThumbnail(QString path) override
    {
        // The path is noted before the removal and whether or not the file exists, so the list
        // counts the requests to delete.
        deleted << path;
        QFile::remove(path);
    }
    // Owns the rendered files and removes what is left of them when the generator is destroyed.
    QTemporaryDir dir;
    QStringList deleted;
    bool fail = false;
};

// Three frames on the main line and two on a branch; the sample play's cone is hidden.
Strategy branchedPlay()
{
    // Frames 0 to 2 copy the sample's first frame onto "main"; frames 3 and 4 copy its third frame
    // and take over that frame's branch. Five frames in all meet the publishing minimum of 5,
    // although three are on the main line.
    const Strategy sample = samplePlay();
    std::vector<TimelineFrame> frames;
    for (int i = 0; i < 5; ++i) {
        const bool main = i < 3;
        frames.push_back(sample.frames()[main ? 0 : 2].copyWith({ .frameNumber = i,
            .branchId = main ? QStringLiteral("main") : sample.frames()[2].branchId().value() }));
    }
    return sample.copyWith({ .frames = std::move(frames) });
}

class CommunityPublishTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines after it use its device.
        StandinBackendTest::SetUp();
        repo = std::make_shared<RemoteCommunityRepository>(device->backend(), nullptr);
        thumbnails = std::make_shared<FileThumbnails>();
        service = std::make_unique<CommunityPublishService>(
            repo, device->backend(), nullptr, thumbnails);
    }
    // Folds an outcome into one string, "CODE message", for comparison with a table entry. Success
    // and foreign exceptions get words of their own, so an unexpected outcome fails the comparison
    // instead of ending the test with an exception.
    static QString codeOf(std::exception_ptr error)
    {
        if (!error)
            return QStringLiteral("no error");
        try {
            std::rethrow_exception(error);
        } catch (const CommunityPublishException& e) {
            return e.code().value_or(QString()) + u' ' + e.message();
        } catch (...) {
            return QStringLiteral("other");
        }
    }
    // A device whose client knows the backend's address and anonymous key but never signs in here.
    std::unique_ptr<Device> signedOutDevice()
    {
        auto d = std::make_unique<Device>();
        d->client = std::make_unique<BackendClient>(
            QUrl(s_standin->baseUrl()), s_standin->anonKey(), d->http);
        return d;
    }

    // Members are destroyed in reverse order, so the service goes before the repository and the
    // generator it was given.
    std::shared_ptr<RemoteCommunityRepository> repo;
    std::shared_ptr<FileThumbnails> thumbnails;
    std::unique_ptr<CommunityPublishService> service;
};

TEST_F(CommunityPublishTest, RefusalsComeBeforeTheSignInCheck)
{
    const Strategy five = branchedPlay();
    // A single frame is below the minimum, so this play passes only as a quick reaction.
    const Strategy one = five.copyWith({ .frames = std::vector { five.frames()[0] } });
    const char* title = "INVALID_TITLE Title must be 1-200 characters";
    const char* frames = "INSUFFICIENT_FRAMES Strategy must have at least 5 frames to publish";
    const char* drill = "MISSING_EXERCISE_METADATA Exercise metadata required for exercise content";
    const char* auth = "AUTH_REQUIRED Authentication required to publish";
    // Refused rows hold the same text in both columns: a signed-out user hears about the bad
    // content first. Rows that are accepted when signed in are the ones that reach the sign-in
    // check when signed out.
    struct Case {
        const char* name;
        const Strategy* play;
        PublishOptions options;
        const char* signedIn; // null: accepted
        const char* signedOut;
    };
    const QString longest(200, u'x');
    // The title limit is tested on both sides, at 200 and 201 characters. A quick reaction lifts
    // the frame minimum but not the need for a title.
    const Case cases[] = {
        { "empty title", &five, { .title = "" }, title, title },
        { "empty quick title", &one, { .title = "", .isQuickReaction = true }, title, title },
        { "201 characters", &five, { .title = longest + u'x' }, title, title },
        { "200 characters", &five, { .title = longest }, nullptr, auth },
        { "one frame", &one, { .title = "t" }, frames, frames },
        { "quick single frame", &one, { .title = "t", .isQuickReaction = true }, nullptr, auth },
        { "exercise without facts", &five, { .title = "t", .contentType = ContentType::exercise },
            drill, drill },
    };
    auto signedOut = signedOutDevice();
    // The repository is still the signed-in one, so the refusal has to come from the service
    // looking at its own signed-out backend.
    CommunityPublishService anonymous(repo, signedOut->backend(), nullptr, thumbnails);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task<CommunityPost> published = service->publishStrategy(*c.play, c.options);
        EXPECT_TRUE(pumpUntilReady(published, 20000));
        if (c.signedIn)
            EXPECT_EQ(codeOf(published.error()), QString::fromLatin1(c.signedIn));
        else
            EXPECT_TRUE(published.hasValue()) << codeOf(published.error()).toStdString();
        Task<CommunityPost> refused = anonymous.publishStrategy(*c.play, c.options);
        EXPECT_TRUE(pumpUntilReady(refused));
        EXPECT_EQ(codeOf(refused.error()), QString::fromLatin1(c.signedOut));
    }
}

TEST_F(CommunityPublishTest, TheMainLineIsPublishedVisibleWithItsThumbnail)
{
    const Strategy play = branchedPlay();
    const CommunityPost post = await(service->publishStrategy(play,
        { .title = QStringLiteral("Switch"),
            .tags = { QStringLiteral("lineout") },
            .videoUrl = QStringLiteral("https://v.example/1"),
            .videoTrimStartMs = 1000,
            .videoTrimEndMs = 5000 }));
    // The play as published, after the service has trimmed it: five frames went in and the two on
    // the branch are gone.
    const Json& map = post.strategyData().json();
    ASSERT_EQ(map["frames"].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map["frames"][i]["frameNumber"], i);
        EXPECT_FALSE(map["frames"][i].contains("branchId"));
    }
    for (const char* gone : { "branches", "visibilityPresets", "activePresetId", "checksum" })
        EXPECT_FALSE(map.contains(gone)) << gone;
    const QString playId = QString::fromStdString(map["id"].get<std::string>());
    // The published play gets an id of its own, different from the local play's and from the
    // post's.
    EXPECT_NE(playId, play.id());
    EXPECT_NE(playId, post.id());
    // The sample's cone is hidden locally, so this holds only if publishing turns visibility on.
    for (const auto& [id, object] : map["objects"].items())
        EXPECT_EQ(object["isGloballyVisible"], true) << id;
    EXPECT_EQ(post.authorId(), device->userId);
    // With no other name to use, the author is shown as the part of the e-mail address before the
    // @.
    EXPECT_EQ(post.authorDisplayName(), email.left(email.indexOf(u'@')));
    // The post handed back has no thumbnail address yet; the row fetched further down does.
    EXPECT_FALSE(post.thumbnailUrl());
    ASSERT_TRUE(post.encodedStrategyData());
    // An opening brace would mean plain JSON had been stored in place of the encoded form.
    EXPECT_FALSE(post.encodedStrategyData()->startsWith(u'{'));

    // The column: Base64, zlib, the archive payload, read back as the sanitised play.
    const QByteArray payload = inflateZlibCapped(
        QByteArray::fromBase64(post.encodedStrategyData()->toLatin1()), 64 * 1024 * 1024);
    const Strategy decoded = StrategyEncoderService().decodeStrategyFromCloudSync(payload);
    // The archive form keeps the play's shape (the main line, the objects), not its clocks.
    const Strategy published = Strategy::fromJson(map);
    ASSERT_EQ(decoded.frames().size(), 3u);
    EXPECT_EQ(decoded.objects().keys(), published.objects().keys());
    EXPECT_EQ(decoded.activityId(), published.activityId());

    // Reads the post back from the backend, since the checks so far covered just the object the
    // service returned.
    const std::optional<CommunityPost> row = await(repo->fetchPost(post.id()));
    ASSERT_TRUE(row);
    // The key is asserted first because indexing a const JSON object with a missing key is
    // undefined.
    ASSERT_TRUE(row->strategyData().json().contains("frames"));
    EXPECT_EQ(row->strategyData().json()["frames"].size(), 3u);
    EXPECT_EQ(row->strategyData().json()["objects"].size(), map["objects"].size());
    EXPECT_EQ(row->videoUrl(), QStringLiteral("https://v.example/1"));
    EXPECT_EQ(row->videoTrimStartMs(), 1000);
    EXPECT_EQ(row->videoTrimEndMs(), 5000);
    EXPECT_EQ(row->tags(), QStringList { "lineout" });
    ASSERT_TRUE(row->thumbnailUrl());
    // The local rendering was handed back for deletion exactly once.
    EXPECT_EQ(thumbnails->deleted.size(), 1);

    // The stored image is readable at its public address.
    HttpRequest get;
    get.method = "GET";
    get.url = QUrl(*row->thumbnailUrl());
    // A plain client without the device's session, so the image must be readable by anyone.
    ResilientHttpClient http;
    auto fetched = http.send(get);
    ASSERT_TRUE(pumpUntilReady(fetched));
    const QImage image = QImage::fromData(fetched.result().body, "PNG");
    EXPECT_EQ(image.size(), QSize(600, 315));

    // Withdrawing removes the object too.
    await(service->unpublishPost(post.id()));
    // Withdrawing marks the row as deleted and leaves it fetchable, while the stored image really
    // goes: the same request now fails.
    EXPECT_TRUE(await(repo->fetchPost(post.id()))->deletedAt());
    auto gone = http.send(get);
    ASSERT_TRUE(pumpUntilReady(gone));
    EXPECT_GE(gone.result().statusCode, 400);
}

TEST_F(CommunityPublishTest, AFailedThumbnailKeepsThePostAndNamesFallBack)
{
    // Set before publishing, so rendering fails midway; the post must still be created, just
    // without a thumbnail address.
    thumbnails->fail = true;
    const CommunityPost post
        = await(service->publishStrategy(branchedPlay(), { .title = QStringLiteral("No pic") }));
    const std::optional<CommunityPost> row = await(repo->fetchPost(post.id()));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->thumbnailUrl());

    struct Case {
        const char* user;
        const char* name;
    };
    const Case cases[] = {
        { R"({"email":"a@b.c","user_metadata":{"display_name":"Dee","full_name":"Full"}})", "Dee" },
        { R"({"email":"a@b.c","user_metadata":{"full_name":"Full"}})", "Full" },
        { R"({"email":"coach.x@b.c@d","user_metadata":{}})", "coach.x" },
        { R"({"email":"plain"})", "plain" },
        { R"({})", "Coach" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommunityPublishService::displayNameOf(Json::parse(c.user)),
            QString::fromLatin1(c.name))
            << c.user;

    // Withdrawing signed out asks for no removal of the object.
    auto signedOut = signedOutDevice();
    auto anonymousRepo = std::make_shared<RemoteCommunityRepository>(signedOut->backend(), nullptr);
    CommunityPublishService anonymous(anonymousRepo, signedOut->backend(), nullptr, thumbnails);
    // Empties the request journal after publishing; the check for storage calls below would
    // otherwise also see earlier requests.
    control("DELETE", "/journal");
    Task<void> withdrawal = anonymous.unpublishPost(post.id());
    EXPECT_TRUE(pumpUntilReady(withdrawal));
    (void)withdrawal.error();
    EXPECT_TRUE(journal("/storage/").empty());
}

} // namespace
} // namespace velmora::testing
