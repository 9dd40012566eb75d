// Any bytes a local peer sends to the running instance: decoding never crashes, and whatever
// it accepts encodes back to a message that decodes to the same list.
#include "core/platform/pipe_message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto list = velmora::PipeMessage::decode(message);
    if (list && velmora::PipeMessage::encode(*list).size() < velmora::PipeMessage::kLimitBytes) {
        const auto again = velmora::PipeMessage::decode(velmora::PipeMessage::encode(*list));
        if (!again || *again != *list)
            std::abort();
    }
    return 0;
}
