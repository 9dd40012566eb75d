#include "i18n/error_texts.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// The screens show failures in the words of the current language, as the application's start-up
// installs them, not as the handler's bare key paths.
class ErrorTextsInstalled final : public ::testing::Environment {
    void SetUp() override { i18n::installErrorTexts(); }
};

const bool errorTextsInstalled = [] {
    ::testing::AddGlobalTestEnvironment(new ErrorTextsInstalled);
    return true;
}();

} // namespace
} // namespace velmora::testing
