// Arbitrary input into the readers of in-app message data from outside the process: the feed
// reply, a mark, the stored feed and marks texts and the answer function's reply. The first byte
// chooses the reader. None may crash; what reads must write and read back as itself.

#include "data/models/messages/app_message.h"
#include "data/models/messages/app_message_stored_forms.h"
#include "data/services/messages/app_messages_api.h"

#include "core/json.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace velmora;

namespace {

void fail(const char* why)
{
    std::fputs(why, stderr);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString asText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    switch (data[0] % 5) {
    case 0: {
        // Read straight from the text, the stored feed must read as its document does.
        const std::optional<StoredFeed> read = decodeStoredFeed(asText);
        std::optional<StoredFeed> expected;
        try {
            expected = storedFeedOf(parseJson(asText.toStdString()));
        } catch (...) {
        }
        if (read.has_value() != expected.has_value() || (read && !(*read == *expected)))
            fail("the stored feed read differently from its text and its document\n");
        return 0;
    }
    case 1: {
        const AppMessageMarks marks = decodeStoredMarks(asText);
        if (decodeStoredMarks(encodeStoredMarks(marks)) != marks)
            fail("stored marks did not read back as themselves\n");
        return 0;
    }
    default:
        break;
    }
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return 0;
    switch (data[0] % 5) {
    case 2: {
        const AppMessageFeed feed = parseAppMessageFeed(parsed);
        for (const AppMessage& message : feed.messages) {
            AppMessage again;
            try {
                again = AppMessage::fromJson(message.toJson());
            } catch (...) {
                fail("a message that read did not read again from its map\n");
            }
            if (!(again == message))
                fail("a message did not read back as itself\n");
        }
        break;
    }
    case 3: {
        try {
            const AppMessageMark mark = AppMessageMark::fromJson(parsed);
            if (!(AppMessageMark::fromJson(mark.toJson()) == mark))
                fail("a mark did not read back as itself\n");
        } catch (const std::exception&) {
            // A bad mark is refused, never half read.
        }
        break;
    }
    default:
        (void)parseAnswerReply(parsed);
        break;
    }
    return 0;
}
