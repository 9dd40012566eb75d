#pragma once

#include <array>
#include <string_view>

namespace velmora {

// The 2048 words recovery codes are made of, in the list's published order.
const std::array<std::string_view, 2048>& recoveryWordList();
bool isRecoveryWord(std::string_view word);

} // namespace velmora
