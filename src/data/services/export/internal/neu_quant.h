#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::internal {

// Kohonen-network colour quantisation of one RGB picture to 256 colours (Dekker's algorithm):
// learn on every `sampling`-th pixel, then map each pixel to its nearest palette entry without
// dithering. Any thread; one object per picture.
class NeuQuant {
public:
    static constexpr int kNetSize = 256;

    // `rgb`: three bytes per pixel.
    NeuQuant(const uint8_t* rgb, int byteCount, int sampling);
    void learn();
    // Call after learn(); the palette as 256 RGB triples.
    std::vector<uint8_t> palette() const;
    int indexOf(int r, int g, int b) const;

private:
    int contest(int r, int g, int b);
    void alterSingle(int alpha, int i, int r, int g, int b);
    void alterNeighbours(int radius, int i, int r, int g, int b);
    void unbias();
    void buildIndex();

    const uint8_t* m_pixels;
    int m_byteCount;
    int m_sampling;
    std::array<std::array<int, 4>, kNetSize> m_network {};
    std::array<int, 256> m_netIndex {};
    std::array<int, kNetSize> m_bias {};
    std::array<int, kNetSize> m_freq {};
    std::array<int, 32> m_radPower {};
};

} // namespace velmora::internal
