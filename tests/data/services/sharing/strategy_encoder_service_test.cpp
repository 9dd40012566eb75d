/*
 * Sends plays through StrategyEncoderService, both as links and as cloud archives, and checks
 * errors, limits, versions and exact bytes. A link is a binary payload, compressed with zlib and
 * written as padded base64url; an archive is an uncompressed payload with a trailer for what the
 * body cannot hold. Most tests start from the golden play, edit its JSON map with withChanges and
 * rebuild the play from it. The byte tests compare two ways of writing one archive, from the
 * records and from the play's map, which must never drift apart.
 */
#include "sharing_activities.h"
#include "sharing_test_support.h"
#include "support/wait_for_task.h"

#include "data/services/sharing/internal/strategy_binary.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "data/models/strategy.h"

#include "core/async/run_off_thread.h"
#include "core/base64url.h"
#include "core/compression.h"
#include "core/errors/system_exceptions.h"
#include "core/links/app_link_urls.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <zlib.h>

#include "support/link_size_play.h"
#include "support/test_paths.h"
#include <functional>
#include <random>
#include <span>

namespace velmora {
namespace {

// The file is read anew on each call, so a test gets a play of its own.
Strategy goldenPlay()
{
    return Strategy::fromJson(
        testing::readTestJson(QStringLiteral("data/models/golden_play.json")));
}

// The change works on a copy of the play's map, and base stays as it was. The result passes
// through Strategy::fromJson, so a test sees an odd value in the form in which the records' own
// reading leaves it.
Strategy withChanges(const Strategy& base, const std::function<void(Json&)>& change)
{
    Json map = base.toJson();
    change(map);
    return Strategy::fromJson(map);
}

// Wraps raw payload bytes without asking the encoder, so a link can hold a payload that the
// encoder would not write, such as one with an unsupported version.
QString linkOf(const QByteArray& payload)
{
    return QStringLiteral("velmora://open?data=") + toBase64UrlPadded(deflateZlib(payload, 9));
}

// An exception flattened to plain values, so that a table row can be compared field by field. A
// missing code or cause becomes an empty string, and the type is "none" when nothing was thrown.
struct EncoderFailure {
    QString type {};
    QString message {};
    QString code {};
    QString cause {};
    bool wellFormed = false; // severity error, category system, not recoverable
};

EncoderFailure encoderFailureOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const AppException& e) {
        return { e.typeName(), e.message(), e.code().value_or(QString()),
            e.cause() ? e.cause()->text() : QString(),
            e.severity() == ErrorSeverity::error && e.category() == ErrorCategory::system
                && !e.isRecoverable() };
    } catch (const std::exception& e) {
        // "other" matches no type that the tests expect, so an unplanned exception fails its test
        // and still shows its text. wellFormed stays false.
        return { .type = QStringLiteral("other"), .message = QString::fromUtf8(e.what()) };
    }
    return { .type = QStringLiteral("none") };
}

// For tasks that are finished when the service returns them; no event loop runs here to finish
// them later. The error tests rely on a failure leaving either the call or result() as an
// exception.
template<typename T> T awaited(const Task<T>& task)
{
    EXPECT_TRUE(task.isReady());
    return task.result();
}

