/*
 * Takes a training plan through savePlan into a JSON row and back through
 * EncryptedTrainingPlan::fromSupabase and decryptPlan, and checks both directions. The fixture
 * shares one CryptoService with the service under test, so a test can open a sealed payload, or
 * forge one, without going through the service. Good rows come from savePlan; rowWithPayload makes
 * rows with odd or broken payloads. Saving, decrypting and re-encrypting go through await, which
 * surfaces a failure as an exception that the tests catch.
 */
#include "data/models/plan_layout_models.h"
#include "data/models/training_plan_models.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/team/training_plan_service.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include "../../repositories/storage_test_support.h"

namespace velmora {
namespace {

using testing::at;
using testing::await;

class TrainingPlanServiceTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and both the
    // service and the key below read this pointer.
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    TrainingPlanService service { crypto };
    QByteArray gsk = crypto->generateKey();

    static TrainingPlanItem item()
    {
        TrainingPlanItem::Fields f;
        f.teamStrategyId = QStringLiteral("ts-1");
        f.notes = QStringLiteral("n");
        f.uid = QStringLiteral("u1");
        return TrainingPlanItem(std::move(f));
    }
    // Each call builds equal values, so a second plan() can serve as the expected value for a row
    // saved from the first.
    TrainingPlan plan(std::optional<PlanLayout> layout = std::nullopt) const
    {
        // scheduledAt has no Z and is therefore local time, while createdAt is UTC. The row test
        // relies on this difference to check the conversion both ways.
        return TrainingPlan({ .id = QStringLiteral("plan-1"),
            .teamId = QStringLiteral("team-1"),
            .name = QStringLiteral("Übung"),
            .description = QStringLiteral("Warm up"),
            .items = { item() },
            .objectives = { QStringLiteral("Press high") },
            .type = TrainingPlanType::match,
            .status = TrainingPlanStatus::published,
            .scheduledAt = at("2025-06-01T18:00:00"),
            .createdBy = QStringLiteral("coach"),
            .gskVersion = 2,
            .createdAt = at("2025-05-01T09:00:00Z"),
            .layout = std::move(layout) });
    }
    // Returns the keys in the order the object iterates them. The expected lists are not
    // alphabetical, so comparing against them fixes the column order as well as the set of
    // columns.
    static std::vector<std::string> keysOf(const Json& object)
    {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }
    // Opens a row with the crypto service alone, so a payload can be judged byte by byte. The
    // version handed to unpackBase64 is 2 whatever the row says; the rekeying test opens a row
    // saved under version 1 this way. A key that does not fit makes it throw.
    QByteArray plainOf(const Json& row, const QByteArray& key) const
    {
        return crypto->decryptNow(
            EncryptedData::unpackBase64(QString::fromStdString(row["encrypted_data"]),
                QString::fromStdString(row["data_nonce"]), 2),
            key);
    }
    // A stored row whose payload is `payload`, with the given plain columns.
    Json rowWithPayload(
        const char* payload, const char* type = "training", const char* status = "draft") const
    {
        // Sealed under the fixture's gsk, so decryption with gsk succeeds and whatever fails
        // afterwards comes from the payload's content.
        const EncryptedData sealed = crypto->encryptNow(QByteArray(payload), gsk, true);
        // The optional columns, such as scheduled_at and created_by, are left out; fromSupabase
        // has to accept a row without them.
        return Json { { "id", "p" }, { "team_id", "t" },
            { "encrypted_data", sealed.packBase64().toStdString() },
            { "data_nonce", sealed.nonceBase64().toStdString() }, { "gsk_version", 1 },
            { "plan_type", type }, { "status", status }, { "created_at", "2025-05-01T09:00:00Z" } };
    }
};

TEST_F(TrainingPlanServiceTest, RowsCarryThePlainColumnsAndTheSealedPayload)
{
    const Json row = await(service.savePlan(gsk, 2, plan()));
    EXPECT_EQ(keysOf(row),
        (std::vector<std::string> { "id", "team_id", "encrypted_data", "data_nonce", "gsk_version",
            "data_size_bytes", "plan_type", "status", "scheduled_at", "published_at", "created_by",
            "created_at", "updated_at" }));
    EXPECT_EQ(row["plan_type"], "match");
    EXPECT_EQ(row["status"], "published");
    // The published status does not fill this column by itself: the plan carries no publishing
    // time, so the key is present with null.
    EXPECT_EQ(row["published_at"], nullptr);
    // The plan's local time has to be written as UTC.
    EXPECT_EQ(row["scheduled_at"], at("2025-06-01T18:00:00").toUtc().toIso8601().toStdString());
    const QByteArray plain = plainOf(row, gsk);
    // The size counts the plain bytes, not the longer base64 text of the sealed payload.
    EXPECT_EQ(row["data_size_bytes"], plain.size());
    // A plan without a layout leaves the key out of the payload instead of writing null.
    EXPECT_EQ(keysOf(parseJson(plain.toStdString())),
        (std::vector<std::string> { "name", "description", "items", "objectives" }));
    EXPECT_TRUE(plain.contains("\"name\":\"\xc3\x9c"
                               "bung\""));

    const TrainingPlan read
        = await(service.decryptPlan(EncryptedTrainingPlan::fromSupabase(row), gsk));
    const TrainingPlan given = plan();
    EXPECT_EQ(read.name(), given.name());
    EXPECT_EQ(read.items(), given.items());
    EXPECT_EQ(read.objectives(), given.objectives());
    EXPECT_EQ(read.type(), TrainingPlanType::match);
    EXPECT_EQ(read.status(), TrainingPlanStatus::published);
    ASSERT_TRUE(read.scheduledAt());
    // Instants are compared, since the value travelled through UTC; the next check makes sure it
    // came back as local time.
    EXPECT_EQ(
        read.scheduledAt()->microsecondsSinceEpoch, given.scheduledAt()->microsecondsSinceEpoch);
    EXPECT_FALSE(read.scheduledAt()->isUtc);
    EXPECT_EQ(read.layout(), std::nullopt);

    // An empty layout is still a layout: it must be written, as the last key, and read back as a
    // value and not as nullopt.
    const PlanLayout layout = PlanLayout::fromJson(parseJson(R"({"blocks":[]})"));
    const Json withLayout = await(service.savePlan(gsk, 2, plan(layout)));
    EXPECT_EQ(keysOf(parseJson(plainOf(withLayout, gsk).toStdString())).back(), "layout");
    EXPECT_EQ(
        await(service.decryptPlan(EncryptedTrainingPlan::fromSupabase(withLayout), gsk)).layout(),
        layout);
}

TEST_F(TrainingPlanServiceTest, PayloadsAndColumnsFallBack)
{
    // A missing name becomes "Untitled Plan", but an empty one stays empty. A type or status that
    // is not known falls back to training or draft. A layout that cannot be read is dropped while
    // the rest of the plan still opens.
    const struct {
        const char* name;
        const char* payload;
        const char* type;
        const char* status;
        QString planName;
        TrainingPlanType planType;
        TrainingPlanStatus planStatus;
    } cases[] = {
        { "no name", R"({})", "training", "draft", QStringLiteral("Untitled Plan"),
            TrainingPlanType::training, TrainingPlanStatus::draft },
        { "empty name", R"({"name":""})", "review", "archived", QString(), TrainingPlanType::review,
            TrainingPlanStatus::archived },
        { "unknown type, deleted status", R"({"name":"A"})", "scrimmage", "deleted",
            QStringLiteral("A"), TrainingPlanType::training, TrainingPlanStatus::draft },
        { "layout a list", R"({"name":"A","layout":[1]})", "training", "draft", QStringLiteral("A"),
            TrainingPlanType::training, TrainingPlanStatus::draft },
        { "layout not a layout", R"({"name":"A","layout":{"blocks":7}})", "training", "draft",
            QStringLiteral("A"), TrainingPlanType::training, TrainingPlanStatus::draft },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrainingPlan read = await(service.decryptPlan(
            EncryptedTrainingPlan::fromSupabase(rowWithPayload(c.payload, c.type, c.status)), gsk));
        EXPECT_EQ(read.name(), c.planName);
        EXPECT_EQ(read.type(), c.planType);
        EXPECT_EQ(read.status(), c.planStatus);
        EXPECT_EQ(read.layout(), std::nullopt);
        EXPECT_TRUE(read.items().empty());
        // Qt treats a null and an empty QString as equal, so this accepts either.
        EXPECT_EQ(read.description(), QString());
    }
}

TEST_F(TrainingPlanServiceTest, WrongKeysAndShapesFailAsSharing)
{
    const Json row = await(service.savePlan(gsk, 1, plan()));
    // The first case fails on the key. The others are sealed under the right key, so decryption
    // works and reading the plain text fails. Unlike a bad layout, a bad item or objective is not
    // dropped but fails the whole plan, and each case must surface as the same exception type.
    const struct {
        const char* name;
        Json row;
        QByteArray key;
    } cases[] = {
        { "another key", row, crypto->generateKey() },
        { "a list payload", rowWithPayload("[]"), gsk },
        { "an item of the wrong kind", rowWithPayload(R"({"items":[5]})"), gsk },
        { "an objective that is no text", rowWithPayload(R"({"objectives":[1]})"), gsk },
        { "not JSON", rowWithPayload("plan"), gsk },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(service.decryptPlan(EncryptedTrainingPlan::fromSupabase(c.row), c.key));
            // ADD_FAILURE records the problem and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << "opened";
        } catch (const TeamSharingException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("TEAM_SHARING_FAILED"));
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Failed to decrypt training plan: ")));
            EXPECT_EQ(e.teamOperation(), QStringLiteral("sharing"));
        }
    }
    // Five bytes are too short for a key, so sealing itself fails. The error names the team, taken
    // from the plan.
    try {
        await(service.savePlan(QByteArray(5, 'k'), 1, plan()));
        ADD_FAILURE() << "sealed under a short key";
    } catch (const TeamSharingException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Failed to encrypt training plan: ")));
        EXPECT_EQ(e.teamId(), QStringLiteral("team-1"));
    }
}

