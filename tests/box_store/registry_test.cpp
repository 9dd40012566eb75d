/*
 * Checks how typed objects become stored bytes and come back, through a registry that picks an
 * adapter by the object's type when writing and by the stored id when reading. Tests that encode
 * or decode build their own TypeRegistry and register what they need first, so a registration made
 * in one cannot change the outcome of another. The expected hex strings pin the stored format: a
 * stored id, which differs from the declared one, followed by the body the adapter writes. A
 * change that breaks one of them would also change how existing data is read.
 */
#include "box_test_support.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/registry/object_fields.h"

namespace velmora::box_store::testing {
// A plain value that has no adapter until a test registers one. Equality is the defaulted
// member-wise one, so the round trips below demand the exact doubles back.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
// Adds a field that PointAdapter knows nothing about, so the tag is lost when such an object is
// stored.
struct TaggedPoint : Point {
    QString tag;
};

} // namespace velmora::box_store::testing

// Names Point as the type to fall back on when TaggedPoint has no adapter. The specialization has
// to be declared before the first use that would instantiate the primary template for TaggedPoint,
// hence its place ahead of the tests, outside the testing namespace.
template<> struct velmora::box_store::BoxBaseOf<velmora::box_store::testing::TaggedPoint> {
    using type = velmora::box_store::testing::Point;
};