// A zlib stream of `count` zero bytes, deflated piece by piece so the zeros never sit in memory.
QByteArray zlibOfZeros(int64_t count)
{
    // zlib reads the allocator fields in deflateInit, and zeroed fields select its default
    // allocators.
    z_stream z {};
    deflateInit(&z, 1);
    // One block of 1 MiB is fed again and again, 1024 times for 1 GiB, while the output leaves
    // through a 64 KiB chunk.
    const std::vector<char> zeros(1 << 20, 0);
    std::vector<char> chunk(1 << 16);
    QByteArray out;
    int64_t left = count;
    int flush = Z_NO_FLUSH;
    do {
        const auto piece
            = static_cast<uInt>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
        left -= piece;
        // Z_FINISH goes with the last piece and ends the outer loop. A count of 0 finishes in the
        // first round and still gives a complete, empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // The cast is for zlib's field type, which is not const by default; deflate only reads the
        // input.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = piece;
        // A full chunk means that deflate may hold more output, so it is called again until it
        // leaves room. Stopping earlier would lose bytes or leave input unread when the next piece
        // replaces it.
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            // avail_out is what remained unused; appending the whole chunk would add stale bytes
            // from the round before.
            out.append(chunk.data(), static_cast<qsizetype>(chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// One const service is shared by the tests; the off-thread test makes its own inside the worker.
const StrategyEncoderService service;

// The second value of the pair is whether the link allows editing.
std::pair<Strategy, bool> decodeLink(const QString& link)
{
    return awaited(service.decodeFromDeepLink(link));
}

// The two ways in report failures differently. The cloud functions wrap each failure in their own
// code, with the inner error as text in both message and cause. A link passes a DecodingException
// on unchanged, so version 18 has no cause there, and wraps other errors as DECODE_FAILED.
TEST(StrategyEncoderServiceErrors, OneTable)
{
    const Strategy play = goldenPlay();
    // The first byte of a payload is its version. Hex 12 is 18, one above the highest version that
    // is read.
    const QByteArray v18 = testing::hexBytes("12 00 00 00 00 00 00 00");
    // 1 GiB of zeros in about a megabyte: the reader stops at its cap.
    const QString bomb
        = QStringLiteral("velmora://open?data=") + toBase64UrlPadded(zlibOfZeros(int64_t(1) << 30));
    // The payload is cut after inflating and then compressed again, so base64 and zlib both
    // succeed and the payload reader itself runs out of bytes. It reports offset 47, not the cut
    // at 60.
    const QString truncated = linkOf(
        inflateZlibCapped(StrategyEncoderService::compressedLinkPayload(play, true)).left(60));
    // The link rows fail one stage later each time: scheme and host, the data parameter, base64,
    // zlib, then the payload. In the base64 row, "+" at offset 2 is refused because the URL
    // alphabet uses "-" and "_" instead. In the row of zero bytes, the header passes zlib's check,
    // since 0 is divisible by 31, and fails on the compression method.
    const struct {
        const char* what;
        std::function<void()> run;
        const char* type;
        QString message;
        const char* code;
        QString cause;
    } cases[] = {
        { "version 0", [] { service.decodeStrategyFromCloudSync(testing::hexBytes("00 01")); },
            "DecodingException",
            "Failed to decode strategy from cloud sync: DecodingException: Unsupported format "
            "version: 0 (expected 1-17) (Code: UNSUPPORTED_VERSION)",
            "CLOUD_SYNC_DECODE_FAILED",
            "DecodingException: Unsupported format version: 0 (expected 1-17) (Code: "
            "UNSUPPORTED_VERSION)" },
        { "version 18 from the cloud", [&] { service.decodeStrategyFromCloudSync(v18); },
            "DecodingException",
            "Failed to decode strategy from cloud sync: DecodingException: Unsupported format "
            "version: 18 (expected 1-17) (Code: UNSUPPORTED_VERSION)",
            "CLOUD_SYNC_DECODE_FAILED",
            "DecodingException: Unsupported format version: 18 (expected 1-17) (Code: "
            "UNSUPPORTED_VERSION)" },
        { "version 18 in a link", [&] { decodeLink(linkOf(v18)); }, "DecodingException",
            "Unsupported format version: 18 (expected 1-17)", "UNSUPPORTED_VERSION", "" },
        { "empty archive", [] { service.decodeStrategyFromCloudSync(QByteArray()); },
            "DecodingException",
            "Failed to decode strategy from cloud sync: RangeError: Payload ended early at "
            "offset 0",
            "CLOUD_SYNC_DECODE_FAILED", "RangeError: Payload ended early at offset 0" },
        { "join host", [] { decodeLink(QStringLiteral("velmora://join?data=AAAA")); },
            "DecodingException", "Invalid deep link scheme: velmora://join", "INVALID_DEEP_LINK",
            "" },
        { "ftp", [] { decodeLink(QStringLiteral("ftp://files.example/open?data=AAAA")); },
            "DecodingException", "Invalid deep link scheme: ftp://files.example",
            "INVALID_DEEP_LINK", "" },
        { "no query", [] { decodeLink(QStringLiteral("velmora://open")); }, "DecodingException",
            "Missing data parameter in deep link", "MISSING_DATA", "" },
        { "empty data", [] { decodeLink(QStringLiteral("https://x.example/open?data=")); },
            "DecodingException", "Missing data parameter in deep link", "MISSING_DATA", "" },
        { "bad base64", [] { decodeLink(QStringLiteral("velmora://open?data=ab+/")); },
            "DecodingException",
            "Failed to decode strategy: FormatException: Invalid base64url data at offset 2",
            "DECODE_FAILED", "FormatException: Invalid base64url data at offset 2" },
        { "broken zlib", [] { decodeLink(QStringLiteral("velmora://open?data=AAAAAA==")); },
            "DecodingException",
            "Failed to decode strategy: FormatException: Invalid zlib stream: unknown compression "
            "method",
            "DECODE_FAILED", "FormatException: Invalid zlib stream: unknown compression method" },
        { "zlib header check",
            [] {
                // A zlib header read as a 16-bit number must be a multiple of 31. 0x789C is 30876,
                // or 31 times 996; 0x789D is one more, so the check fails before any data is
                // looked at.
                decodeLink(QStringLiteral("velmora://open?data=") + toBase64UrlPadded("\x78\x9D"));
            },
            "DecodingException",
            "Failed to decode strategy: FormatException: Invalid zlib stream: incorrect header "
            "check",
            "DECODE_FAILED", "FormatException: Invalid zlib stream: incorrect header check" },
        { "truncated payload", [&] { decodeLink(truncated); }, "DecodingException",
            "Failed to decode strategy: RangeError: Payload ended early at offset 47",
            "DECODE_FAILED", "RangeError: Payload ended early at offset 47" },
        { "bomb", [&] { decodeLink(bomb); }, "DecodingException",
            "Failed to decode strategy: FormatException: Inflated payload exceeds 4194304 bytes",
            "DECODE_FAILED", "FormatException: Inflated payload exceeds 4194304 bytes" },
        { "cloud encode",
            [&] {
                // 65536 vertices are one more than the format takes. The play is built inside the
                // row's function, so this cost falls when the row runs and not when the table is
                // set up.
                service.encodeStrategyForCloudSync(withChanges(play, [](Json& map) {
                    Json vertices = Json::array();
                    for (int i = 0; i < 65536; ++i)
                        vertices.push_back(Json { { "x", 0.5 }, { "y", 0.5 } });
                    map["objects"]["polygonAnnotation_Ab3dE6g9"]["properties"]["vertices"]
                        = vertices;
                }));
            },
            "EncodingException",
            "Failed to encode strategy for cloud sync: Invalid argument(s): Polygon has 65536 "
            "vertices (max: 65535)",
            "CLOUD_SYNC_ENCODE_FAILED",
            "Invalid argument(s): Polygon has 65536 vertices (max: 65535)" },
    };
    for (const auto& c : cases) {
        const EncoderFailure f = encoderFailureOf(c.run);
        // The message is added to the output because a wrong type alone would not tell which error
        // came instead.
        EXPECT_EQ(f.type, QLatin1String(c.type)) << c.what << ": " << f.message.toStdString();
        EXPECT_EQ(f.message, c.message) << c.what;
        EXPECT_EQ(f.code, QLatin1String(c.code)) << c.what;
        EXPECT_EQ(f.cause, c.cause) << c.what;
        EXPECT_TRUE(f.wellFormed) << c.what;
    }
}

// Callers must check the optional before they use the play.
std::optional<Strategy> playOfLinkSize(int target)
{
    return testing::playOfLinkSize(goldenPlay(), target);
}

// The limit counts the compressed stream, not the text of the link: 3000 bytes pass although
// base64 turns them into 4000 characters. 3001 is refused, and the message gives the real size.
TEST(StrategyEncoderServiceLinks, SizeLimitIs3000CompressedBytes)
{
    const auto atLimit = playOfLinkSize(3000);
    ASSERT_TRUE(atLimit);
    EXPECT_TRUE(
        awaited(service.encodeToDeepLink(*atLimit, true)).startsWith(u"velmora://open?data="));
    const auto beyond = playOfLinkSize(3001);
    ASSERT_TRUE(beyond);
    // encodeToShareableLinks is used here and encodeToDeepLink above, so the limit is seen to hold
    // on one side in each of them.
    const EncoderFailure f
        = encoderFailureOf([&] { awaited(service.encodeToShareableLinks(*beyond, true)); });
    EXPECT_EQ(f.type, QStringLiteral("EncodingException"));
    EXPECT_EQ(f.message, QStringLiteral("Strategy too large for QR code: 3001 bytes (max: 3000)"));
    EXPECT_EQ(f.code, QStringLiteral("STRATEGY_TOO_LARGE"));
    EXPECT_TRUE(f.cause.isEmpty());
    EXPECT_TRUE(f.wellFormed);
}

TEST(StrategyEncoderServiceLinks, AFieldTheLinkCannotCarryIsRefusedNotChanged)
{
    // The default field size belongs to the activity, so the real sports must be installed while
    // links are written and read. The earlier lookup returns at the end of the test.
    const testing::WithActivities activities;
    // A link's byte holds whole metres up to 255, and a stored 255 reads back as a default of
    // 255 m or more: any other size there would come back changed.
    const struct {
        const char* activity;
        double length;
        double width;
        bool refused;
    } cases[] = {
        { "other", 400.0, 200.0, false }, // the generic default travels as 255 and returns
        { "other", 300.0, 200.0, true },
        { "other", 255.5, 200.0, true }, // would come back as 400
        { "other", 254.0, 200.0, false },
        { "rugby", 255.0, 70.0, false }, // a default under 255 m: 255 reads back as 255
        { "rugby", 300.0, 70.0, true },
        { "rugby", 100.0, 256.0, true },
    };
    // Length and width are held to the same limit: rugby at 100 by 256 is refused for its width
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.activity) + " " + std::to_string(c.length) + " x "
            + std::to_string(c.width));
        const Strategy play = withChanges(goldenPlay(), [&](Json& map) {
            map["activityId"] = c.activity;
            map["fieldConfiguration"]["length"] = c.length;
            map["fieldConfiguration"]["width"] = c.width;
        });
        const EncoderFailure f
            = encoderFailureOf([&] { awaited(service.encodeToShareableLinks(play, true)); });
        if (c.refused) {
            EXPECT_EQ(f.type, QStringLiteral("EncodingException"));
            EXPECT_EQ(f.code, QStringLiteral("FIELD_TOO_LARGE_FOR_LINK"));
            EXPECT_TRUE(f.wellFormed);
            continue;
        }
        // The play must have encoded before it is encoded again and read, otherwise the exception
        // would hide which row failed.
        ASSERT_EQ(f.type, QStringLiteral("none")) << f.message.toStdString();
        const auto [back, canEdit] = decodeLink(awaited(service.encodeToDeepLink(play, true)));
        // Exact comparison is right here: the sizes that pass are whole metres, which a double
        // holds exactly.
        EXPECT_EQ(back.fieldConfiguration().length(), c.length);
        EXPECT_EQ(back.fieldConfiguration().width(), c.width);
    }
}

// The cloud payload gives every field size back exactly: what its body's byte cannot hold
// travels in the trailer, which a reader knowing only the older keys leaves alone.
TEST(StrategyEncoderServiceRoundTrips, TheCloudPayloadKeepsTheFieldSize)
{
    const testing::WithActivities activities;
    const struct {
        const char* activity;
        double length;
        double width;
        bool inTrailer;
    } cases[] = {
        { "other", 300.0, 200.0, true }, // the body alone gives 400
        { "other", 255.5, 200.0, true }, // 400 likewise
        { "rugby", 300.0, 70.0, true }, // 255
        { "rugby", 100.5, 70.25, true }, // whole metres
        { "other", 400.0, 200.0, false }, // the default reads back by itself
        { "rugby", 100.0, 70.0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.activity) + " " + std::to_string(c.length) + " x "
            + std::to_string(c.width));
        const Strategy play = withChanges(goldenPlay(), [&](Json& map) {
            map["activityId"] = c.activity;
            map["fieldConfiguration"]["length"] = c.length;
            map["fieldConfiguration"]["width"] = c.width;
        });
        const QByteArray archive = service.encodeStrategyForCloudSync(play);
        const Strategy back = service.decodeStrategyFromCloudSync(archive);
        EXPECT_EQ(back.fieldConfiguration().length(), c.length);
        EXPECT_EQ(back.fieldConfiguration().width(), c.width);
        // The trailer is looked for from the end, so the same bytes earlier in the body are not
        // taken for it. If no trailer can be read, the empty object makes contains give false.
        const Json trailer = sharing::readArchiveTrailer(
            archive, archive.lastIndexOf(sharing::kArchiveTrailerMagic))
                                 .value_or(Json::object());
        // The size goes into the trailer only when the body would give back another one; a default
        // or a small whole size must not add the key.
        EXPECT_EQ(trailer.contains("fieldSize"), c.inTrailer) << trailer.dump();
    }
}

