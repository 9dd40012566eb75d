#pragma once

// What the record fuzzers share: decoding a stored value, the check that a stored record that
// reads writes and reads back the same, and running a reader that may refuse its input.

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"

#include <cstdio>
#include <cstdlib>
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

template<typename F> void quietly(F&& read)
{
    try {
        read();
    } catch (const std::exception&) {
    }
}

} // namespace velmora::fuzz
