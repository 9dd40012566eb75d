/*
 * Writes and reads an object's numbered fields as a count byte followed by pairs of index byte and
 * value; for fields 0 and 3 that is 2, 0, value, 3, value.
 */
#include "box_store/registry/object_fields.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "core/platform_errors.h"

namespace velmora::box_store {

// Fields go out in the order given, without sorting, and their number has to fit in the count
// byte.
void writeObjectFields(BinaryWriter& writer, std::initializer_list<std::pair<int, BoxValue>> fields)
{
    writer.writeByte(static_cast<int64_t>(fields.size()));
    for (const auto& [index, value] : fields) {
        writer.writeByte(index);
        writer.write(value);
    }
}

BoxObjectFields BoxObjectFields::read(BinaryReader& reader)
{
    BoxObjectFields fields;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        // Read in its own statement: in a single assignment the right side, the value, would be
        // read first.
        const int index = reader.readByte();
        fields.m_fields[index] = reader.read();
    }
    return fields;
}

const BoxValue& BoxObjectFields::operator[](int index) const
{
    // Static, so the returned reference stays valid for an absent field.
    static const BoxValue null;
    const auto it = m_fields.find(index);
    return it == m_fields.end() ? null : it->second;
}

const BoxValue& BoxObjectFields::required(int index) const
{
    const BoxValue& value = (*this)[index];
    if (value.isNull())
        throw FormatError(QStringLiteral("Required field %1 is missing").arg(index));
    return value;
}

} // namespace velmora::box_store
