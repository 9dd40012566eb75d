/*
 * Reduces an RGB picture to 256 colours by training a line of colour entries on its pixels.
 * Learning picks a winning entry for each sampled pixel and pulls it and its neighbours towards
 * that colour, while strength and reach shrink. It then converts the entries to bytes, sorts them
 * by green and builds a search index. Palette and lookup read this finished state, so learning
 * must come first, and once per object, because it changes the scale of the entries in place.
 */
#include "data/services/export/internal/neu_quant.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace velmora::internal {

namespace {

constexpr int kPrime1 = 499;
constexpr int kPrime2 = 491;
constexpr int kPrime3 = 487;
constexpr int kPrime4 = 503;
// Pictures below this many bytes are learned pixel by pixel instead of in long strides.
constexpr int kMinPictureBytes = 3 * kPrime4;
constexpr int kMaxNetPos = NeuQuant::kNetSize - 1;
// Colours are trained with four fraction bits, so a channel value of 255 is held as 4080.
constexpr int kNetBiasShift = 4;
constexpr int kCycles = 100;
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
constexpr int kInitRad = NeuQuant::kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kInitRadius = kInitRad * kRadiusBias;
constexpr int kRadiusDec = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBShift = kAlphaBiasShift + kRadBiasShift;
constexpr int kAlphaRadBias = 1 << kAlphaRadBShift;

} // namespace

NeuQuant::NeuQuant(const uint8_t* rgb, int byteCount, int sampling)
    : m_pixels(rgb)
    , m_byteCount(byteCount)
    , m_sampling(sampling < 1 ? 1 : sampling)
{
    for (int i = 0; i < kNetSize; ++i) {
        // The entries start as an even grey ramp: entry 128 gets 2048, which is 128 once the
        // fraction bits are dropped.
        const int v = (i << (kNetBiasShift + 8)) / kNetSize;
        m_network[i] = { v, v, v, 0 };
        m_freq[i] = kIntBias / kNetSize;
        m_bias[i] = 0;
    }
}

// Finds the entry nearest to the pixel but returns the one nearest after its bias is applied. The
// nearest entry loses 65536 of bias, which adds 16 to its later biased distances, so entries that
// win often give way to rarely used ones. The bias of an entry rises again as its frequency
// decays.
int NeuQuant::contest(int r, int g, int b)
{
    // The largest int, so the first entry is taken whatever its distance.
    int bestDistance = ~(1 << 31);
    int bestBiasDistance = bestDistance;
    int bestPos = -1;
    int bestBiasPos = -1;
    for (int i = 0; i < kNetSize; ++i) {
        const auto& n = m_network[i];
        const int distance = std::abs(n[0] - r) + std::abs(n[1] - g) + std::abs(n[2] - b);
        if (distance < bestDistance) {
            bestDistance = distance;
            bestPos = i;
        }
        const int biasDistance = distance - (m_bias[i] >> (kIntBiasShift - kNetBiasShift));
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            bestBiasPos = i;
        }
        const int betaFreq = m_freq[i] >> kBetaShift;
        m_freq[i] -= betaFreq;
        m_bias[i] += betaFreq << kGammaShift;
    }
    m_freq[bestPos] += kBeta;
    m_bias[bestPos] -= kBetaGamma;
    return bestBiasPos;
}

// Moves the entry by alpha / 1024 of its distance to the pixel: with alpha 512, a channel at 100
// and a target of 200 moves to 150. At the initial alpha it lands on the pixel exactly.
void NeuQuant::alterSingle(int alpha, int i, int r, int g, int b)
{
    auto& n = m_network[i];
    n[0] -= (alpha * (n[0] - r)) / kInitAlpha;
    n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
    n[2] -= (alpha * (n[2] - b)) / kInitAlpha;
}

// Pulls the entries on both sides of the winner, more weakly with distance. Both limits are
// exclusive: i = 2 with radius 4 changes 3 and 1, then 4 and 0, then 5. The strength index starts
// at 1 because the winner itself was already moved by alterSingle.
void NeuQuant::alterNeighbours(int radius, int i, int r, int g, int b)
{
    int lo = i - radius;
    if (lo < -1)
        lo = -1;
    int hi = i + radius;
    if (hi > kNetSize)
        hi = kNetSize;
    int j = i + 1;
    int k = i - 1;
    int m = 1;
    const auto pull = [&](std::array<int, 4>& p, int a) {
        p[0] -= (a * (p[0] - r)) / kAlphaRadBias;
        p[1] -= (a * (p[1] - g)) / kAlphaRadBias;
        p[2] -= (a * (p[2] - b)) / kAlphaRadBias;
    };
    while (j < hi || k > lo) {
        const int a = m_radPower[m++];
        if (j < hi)
            pull(m_network[j++], a);
        if (k > lo)
            pull(m_network[k--], a);
    }
}

