#include "data/models/box/box_json.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_template.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "box_store/internal/logger.h"
#include "box_store/registry/object_fields.h"
#include "core/color.h"
#include "core/platform_errors.h"

#include "box_form_support.h"
#include "model_test_support.h"
#include "sample_play.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <functional>

namespace velmora {
namespace {

using box_store::BinaryReader;
using box_store::BinaryWriter;
using box_store::BoxMap;
using box_store::BoxStore;
using box_store::BoxValue;
using testing::at;
using testing::parse;
using testing::samplePlay;

using testing::hex;

class ModelBoxForm : public testing::BoxFormTest {
protected:
    QByteArray storedStrategy(const StoredFields& fields) const
    {
        return stored(ModelTypeIds::strategy, fields);
    }
    // The six required fields of a play, taken from the sample.
    std::vector<std::pair<int, BoxValue>> requiredPlayFields() const
    {
        const Strategy play = samplePlay();
        std::vector<BoxValue> frames;
        for (const auto& frame : play.frames())
            frames.push_back(BoxValue::object(frame));
        BoxMap objects;
        for (const auto& [id, object] : play.objects())
            objects.set(BoxValue(id), BoxValue::object(object));
        return { { 0, play.id() }, { 1, play.name() },
            { 2, BoxValue::object(play.fieldConfiguration()) }, { 3, BoxValue::map(objects) },
            { 4, BoxValue::list(frames) }, { 5, BoxValue::object(at("2024-03-01T10:00:00.000")) } };
    }
};

TEST_F(ModelBoxForm, EveryRecordReadsBackEqual)
{
    // The sample play carries microseconds; one pass through the box form cuts them, after
    // which every record of the play (objects, states with trajectories, frames, history,
    // branches, presets, video) round-trips exactly.
    const Strategy play = roundTrip(samplePlay());
    EXPECT_EQ(roundTrip(play), play);
    EXPECT_EQ(encode(BoxValue::object(roundTrip(play))), encode(BoxValue::object(play)));

    const auto& frame = play.frames()[1];
    EXPECT_EQ(roundTrip(frame), frame);
    EXPECT_EQ(roundTrip(frame.undoStack().front()), frame.undoStack().front());
    for (const auto& [id, state] : frame.objectStates())
        EXPECT_EQ(roundTrip(state), state) << id.toStdString();
    for (const auto& [id, object] : play.objects())
        EXPECT_EQ(roundTrip(object), object) << id.toStdString();
    for (const auto& [id, branch] : play.branches())
        EXPECT_EQ(roundTrip(branch), branch);
    for (const auto& [id, preset] : play.visibilityPresets())
        EXPECT_EQ(roundTrip(preset), preset);
    ASSERT_TRUE(play.videoReference());
    EXPECT_EQ(roundTrip(*play.videoReference()), *play.videoReference());
    EXPECT_EQ(roundTrip(play.fieldConfiguration()), play.fieldConfiguration());
    EXPECT_EQ(roundTrip(Position(0.125, -3.0)), Position(0.125, -3.0));

    const TemplateMetadata metadata({ .category = QStringLiteral("Attack"),
        .tags = { QStringLiteral("a"), QStringLiteral("b") },
        .description = QStringLiteral("d"),
        .usageCount = 4,
        .lastUsed = at("2024-05-01T08:00:00.000Z"),
        .averageRating = 4.5,
        .ratingCount = 2,
        .additionalInfo = JsonMap(parse(R"({"halfFieldMode":true})")) });
    EXPECT_EQ(roundTrip(metadata), metadata);
    const Template t({ .id = QStringLiteral("template_0f8fad5b-d9cb-469f-a165-70867728950e"),
        .name = QStringLiteral("Drill"),
        .fieldConfiguration = play.fieldConfiguration(),
        .objects = play.objects(),
        .initialStates = play.frames()[0].objectStates(),
        .metadata = metadata,
        .createdAt = at("2024-03-01T10:00:00.000"),
        .frames = play.frames(),
        .groupId = QStringLiteral("templategroup_x"),
        .deletedAt = at("2024-04-01T10:00:00.000") });
    EXPECT_EQ(roundTrip(t), t);

    StrategyGroup group = StrategyGroup::createNested(QStringLiteral("Backs"),
        QStringLiteral("strategygroup_p"), QStringLiteral("moves"), 0xFF2196F3);
    group = group.copyWith({ .childGroupIds = QStringList { QStringLiteral("c1") },
        .createdAt = at("2024-03-01T10:00:00.000"),
        .sortOrder = 3,
        .ownerUserId = QStringLiteral("user-1") });
    EXPECT_EQ(roundTrip(group), group);
    const TemplateGroup templateGroup({ .id = QStringLiteral("templategroup_1"),
        .name = QStringLiteral("T"),
        .createdAt = at("2024-03-01T10:00:00.000"),
        .userRole = QStringLiteral("player") });
    EXPECT_EQ(roundTrip(templateGroup), templateGroup);

    EXPECT_EQ(roundTrip(HistoryActionType::branchSwitch), HistoryActionType::branchSwitch);
    EXPECT_EQ(roundTrip(TemplateCategory::general), TemplateCategory::general);
    EXPECT_EQ(roundTrip(TemplateDifficulty::expert), TemplateDifficulty::expert);
    EXPECT_EQ(roundTrip(FieldType::custom), FieldType::custom);
    EXPECT_EQ(roundTrip(StrategyObjectType::measure), StrategyObjectType::measure);
}

TEST_F(ModelBoxForm, DateTimesKeepOnlyMilliseconds)
{
    const Strategy play = samplePlay();
    const Strategy read = roundTrip(play);
    EXPECT_NE(read, play);
    const auto& object = play.objects().entries()[0].second;
    ASSERT_TRUE(object.modifiedAt());
    EXPECT_EQ(read.objects().entries()[0].second.modifiedAt(),
        DateTime::fromMillisecondsSinceEpoch(object.modifiedAt()->millisecondsSinceEpoch()));
}

TEST_F(ModelBoxForm, GoldenBytes)
{
    // Type byte (id + 32), field count, then index byte and typed value per field.
    EXPECT_EQ(encode(BoxValue::object(Position(0.5, 0.25))).toHex(' '),
        hex("20 02 00 02 000000000000e03f 01 02 000000000000d03f").toHex(' '));
    const VideoTimestamp anchor(
        { .videoPositionMs = 1500, .frameIndex = 3, .branchId = QStringLiteral("b_1") });
    EXPECT_EQ(encode(BoxValue::object(anchor)).toHex(' '),
        hex("93 04 00 01 0000000000709740 01 01 0000000000000840 02 00 03 04 03000000 "
            "625f31")
            .toHex(' '));
    EXPECT_EQ(
        encode(BoxValue::object(HistoryActionType::frameAdd)).toHex(' '), hex("25 04").toHex(' '));

    const QByteArray playBytes = encode(BoxValue::object(samplePlay()));
    EXPECT_EQ(playBytes.left(3).toHex(' '), hex("29 15 00").toHex(' '));
}

TEST_F(ModelBoxForm, ColoursGoThroughTheEngineAdapterAndOldColoursStillRead)
{
    const TimelineBranch branch({ .id = QStringLiteral("b"),
        .name = QStringLiteral("B"),
        .branchPoint = 0,
        .color = 0x80FF0000,
        .createdAt = at("2024-03-01T10:00:00.000") });
    const QByteArray bytes = encode(BoxValue::object(branch));
    // Field 5 holds a value under type id 200 (stored as 21, then 200 as a 16-bit id, or
    // 200 + 32 in one byte when it fits): either way not the 4-byte form of id 99.
    EXPECT_FALSE(bytes.contains(hex("83 00 00 ff 80")));
    EXPECT_EQ(roundTrip(branch), branch);
    // A colour stored under 99: the ARGB value in 4 little-endian bytes.
    const BoxValue old = decode(hex("83 00 00 ff 80"));
    ASSERT_NE(old.objectAs<Color>(), nullptr);
    EXPECT_EQ(old.objectAs<Color>()->toArgb(), 0x80FF0000);
    EXPECT_THROW(decode(hex("83 00 00 ff")), RangeError);
}

// The application registers the engine's colour adapter and then the model's reader of old
// colours: the engine notes the model's adapter as a second one for the class, which only reads
// the colours stored under its id. Registered the other way round nothing is noted; a real
// second adapter for the class is noted too.
TEST_F(ModelBoxForm, TheOldColourReaderIsNotedAsASecondAdapter)
{
    QStringList lines;
    const auto previous
        = box_store::Logger::setSink([&lines](const QString& line) { lines << line; });
    BoxStore app;
    app.registerAdapterOnce(std::make_shared<box_store::ColorAdapter>());
    ModelTypeAdapters::registerAdapters(app);
    EXPECT_TRUE(app.isAdapterRegistered(ModelTypeIds::color));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("WARNING: You are trying to register")));
    // The other order, as tests that open boxes after registering the records meet it.
    BoxStore recordsFirst;
    ModelTypeAdapters::registerAdapters(recordsFirst);
    recordsFirst.registerAdapterOnce(std::make_shared<box_store::ColorAdapter>());
    EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();

