#include "data/providers/export/desktop_h264_encoder_provider.h"

#include "data/services/export/share_video_encoder.h"

namespace velmora {

const state::FutureProvider<std::optional<QString>> desktopH264EncoderProvider {
    state::Lifetime::kept,
    [](state::Ref&) -> Task<std::optional<QString>> {
        Task<std::optional<QString>> probing = FfmpegVideoEncoder::probe();
        co_return co_await probing;
    }
};

} // namespace velmora
