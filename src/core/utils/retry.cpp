/*
 * Draws the random part of withRetry's waits from one generator, seeded on the first call and then
 * kept.
 */
#include "core/utils/retry.h"

#include <random>

namespace velmora::detail {

std::chrono::milliseconds retryJitter()
{
    static std::mt19937_64 random { std::random_device()() };
    std::uniform_int_distribution<int> jitter(0, 499);
    return std::chrono::milliseconds(jitter(random));
}

} // namespace velmora::detail
