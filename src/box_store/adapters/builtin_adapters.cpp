/*
 * Turns dates, big integers, durations, colours and times of day into stored bytes and back. Each
 * writeObject() and its readObject() must agree on the items and their order, because each just
 * moves along the stream. Dates pass through floorDiv() on the way out and instant() on the way
 * in. Colours are written in one form but read from two, told apart by the first byte.
 */
#include "box_store/adapters/builtin_adapters.h"

#include "box_store/registry/object_fields.h"
#include "core/platform_errors.h"

#include <QRegularExpression>

#include <limits>

namespace velmora::box_store {

namespace {
// In milliseconds either side of the epoch. A thousand times this is 8.64e18, still under the
// int64_t maximum of about 9.22e18, which lets instant() multiply without overflow.
constexpr int64_t kMaxMillis = 8'640'000'000'000'000;

// C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -1 / 1000
// gives 0 with remainder -1, and the result is -1. b must not be zero.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

DateTime instant(int64_t ms, bool isUtc)
{
    if (ms < -kMaxMillis || ms > kMaxMillis)
        throw RangeError(QStringLiteral("Invalid value: Not in inclusive range %1..%2: %3")
                             .arg(-kMaxMillis)
                             .arg(kMaxMillis)
                             .arg(ms));
    return DateTime { ms * 1000, isUtc };
}

// Indexed by the numeric value of ColorSpace in both directions, so the names must stay in the
// order of its enumerators.
const char* const kColorSpaces[] = { "sRGB", "extendedSRGB", "displayP3" };

ColorSpace colorSpaceByName(const QString& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kColorSpaces[i]))
            return static_cast<ColorSpace>(i);
    throw ArgumentError(QStringLiteral("No enum value with that name"), QStringLiteral("name"));
}
} // namespace

DateTime DateTimeWithTimezoneAdapter::readObject(BinaryReader& reader) const
{
    // Read in two statements because C++ leaves the order of arguments open, and the integer comes
    // before the flag byte.
    const int64_t ms = reader.readInt();
    const bool isUtc = reader.readBool();
    return instant(ms, isUtc);
}

void DateTimeWithTimezoneAdapter::writeObject(BinaryWriter& writer, const DateTime& value) const
{
    writer.writeInt(floorDiv(value.microsecondsSinceEpoch, 1000));
    writer.writeBool(value.isUtc);
}

DateTimeWithoutTZ DateTimeAdapter::readObject(BinaryReader& reader) const
{
    return DateTimeWithoutTZ(instant(reader.readInt(), false));
}

void DateTimeAdapter::writeObject(BinaryWriter& writer, const DateTimeWithoutTZ& value) const
{
    writer.writeInt(floorDiv(value.microsecondsSinceEpoch, 1000));
}

BigInt BigIntAdapter::readObject(BinaryReader& reader) const
{
    const int length = reader.readByte();
    QString text = reader.readString(static_cast<size_t>(length));
    // At least one digit is required, so a count byte of 0 ends in FormatError.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(text).hasMatch())
        throw FormatError(QStringLiteral("Could not parse BigInt"), text);
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    return BigInt { text };
}

void BigIntAdapter::writeObject(BinaryWriter& writer, const BigInt& value) const
{
    static const QRegularExpression integer(QStringLiteral("\\A-?[0-9]+\\z"));
    if (!integer.match(value.decimal).hasMatch())
        throw ArgumentError(
            QStringLiteral("Not an integer: ") + value.decimal, QStringLiteral("value"));
    // The length must fit the single count byte, and a minus sign uses up one of the 255.
    if (value.decimal.size() > 255)
        throw ArgumentError(QStringLiteral("A BigInt of more than 255 digits cannot be stored"),
            QStringLiteral("value"));
    writer.writeByte(value.decimal.size());
    writer.writeString(value.decimal, false);
}

Duration DurationAdapter::readObject(BinaryReader& reader) const
{
    const int64_t ms = reader.readInt();
    // Microseconds are the milliseconds times 1000, so anything past 9,223,372,036,854,775 would
    // overflow in the conversion below.
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 1000;
    if (ms < -limit || ms > limit)
        throw RangeError(QStringLiteral("Invalid value: Not in inclusive range %1..%2: %3")
                             .arg(-limit)
                             .arg(limit)
                             .arg(ms));
    return std::chrono::milliseconds(ms);
}

void DurationAdapter::writeObject(BinaryWriter& writer, const Duration& value) const
{
    // Unlike the dates this does not round down: -1500 microseconds become -1, not -2.
    writer.writeInt(value.count() / 1000);
}

Color BoxColorAdapter::read(BinaryReader& reader)
{
    const BoxObjectFields fields = BoxObjectFields::read(reader);
    Color color;
    color.a = fields.required(0).toNumber();
    color.r = fields.required(1).toNumber();
    color.g = fields.required(2).toNumber();
    color.b = fields.required(3).toNumber();
    color.colorSpace = colorSpaceByName(fields.required(4).toString());
    return color;
}

void BoxColorAdapter::write(BinaryWriter& writer, const Color& value)
{
    writeObjectFields(writer,
        { { 0, value.a }, { 1, value.r }, { 2, value.g }, { 3, value.b },
            { 4, QString::fromLatin1(kColorSpaces[static_cast<int>(value.colorSpace)]) } });
}

Color ColorAdapter::readObject(BinaryReader& reader) const
{
    // An integer is stored as a little-endian double, and one of up to 32 bits leaves at least the
    // low 21 mantissa bits clear, so its first byte is 0. Peeking keeps the cursor in place for
    // whichever reader follows.
    if (static_cast<uint8_t>(reader.peekBytes(1).at(0)) != 0)
        return BoxColorAdapter::read(reader);
    const auto argb = static_cast<uint32_t>(reader.readInt());
    Color color;
    color.a = ((argb >> 24) & 0xFF) / 255.0;
    color.r = ((argb >> 16) & 0xFF) / 255.0;
    color.g = ((argb >> 8) & 0xFF) / 255.0;
    color.b = (argb & 0xFF) / 255.0;
    color.colorSpace = ColorSpace::sRGB;
    return color;
}

void ColorAdapter::writeObject(BinaryWriter& writer, const Color& value) const
{
    BoxColorAdapter::write(writer, value);
}

TimeOfDay TimeOfDayAdapter::readObject(BinaryReader& reader) const
{
    const int64_t minutes = reader.readInt();
    return TimeOfDay { static_cast<int>(minutes / 60), static_cast<int>(minutes % 60) };
}

void TimeOfDayAdapter::writeObject(BinaryWriter& writer, const TimeOfDay& value) const
{
    // 9:30 becomes 570, which readObject() splits into 570 / 60 = 9 and 570 % 60 = 30.
    writer.writeInt(int64_t { value.hour } * 60 + value.minute);
}

} // namespace velmora::box_store
