#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/iso_time.h"
#include "support/json_values.h"

namespace velmora::testing {

// 2024-01-01T00:00:00.000Z as stored: type 18, the milliseconds as a double, the UTC byte.
inline constexpr const char* newYearUtc = "12 0000401f25cc7842 01";

// A stored time one second after the epoch, in UTC.
inline const DateTime oneSecondUtc = DateTime::fromMillisecondsSinceEpoch(1000, true);

inline void expectKeys(const Json& object, std::initializer_list<const char*> keys)
{
    ASSERT_TRUE(object.is_object()) << object.dump();
    EXPECT_EQ(keysOf(object), std::vector<std::string>(keys.begin(), keys.end()));
}

// Written, read back and written again: equal records, equal hashes, the same text.
template<typename Record> void expectRoundTrip(const Record& record)
{
    const Json written = record.toJson();
    const Record read = Record::fromJson(written);
    EXPECT_EQ(read, record) << read.toString().toStdString() << "\n"
                            << record.toString().toStdString();
    EXPECT_EQ(read.hash(), record.hash());
    EXPECT_EQ(dumpJson(read.toJson()), dumpJson(written));
}

// One edit of a JSON object: a new value for a key, or (value nullptr) the key removed.
struct KeyChange {
    const char* key;
    const char* value;
};

inline Json changed(Json json, const KeyChange& change)
{
    if (change.value)
        json[change.key] = parseJson(change.value);
    else
        json.erase(change.key);
    return json;
}

// Reading `json` through Record::fromJson fails.
template<typename Record> void expectReadFails(const Json& json)
{
    EXPECT_ANY_THROW(Record::fromJson(json)) << json.dump();
}

} // namespace velmora::testing
