#pragma once

#include <QString>

class QLoggingCategory;

namespace velmora {

// Every diagnostic log channel is also a Qt logging category named "velmora." + its name, so
// `QT_LOGGING_RULES` can show one: routine lines are debug messages, failed side steps info,
// then warning and critical. Only errors are enabled by default. Lines composed
// `lazily` are composed only while a sink listens.

// The category of one channel, made on first use and kept for the process. Thread-safe.
const QLoggingCategory& logCategory(const QString& channel);

} // namespace velmora
