#pragma once

#include "data/models/strategy.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include <QString>

#include <optional>
#include <random>

namespace velmora::testing {

// `base` renamed so that its link payload compresses to exactly `target` bytes: a name of random
// letters. Deflate's size grows by about a byte per letter but now and then by two, so a length
// that lands on the target is sought for a few random alphabets.
inline std::optional<Strategy> playOfLinkSize(const Strategy& base, int target)
{
    for (unsigned seed = 7; seed < 40; ++seed) {
        std::mt19937 random(seed);
        QString letters;
        for (int i = 0; i < 5000; ++i)
            letters += QChar(u'!' + static_cast<char16_t>(random() % 90));
        const auto playOf = [&](int n) { return base.copyWith({ .name = letters.left(n) }); };
        const auto sizeOf = [&](int n) {
            return StrategyEncoderService::compressedLinkPayload(playOf(n), true).size();
        };
        // The longest name whose payload stays a few bytes short of the target, then upwards.
        int low = 0, high = static_cast<int>(letters.size());
        while (high - low > 1) {
            const int middle = (low + high) / 2;
            (sizeOf(middle) < target - 4 ? low : high) = middle;
        }
        for (int n = low; n < letters.size(); ++n) {
            const auto size = sizeOf(n);
            if (size == target)
                return playOf(n);
            if (size > target)
                break;
        }
    }
    return std::nullopt;
}

} // namespace velmora::testing
