#pragma once

#include "box_store/binary/box_value.h"

#include <QString>

#include <functional>
#include <typeindex>
#include <typeinfo>

namespace velmora::box_store {

class BinaryReader;
class BinaryWriter;

// Writes one class of objects to a box and reads it back, under a fixed declared type id.
// Adapters are immutable and shared by the registry for the life of the process.
class TypeAdapterBase {
public:
    explicit TypeAdapterBase(int typeId)
        : m_typeId(typeId)
    {
    }
    virtual ~TypeAdapterBase() = default;

    int typeId() const { return m_typeId; }
    // The class the adapter writes.
    virtual std::type_index type() const = 0;
    // The adapter's class name, for the registry's warnings.
    virtual QString name() const;

    virtual BoxValue read(BinaryReader& reader) const = 0;
    // `value` is an object this adapter was chosen for.
    virtual void write(BinaryWriter& writer, const BoxValue& value) const = 0;

    // Two adapters are interchangeable when they are of the same class and serve the same id;
    // the name and any other state play no part.
    friend bool operator==(const TypeAdapterBase& a, const TypeAdapterBase& b)
    {
        return typeid(a) == typeid(b) && a.m_typeId == b.m_typeId;
    }
    std::size_t hash() const { return std::hash<int>()(m_typeId); }

private:
    int m_typeId;
};

// The typed base most adapters derive from: readObject builds a T, writeObject writes one.
template<typename T> class TypeAdapter : public TypeAdapterBase {
public:
    using TypeAdapterBase::TypeAdapterBase;
    virtual T readObject(BinaryReader& reader) const = 0;
    virtual void writeObject(BinaryWriter& writer, const T& object) const = 0;

    std::type_index type() const final { return std::type_index(typeid(T)); }
    BoxValue read(BinaryReader& reader) const final
    {
        return BoxValue(BoxObject::of<T>(readObject(reader)));
    }
    void write(BinaryWriter& writer, const BoxValue& value) const final
    {
        writeObject(writer, *value.toObject().get<T>());
    }
};

} // namespace velmora::box_store

template<> struct std::hash<velmora::box_store::TypeAdapterBase> {
    std::size_t operator()(const velmora::box_store::TypeAdapterBase& adapter) const
    {
        return adapter.hash();
    }
};
