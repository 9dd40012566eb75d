#include "support/test_paths.h"

namespace velmora::test {

QString sourcePath(const QString& relative)
{
    return QStringLiteral(VELMORA_SOURCE_ROOT "/") + relative;
}

QString buildPath(const QString& relative)
{
    return QStringLiteral(VELMORA_BUILD_ROOT "/") + relative;
}

} // namespace velmora::test