// The app link and the web link differ in their prefix alone, so either can be opened in place of
// the other.
TEST(StrategyEncoderServiceLinks, AppAndWebLinksCarryTheSamePaddedData)
{
    const Strategy play = goldenPlay();
    const auto links = awaited(service.encodeToShareableLinks(play, false));
    const QString prefix = QStringLiteral("velmora://open?data=");
    ASSERT_TRUE(links.deepLink.startsWith(prefix));
    const QString data = links.deepLink.mid(prefix.size());
    EXPECT_EQ(links.httpsLink,
        QStringLiteral("https://") + AppLinkUrls::webDomain() + QStringLiteral("/open?data=")
            + data);
    EXPECT_EQ(links.preferredLink, links.httpsLink);
    // Encoding the play a second time must give the same bytes as those in the link, so the output
    // may not depend on the time or on chance.
    const QByteArray stream = StrategyEncoderService::compressedLinkPayload(play, false);
    EXPECT_EQ(data, toBase64UrlPadded(stream));
    // Base64 pads when the byte count is not a multiple of 3: 3001 bytes leave one over and end in
    // two "=".
    if (stream.size() % 3 != 0) {
        EXPECT_TRUE(data.endsWith(u'='));
    }
    // Both links read back, also without the padding and on any web host.
    for (const QString& link : { links.deepLink, *links.httpsLink,
             QStringLiteral("http://elsewhere.example/any/path?data=")
                 + QString(data).remove(u'=') }) {
        const auto [read, canEdit] = decodeLink(link);
        EXPECT_EQ(read.id(), play.id()) << link.left(40).toStdString();
        EXPECT_FALSE(canEdit);
    }
    // The flag passed at encoding returns at decoding: false for the links above, true here.
    EXPECT_TRUE(decodeLink(awaited(service.encodeToDeepLink(play, true))).second);
}