void NeuQuant::learn()
{
    int sampling = m_sampling;
    if (m_byteCount < kMinPictureBytes)
        sampling = 1;
    const int alphaDec = 30 + ((sampling - 1) / 3);
    const int samplePixels = m_byteCount / (3 * sampling);
    // Strength and radius shrink about a hundred times per run; the minimum of 1 keeps the modulo
    // below from dividing by zero. A 320 x 568 picture at sampling 10 has 18176 samples and
    // shrinks after each 181.
    int delta = samplePixels / kCycles;
    if (delta == 0)
        delta = 1;
    int alpha = kInitAlpha;
    int radius = kInitRadius;
    int rad = radius >> kRadiusBiasShift;
    // With exclusive limits a radius of 1 reaches no neighbour, so it is treated as none.
    if (rad <= 1)
        rad = 0;
    // Strength falls with the square of the distance: at radius 32, distance 16 keeps 192/256 of
    // alpha. The table depends on alpha and rad, so it is rebuilt whenever they change.
    const auto powers = [&] {
        for (int i = 0; i < rad; ++i)
            m_radPower[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
    };
    powers();
    int step;
    // The stride is a multiple of 3 to stay on pixel boundaries. A prime that does not divide the
    // byte count spreads the samples over the whole picture instead of returning early to the same
    // pixels.
    if (m_byteCount < kMinPictureBytes)
        step = 3;
    else if (m_byteCount % kPrime1 != 0)
        step = 3 * kPrime1;
    else if (m_byteCount % kPrime2 != 0)
        step = 3 * kPrime2;
    else if (m_byteCount % kPrime3 != 0)
        step = 3 * kPrime3;
    else
        step = 3 * kPrime4;
    int pix = 0;
    for (int i = 0; i < samplePixels;) {
        const int r = m_pixels[pix] << kNetBiasShift;
        const int g = m_pixels[pix + 1] << kNetBiasShift;
        const int b = m_pixels[pix + 2] << kNetBiasShift;
        const int j = contest(r, g, b);
        alterSingle(alpha, j, r, g, b);
        if (rad)
            alterNeighbours(rad, j, r, g, b);
        pix += step;
        // One subtraction is enough, as the stride is not longer than the data.
        if (pix >= m_byteCount)
            pix -= m_byteCount;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / alphaDec;
            radius -= radius / kRadiusDec;
            rad = radius >> kRadiusBiasShift;
            if (rad <= 1)
                rad = 0;
            powers();
        }
    }
    // The index is addressed by green values from 0 to 255, so the fraction bits must go first.
    unbias();
    buildIndex();
}

void NeuQuant::unbias()
{
    for (auto& n : m_network)
        for (int j = 0; j < 3; ++j)
            n[j] = std::clamp(n[j] >> kNetBiasShift, 0, 255);
}

void NeuQuant::buildIndex()
{
    // Sorted by green, each entry's index its position; netIndex starts each green's search.
    int previous = 0;
    int start = 0;
    for (int i = 0; i < kNetSize; ++i) {
        int smallPos = i;
        int smallValue = m_network[i][1];
        for (int j = i + 1; j < kNetSize; ++j) {
            if (m_network[j][1] < smallValue) {
                smallPos = j;
                smallValue = m_network[j][1];
            }
        }
        if (smallPos != i)
            std::swap(m_network[i], m_network[smallPos]);
        // Recorded after the swap, so it equals the entry's position in the palette.
        m_network[i][3] = i;
        // A green value that occurs points to the middle of its run, and the unused values before
        // the next one point to where that next run starts. With greens 0, 0, 5, value 0 maps to 1
        // and values 1 to 4 map to 2.
        if (smallValue != previous) {
            m_netIndex[previous] = (start + i) >> 1;
            for (int j = previous + 1; j < smallValue; ++j)
                m_netIndex[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    m_netIndex[previous] = (start + kMaxNetPos) >> 1;
    for (int j = previous + 1; j < 256; ++j)
        m_netIndex[j] = kMaxNetPos;
}

std::vector<uint8_t> NeuQuant::palette() const
{
    std::vector<uint8_t> out;
    out.reserve(3 * kNetSize);
    for (const auto& n : m_network) {
        out.push_back(static_cast<uint8_t>(n[0]));
        out.push_back(static_cast<uint8_t>(n[1]));
        out.push_back(static_cast<uint8_t>(n[2]));
    }
    return out;
}

// Searches outwards from the index position for this green, one step up and one step down per
// round. Channels must be 0 to 255, since green addresses the index directly.
int NeuQuant::indexOf(int r, int g, int b) const
{
    // Above the largest possible distance, 3 * 255 = 765, so the first entry examined is accepted.
    int bestDistance = 1000;
    int best = -1;
    int i = m_netIndex[g];
    int j = i - 1;
    const auto consider = [&](const std::array<int, 4>& p, int greenDistance) {
        int distance = greenDistance < 0 ? -greenDistance : greenDistance;
        distance += std::abs(p[0] - r);
        if (distance < bestDistance) {
            distance += std::abs(p[2] - b);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = p[3];
            }
        }
    };
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const auto& p = m_network[i];
            const int distance = p[1] - g;
            // Entries are sorted by green, so once the green difference alone reaches the best
            // distance, nothing further this way can win and the direction is closed.
            if (distance >= bestDistance) {
                i = kNetSize;
            } else {
                ++i;
                consider(p, distance);
            }
        }
        if (j >= 0) {
            const auto& p = m_network[j];
            const int distance = g - p[1];
            if (distance >= bestDistance) {
                j = -1;
            } else {
                --j;
                consider(p, distance);
            }
        }
    }
    return best < 0 ? 0 : best;
}

} // namespace velmora::internal
