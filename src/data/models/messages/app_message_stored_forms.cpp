#include "data/models/messages/app_message_stored_forms.h"

#include "core/json.h"

namespace velmora {

namespace {

bool isInteger(const Json& value)
{
    return value.is_number_integer() || value.is_number_unsigned();
}

} // namespace

AppMessageMarks decodeStoredMarks(const QString& text)
{
    AppMessageMarks marks;
    if (text.isEmpty())
        return marks;
    Json root;
    try {
        root = parseJson(text.toStdString());
    } catch (...) {
        return marks;
    }
    if (!root.is_object())
        return marks;
    const auto v = root.find("v");
    const auto entries = root.find("marks");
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
    root["v"] = 1;
    return QString::fromStdString(dumpJson(root));
}

std::optional<StoredFeed> decodeStoredFeed(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    Json root;
    try {
        root = parseJson(text.toStdString());
    } catch (...) {
        return std::nullopt;
    }
    if (!root.is_object())
        return std::nullopt;
    const auto fetched = root.find("fetched_at_ms");
    const auto body = root.find("body");
    if (fetched == root.end() || !isInteger(*fetched) || body == root.end() || !body->is_object())
        return std::nullopt;
    StoredFeed stored;
    try {
        stored.fetchedAtMs = readInt(*fetched, "fetched_at_ms");
        if (const auto skew = root.find("skew_ms"); skew != root.end() && isInteger(*skew))
            stored.skewMs = readInt(*skew, "skew_ms");
    } catch (...) {
        return std::nullopt;
    }
    if (const auto source = root.find("source"); source != root.end() && source->is_string())
        stored.source = toQString(source->get<std::string>());
    stored.feed = parseAppMessageFeed(*body);
    return stored;
}

} // namespace velmora