// Notes, import marks, panning and view size stay behind. The stored role "player" does not travel
// either: the link is written with editing allowed and reads back as "coach".
TEST(StrategyEncoderServiceLinks, LinkMetadataKeepsOnlyTheViewValues)
{
    const Strategy play = withChanges(goldenPlay(), [](Json& map) {
        map["metadata"] = parseJson(R"({"userRole":"player","isImported":true,"isStaticCopy":true,
            "viewport_zoom":1.5,"viewport_pan_x":2.0,"viewport_view_width":3.5,
            "viewport_view_height":"tall","viewer_frame_width":1.0,"notes":"x"})");
    });
    // The payload is read directly and not through decodeLink, because the check is on the map
    // before a play is made from it.
    const QByteArray payload
        = inflateZlibCapped(StrategyEncoderService::compressedLinkPayload(play, true));
    const Json read = sharing::decodeFromBinary(payload);
    // The link carries the zoom in its metadata block; the view size is not carried by a link.
    EXPECT_TRUE(testing::sameJson(
        parseJson(R"({"viewport_zoom":1.5,"userRole":"coach"})"), read["metadata"]));
}

// Compares the full reading of both payload kinds with stored JSON files, so a change in any field
// shows up. The times are masked, since the reader fills in some of them with the time of reading.
TEST(StrategyEncoderServiceRoundTrips, GoldenPlayAsLinkAndArchive)
{
    const testing::WithActivities activities;
    const Strategy play = goldenPlay();
    const QByteArray link
        = inflateZlibCapped(StrategyEncoderService::compressedLinkPayload(play, true));
    const QByteArray archive = service.encodeStrategyForCloudSync(play);
    const struct {
        const char* file;
        QByteArray payload;
    } cases[] = { { "golden_play_link.json", link }, { "golden_play_archive.json", archive } };
    for (const auto& c : cases) {
        const Json read = sharing::decodeFromBinary(c.payload);
        const QString path = QStringLiteral("data/services/sharing/") + QLatin1String(c.file);
        // With this variable set, the expected files are overwritten with the present reading and
        // the comparison is skipped. Use it after an intended change of the format, and check the
        // difference in the files before keeping them.
        if (qEnvironmentVariableIsSet("VELMORA_WRITE_EXPECTED")) {
            QFile out(test::sourcePath(QStringLiteral("tests/") + path));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(testing::maskedTimes(read).dump(2) + "\n"));
            continue;
        }
        EXPECT_TRUE(testing::sameJson(testing::readTestJson(path), testing::maskedTimes(read)))
            << c.file;
        // The reading goes in unmasked, because "<time>" is not a time that a play could be built
        // from.
        EXPECT_NO_THROW(Strategy::fromJson(read)) << c.file;
    }
    // The archive keeps what the body cannot hold; decoding gives a play at once.
    const Strategy back = service.decodeStrategyFromCloudSync(archive);
    EXPECT_EQ(back.description(), play.description());
    EXPECT_EQ(back.tags(), play.tags());
    // This object is hidden in the golden play, and its flag must come back from the archive as
    // well.
    EXPECT_EQ(back.objects().find(QStringLiteral("cone_Ab3dE6g5"))->isGloballyVisible(), false);
    // An archive never carries canEdit.
    EXPECT_EQ(sharing::decodeFromBinary(archive)["canEdit"], false);
}

