#include "sharing_activities.h"
#include "sharing_test_support.h"

#include "data/services/sharing/internal/strategy_binary.h"

#include "data/models/strategy.h"

#include "core/errors/system_exceptions.h"
#include "core/platform_errors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velmora::sharing {
namespace {

QString payloadPath(int version, const char* extension)
{
    return QStringLiteral("data/services/sharing/payloads/v%1.%2")
        .arg(version, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(extension));
}

// Each committed payload of versions 1 to 17 reads to its committed map, with the real sports'
// field defaults merged, and the map makes a play.
TEST(StrategyPayloadVersions, EveryVersionReadsToItsExpectedMap)
{
    const testing::WithActivities activities;
    for (int version = 1; version <= 17; ++version) {
        SCOPED_TRACE(version);
        const QByteArray text = testing::readTestFile(payloadPath(version, "hex"));
        const QByteArray bytes = testing::hexBytes(text.toStdString());
        const Json read = testing::maskedTimes(decodeFromBinary(bytes));
        const QString expectedPath = payloadPath(version, "json");
        if (qEnvironmentVariableIsSet("VELMORA_WRITE_EXPECTED")) {
            QFile out(QStringLiteral(VELMORA_TESTS_DIR "/") + expectedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(read.dump(2) + "\n"));
            continue;
        }
        EXPECT_TRUE(testing::sameJson(testing::readTestJson(expectedPath), read));
        EXPECT_NO_THROW(Strategy::fromJson(decodeFromBinary(bytes)));
    }
}

TEST(StrategyPayloadVersions, UnsupportedVersionsAndEmptyPayloads)
{
    for (int version : { 0, 18, 255 }) {
        const QByteArray bytes = testing::hexBytes("00 00 00 00 00 00 00 00");
        QByteArray payload = bytes;
        payload[0] = static_cast<char>(version);
        try {
            decodeFromBinary(payload);
            ADD_FAILURE() << version;
        } catch (const DecodingException& e) {
            EXPECT_EQ(e.message(),
                QStringLiteral("Unsupported format version: %1 (expected 1-17)").arg(version));
            EXPECT_EQ(e.code(), QStringLiteral("UNSUPPORTED_VERSION"));
            EXPECT_EQ(e.severity(), ErrorSeverity::error);
            EXPECT_EQ(e.category(), ErrorCategory::system);
            EXPECT_FALSE(e.isRecoverable());
        }
    }
    EXPECT_THROW(decodeFromBinary(QByteArray()), RangeError);
}

TEST(StrategyPayloadVersions, ActivityDefaultsAreMerged)
{
    const testing::WithActivities activities;
    // Header of version 12 with the activity id and a field block; no objects, frames,
    // branches, metadata or video.
    const auto fieldOf = [](const char* activity, const char* field) {
        const std::string name(activity);
        char length[4];
        std::snprintf(length, sizeof length, "%02zX", name.size());
        std::string hex = "0C 00 00 00 ";
        hex += length;
        for (char c : name) {
            char b[4];
            std::snprintf(b, sizeof b, " %02X", static_cast<unsigned char>(c));
            hex += b;
        }
        hex += std::string(" ") + field + " 00 00 00 00";
        return decodeFromBinary(testing::hexBytes(hex));
    };
    // 23 m is tennis's default length with its fraction dropped: the exact default returns.
    const Json tennis = fieldOf("tennis", "0B 17 0A 00");
    EXPECT_EQ(tennis["fieldConfiguration"]["length"], 23.77);
    EXPECT_EQ(tennis["fieldConfiguration"]["width"], 10.97);
    EXPECT_TRUE(tennis["fieldConfiguration"].contains("fieldColor"));
    EXPECT_EQ(tennis["fieldConfiguration"]["sportSpecificProperties"]["halfFieldMode"], false);
    EXPECT_EQ(fieldOf("tennis", "0B 18 0A 00")["fieldConfiguration"]["length"], 24.0);
    // The generic field is 400 m long; it travels as 255 and comes back as 400.
    EXPECT_EQ(fieldOf("other", "03 FF FF 00")["fieldConfiguration"]["length"], 400.0);
    // Half-field mode wins over the sport's default and is noted in the metadata.
    const Json half = fieldOf("rocketLeague", "0D 66 51 01");
    EXPECT_EQ(half["fieldConfiguration"]["sportSpecificProperties"]["halfFieldMode"], true);
    EXPECT_EQ(half["fieldConfiguration"]["sportSpecificProperties"]["supportsHalfField"], true);
    EXPECT_EQ(half["metadata"]["halfFieldMode"], true);
    // An activity nobody registered keeps the field as decoded.
    const Json unknown = fieldOf("curling", "03 64 46 00");
    EXPECT_FALSE(unknown["fieldConfiguration"].contains("fieldColor"));
    EXPECT_EQ(unknown["activityId"], "curling");
    EXPECT_EQ(unknown["createdAt"], unknown["modifiedAt"]);
    testing::expectKeys(unknown,
        { "id", "name", "canEdit", "activityId", "fieldConfiguration", "objects", "frames",
            "branches", "version", "createdAt", "modifiedAt", "description", "tags", "metadata",
            "visibilityPresets", "activePresetId" });
}

} // namespace
} // namespace velmora::sharing
