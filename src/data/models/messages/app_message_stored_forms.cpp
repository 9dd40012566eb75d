/*
 * Turns the stored message feed and the stored marks from JSON text into records, and writes the
 * marks back as text. Each can be read two ways: the decode functions feed parser events to a
 * reader, while `storedFeedOf` and `storedMarksOf` walk a finished document, so a rule changed on
 * one route needs the same change on the other. A reader keeps its position in member state
 * between events, so it serves one parse, and its result is taken after that parse succeeds. Text
 * that does not parse yields nothing, whereas a bad message or mark costs just that entry.
 */
#include "data/models/messages/app_message_stored_forms.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace velmora {

using namespace std::string_view_literals;

namespace {

// A number written with a fraction, such as 1.0, is a float to the library and does not count,
// just as `rootScalar` accepts only `Kind::integer`.
bool isInteger(const Json& value)
{
    return value.is_number_integer() || value.is_number_unsigned();
}

// The value types a reader of the library's events names.
struct SaxTypes {
    using string_t = std::string;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using binary_t = Json::binary_t;
};

// The stored feed read straight into its records, without a document in between: it is read at
// every start and holds a few hundred messages in five languages. The rules are
// `AppMessage::fromJson`'s and `parseAppMessageFeed`'s: a key given twice counts once, with its
// last value; a message with a bad entry is skipped, the others kept.
class StoredFeedReader : public SaxTypes {
public:
    // Needed besides a successful parse: `{}` parses well but has neither a fetch time nor a body.
    // A missing or non-integer skew is tolerated; an integer skew that `readInt` rejects spoils
    // the whole feed.
    bool complete() const
    {
        return m_rootIsObject && m_fetched && m_bodyIsObject && !m_skewBad && !m_broken;
    }
    // Moves the feed out, so it is good for one call, made after `complete()` has returned true.
    StoredFeed take() { return std::move(m_stored); }

