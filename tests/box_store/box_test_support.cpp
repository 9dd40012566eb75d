/*
 * Reads and writes whole files for the tests; a path that cannot be opened reads as empty bytes,
 * just like an empty file.
 */
#include "box_test_support.h"

#include <QFile>

namespace velmora::box_store::testing {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed assertion ends only this helper, and the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace velmora::box_store::testing