TEST_F(TrainingPlanServiceTest, RekeyingKeepsThePayloadByteForByte)
{
    const Json row = await(service.savePlan(gsk, 1, plan()));
    const QByteArray newGsk = crypto->generateKey();
    const Json moved
        = await(service.reencryptPlan(EncryptedTrainingPlan::fromSupabase(row), newGsk, 2, gsk));
    // Only the columns that depend on the key are returned; type, status and times are not part of
    // the result.
    EXPECT_EQ(keysOf(moved),
        (std::vector<std::string> { "encrypted_data", "data_nonce", "gsk_version" }));
    EXPECT_EQ(moved["gsk_version"], 2);
    // A new nonce is needed for the new sealing, even though the text is the same.
    EXPECT_NE(moved["data_nonce"], row["data_nonce"]);
    // Raw bytes are compared, not parsed plans, so a payload that was parsed and written again
    // with another spacing or key order would fail here.
    EXPECT_EQ(plainOf(moved, newGsk), plainOf(row, gsk));
    EXPECT_THROW(plainOf(moved, gsk), std::exception);

    // Creates the plan directly, without a task to await; the second argument is the key version
    // and the third the team.
    const TrainingPlan fresh
        = service.createNewPlan(QStringLiteral("coach"), 4, QStringLiteral("team-2"));
    EXPECT_EQ(fresh.id().size(), 36);
    EXPECT_EQ(fresh.teamId(), QStringLiteral("team-2"));
    EXPECT_EQ(fresh.gskVersion(), 4);
    EXPECT_EQ(fresh.status(), TrainingPlanStatus::draft);
    EXPECT_TRUE(fresh.createdAt().isUtc);
}

} // namespace
} // namespace velmora
