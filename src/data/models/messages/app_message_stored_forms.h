#pragma once

#include "core/ordered_map.h"
#include "data/models/messages/app_message.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// The user's marks by message id, in the order they were first written.
using AppMessageMarks = OrderedMap<QString, AppMessageMark>;

// The stored marks ("app_messages_marks": {"marks": {id: mark}, "v": 1}); text that does not
// decode gives no marks, and a bad entry is skipped.
AppMessageMarks decodeStoredMarks(const QString& text);
// The same over a parsed document.
AppMessageMarks storedMarksOf(const Json& root);
QString encodeStoredMarks(const AppMessageMarks& marks);

// The stored feed ("app_messages_feed"): where it came from, when, the clock skew then and the
// backend's reply as received.
struct StoredFeed {
    std::optional<QString> source;
    int64_t fetchedAtMs = 0;
    int64_t skewMs = 0;
    AppMessageFeed feed;
    friend bool operator==(const StoredFeed&, const StoredFeed&) = default;
};
// None for text that does not decode, or without an integer "fetched_at_ms" and an object
// "body". Reads the records straight from the text; the rules are `storedFeedOf`'s.
std::optional<StoredFeed> decodeStoredFeed(const QString& text);
// The same over a parsed document: entries by `parseAppMessageFeed`.
std::optional<StoredFeed> storedFeedOf(const Json& root);

} // namespace velmora
