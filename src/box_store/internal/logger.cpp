/*
 * Sends each notice to one process-wide replaceable sink, or to standard output while that sink is
 * empty.
 */
#include "box_store/internal/logger.h"

#include <cstdio>

namespace velmora::box_store {

namespace {
// Built at first use, so a notice during static initialization still finds it.
Logger::Sink& sink()
{
    static Logger::Sink current;
    return current;
}
} // namespace

void Logger::info(const QString& line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Logger::Sink Logger::setSink(Sink next)
{
    Sink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

} // namespace velmora::box_store