    struct OtherColorAdapter : box_store::TypeAdapter<Color> {
        OtherColorAdapter()
            : TypeAdapter(250)
        {
        }
        Color readObject(BinaryReader&) const override { return Color::fromArgb(0); }
        void writeObject(BinaryWriter&, const Color&) const override { }
    };
    app.registerAdapter(std::make_shared<OtherColorAdapter>());
    box_store::Logger::setSink(previous);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("WARNING: You are trying to register")));
}

TEST_F(ModelBoxForm, OlderAndNewerPlayRecords)
{
    // An older writer: only the required indexes.
    const BoxValue older = decode(storedStrategy(requiredPlayFields()));
    const Strategy* play = older.objectAs<Strategy>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->description(), QString());
    EXPECT_TRUE(play->tags().isEmpty());
    EXPECT_TRUE(play->metadata().isEmpty());
    EXPECT_EQ(play->version(), 1);
    EXPECT_TRUE(play->branches().isEmpty());
    EXPECT_TRUE(play->visibilityPresets().isEmpty());
    EXPECT_EQ(play->activityId(), QStringLiteral("rugby"));
    EXPECT_FALSE(play->videoReference());

    // Null activity, a version stored as a float, an index a newer writer added.
    auto fields = requiredPlayFields();
    fields.push_back({ 10, 3.7 });
    fields.push_back({ 14, BoxValue() });
    fields.push_back({ 30, QStringLiteral("from the future") });
    const BoxValue newerValue = decode(storedStrategy(fields));
    const Strategy* newer = newerValue.objectAs<Strategy>();
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->version(), 3);
    EXPECT_EQ(newer->activityId(), QStringLiteral("rugby"));

    // A later pair with the same index wins.
    fields = requiredPlayFields();
    fields.push_back({ 1, QStringLiteral("Renamed") });
    EXPECT_EQ(
        decode(storedStrategy(fields)).objectAs<Strategy>()->name(), QStringLiteral("Renamed"));
}

