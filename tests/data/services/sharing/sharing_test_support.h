#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::testing {

// Hex bytes with spaces, line breaks and "#" comments to the end of a line.
inline QByteArray hexBytes(std::string_view text)
{
    QByteArray digits;
    bool comment = false;
    for (char c : text) {
        if (c == '#')
            comment = true;
        else if (c == '\n')
            comment = false;
        else if (!comment && std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
    }
    return QByteArray::fromHex(digits);
}

inline std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

inline std::string hexOf(const std::string& bytes)
{
    return hexOf(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline QByteArray readTestFile(const QString& relativePath)
{
    QFile file(test::sourcePath(QStringLiteral("tests/") + relativePath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath.toStdString();
    return file.readAll();
}

inline Json readTestJson(const QString& relativePath)
{
    const QByteArray text = readTestFile(relativePath);
    return parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// The reader stamps the time of reading: every "createdAt" and "modifiedAt" text becomes
// "<time>" so that maps compare across runs. Visibility presets come back from an archive
// trailer as they were written, times included, so they are left as read.
inline Json maskedTimes(Json value)
{
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            if ((key == "createdAt" || key == "modifiedAt") && item.is_string())
                item = "<time>";
            else if (key != "visibilityPresets")
                item = maskedTimes(item);
        }
    } else if (value.is_array()) {
        for (auto& item : value)
            item = maskedTimes(item);
    }
    return value;
}

inline void expectKeys(const Json& object, std::initializer_list<const char*> keys)
{
    ASSERT_TRUE(object.is_object()) << object.dump();
    std::vector<std::string> actual;
    for (auto it = object.begin(); it != object.end(); ++it)
        actual.push_back(it.key());
    EXPECT_EQ(actual, std::vector<std::string>(keys.begin(), keys.end()));
}

inline ::testing::AssertionResult sameJson(const Json& expected, const Json& actual)
{
    if (dumpJson(expected) == dumpJson(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "\nexpected: " << expected.dump(1) << "\n  actual: " << actual.dump(1);
}

} // namespace velmora::testing
