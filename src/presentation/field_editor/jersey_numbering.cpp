/*
 * Hands out jersey numbers per team colour from two maps, one holding the number to try next and
 * the other the numbers taken, kept as text. Picking a number moves the counter on but does not
 * reserve it, so the caller has to mark it used once the player is added. Both maps are written
 * into a play's metadata and read back from there. A play with neither key has its counters worked
 * out from the players it holds.
 */
#include "presentation/field_editor/jersey_numbering.h"

#include "core/platform_errors.h"

namespace velmora {

namespace {

std::optional<int64_t> integerText(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

QString jsonText(const Json& value)
{
    // A string is taken without its quotes and other values as JSON text, so 7 and "7" count as
    // the same number.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(dumpJson(value));
}

} // namespace

QString JerseyNumbering::nextNumber(int64_t color)
{
    // Both entries must exist before the find results below are dereferenced.
    if (!m_used.contains(color))
        m_used.set(color, {});
    if (!m_next.contains(color))
        m_next.set(color, 1);
    const OrderedSet<QString>& used = *m_used.find(color);
    int64_t n = *m_next.find(color);
    int64_t candidate = n;
    bool found = false;
    // From a counter within 1 to 99, the 99 tries visit each number once. With the counter at 98
    // and 98 and 99 used, the loop tries both, wraps and returns 1 if that is free.
    for (int tries = 0; tries < highestNumber; ++tries) {
        candidate = n;
        ++n;
        if (!used.contains(QString::number(candidate))) {
            found = true;
            break;
        }
        if (n > highestNumber)
            n = 1;
    }
    if (!found) {
        // Every number of 1 to 99 is taken: never repeat one, go on above 99.
        candidate = highestNumber + 1;
        // This search restarts at 100 on each call, so repeated calls give the same number until
        // markUsed records it.
        while (used.contains(QString::number(candidate)))
            ++candidate;
        n = 1;
    }
    m_next.set(color, n > highestNumber ? 1 : n);
    return QString::number(candidate);
}

// Numbers are compared as text, so marking "07" does not stop nextNumber from giving 7. The
// counter stays where it is.
void JerseyNumbering::markUsed(int64_t color, const QString& number)
{
    OrderedSet<QString> used = m_used.valueOr(color, {});
    used.insert(number);
    m_used.set(color, std::move(used));
}

Json JerseyNumbering::savedInto(const Json& metadata) const
{
    Json copy = metadata.is_object() ? metadata : Json::object();
    // An empty map writes nothing, so a key already in the metadata stays in the copy as it was.
    if (!m_next.isEmpty()) {
        Json next = Json::object();
        for (const auto& [color, number] : m_next)
            next[std::to_string(color)] = number;
        copy["nextJerseyNumberByColor"] = std::move(next);
    }
    if (!m_used.isEmpty()) {
        Json used = Json::object();
        for (const auto& [color, numbers] : m_used) {
            Json list = Json::array();
            for (const QString& number : numbers)
                list.push_back(number.toStdString());
            used[std::to_string(color)] = std::move(list);
        }
        copy["usedJerseyNumbersByColor"] = std::move(used);
    }
    return copy;
}

void JerseyNumbering::clear()
{
    m_next.clear();
    m_used.clear();
}

void JerseyNumbering::restoreFrom(const Json& play)
{
    try {
        const Json* metadata = nullptr;
        if (play.is_object() && play.contains("metadata") && play["metadata"].is_object())
            metadata = &play["metadata"];
        const bool hasNext = metadata && metadata->contains("nextJerseyNumberByColor");
        const bool hasUsed = metadata && metadata->contains("usedJerseyNumbersByColor");
        // One key is enough to skip the rebuild, even when its value turns out not to be a map.
        if (!hasNext && !hasUsed) {
            rebuildFromObjects(play);
            return;
        }
        // A key whose value is no map is passed over: the other key still counts.
        if (hasNext && (*metadata)["nextJerseyNumberByColor"].is_object()) {
            OrderedMap<int64_t, int64_t> next;
            for (const auto& [key, value] : (*metadata)["nextJerseyNumberByColor"].items()) {
                const auto color = integerText(QString::fromStdString(key));
                if (!color)
                    throw FormatError(QStringLiteral("Bad jersey colour key"));
                next.set(*color, readInt(value, "nextJerseyNumberByColor"));
            }
            m_next = std::move(next);
        }
        if (hasUsed && (*metadata)["usedJerseyNumbersByColor"].is_object()) {
            OrderedMap<int64_t, OrderedSet<QString>> used;
            for (const auto& [key, value] : (*metadata)["usedJerseyNumbersByColor"].items()) {
                const auto color = integerText(QString::fromStdString(key));
                if (!color || !value.is_array())
                    throw FormatError(QStringLiteral("Bad jersey number list"));
                OrderedSet<QString> numbers;
                for (const Json& number : value)
                    numbers.insert(jsonText(number));
                used.set(*color, std::move(numbers));
            }
            m_used = std::move(used);
        }
    } catch (...) {
        // A bad used list also discards the next numbers restored just before it. Numbering then
        // starts again at 1 for each colour.
        clear();
    }
}

namespace {

// A player's team colour: its integer "teamColor", or, for players the editor made (which keep the
// colour in their state and name their team "team_" and the colour's ARGB in decimal), the
// colour read from "teamId".
std::optional<int64_t> teamColourOf(const Json& properties)
{
    // A "teamColor" that is present but not an integer gives no colour; "teamId" is not tried.
    if (properties.contains("teamColor")) {
        if (properties["teamColor"].is_number_integer())
            return properties["teamColor"].get<int64_t>();
        return std::nullopt;
    }
    const Json teamId = properties.value("teamId", Json());
    if (!teamId.is_string())
        return std::nullopt;
    const QString text = jsonText(teamId);
    if (!text.startsWith(QStringLiteral("team_")))
        return std::nullopt;
    bool ok = false;
    const qlonglong colour = text.mid(5).toLongLong(&ok);
    // Comparing with the reprinted number admits just the plain decimal form: "team_4294198070"
    // gives 0xFFF44336, while "team_007" is refused because 7 prints as "7".
    if (!ok || colour < 0 || colour > 0xFFFFFFFFLL || text.mid(5) != QString::number(colour))
        return std::nullopt;
    return int64_t(colour);
}

} // namespace

void JerseyNumbering::rebuildFromObjects(const Json& play)
{
    clear();
    if (!play.is_object() || !play.contains("objects") || !play["objects"].is_object())
        return;
    for (const auto& [id, object] : play["objects"].items()) {
        (void)id;
        if (!object.is_object() || object.value("type", Json()) != "player")
            continue;
        const Json properties = object.value("properties", Json());
        if (!properties.is_object() || !properties.contains("jerseyNumber"))
            continue;
        const std::optional<int64_t> color = teamColourOf(properties);
        if (!color)
            continue;
        const QString number = jsonText(properties["jerseyNumber"]);
        markUsed(*color, number);
        // The counter ends one past the highest number: players 4, 9 and 2 move it to 5, then 10,
        // and leave it there. Text that is no integer is marked used without moving it.
        if (const auto m = integerText(number); m && *m >= m_next.valueOr(*color, 1))
            m_next.set(*color, *m + 1);
    }
}

} // namespace velmora