    bool null() { return scalar(Scalar { Scalar::Kind::null }); }
    bool boolean(bool value)
    {
        Scalar s { Scalar::Kind::boolean };
        s.flag = value;
        return scalar(s);
    }
    bool number_integer(number_integer_t value)
    {
        Scalar s { Scalar::Kind::integer };
        // Wrapped as a `Json` value so that `readInt` judges it just as it judges a number taken
        // from a document.
        s.number = Json(value);
        return scalar(s);
    }
    // The parser reports integers without a minus sign here and negative ones to `number_integer`.
    // Both become `Kind::integer`, so 5 and -5 take the same path afterwards.
    bool number_unsigned(number_unsigned_t value)
    {
        Scalar s { Scalar::Kind::integer };
        s.number = Json(value);
        return scalar(s);
    }
    bool number_float(number_float_t value, const string_t&)
    {
        Scalar s { Scalar::Kind::floating };
        s.number = Json(value);
        return scalar(s);
    }
    bool string(string_t& value)
    {
        Scalar s { Scalar::Kind::text };
        // Borrowed from the parser for the length of this event; `textIn` makes the copy before
        // `scalar` returns.
        s.text = &value;
        return scalar(s);
    }
    bool binary(binary_t&) { return scalar(Scalar { Scalar::Kind::null }); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name)
    {
        // Keys inside a skipped value must not reach the frame around it. In a message, `"x":
        // {"id": "7"}` would otherwise clear the message's own id.
        if (m_skipDepth > 0)
            return true;
        switch (top()) {
        case Frame::root:
            // The entry is reset at its key, not at its value, because a value of the wrong type
            // stores nothing: `"source": "a", "source": 5` must end with no source, not with "a".
            m_rootKey = rootKeyOf(name);
            resetRootEntry();
            break;
        case Frame::body:
            m_bodyKey = bodyKeyOf(name);
            resetBodyEntry();
            break;
        case Frame::message:
            m_field = fieldOf(name);
            resetField(m_field);
            break;
        case Frame::texts:
            m_language = languageOf(name);
            break;
        default:
            break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        m_broken = true;
        return false;
    }

private:
    // Which entries are read; `other` ones are passed over.
    enum class RootKey { source, fetchedAt, skew, body, other };
    enum class BodyKey { schema, serverTime, messages, other };
    // The order is tied to the names in `fieldOf`, whose index is cast to this type. `other` must
    // stay last, since its value is the number of fields read and sizes the tables.
    enum class Field {
        id,
        slug,
        kind,
        title,
        body,
        options,
        ctaLabel,
        ctaUrl,
        showResults,
        platforms,
        roles,
        locales,
        minVersion,
        maxVersion,
        startsAt,
        endsAt,
        priority,
        showPolicy,
        snoozeDays,
        createdAt,
        other,
    };
    static constexpr std::size_t kFields = std::size_t(Field::other);
    // An absent field leaves the record's default in place, while a single bad one drops the whole
    // message.
    enum class Status : unsigned char { absent, ok, bad };
    // The containers being read, innermost last in `m_frames`. Skipped containers get no frame of
    // their own but are counted in `m_skipDepth`; `skip` stands for a root that is not an object
    // and for an empty stack.
    enum class Frame { root, body, messages, message, texts, list, options, skip };

    struct Scalar {
        enum class Kind { null, boolean, integer, floating, text };
        explicit Scalar(Kind k)
            : kind(k)
        {
        }
        Kind kind;
        bool flag = false;
        Json number;
        const std::string* text = nullptr;
        bool isNumber() const { return kind == Kind::integer || kind == Kind::floating; }
    };

    static RootKey rootKeyOf(const std::string& name)
    {
        if (name == "source"sv)
            return RootKey::source;
        if (name == "fetched_at_ms"sv)
            return RootKey::fetchedAt;
        if (name == "skew_ms"sv)
            return RootKey::skew;
        if (name == "body"sv)
            return RootKey::body;
        return RootKey::other;
    }
    static BodyKey bodyKeyOf(const std::string& name)
    {
        if (name == "schema"sv)
            return BodyKey::schema;
        if (name == "server_time"sv)
            return BodyKey::serverTime;
        if (name == "messages"sv)
            return BodyKey::messages;
        return BodyKey::other;
    }
    static Field fieldOf(const std::string& name)
    {
        static constexpr std::array<std::string_view, kFields> names
            = { "id", "slug", "kind", "title", "body", "options", "cta_label", "cta_url",
                  "show_results", "platforms", "roles", "locales", "min_version", "max_version",
                  "starts_at", "ends_at", "priority", "show_policy", "snooze_days", "created_at" };
        // The position is the field: "kind" is found at index 2, which is `Field::kind`. A new
        // name must go in at the same place in both lists.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (std::string_view(name) == names[i])
                return Field(i);
        return Field::other;
    }

    // Language keys repeat in every text of the feed: one string each.
    QString languageOf(const std::string& name)
    {
        // A linear search is enough because the list is capped at 32 entries.
        for (const auto& [utf8, text] : m_languages)
            if (utf8 == name)
                return text;
        QString text = QString::fromStdString(name);
        // Languages past the cap are still converted and returned, just not remembered, so the
        // search above stays short whatever the text holds.
        if (m_languages.size() < 32)
            m_languages.emplace_back(name, text);
        return text;
    }

    // With no container open, a document that is a single value such as `5` lands in `skip` and is
    // ignored; `m_rootIsObject` stays false and `complete()` refuses it.
    Frame top() const { return m_frames.empty() ? Frame::skip : m_frames.back(); }
    Status& status(Field field) { return m_status[std::size_t(field)]; }

    static bool isTextField(Field f)
    {
        return f == Field::id || f == Field::slug || f == Field::kind || f == Field::ctaUrl
            || f == Field::minVersion || f == Field::maxVersion || f == Field::showPolicy;
    }
    static bool isDateField(Field f)
    {
        return f == Field::startsAt || f == Field::endsAt || f == Field::createdAt;
    }
    static bool isTextsField(Field f)
    {
        return f == Field::title || f == Field::body || f == Field::ctaLabel;
    }
    static bool isListField(Field f)
    {
        return f == Field::platforms || f == Field::roles || f == Field::locales;
    }

    // Null for `id`, `slug`, `kind` and `showPolicy`, which are plain strings in the record.
    // `fieldScalar` handles those four before it dereferences the result.
    std::optional<QString>* textOf(Field f)
    {
        switch (f) {
        case Field::ctaUrl:
            return &m_message.ctaUrl;
        case Field::minVersion:
            return &m_message.minVersion;
        case Field::maxVersion:
            return &m_message.maxVersion;
        default:
            return nullptr;
        }
    }
    // Any field other than the first two falls through to `createdAt`, so callers check
    // `isDateField` first.
    std::optional<DateTime>* dateOf(Field f)
    {
        return f == Field::startsAt ? &m_message.startsAt
            : f == Field::endsAt    ? &m_message.endsAt
                                    : &m_message.createdAt;
    }
    // Falls through to `locales` in the same way, so callers check `isListField` first.
    std::optional<std::vector<QString>>* listOf(Field f)
    {
        return f == Field::platforms ? &m_message.platforms
            : f == Field::roles      ? &m_message.roles
                                     : &m_message.locales;
    }

    void resetRootEntry()
    {
        switch (m_rootKey) {
        case RootKey::source:
            m_stored.source.reset();
            break;
        case RootKey::fetchedAt:
            // The earlier number may stay in `m_stored`: `complete()` refuses the feed while this
            // flag is false.
            m_fetched = false;
            break;
        case RootKey::skew:
            m_stored.skewMs = 0;
            m_skewBad = false;
            break;
        case RootKey::body:
            m_bodyIsObject = false;
            // Replaces the whole feed, so a second `body` inherits no messages, schema or server
            // time from the first.
            m_stored.feed = AppMessageFeed {};
            break;
        case RootKey::other:
            break;
        }
    }
    void resetBodyEntry()
    {
        switch (m_bodyKey) {
        case BodyKey::schema:
            m_stored.feed.schema = 1;
            break;
        case BodyKey::serverTime:
            m_stored.feed.serverTime.reset();
            break;
        case BodyKey::messages:
            m_stored.feed.messages.clear();
            break;
        case BodyKey::other:
            break;
        }
    }
    // A key given again starts over with its default.
    void resetField(Field f)
    {
        if (f == Field::other)
            return;
        // A null that follows the key leaves this status as it is, which is how null comes to mean
        // absent.
        status(f) = Status::absent;
        // Defaults come from a default-built record, so they follow the struct: `show_policy` goes
        // back to "until_dismissed" and `showResults` to true.
        static const AppMessage blank;
        switch (f) {
        case Field::id:
            m_message.id.clear();
            break;
        case Field::slug:
            m_message.slug.clear();
            break;
        case Field::kind:
            m_message.kind.clear();
            break;
        case Field::title:
            m_message.title.reset();
            break;
        case Field::body:
            m_message.body = {};
            break;
        case Field::options:
            m_message.options.reset();
            break;
        case Field::ctaLabel:
            m_message.ctaLabel.reset();
            break;
        case Field::showResults:
            m_message.showResults = blank.showResults;
            break;
        case Field::priority:
            m_message.priority = blank.priority;
            break;
        case Field::showPolicy:
            m_message.showPolicy = blank.showPolicy;
            break;
        case Field::snoozeDays:
            m_message.snoozeDays = blank.snoozeDays;
            break;
        default:
            if (isDateField(f))
                dateOf(f)->reset();
            else if (isListField(f))
                listOf(f)->reset();
            else if (std::optional<QString>* text = textOf(f))
                text->reset();
            break;
        }
    }

    static QString textIn(const Scalar& s) { return QString::fromStdString(*s.text); }

    // Returns true whatever the value is. Faults are noted in the state and the parse goes on, so
    // one bad value does not end the reading of the rest.
    bool scalar(const Scalar& s)
    {
        if (m_skipDepth > 0)
            return true;
        switch (top()) {
        case Frame::root:
            rootScalar(s);
            break;
        case Frame::body:
            bodyScalar(s);
            break;
        case Frame::message:
            fieldScalar(s);
            break;
        case Frame::texts:
            // The last value for a language decides. `{"en": 5, "en": "Hi"}` first marks "en" bad,
            // then sets "Hi" and clears the mark; in the reverse order "en" ends bad and the
            // message is dropped.
            if (s.kind == Scalar::Kind::text) {
                m_texts->set(m_language, textIn(s));
                m_badLanguages.erase(
                    std::remove(m_badLanguages.begin(), m_badLanguages.end(), m_language),
                    m_badLanguages.end());
            } else {
                badLanguage();
            }
            break;
        case Frame::list:
            // One entry that is not text spoils the list and with it the message: `["admin", 3]`
            // is not cut down to "admin".
            if (s.kind == Scalar::Kind::text && m_list)
                m_list->push_back(textIn(s));
            else
                status(m_field) = Status::bad;
            break;
        // An option is an object of texts by language, so a bare value here, null included, makes
        // the field bad.
        case Frame::options:
            status(m_field) = Status::bad;
            break;
        // Single values between the messages are passed over and cost nothing.
        case Frame::messages:
        case Frame::skip:
            break;
        }
        return true;
    }

    void rootScalar(const Scalar& s)
    {
        switch (m_rootKey) {
        case RootKey::source:
            if (s.kind == Scalar::Kind::text)
                m_stored.source = textIn(s);
            break;
        case RootKey::fetchedAt:
            // A float such as 1.5 is not taken, which leaves `m_fetched` false from the key's
            // reset and the feed incomplete.
            if (s.kind == Scalar::Kind::integer) {
                try {
                    m_stored.fetchedAtMs = readInt(s.number, "fetched_at_ms");
                    m_fetched = true;
                } catch (...) {
                    m_fetched = false;
                }
            }
            break;
        case RootKey::skew:
            // Two outcomes differ here: a skew that is not an integer is ignored and stays 0,
            // while an integer that `readInt` rejects refuses the feed. `storedFeedOf` draws the
            // same line.
            if (s.kind == Scalar::Kind::integer) {
                try {
                    m_stored.skewMs = readInt(s.number, "skew_ms");
                } catch (...) {
                    m_skewBad = true;
                }
            }
            break;
        case RootKey::body:
        case RootKey::other:
            break;
        }
    }

    // A value that cannot be used leaves what the key's reset put there, schema 1 or no server
    // time, and the feed is still kept.
    void bodyScalar(const Scalar& s)
    {
        if (m_bodyKey == BodyKey::schema && s.kind == Scalar::Kind::integer) {
            try {
                m_stored.feed.schema = readInt(s.number, "schema");
            } catch (const FormatError&) {
            }
        } else if (m_bodyKey == BodyKey::serverTime && s.kind == Scalar::Kind::text) {
            m_stored.feed.serverTime = DateTime::tryParse(textIn(s));
        }
    }

    void fieldScalar(const Scalar& s)
    {
        const Field f = m_field;
        // Null returns before the status is touched, so `"priority": null` keeps the default 0 and
        // the message, whereas `"priority": "5"` drops the message.
        if (f == Field::other || s.kind == Scalar::Kind::null)
            return;
        Status& st = status(f);
        // Bad until proven good: each early return below, and a failed conversion, then needs no
        // marking of its own.
        st = Status::bad;
        if (isTextField(f)) {
            if (s.kind != Scalar::Kind::text)
                return;
            if (f == Field::id)
                m_message.id = textIn(s);
            else if (f == Field::slug)
                m_message.slug = textIn(s);
            else if (f == Field::kind)
                m_message.kind = textIn(s);
            else if (f == Field::showPolicy)
                m_message.showPolicy = textIn(s);
            else
                *textOf(f) = textIn(s);
            st = Status::ok;
        } else if (isDateField(f)) {
            if (s.kind != Scalar::Kind::text)
                return;
            if (const auto parsed = DateTime::tryParse(textIn(s))) {
                *dateOf(f) = parsed;
                st = Status::ok;
            }
        } else if (f == Field::priority || f == Field::snoozeDays) {
            // Floats are passed to `readInt` as well, unlike the root's `fetched_at_ms` and
            // `skew_ms`, which must be integers.
            if (!s.isNumber())
                return;
            try {
                const int64_t value
                    = readInt(s.number, f == Field::priority ? "priority" : "snooze_days");
                (f == Field::priority ? m_message.priority : m_message.snoozeDays) = value;
                st = Status::ok;
            } catch (const FormatError&) {
            }
        } else if (f == Field::showResults) {
            if (s.kind != Scalar::Kind::boolean)
                return;
            m_message.showResults = s.flag;
            st = Status::ok;
        }
        // Text maps and lists given as a single value stay bad.
    }

    // Notes the language rather than marking the field bad at once, since the field's status could
    // not be healed by a later text. `close()` makes the decision when the texts object ends.
    void badLanguage()
    {
        // The language keeps its place; a later text for it makes it good again.
        if (!m_texts->find(m_language))
            m_texts->set(m_language, QString());
        if (std::find(m_badLanguages.begin(), m_badLanguages.end(), m_language)
            == m_badLanguages.end())
            m_badLanguages.push_back(m_language);
    }

    bool open(bool object)
    {
        // Skipped containers count too, as the check comes before the skipping. The 513th level
        // returns false, which ends the parse as failed.
        if (++m_depth > kMaxDepth) {
            m_broken = true;
            return false;
        }
        // Within a skipped value just the nesting is counted. For an unread `"x": {"a": [1]}` the
        // count goes 1, 2, 1, 0, and reading resumes after it.
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        // Returning false for an array at the root ends the parse at its first bracket, as no feed
        // can come from it.
        if (m_frames.empty()) {
            m_rootIsObject = object;
            m_frames.push_back(object ? Frame::root : Frame::skip);
            return object;
        }
        switch (top()) {
        case Frame::root:
            if (m_rootKey == RootKey::body && object) {
                m_bodyIsObject = true;
                m_bodyKey = BodyKey::other;
                m_frames.push_back(Frame::body);
                return true;
            }
            break;
        case Frame::body:
            if (m_bodyKey == BodyKey::messages && !object) {
                m_frames.push_back(Frame::messages);
                return true;
            }
            break;
        case Frame::messages:
            if (object) {
                // A fresh record and statuses for each message: the previous one was either moved
                // into the feed or rejected with some of its fields already filled.
                m_message = AppMessage {};
                m_status.fill(Status::absent);
                m_field = Field::other;
                m_frames.push_back(Frame::message);
                return true;
            }
            break;
        case Frame::message:
            if (openField(object))
                return true;
            break;
        case Frame::options:
            if (object) {
                m_message.options->emplace_back();
                // The pointer into the vector holds until the next `emplace_back`, and by then
                // this texts object has been closed and `m_texts` is null again.
                openTexts(&m_message.options->back());
                return true;
            }
            status(m_field) = Status::bad;
            break;
        case Frame::texts:
            badLanguage();
            break;
        case Frame::list:
            status(m_field) = Status::bad;
            break;
        case Frame::skip:
            break;
        }
        // Reached by each container that is not read. No frame is pushed for it, so `close()` must
        // see a count above zero and leave the frames alone.
        m_skipDepth = 1;
        return true;
    }

    // False tells `open()` to skip the contents. By then the field is marked bad, unless its key
    // is one that is not read, which does the message no harm.
    bool openField(bool object)
    {
        const Field f = m_field;
        if (f == Field::other)
            return false;
        status(f) = Status::bad;
        if (object && isTextsField(f)) {
            LocalisedTexts* texts = &m_message.body;
            if (f == Field::title)
                texts = &m_message.title.emplace();
            else if (f == Field::ctaLabel)
                texts = &m_message.ctaLabel.emplace();
            *texts = {};
            // Provisional: a bad text or element inside can still turn the field bad before the
            // message ends.
            status(f) = Status::ok;
            openTexts(texts);
            return true;
        }
        if (!object && isListField(f)) {
            // `"roles": []` leaves a present but empty list, which differs from the absent list a
            // missing or null key gives.
            m_list = &listOf(f)->emplace();
            status(f) = Status::ok;
            m_frames.push_back(Frame::list);
            return true;
        }
        if (!object && f == Field::options) {
            m_message.options.emplace();
            status(f) = Status::ok;
            m_frames.push_back(Frame::options);
            return true;
        }
        return false;
    }

    // `texts` must point into `m_message`, which stays in place until `finishMessage`. Clearing
    // the bad languages keeps one option's faults from being charged to the next.
    void openTexts(LocalisedTexts* texts)
    {
        m_texts = texts;
        m_badLanguages.clear();
        m_frames.push_back(Frame::texts);
    }

    bool close()
    {
        --m_depth;
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        const Frame closing = top();
        m_frames.pop_back();
        switch (closing) {
        case Frame::texts:
            // `m_field` still names the field that holds these texts, because language keys change
            // `m_language` alone. For a text inside the options it is `options`, so one bad option
            // drops the message.
            if (!m_badLanguages.empty())
                status(m_field) = Status::bad;
            m_texts = nullptr;
            break;
        case Frame::list:
            m_list = nullptr;
            break;
        // The frame is already popped here, so the next element of the list meets
        // `Frame::messages` again.
        case Frame::message:
            finishMessage();
            break;
        default:
            break;
        }
        return true;
    }

    // Other fields may be absent, but these four must have been given. Only the type was judged,
    // so an empty `id` or a `body` of `{}` passes.
    void finishMessage()
    {
        for (const Status s : m_status)
            if (s == Status::bad)
                return;
        for (const Field required : { Field::id, Field::slug, Field::kind, Field::body })
            if (status(required) != Status::ok)
                return;
        m_stored.feed.messages.push_back(std::move(m_message));
    }

    static constexpr int kMaxDepth = 512;

    StoredFeed m_stored;
    bool m_rootIsObject = false;
    bool m_fetched = false;
    bool m_bodyIsObject = false;
    bool m_broken = false;
    bool m_skewBad = false;
    int m_depth = 0;
    // Open containers of the value being skipped, itself included; 0 while reading. Together with
    // the size of `m_frames` it makes up `m_depth`.
    int m_skipDepth = 0;
    std::vector<Frame> m_frames;
    RootKey m_rootKey = RootKey::other;
    BodyKey m_bodyKey = BodyKey::other;
    Field m_field = Field::other;
    AppMessage m_message;
    std::array<Status, kFields + 1> m_status {}; // the last for keys not read
    // Points into `m_message` without owning anything, and is set just while a texts object is
    // open.
    LocalisedTexts* m_texts = nullptr;
    std::vector<QString>* m_list = nullptr;
    QString m_language;
    std::vector<QString> m_badLanguages;
    std::vector<std::pair<std::string, QString>> m_languages;
};

// The stored marks read straight into their records, as `storedMarksOf` reads their document:
// the marks are read at every start, a hundred or more of them, and a document of an ordered
// map finds each key by going through the ones before it. A key given twice counts once, in its
// first place, with its last value; an entry whose last value is not a good mark is skipped.
class StoredMarksReader : public SaxTypes {
public:
    // The conditions are checked at the end because keys may come in any order: `marks` may be
    // read in full before `v` shows whether its form is known.
    AppMessageMarks take()
    {
        AppMessageMarks marks;
        if (!m_rootIsObject || !m_versionKnown || !m_marksIsObject)
            return marks;
        marks.reserve(m_entries.size());
        for (auto& [id, mark] : m_entries)
            if (mark)
                marks.set(id, *mark);
        return marks;
    }