namespace velmora::box_store::testing {
namespace {

// Declared ids share one number space with the engine's own. Program ids 0 to 223 move up by 32
// and end at 255, the last that fits one byte; from 224 on they move up by 96, so 224 becomes 320.
// Internal ids keep 0 to 31 and then move up by 224, so 32 becomes 256 and 95 becomes 319, which
// fills the gap between the two program ranges.
TEST(BoxTypeIds, DeclaredIdsMapToStoredIds)
{
    struct Case {
        int declared;
        bool internal;
        int stored;
    };
    for (const auto& c :
        { Case { 223, false, 255 }, Case { 224, false, 320 }, Case { 0, false, 32 },
            Case { 99, false, 131 }, Case { 201, false, 233 }, Case { 65439, false, 65535 },
            Case { 31, true, 31 }, Case { 32, true, 256 }, Case { 95, true, 319 } }) {
        EXPECT_EQ(TypeRegistry::calculateTypeId(c.declared, c.internal), c.stored) << c.declared;
    }
    // The upper limit follows from the shift: 65439 + 96 = 65535, the largest value two bytes
    // hold, so 65440 would no longer fit.
    for (int refused : { 65440, -1 })
        EXPECT_EQ(thrownText([&] { TypeRegistry::calculateTypeId(refused, false); }),
            QStringLiteral("BoxStoreError: TypeId %1 not allowed. Type ids must be in the "
                           "range 0 <= typeId <= 65439.")
                .arg(refused));
    // Both ends of the two internal ranges, 0 to 31 and 256 to 319; the loop after it takes the
    // program ids that border on them.
    for (int id : { 0, 31, 256, 319 })
        EXPECT_TRUE(TypeRegistry::isInternalTypeId(id)) << id;
    for (int id : { 32, 255, 320 })
        EXPECT_FALSE(TypeRegistry::isInternalTypeId(id)) << id;
}

class PointAdapter : public TypeAdapter<Point> {
public:
    explicit PointAdapter(int id)
        : TypeAdapter(id)
    {
    }
    Point readObject(BinaryReader& reader) const override
    {
        // The indexes 0 and 1 must match those in writeObject, because a field is found by its
        // stored index and not by its place in the struct.
        const BoxObjectFields fields = BoxObjectFields::read(reader);
        return Point { fields.required(0).toNumber(), fields.required(1).toNumber() };
    }
    void writeObject(BinaryWriter& writer, const Point& p) const override
    {
        writeObjectFields(writer, { { 0, p.x }, { 1, p.y } });
    }
};

// Another class serving the same type, so only the adapter's class tells the two apart.
class RenamedPointAdapter : public PointAdapter {
public:
    using PointAdapter::PointAdapter;
    QString name() const override { return QStringLiteral("RenamedPointAdapter"); }
};

// Equality takes class and id together, while the hash takes the id alone. Equal adapters
// therefore hash alike, and two classes under one id may collide without being equal.
TEST(BoxTypeAdapter, EqualWhenOfOneClassUnderOneIdAndHashedByTheId)
{
    const PointAdapter five(5);
    EXPECT_TRUE(five == PointAdapter(5));
    EXPECT_FALSE(five == PointAdapter(6));
    EXPECT_FALSE(five == RenamedPointAdapter(5));
    // Compared from the other side as well, since a check that merely accepts subclasses would
    // give a different answer in each direction.
    EXPECT_FALSE(RenamedPointAdapter(5) == five);
    EXPECT_TRUE(five != RenamedPointAdapter(5));

    const std::hash<TypeAdapterBase> hash;
    EXPECT_EQ(hash(five), std::hash<int>()(5));
    EXPECT_EQ(hash(five), hash(RenamedPointAdapter(5)));
    EXPECT_EQ(hash(ColorAdapter()), std::hash<int>()(200));
}

TEST(BoxTypeRegistry, RefusesATakenIdAndRegisterOnceSkipsIt)
{
    TypeRegistry registry;
    registry.registerAdapter(std::make_shared<PointAdapter>(5));
    EXPECT_EQ(thrownText([&] { registry.registerAdapter(std::make_shared<PointAdapter>(5)); }),
        "BoxStoreError: There is already a TypeAdapter for typeId 5.");
    EXPECT_EQ(thrownText([&] { registry.registerAdapterOnce(std::make_shared<PointAdapter>(5)); }),
        "<none>");
    EXPECT_TRUE(registry.isAdapterRegistered(5));
    EXPECT_FALSE(registry.isAdapterRegistered(6));
}

// Two ids may serve one type. Reading goes by the id in the bytes, so both adapters can read,
// while writing goes by type and takes the one registered first.
TEST(BoxTypeRegistry, SecondAdapterForATypeWarnsReadsButNeverWrites)
{
    TypeRegistry registry;
    LogCapture log;
    registry.registerAdapter(std::make_shared<PointAdapter>(5));
    registry.registerAdapter(std::make_shared<PointAdapter>(7));
    // An assertion that ends the test, because the next check reads the first log line and must
    // not run on an empty list.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines[0],
        "WARNING: You are trying to register PointAdapter (typeId 7) for type "
        "velmora::box_store::testing::Point but there is already a "
        "TypeAdapter for this type: PointAdapter (typeId 5). Note that PointAdapter (typeId "
        "7) will have no effect as PointAdapter (typeId 5) takes precedence. If you want to "
        "override the existing adapter, set override: true.");
    const BoxValue point = BoxValue::object(Point { 1, 2 });
    EXPECT_EQ(encode(point, &registry).left(1).toHex(), "25"); // stored id 37 = 5 + 32
    // Both adapters write the same body, so replacing the id byte is enough to get the bytes that
    // id 7 would have stored: 7 + 32 = 39.
    QByteArray underSeven = encode(point, &registry);
    underSeven[0] = 39;
    EXPECT_EQ(*decode(underSeven, &registry).objectAs<Point>(), (Point { 1, 2 }));
}

// The program's colour adapter comes after the engine's own for the same class: it reads the
// colours stored under its id, the engine's writes them, and the meeting is noted as for any
// other second adapter; the other way round nothing is noted.
TEST(BoxTypeRegistry, ASecondaryAdapterAfterAnotherOfItsClassWarnsToo)
{
    {
        TypeRegistry registry;
        LogCapture log;
        registry.registerAdapter(std::make_shared<PointAdapter>(5));
        registry.registerSecondaryAdapter(std::make_shared<PointAdapter>(7));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith(
            "WARNING: You are trying to register PointAdapter (typeId 7) for type"));
        EXPECT_EQ(encode(BoxValue::object(Point { 1, 2 }), &registry).left(1).toHex(), "25");
    }
    // A new registry and a new capture, so the warning from the block above cannot count here.
    TypeRegistry registry;
    LogCapture log;
    registry.registerSecondaryAdapter(std::make_shared<PointAdapter>(7));
    registry.registerAdapter(std::make_shared<PointAdapter>(5));
    EXPECT_TRUE(log.lines.empty());
}

TEST(BoxTypeRegistry, ObjectsOfDerivedClassesUseTheBaseAdapter)
{
    TypeRegistry registry;
    registry.registerAdapter(std::make_shared<PointAdapter>(5));
    const BoxValue tagged = BoxValue::object(TaggedPoint { { 3, 4 }, "t" });
    // The lookup finds no adapter for TaggedPoint and goes on to the base named in BoxBaseOf. The
    // bytes then carry Point's id, so what comes back is a Point without the tag.
    const BoxValue back = decode(encode(tagged, &registry), &registry);
    EXPECT_EQ(*back.objectAs<Point>(), (Point { 3, 4 }));
}

