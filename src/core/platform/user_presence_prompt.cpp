/*
 * Keeps the one installed prompt in a function-local static; callers must expect null before one
 * is installed or after null is set.
 */
#include "core/platform/user_presence_prompt.h"

namespace velmora {

namespace {

std::shared_ptr<UserPresencePrompt>& installedPrompt()
{
    static std::shared_ptr<UserPresencePrompt> prompt;
    return prompt;
}

} // namespace

std::shared_ptr<UserPresencePrompt> UserPresencePrompt::instance()
{
    return installedPrompt();
}

void UserPresencePrompt::setInstance(std::shared_ptr<UserPresencePrompt> prompt)
{
    installedPrompt() = std::move(prompt);
}

} // namespace velmora