TEST_F(ModelBoxForm, BrokenPlayRecordsFail)
{
    struct Case {
        const char* name;
        std::function<std::vector<std::pair<int, BoxValue>>(std::vector<std::pair<int, BoxValue>>)>
            change;
    };
    const Case cases[] = {
        { "no createdAt",
            [](auto f) {
                f.erase(f.begin() + 5);
                return f;
            } },
        { "null name",
            [](auto f) {
                f[1].second = BoxValue();
                return f;
            } },
        { "id not text",
            [](auto f) {
                f[0].second = 7;
                return f;
            } },
        { "objects not a map",
            [](auto f) {
                f[3].second = QStringLiteral("x");
                return f;
            } },
        { "frame list with a text",
            [](auto f) {
                f[4].second = BoxValue::list({ BoxValue(QStringLiteral("frame")) });
                return f;
            } },
        { "tags with a number",
            [](auto f) {
                f.push_back({ 8, BoxValue::list({ BoxValue(1) }) });
                return f;
            } },
    };
    for (const Case& c : cases)
        EXPECT_THROW(decode(storedStrategy(c.change(requiredPlayFields()))), FormatError) << c.name;

    // The count says 21, the bytes end after 20 pairs.
    const QByteArray full = encode(
        BoxValue::object(roundTrip(samplePlay()).copyWith({ .ownerUserId = std::nullopt })));
    QByteArray cut = full;
    // Without an owner, the last pair is index 20 holding null: the two bytes "14 00".
    ASSERT_EQ(full.right(2).toHex(' '), hex("14 00").toHex(' '));
    cut.chop(2);
    expectTooShort(cut);
}