// A payload gets the lowest version that can hold its contents, so a plain play stays at 12 in
// both kinds. Viewer frame and pacing raise a link to 16 and 17 but leave an archive where it was:
// with everything set, the link is 17 and the archive 15, which the position code alone asks for.
TEST(StrategyEncoderServiceRoundTrips, VersionRulePerKind)
{
    const Strategy base = goldenPlay();
    const auto versions = [&](const std::function<void(Json&)>& change) {
        const Strategy play = withChanges(base, change);
        const QByteArray link
            = inflateZlibCapped(StrategyEncoderService::compressedLinkPayload(play, true));
        const QByteArray archive = service.encodeStrategyForCloudSync(play);
        // The version is the first byte. Reading it through char is fine while versions stay below
        // 128.
        return std::make_pair(static_cast<int>(link[0]), static_cast<int>(archive[0]));
    };
    // Takes out of the golden play what would raise the version by itself, so that a row's other
    // changes decide it.
    const auto clear = [](Json& map) {
        // The objects to keep are copied into a new map, because erasing entries while walking
        // over them would upset the iteration.
        Json objects = Json::object();
        for (auto& [id, object] : map["objects"].items())
            if (object["type"] != "measure")
                objects[id] = object;
        map["objects"] = objects;
        map["videoReference"] = nullptr;
        map["metadata"] = Json::object();
    };
    const auto measure = [](Json& map) {
        map["objects"]["m"] = parseJson(R"({"id":"m","name":"M","type":"measure","color":0,
            "createdAt":"2024-03-01T10:00:00.000"})");
    };
    // Returns a change for the given code. It keeps the pointer, so the text must outlive the
    // change, as the string literals in the table do.
    const auto positionCode = [](const char* code) {
        return [code](Json& map) {
            map["objects"]["player_Ab3dE6g0"]["properties"]["positionCode"] = code;
        };
    };
    const auto viewerFrame = [](Json& map) {
        map["metadata"] = parseJson(R"({"viewer_frame_center_x":0.5,"viewer_frame_center_y":0.5,
            "viewer_frame_width":1.0,"viewer_frame_height":1.0,"viewer_frame_rotation":0.0})");
    };
    const auto pace = [](Json& map) {
        map["videoReference"]
            = parseJson(R"({"url":"u","videoId":"v","timestamps":[],"syncPace":true})");
    };
    // The changes of a row run in the order given, and clear must come first: after measure it
    // would remove the new object again, and after pace the video reference.
    const struct {
        const char* what;
        std::vector<std::function<void(Json&)>> changes;
        int link;
        int archive;
    } cases[] = {
        { "plain", { clear }, 12, 12 },
        { "measure", { clear, measure }, 14, 14 },
        { "measure and position code", { clear, measure, positionCode("FB") }, 15, 15 },
        { "empty position code", { clear, measure, positionCode("") }, 14, 14 },
        { "viewer frame", { clear, viewerFrame }, 16, 12 },
        { "paced video", { clear, pace }, 17, 12 },
        { "everything", { clear, measure, positionCode("FB"), viewerFrame, pace }, 17, 15 },
    };
    for (const auto& c : cases) {
        const auto [link, archive] = versions([&](Json& map) {
            for (const auto& change : c.changes)
                change(map);
        });
        EXPECT_EQ(link, c.link) << c.what;
        EXPECT_EQ(archive, c.archive) << c.what;
    }
    // Pacing travels in the trailer of an archive and returns into the video reference.
    const Strategy paced = withChanges(base, [&](Json& map) {
        // The same order holds here: clear sets the video reference to null, and pace then fills
        // it.
        clear(map);
        pace(map);
    });
    EXPECT_TRUE(service.decodeStrategyFromCloudSync(service.encodeStrategyForCloudSync(paced))
                    .videoReference()
                    ->syncPace());
}

