#include "platform/command_line_link_source.h"

namespace velmora {

CommandLineLinkSource::CommandLineLinkSource(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

std::optional<QString> CommandLineLinkSource::initialLink()
{
    for (const QString& argument : m_arguments) {
        // Installer hooks end the process before links are read; skipped all the same.
        if (!argument.startsWith(QStringLiteral("--veloapp-")))
            return argument;
    }
    return std::nullopt;
}

Subscription CommandLineLinkSource::listen(LinkListener, ErrorListener)
{
    return {};
}

} // namespace velmora