TEST_F(ModelBoxForm, UnknownEnumerationBytesReadAsTheFirstValue)
{
    EXPECT_EQ(*decode(hex("25 c8")).objectAs<HistoryActionType>(), HistoryActionType::objectMove);
    EXPECT_EQ(*decode(hex("23 0d")).objectAs<StrategyObjectType>(), StrategyObjectType::player);
    EXPECT_EQ(*decode(hex("28 c8")).objectAs<FieldType>(), FieldType::rugby);
    EXPECT_EQ(*decode(hex("2c 09")).objectAs<TemplateCategory>(), TemplateCategory::scrum);
    EXPECT_EQ(*decode(hex("2c 04")).objectAs<TemplateCategory>(), TemplateCategory::general);
    EXPECT_EQ(*decode(hex("2d 05")).objectAs<TemplateDifficulty>(), TemplateDifficulty::beginner);
}

TEST_F(ModelBoxForm, RegistrationRunsAgainAndKeepsWhatIsThere)
{
    EXPECT_NO_THROW(ModelTypeAdapters::registerAdapters(engine));
    for (int id :
        { 99, 0, 1, 2, 9, 16, 17, 106, 107, 108, 109, 110, 111, 112, 113, 114, 118, 115, 116 })
        EXPECT_TRUE(engine.isAdapterRegistered(id)) << id;

    // Another adapter under 9 stays in place; plays then have no writer.
    BoxStore other;
    struct Foreign {
        int x = 0;
        bool operator==(const Foreign&) const = default;
    };
    struct ForeignAdapter : box_store::TypeAdapter<Foreign> {
        ForeignAdapter()
            : TypeAdapter(ModelTypeIds::strategy)
        {
        }
        Foreign readObject(BinaryReader& r) const override { return { r.readByte() }; }
        void writeObject(BinaryWriter& w, const Foreign& v) const override { w.writeByte(v.x); }
    };
    other.registerAdapter(std::make_shared<ForeignAdapter>());
    ModelTypeAdapters::registerAdapters(other);
    BinaryReader reader(reinterpret_cast<const uint8_t*>("\x29\x05"), 2, &other);
    EXPECT_EQ(reader.read().objectAs<Foreign>()->x, 5);
    BinaryWriter writer(&other);
    EXPECT_ANY_THROW(writer.write(BoxValue::object(samplePlay())));
}

TEST_F(ModelBoxForm, JsonMapsAsBoxValuesAndBack)
{
    const Json json = parse(R"({"a":1,"b":2.5,"c":[true,null,"x",{"d":[]}],"e":{}})");
    EXPECT_TRUE(deepEquals(boxValueToJson(jsonToBoxValue(json)), json));
    // Maps read back from a box may carry keys of any kind; they become texts.
    BoxMap mixed;
    mixed.set(BoxValue(7), BoxValue(QStringLiteral("seven")));
    mixed.set(BoxValue(QStringLiteral("when")), BoxValue::object(at("2024-03-01T10:00:00.000Z")));
    EXPECT_TRUE(deepEquals(boxValueToJson(BoxValue::map(mixed)),
        parse(R"({"7":"seven","when":"2024-03-01T10:00:00.000Z"})")));
}

} // namespace
} // namespace velmora