// Each change of the golden play: its cloud payload, written from the records, is the payload of
// its map.
void expectRecordsGiveTheBytesOfTheMap(std::span<const std::function<void(Json&)>> changes)
{
    int row = 0;
    for (const auto& change : changes) {
        // Both sides start from this rebuilt play: the expected bytes come from play.toJson(), not
        // from the edited map. The comparison is therefore about the two writers alone and not
        // about what fromJson changes in reading.
        const Strategy play = withChanges(goldenPlay(), change);
        // Compared as hex text, so that a failure shows the place where the bytes part.
        EXPECT_EQ(testing::hexOf(service.encodeStrategyForCloudSync(play)),
            testing::hexOf(sharing::encodeToBinary(play.toJson(), sharing::PayloadKind::archive)))
            << "row " << row;
        ++row;
    }
}

TEST(StrategyEncoderServiceRoundTrips, CloudPayloadFramesAreTheBytesTheirMapsGive)
{
    // The cloud payload writes frames from the records; the link payload writes them from the
    // play's map. Each row changes the golden play's frames; both ways must give one payload.
    const auto state = [](Json& map, int frame, const char* id) -> Json& {
        // Indexing a map that is not const creates a missing entry, which is how states of new ids
        // get into a frame.
        return map["frames"][frame]["objectStates"][id];
    };
    // The first row changes nothing, so a failure there points to the writers and not to an edit.
    // The lambdas hold references to the helpers above and must not outlive this test.
    const std::function<void(Json&)> changes[] = {
        [](Json&) {},
        [&](Json& map) {
            state(map, 0, "player_Ab3dE6g0")["customProperties"] = { { "onGround", true } };
            state(map, 1, "ball_Ab3dE6g1")["customProperties"]
                = { { "inAir", false }, { "onGround", true } };
            // Text stands where the other rows have true or false; both writers must treat it
            // alike.
            state(map, 2, "ball_Ab3dE6g1")["customProperties"] = { { "inAir", "yes" } };
        },
        [&](Json& map) {
            // One knot is no trajectory; more than 256 are cut.
            state(map, 1, "player_Ab3dE6g0")["trajectoryIn"]["knots"] = { 0.1, 0.2 };
            // The knots are flat x, y pairs, so 300 of them are 600 numbers. No two are equal, so
            // a writer that kept other knots would give other bytes.
            Json knots = Json::array();
            for (int i = 0; i < 300; ++i) {
                knots.push_back(i / 300.0);
                knots.push_back(1 - i / 300.0);
            }
            state(map, 2, "cone_Ab3dE6g5")["trajectoryIn"]
                = { { "knots", knots }, { "kind", "polyline" } };
        },
        [&](Json& map) {
            // Missing branch, empty branch, no duration and a gap in the numbering, each in a
            // frame where the two writers could choose different defaults.
            map["frames"][0].erase("branchId");
            map["frames"][1]["branchId"] = "";
            map["frames"][2]["duration"] = 0;
            map["frames"][2]["frameNumber"] = 7;
        },
        [&](Json& map) {
            // The same state again is left out; a state of an id the play does not hold, with
            // a name beyond ASCII, is written like any other.
            map["frames"][1]["objectStates"] = map["frames"][0]["objectStates"];
            state(map, 2, "ghost_\u00e9\u4e2d") = state(map, 0, "marker_Ab3dE6g4");
            // Positions far outside the 0 to 1 of the field and a tiny scale: whatever limit or
            // rounding the format applies must be the same in both writers.
            state(map, 2, "marker_Ab3dE6g4")["position"] = { { "x", -3.5 }, { "y", 1e6 } };
            state(map, 2, "lining_Ab3dE6g11")["scale"] = 0.001;
            state(map, 2, "lining_Ab3dE6g11")["isVisible"] = false;
        },
        [&](Json& map) {
            // Another order, an object left out and a new one first: each state is still
            // weighed against its own object's last one.
            Json& before = map["frames"][1]["objectStates"];
            // The ids are collected first and then walked backwards, which gives the frame the
            // reverse order without the ball. This relies on Json keeping the order of insertion.
            std::vector<std::string> ids;
            for (const auto& [id, s] : before.items())
                if (id != "ball_Ab3dE6g1")
                    ids.push_back(id);
            Json reordered = Json::object();
            for (auto id = ids.rbegin(); id != ids.rend(); ++id)
                reordered[*id] = before[*id];
            // One state also changes its position, so that the reordered frame has something to
            // write.
            reordered["cone_Ab3dE6g5"]["position"] = { { "x", 0.7 }, { "y", 0.1 } };
            before = std::move(reordered);
            Json& after = map["frames"][2]["objectStates"];
            Json withNew = Json::object();
            // Put first, the new state moves the others one place along. A writer that compared
            // states by place and not by id would weigh each against the wrong one.
            withNew["newcomer"] = after["marker_Ab3dE6g4"];
            for (const auto& [id, s] : after.items())
                withNew[id] = s;
            after = std::move(withNew);
        },
    };
    expectRecordsGiveTheBytesOfTheMap(changes);
}

