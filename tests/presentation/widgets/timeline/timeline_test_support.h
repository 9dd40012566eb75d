#pragma once

#include <QString>

namespace velmora::test {

// The id of a play's main line, where every new play starts.
inline const QString mainId = QStringLiteral("main");

} // namespace velmora::test
