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

    static std::shared_ptr<Frame> put(BoxKey key, BoxValue value)
    {
        return std::make_shared<Frame>(Frame { std::move(key), std::move(value), false, {}, -1 });
    }
    static std::shared_ptr<Frame> deletion(BoxKey key)
    {
        return std::make_shared<Frame>(Frame { std::move(key), {}, true, {}, -1 });
    }
};

using FramePtr = std::shared_ptr<Frame>;

} // namespace velmora::box_store