TEST(StrategyEncoderServiceRoundTrips, CloudPayloadStatesOfIdsAlikeInUtf8AreTheBytesTheirMapsGive)
{
    // Two ids that differ only in lone surrogates have one UTF-8 name: the second state is
    // weighed against the first, as their map's two equal keys are.
    const QString first = QStringLiteral("x") + QChar(0xD800);
    // A lone high and a lone low surrogate are different as QString, so the state map holds both,
    // but neither has a UTF-8 form and both turn into the same replacement character. The frames
    // are built from records, since ids that pass through JSON text would already be alike.
    const QString second = QStringLiteral("x") + QChar(0xDC00);
    // Frame 2 is the telling one. Against its own id neither state has changed since frame 1, so
    // comparing by QString would leave both out. Under the shared name the first, at 0.1, follows
    // a last state at 0.3, and the second, at 0.3, follows one at 0.1, so both count as changed.
    const auto frame = [&](int number, double secondX) {
        ObjectStateMap states;
        states.set(first, ObjectState({ .position = Position(0.1, 0.2) }));
        states.set(second, ObjectState({ .position = Position(secondX, 0.2) }));
        return TimelineFrame(
            TimelineFrame::Fields { .frameNumber = number, .objectStates = std::move(states) });
    };
    const Strategy play = goldenPlay().copyWith(
        { .frames = std::vector<TimelineFrame> { frame(0, 0.1), frame(1, 0.3), frame(2, 0.3) } });
    EXPECT_EQ(testing::hexOf(service.encodeStrategyForCloudSync(play)),
        testing::hexOf(sharing::encodeToBinary(play.toJson(), sharing::PayloadKind::archive)));
}

