#pragma once

#include "data/models/box/model_type_adapters.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmora::testing {

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A registry set up as at start-up: the engine's colour adapter first, then the model's table.
class BoxFormTest : public ::testing::Test {
protected:
    using BoxValue = box_store::BoxValue;
    using StoredFields = std::vector<std::pair<int, BoxValue>>;

    void SetUp() override
    {
        engine.registerAdapter(std::make_shared<box_store::ColorAdapter>());
        ModelTypeAdapters::registerAdapters(engine);
    }

    QByteArray encode(const BoxValue& value) const
    {
        box_store::BinaryWriter writer(&engine);
        writer.write(value);
        return bytesOf(writer);
    }
    BoxValue decode(const QByteArray& bytes) const
    {
        box_store::BinaryReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()),
            static_cast<size_t>(bytes.size()), &engine);
        return reader.read();
    }
    template<typename T> T roundTrip(const T& value) const
    {
        const BoxValue read = decode(encode(BoxValue::object(value)));
        const T* record = read.objectAs<T>();
        if (!record)
            throw FormatError(QStringLiteral("read back another type"));
        return *record;
    }
    // A stored record of `typeId` built from (index, value) pairs, as an older or newer writer
    // would have left it.
    QByteArray stored(int typeId, const StoredFields& fields) const
    {
        box_store::BinaryWriter writer(&engine);
        writer.writeByte(typeId + 32);
        writer.writeByte(static_cast<int64_t>(fields.size()));
        for (const auto& [index, value] : fields) {
            writer.writeByte(index);
            writer.write(value);
        }
        return bytesOf(writer);
    }
    // The record of type T stored as `fields`; throws what the adapter throws.
    template<typename T> T read(int typeId, const StoredFields& fields) const
    {
        const BoxValue value = decode(stored(typeId, fields));
        const T* record = value.objectAs<T>();
        if (!record)
            throw FormatError(QStringLiteral("read back another type"));
        return *record;
    }

    // Reading `bytes` fails because they end inside the value.
    void expectTooShort(const QByteArray& bytes) const
    {
        try {
            decode(bytes);
            ADD_FAILURE() << "a short record read";
        } catch (const RangeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Not enough bytes available."));
        }
    }

    box_store::BoxStore engine;

private:
    static QByteArray bytesOf(const box_store::BinaryWriter& writer)
    {
        const auto bytes = writer.toBytes();
        return QByteArray(
            reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
};

} // namespace velmora::testing