    // Null counts as absent and leaves the mark good, while a bool, text or container in a read
    // field makes the whole mark bad.
    bool null() { return scalar(Value::null, 0); }
    bool boolean(bool) { return scalar(Value::other, 0); }
    bool number_integer(number_integer_t value) { return number(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return number(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return number(Json(value)); }
    bool string(string_t&) { return scalar(Value::other, 0); }
    bool binary(binary_t&) { return scalar(Value::other, 0); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name)
    {
        // Position is told by depth instead of a stack of frames: 1 holds the root's keys, 2 the
        // mark ids, 3 the fields of one mark. Deeper keys are ignored.
        switch (m_depth) {
        case 1:
            m_rootKey = name == "marks"sv ? RootKey::marks
                : name == "v"sv           ? RootKey::version
                                          : RootKey::other;
            if (m_rootKey == RootKey::marks) {
                m_marksIsObject = false;
                m_entries.clear();
                m_places.clear();
            } else if (m_rootKey == RootKey::version) {
                m_versionKnown = false;
            }
            break;
        case 2:
            // Depth alone is not enough, since another root entry may hold objects too: the "a" in
            // `"x": {"a": {}}` also comes at depth 2.
            if (m_inMarks)
                m_entry = entryOf(toQString(name));
            break;
        case 3:
            if (m_inEntry) {
                m_field = fieldOf(name);
                // Back to null, so that a field given twice is judged by its last value alone.
                if (m_field < kFields)
                    m_fields[m_field] = {};
            }
            break;
        default:
            break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return false;
    }

private:
    enum class RootKey { marks, version, other };
    enum class Value { null, number, other };
    struct Field {
        Value value = Value::null; // absent reads as null
        int64_t number = 0;
    };
    static constexpr std::size_t kFields = 7;
    static constexpr int kMaxDepth = 512;

    static std::size_t fieldOf(const std::string& name)
    {
        // The index found here is the slot in `m_fields`. `fieldName` and `markOf` rely on the
        // same order, so all three must change together.
        static constexpr std::array<std::string_view, kFields> names = { "shown", "dismissed_at_ms",
            "answered_at_ms", "option", "snoozed_until_ms", "snooze_count", "touched_ms" };
        for (std::size_t i = 0; i < names.size(); ++i)
            if (std::string_view(name) == names[i])
                return i;
        return kFields;
    }
    static const char* fieldName(std::size_t field)
    {
        static constexpr std::array<const char*, kFields> names = { "shown", "dismissed_at_ms",
            "answered_at_ms", "option", "snoozed_until_ms", "snooze_count", "touched_ms" };
        return names[field];
    }

    // The place of the entry of that id, the first given.
    std::size_t entryOf(QString id)
    {
        // `try_emplace` leaves a known id's place as it was. For ids a, b, a the places are 0, 1,
        // 0: the second a loses its earlier mark but stays ahead of b.
        const auto [at, added] = m_places.try_emplace(id, m_entries.size());
        if (added)
            m_entries.emplace_back(std::move(id), std::nullopt);
        else
            m_entries[at->second].second.reset();
        return at->second;
    }

    bool number(const Json& value)
    {
        if (m_depth == 1 && m_rootKey == RootKey::version) {
            // Compared as a double, so 1 and 1.0 are both accepted, as in `storedMarksOf`.
            m_versionKnown = value.get<double>() == 1.0;
            return true;
        }
        // Numbers under keys that are not read skip `readInt`, so one it would reject does not
        // cost the mark.
        if (m_depth != 3 || !m_inEntry || m_field >= kFields)
            return scalar(Value::number, 0);
        try {
            return scalar(Value::number, readInt(value, fieldName(m_field)));
        } catch (...) {
            // Stored as `other`, which makes `markOf` reject the entry; the parse itself goes on.
            return scalar(Value::other, 0);
        }
    }

    bool scalar(Value value, int64_t number)
    {
        if (m_depth == 1 && m_rootKey == RootKey::version) {
            m_versionKnown = false;
        } else if (m_depth == 3 && m_inEntry && m_field < kFields) {
            m_fields[m_field] = { value, number };
        }
        // A mark given as a single value is no mark.
        return true;
    }

    bool open(bool object)
    {
        // No flag is needed here: false makes `sax_parse` fail, and `decodeStoredMarks` then
        // returns no marks at all.
        if (++m_depth > kMaxDepth)
            return false;
        if (m_depth == 1) {
            m_rootIsObject = object;
        } else if (m_depth == 2 && m_rootIsObject && m_rootKey == RootKey::marks) {
            m_marksIsObject = object;
            m_inMarks = object;
        } else if (m_depth == 2 && m_rootKey == RootKey::version) {
            m_versionKnown = false;
        } else if (m_depth == 3 && m_inMarks && object) {
            // `"a": []` does not get here, so that id keeps its empty place and `take()` passes
            // over it.
            m_inEntry = true;
            // Clears the values of the mark read before; otherwise a field missing from this one
            // would take over its neighbour's number.
            m_fields.fill({});
            m_field = kFields;
        } else if (m_depth == 4 && m_inEntry && m_field < kFields) {
            // An object or array where a number belongs. Its contents lie at depth 4 or deeper and
            // change nothing more.
            m_fields[m_field] = { Value::other, 0 };
        }
        return true;
    }

    bool close()
    {
        // Tested before the depth is lowered, since the closing container still counts: 3 is the
        // end of a mark, 2 the end of the marks.
        if (m_depth == 3 && m_inEntry) {
            m_inEntry = false;
            m_entries[m_entry].second = markOf();
        } else if (m_depth == 2) {
            m_inMarks = false;
        }
        --m_depth;
        return true;
    }

    // `{"shown": 2, "option": null}` gives shown 2, no option and 0 for the other counts;
    // `{"shown": 2, "option": "1"}` gives no mark.
    std::optional<AppMessageMark> markOf() const
    {
        for (const Field& f : m_fields)
            if (f.value == Value::other)
                return std::nullopt;
        const auto optional = [this](std::size_t i) {
            return m_fields[i].value == Value::number ? std::optional<int64_t>(m_fields[i].number)
                                                      : std::nullopt;
        };
        AppMessageMark mark;
        mark.shown = optional(0).value_or(0);
        mark.dismissedAtMs = optional(1);
        mark.answeredAtMs = optional(2);
        mark.option = optional(3);
        mark.snoozedUntilMs = optional(4);
        mark.snoozeCount = optional(5).value_or(0);
        mark.touchedMs = optional(6).value_or(0);
        return mark;
    }

    int m_depth = 0;
    bool m_rootIsObject = false;
    bool m_versionKnown = false;
    bool m_marksIsObject = false;
    bool m_inMarks = false;
    bool m_inEntry = false;
    RootKey m_rootKey = RootKey::other;
    // An index, not a pointer, because `m_entries` may move its elements as it grows.
    std::size_t m_entry = 0;
    std::size_t m_field = kFields;
    std::array<Field, kFields> m_fields {};
    // In order of first appearance. An entry without a mark holds the place of an id whose last
    // value was not a good one.
    std::vector<std::pair<QString, std::optional<AppMessageMark>>> m_entries;
    std::unordered_map<QString, std::size_t> m_places;
};

} // namespace

AppMessageMarks decodeStoredMarks(const QString& text)
{
    if (text.isEmpty())
        return {};
    const std::string utf8 = text.toStdString();
    StoredMarksReader reader;
    // On failure the marks read so far are discarded, so text cut off in the middle gives none
    // rather than a part of them.
    if (!Json::sax_parse(utf8, &reader))
        return {};
    return reader.take();
}

AppMessageMarks storedMarksOf(const Json& root)
{
    AppMessageMarks marks;
    if (!root.is_object())
        return marks;
    const auto v = root.find("v");
    const auto entries = root.find("marks");
    // The version must be present and equal to 1. Anything else gives no marks, even if the
    // entries themselves could be read.
    if (v == root.end() || !v->is_number() || v->get<double>() != 1.0 || entries == root.end()
        || !entries->is_object())
        return marks;
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        if (!it.value().is_object())
            continue;
        try {
            marks.set(toQString(it.key()), AppMessageMark::fromJson(it.value()));
        } catch (...) {
            // One bad entry never hides the others.
        }
    }
    return marks;
}

QString encodeStoredMarks(const AppMessageMarks& marks)
{
    Json entries = Json::object();
    for (const auto& [id, mark] : marks)
        entries[id.toStdString()] = mark.toJson();
    Json root = Json::object();
    root["marks"] = std::move(entries);
    // Both marks readers demand this number. Raising it here alone would make each of them return
    // no marks for newly written text.
    root["v"] = 1;
    return QString::fromStdString(dumpJson(root));
}

std::optional<StoredFeed> decodeStoredFeed(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::string utf8 = text.toStdString();
    StoredFeedReader reader;
    // Both checks are needed: the first covers text that breaks off or nests too deeply, the
    // second sound JSON that lacks a required entry.
    if (!Json::sax_parse(utf8, &reader) || !reader.complete())
        return std::nullopt;
    return reader.take();
}

std::optional<StoredFeed> storedFeedOf(const Json& root)
{
    if (!root.is_object())
        return std::nullopt;
    const auto fetched = root.find("fetched_at_ms");
    const auto body = root.find("body");
    // The fetch time and the body are the two required entries; source and skew may be missing.
    if (fetched == root.end() || !isInteger(*fetched) || body == root.end() || !body->is_object())
        return std::nullopt;
    StoredFeed stored;
    try {
        stored.fetchedAtMs = readInt(*fetched, "fetched_at_ms");
        if (const auto skew = root.find("skew_ms"); skew != root.end() && isInteger(*skew))
            stored.skewMs = readInt(*skew, "skew_ms");
    } catch (...) {
        // Reached when `readInt` rejects either number, so a bad integer skew refuses the feed
        // here as `m_skewBad` does in the reader.
        return std::nullopt;
    }
    if (const auto source = root.find("source"); source != root.end() && source->is_string())
        stored.source = toQString(source->get<std::string>());
    // Bad messages inside the body are skipped by this call, so they do not turn the result into
    // none.
    stored.feed = parseAppMessageFeed(*body);
    return stored;
}

} // namespace velmora