TEST(StrategyEncoderServiceRoundTrips, CloudPayloadObjectsAreTheBytesTheirMapsGive)
{
    // The cloud payload writes objects from the records, the link payload from the play's map;
    // the objects decide the version and the trailer's hidden ids too. Each row changes the
    // golden play's objects; both ways must give one payload.
    const auto object = [](Json& map, const char* id) -> Json& { return map["objects"][id]; };
    const auto properties
        = [&](Json& map, const char* id) -> Json& { return object(map, id)["properties"]; };
    const std::function<void(Json&)> changes[] = {
        [&](Json& map) { properties(map, "player_Ab3dE6g0")["positionCode"] = "FB"; },
        [&](Json& map) {
            // An empty code does not raise the version, and without the measure object that reason
            // for a higher one is gone too.
            properties(map, "player_Ab3dE6g0")["positionCode"] = "";
            map["objects"].erase("measure_Ab3dE6g12");
        },
        [&](Json& map) {
            // The cone is hidden in the golden play and is shown here, while two other objects
            // become hidden, so the list of hidden ids both loses and gains entries.
            object(map, "cone_Ab3dE6g5")["isGloballyVisible"] = true;
            object(map, "ball_Ab3dE6g1")["isGloballyVisible"] = false;
            object(map, "lining_Ab3dE6g11")["isGloballyVisible"] = false;
        },
        [&](Json& map) {
            // A key that is not the object's own id, beyond ASCII, and a colour with every bit.
            Json copy = object(map, "player_Ab3dE6g0");
            // The value needs all 32 bits and would not fit a signed 32-bit number. The object is
            // copied before the insertion below, which may move the entries of the map.
            copy["color"] = 0xFFFFFFFFLL;
            map["objects"]["sp\u00e9cial_\u4e2d"] = std::move(copy);
        },
        [&](Json& map) {
            // Points without a y, bounds without a height and coordinates far off the field: both
            // writers must fill in or limit the same values.
            properties(map, "player_Ab3dE6g0")["initialPosition"] = { { "x", 0.25 } };
            properties(map, "ball_Ab3dE6g1")["initialPosition"] = { { "x", -40 }, { "y", 1e3 } };
            properties(map, "marker_Ab3dE6g4")["markerType"] = "flag";
            properties(map, "marker_Ab3dE6g4")["scale"] = 2.5;
            properties(map, "annotation_Ab3dE6g3")["annotationText"] = "Line \u00e9";
            properties(map, "areaHighlight_Ab3dE6g6")["bounds"]
                = { { "left", 0.1 }, { "top", 0.2 }, { "width", 0.3 } };
            properties(map, "polygonAnnotation_Ab3dE6g9")["vertices"]
                = Json::array({ { { "x", 0.1 }, { "y", 0.1 } }, { { "x", 0.5 } } });
            properties(map, "lining_Ab3dE6g11")["lineStyle"] = "dashed";
            properties(map, "drawing_Ab3dE6g2")["pathKind"] = "catmullRom";
        },
        [&](Json& map) { map["objects"] = Json::object(); },
    };
    expectRecordsGiveTheBytesOfTheMap(changes);
}

TEST(StrategyEncoderServiceRoundTrips, EncodingOffThreadGivesTheSameBytes)
{
    const Strategy play = goldenPlay();
    // The worker gets the play's map, rebuilds the play and encodes with a service of its own.
    auto task = runOffThread(
        [](const Json& map) {
            return StrategyEncoderService().encodeStrategyForCloudSync(Strategy::fromJson(map));
        },
        play.toJson());
    // This task finishes on another thread, so it has to be waited for; awaited would expect it to
    // be ready already.
    testing::waitFor(task);
    // An exception in the worker ends the test here, before the result is read.
    ASSERT_TRUE(task.hasValue());
    EXPECT_EQ(task.result(), service.encodeStrategyForCloudSync(play));
}

} // namespace
} // namespace velmora
