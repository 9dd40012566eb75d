#pragma once

#include <QString>

#include <functional>

namespace velmora::box_store {

// The engine's few notices. Each goes to standard output as one line; tests replace the sink to
// read them. Used from the engine's thread only.
class Logger {
public:
    using Sink = std::function<void(const QString&)>;
    static void info(const QString& line);
    // Replaces the sink and returns the previous one; an empty sink restores standard output.
    static Sink setSink(Sink sink);
};

} // namespace velmora::box_store
