#pragma once

#include <string>

namespace velmora::standin {

// The password-breach range service: the lines "SUFFIX:COUNT" of the fixture passwords whose
// SHA-1 begins with prefix, padded with zero-count lines when asked for. An empty result means
// a prefix that is not five hexadecimal digits.
bool breachRange(const std::string& prefix, bool padding, std::string* body);

} // namespace velmora::standin
