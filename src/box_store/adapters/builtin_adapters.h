#pragma once

#include "box_store/adapters/box_types.h"
#include "box_store/registry/type_adapter.h"
#include "core/color.h"
#include "core/date_time.h"

namespace velmora::box_store {

// Milliseconds since the epoch (rounded down) and a UTC byte. Internal id 18.
class DateTimeWithTimezoneAdapter : public TypeAdapter<DateTime> {
public:
    DateTimeWithTimezoneAdapter()
        : TypeAdapter(18)
    {
    }
    DateTime readObject(BinaryReader& reader) const override;
    void writeObject(BinaryWriter& writer, const DateTime& value) const override;
};

// Milliseconds since the epoch (rounded down); reads back as local time. Internal id 16.
class DateTimeAdapter : public TypeAdapter<DateTimeWithoutTZ> {
public:
    DateTimeAdapter()
        : TypeAdapter(16)
    {
    }
    DateTimeWithoutTZ readObject(BinaryReader& reader) const override;
    void writeObject(BinaryWriter& writer, const DateTimeWithoutTZ& value) const override;
};

// A count byte and the decimal text. Internal id 17.
class BigIntAdapter : public TypeAdapter<BigInt> {
public:
    BigIntAdapter()
        : TypeAdapter(17)
    {
    }
    BigInt readObject(BinaryReader& reader) const override;
    // Throws ArgumentError for a text that is no integer or longer than 255 characters.
    void writeObject(BinaryWriter& writer, const BigInt& value) const override;
};

// Whole milliseconds, truncated toward zero. Internal id 20.
class DurationAdapter : public TypeAdapter<Duration> {
public:
    DurationAdapter()
        : TypeAdapter(20)
    {
    }
    Duration readObject(BinaryReader& reader) const override;
    void writeObject(BinaryWriter& writer, const Duration& value) const override;
};

// The colour in its five-field component form; also reads colours stored as an ARGB integer.
// User id 200.
class ColorAdapter : public TypeAdapter<Color> {
public:
    ColorAdapter()
        : TypeAdapter(200)
    {
    }
    Color readObject(BinaryReader& reader) const override;
    void writeObject(BinaryWriter& writer, const Color& value) const override;
};

// hour × 60 + minute. User id 201.
class TimeOfDayAdapter : public TypeAdapter<TimeOfDay> {
public:
    TimeOfDayAdapter()
        : TypeAdapter(201)
    {
    }
    TimeOfDay readObject(BinaryReader& reader) const override;
    void writeObject(BinaryWriter& writer, const TimeOfDay& value) const override;
};

// The stored component form of a colour, written inside ColorAdapter's body.
struct BoxColorAdapter {
    static Color read(BinaryReader& reader);
    static void write(BinaryWriter& writer, const Color& value);
};

// The enum form: one byte, the value's index in declaration order; an unknown index reads as
// the first value. For enumerations stored as values of their own.
template<typename E, int Count> class EnumAdapter : public TypeAdapter<E> {
public:
    explicit EnumAdapter(int typeId)
        : TypeAdapter<E>(typeId)
    {
    }
    E readObject(BinaryReader& reader) const override;
    void writeObject(BinaryWriter& writer, const E& value) const override;
};

} // namespace velmora::box_store

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"

namespace velmora::box_store {

template<typename E, int Count> E EnumAdapter<E, Count>::readObject(BinaryReader& reader) const
{
    const int index = reader.readByte();
    return index < Count ? static_cast<E>(index) : static_cast<E>(0);
}

template<typename E, int Count>
void EnumAdapter<E, Count>::writeObject(BinaryWriter& writer, const E& value) const
{
    writer.writeByte(static_cast<int>(value));
}

} // namespace velmora::box_store
