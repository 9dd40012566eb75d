// Actions read from arbitrary JSON (single actions and batch lists, with frame, branch and link
// maps of any shape) recorded on a small play, then undone and redone: nothing may crash, and
// undo and redo fail only as UNDO_FAILED or REDO_FAILED.

#include "domain/history/history_replay_input.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto fault = velmora::testing::replayHistoryInput(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (fault) {
        std::fprintf(stderr, "%s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
