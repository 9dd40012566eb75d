#pragma once

// The failures the sharing services raise: one builder and the pass-or-wrap rule they share.

#include "core/errors/business_exceptions.h"

#include <QString>

#include <exception>
#include <optional>

namespace velmora::share_failures {

// A ShareException of `operation` (business rule "SHARING"), with the caught failure as cause.
ShareException make(QString message, const char* operation, std::optional<QString> shareId = {},
    std::optional<QString> code = {}, std::exception_ptr cause = nullptr);

// Raises `failure` again when it is a ShareException, `wrapped` otherwise.
[[noreturn]] void passOrWrap(std::exception_ptr failure, const ShareException& wrapped);

} // namespace velmora::share_failures
