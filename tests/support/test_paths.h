#pragma once

#include <QString>

namespace velmora::test {

// Absolute paths into this checkout and its build folder. They are compiled into this one file
// rather than passed as definitions to every test source: an absolute path on a compile line
// differs between clones and would make each clone's build miss the compiler cache.
QString sourcePath(const QString& relative);
QString buildPath(const QString& relative);

} // namespace velmora::test
