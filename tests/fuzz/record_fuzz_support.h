#pragma once

// What the record fuzzers share: decoding a stored value, the check that a stored record that
// reads writes and reads back the same, and running a reader that may refuse its input.

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

namespace velmora::fuzz {

inline box_store::BoxValue decode(box_store::BoxStore& engine, const uint8_t* data, size_t size)
{
    box_store::BinaryReader reader(data, size, &engine);
    return reader.read();
}

template<typename R> void roundTrip(box_store::BoxStore& engine, const box_store::BoxValue& value)
{
    const R* record = value.objectAs<R>();
    if (!record)
        return;
    box_store::BinaryWriter writer(&engine);
    writer.write(box_store::BoxValue::object(*record));
    const std::span<const uint8_t> bytes = writer.toBytes();
    const R* again = nullptr;
    box_store::BoxValue back;
    try {
        back = decode(engine, bytes.data(), bytes.size());
        again = back.objectAs<R>();
    } catch (const std::exception&) {
    }
    if (!again || !(*again == *record)) {
        std::fprintf(
            stderr, "stored record changed: %s\n", record->toString().toUtf8().constData());
        std::abort();
    }
}

// The engine with the given adapter sets registered once for the life of the fuzzer, and the
// stored-record check over it.
template<typename... Adapters> struct StoredRecords {
    static box_store::BoxStore& engine()
    {
        static box_store::BoxStore& store = []() -> box_store::BoxStore& {
            box_store::BoxStore& s = box_store::BoxStore::instance();
            (Adapters::registerAdapters(s), ...);
            return s;
        }();
        return store;
    }

    // Decodes a stored value (nothing when the reader refuses it) after checking that each of
    // the record types that reads it writes and reads back the same.
    template<typename... R>
    static std::optional<box_store::BoxValue> check(const uint8_t* data, size_t size)
    {
        box_store::BoxValue value;
        try {
            value = decode(engine(), data, size);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        (roundTrip<R>(engine(), value), ...);
        return value;
    }
};

template<typename F> void quietly(F&& read)
{
    try {
        read();
    } catch (const std::exception&) {
    }
}

} // namespace velmora::fuzz
