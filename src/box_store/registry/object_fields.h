#pragma once

#include "box_store/binary/box_value.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace velmora::box_store {

class BinaryReader;
class BinaryWriter;

// The field-numbered object form of stored records: a field count, then each field as a
// one-byte index and a typed value, in ascending index order.
void writeObjectFields(
    BinaryWriter& writer, std::initializer_list<std::pair<int, BoxValue>> fields);

// The fields of one stored record, read back. An index the class does not know is ignored by
// its adapter; an absent field reads as null; a later pair with the same index wins.
class BoxObjectFields {
public:
    static BoxObjectFields read(BinaryReader& reader);
    // The field's value, or null when it is absent.
    const BoxValue& operator[](int index) const;
    bool contains(int index) const { return m_fields.count(index) != 0; }
    // The field as a required value: throws FormatError naming the field when it is null.
    const BoxValue& required(int index) const;

private:
    std::map<int, BoxValue> m_fields;
};

} // namespace velmora::box_store