TEST(BoxTypeRegistry, ExtendedIdsUseTheEscapeByte)
{
    TypeRegistry wide;
    wide.registerAdapter(std::make_shared<PointAdapter>(76), true); // internal: 76 + 224 = 300
    // The stored id 300 is 0x012c and does not fit one byte. The escape byte 0x15 comes first,
    // then the id in two bytes with the low one in front: 2c 01.
    EXPECT_EQ(encode(BoxValue::object(Point {}), &wide).left(3).toHex(), "152c01");
    EXPECT_EQ(*decode(encode(BoxValue::object(Point { 5, 6 }), &wide), &wide).objectAs<Point>(),
        (Point { 5, 6 }));
}

// Writing fails on the type name, reading on the stored id. The read message gives 37, the number
// found in the bytes (0x25), and not the declared 5.
TEST(BoxTypeRegistry, UnknownTypesFailBothWays)
{
    TypeRegistry registry;
    EXPECT_EQ(thrownText([&] { encode(BoxValue::object(Point {}), &registry); }),
        "BoxStoreError: Cannot write, unknown type: "
        "velmora::box_store::testing::Point. Did you forget to "
        "register an adapter?");
    EXPECT_TRUE(thrownText([&] { decode(hex("25 00"), &registry); })
                    .startsWith("BoxStoreError: Cannot read, unknown typeId: 37. Did you forget "
                                "to register an adapter?\n\n"));
}

TEST(BoxBuiltinAdapters, BodiesOfDatesNumbersAndTimes)
{
    TypeRegistry registry;
    registry.registerAdapter(std::make_shared<ColorAdapter>());
    registry.registerAdapter(std::make_shared<TimeOfDayAdapter>());
    struct Case {
        const char* name;
        BoxValue value;
        const char* hex;
    };
    // Dates and durations are stored as a little-endian double of whole milliseconds: 1'500'000 µs
    // gives 1500. Dates round down, so -1 µs becomes -1 ms, whereas durations cut towards zero, so
    // -1 µs becomes 0 and -1500 µs becomes -1 ms. A time of day is stored in minutes, 23 * 60 + 59
    // = 1439, and a big integer as its length and decimal text. Later checks pick rows by
    // position, so a new row belongs at the end.
    const Case cases[] = {
        { "UTC date", BoxValue::object(DateTime { 1'500'000, true }), "12 0000000000709740 01" },
        { "local date", BoxValue::object(DateTime { 1'500'000, false }), "12 0000000000709740 00" },
        { "date without zone", BoxValue::object(DateTimeWithoutTZ(DateTime { 1'500'000, false })),
            "10 0000000000709740" },
        { "1 µs before the epoch", BoxValue::object(DateTime { -1, true }),
            "12 000000000000f0bf 01" },
        { "big integer", BoxValue::object(BigInt { "-12345" }), "11 06 2d3132333435" },
        { "duration -1 µs", BoxValue::object(Duration(-1)), "14 0000000000000000" },
        { "duration -1500 µs", BoxValue::object(Duration(-1500)), "14 000000000000f0bf" },
        { "time of day 23:59", BoxValue::object(TimeOfDay { 23, 59 }), "e9 00000000007c9640" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.value, &registry).toHex(), hex(c.hex).toHex());
    }
    // Whatever lies below a millisecond is gone after storing: -1 µs comes back as -1000 µs, and
    // the duration of -1500 µs further down as -1000.
    EXPECT_EQ(
        *decode(hex(cases[3].hex), &registry).objectAs<DateTime>(), (DateTime { -1000, true }));
    EXPECT_EQ(*decode(hex(cases[4].hex), &registry).objectAs<BigInt>(), BigInt { "-12345" });
    EXPECT_EQ(*decode(hex(cases[6].hex), &registry).objectAs<Duration>(), Duration(-1000));
    EXPECT_EQ(*decode(hex(cases[7].hex), &registry).objectAs<TimeOfDay>(), (TimeOfDay { 23, 59 }));
    const BoxValue local = decode(hex(cases[2].hex), &registry);
    ASSERT_TRUE(local.objectAs<DateTimeWithoutTZ>());
    // A date without zone can also be taken as a plain DateTime, and then counts as local.
    EXPECT_FALSE(local.objectAs<DateTime>()->isUtc);
    // The body holds 9e15 ms. That is 9e18 µs, which a signed 64-bit number could still hold, so
    // the date range itself is what refuses it.
    EXPECT_EQ(thrownText([&] { decode(hex("12 0080faca73f93f43 01"), &registry); }).left(11),
        "RangeError:");
    // Two bytes of text, "1x", which is not a decimal number.
    EXPECT_EQ(
        thrownText([&] { decode(hex("11 02 3178"), &registry); }).left(16), "FormatException:");
    // A duration beyond what microseconds can hold (found by fuzzing).
    EXPECT_EQ(
        thrownText([&] { decode(hex("14 0000000000007e47"), &registry); }).left(11), "RangeError:");
}

