#pragma once

#include "data/models/box/model_type_adapters.h"
#include "data/models/box_test_support.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmora::testing {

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

    QByteArray encode(const BoxValue& value) const { return codec.encode(value); }
    BoxValue decode(const QByteArray& bytes) const { return codec.decode(bytes); }
    template<typename T> T roundTrip(const T& value) const { return codec.roundTrip(value); }
    QByteArray stored(int typeId, const StoredFields& fields) const
    {
        return codec.stored(typeId, fields);
    }
    // The record of type T stored as `fields`; throws what the adapter throws.
    template<typename T> T read(int typeId, const StoredFields& fields) const
    {
        return BoxCodec::as<T>(decode(stored(typeId, fields)));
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
    BoxCodec codec { engine };
};

} // namespace velmora::testing
