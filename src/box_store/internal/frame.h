#pragma once

#include "box_store/binary/box_key.h"
#include "box_store/binary/box_value.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora::box_store {

// One record of a box file in memory. Shared between the keystore, pending write batches and
// the backend, which fills in length and offset once the frame is on disk.
struct Frame {
    BoxKey key;
    BoxValue value;
    bool deleted = false;
    std::optional<int64_t> length;
    int64_t offset = -1;

    // Constructors rather than an aggregate: braces would clear the whole frame, its padding
    // included, before filling it in, and a box that opens makes one frame per entry.
    Frame(BoxKey key, BoxValue value, bool deleted, std::optional<int64_t> length, int64_t offset)
        : key(std::move(key))
        , value(std::move(value))
        , deleted(deleted)
        , length(length)
        , offset(offset)
    {
    }
    // A text key and a byte list, the most common frame of a box file, made in place.
    Frame(QString&& keyText, QByteArray&& bytes, int64_t length, int64_t offset)
        : key(std::move(keyText))
        , value(BoxValue::bytes(std::move(bytes)))
        , length(length)
        , offset(offset)
    {
    }

    static std::shared_ptr<Frame> put(BoxKey key, BoxValue value)
    {
        return std::make_shared<Frame>(std::move(key), std::move(value), false, std::nullopt, -1);
    }
    static std::shared_ptr<Frame> deletion(BoxKey key)
    {
        return std::make_shared<Frame>(std::move(key), BoxValue(), true, std::nullopt, -1);
    }
};

using FramePtr = std::shared_ptr<Frame>;

} // namespace velmora::box_store