TEST(BoxBuiltinAdapters, ColoursReadInBothStoredForms)
{
    TypeRegistry registry;
    registry.registerAdapter(std::make_shared<ColorAdapter>());
    const Color p3 { 0.5, 0.25, 1.0, 0.0, ColorSpace::displayP3 };
    const QByteArray bytes = encode(BoxValue::object(p3), &registry);
    EXPECT_EQ(bytes.left(4).toHex(),
        "e80500"
        "02"); // stored id 232, 5 fields, field 0 double
    EXPECT_EQ(*decode(bytes, &registry).objectAs<Color>(), p3);

    // The older form: the ARGB value as an integer.
    const Color old = *decode(hex("e8 00000080e7e7ef41"), &registry).objectAs<Color>();
    // The eight bytes after the id are one double with the value 0xff3f3c00, with no field count
    // before them. The number is above the signed 32-bit range, hence the 64-bit comparison.
    EXPECT_EQ(old.toArgb(), int64_t { 0xff3f3c00 });
    EXPECT_EQ(old.colorSpace, ColorSpace::sRGB);
}

TEST(BoxBuiltinAdapters, StoredColourFieldsAreCheckedByIndex)
{
    TypeRegistry registry;
    registry.registerAdapter(std::make_shared<ColorAdapter>());
    // Writes the id byte (200 + 32 = 232) and the fields by hand, so that the adapter can be given
    // sets of fields it would not write itself.
    const auto stored = [&](std::initializer_list<std::pair<int, BoxValue>> fields) {
        BinaryWriter writer(&registry);
        writer.writeByte(232);
        writeObjectFields(writer, fields);
        return decode(toBytes(writer.toBytes()), &registry);
    };
    // An extra field 7 is skipped; integers are taken as numbers.
    EXPECT_EQ(
        *stored({ { 0, 1.0 }, { 1, 1 }, { 2, 0.0 }, { 3, 0.0 }, { 4, "sRGB" }, { 7, BoxValue() } })
             .objectAs<Color>(),
        (Color { 1.0, 1.0, 0.0, 0.0, ColorSpace::sRGB }));
    // Field 4, the colour space, is missing. The check asks for some error and leaves its text
    // open.
    EXPECT_NE(thrownText([&] {
        stored({ { 0, 1.0 }, { 1, 1.0 }, { 2, 0.0 }, { 3, 0.0 } });
    }),
        "<none>");
    EXPECT_EQ(thrownText([&] {
        stored({ { 0, 1.0 }, { 1, 1.0 }, { 2, 0.0 }, { 3, 0.0 }, { 4, "xyz" } });
    }).left(19),
        "Invalid argument(s)");
}

// The order of the names is the stored form: moving one or inserting one before it would change
// what existing bytes mean.
enum class Phase { training, match, review };

TEST(BoxBuiltinAdapters, EnumsStoreTheirIndexAndReadUnknownIndexesAsTheFirst)
{
    TypeRegistry registry;
    // The 3 is the number of values in Phase. Id 40 is stored as 72 (0x48), and review as its
    // index 2.
    registry.registerAdapter(std::make_shared<EnumAdapter<Phase, 3>>(40));
    EXPECT_EQ(encode(BoxValue::object(Phase::review), &registry).toHex(), "4802");
    EXPECT_EQ(*decode(hex("48 01"), &registry).objectAs<Phase>(), Phase::match);
    // Index 9 lies beyond the three values and falls back to the first instead of throwing.
    EXPECT_EQ(*decode(hex("48 09"), &registry).objectAs<Phase>(), Phase::training);
}

} // namespace
} // namespace velmora::box_store::testing
