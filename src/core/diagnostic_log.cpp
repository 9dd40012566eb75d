#include "core/diagnostic_log.h"

namespace velmora {

namespace {

DiagnosticLog::Sink& sink()
{
    static DiagnosticLog::Sink instance;
    return instance;
}

} // namespace

void DiagnosticLog::write(const QString& name, int level, const QString& message)
{
    if (const Sink& current = sink()) {
        try {
            current(name, level, message);
        } catch (...) {
            // A failing sink must not change what the caller does.
        }
    }
}

bool DiagnosticLog::isListening()
{
    return static_cast<bool>(sink());
}

DiagnosticLog::Sink DiagnosticLog::setSink(Sink next)
{
    Sink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

} // namespace velmora
