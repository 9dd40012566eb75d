/*
 * Turns the JSON of a coaching card into typed values and back, refusing malformed input with
 * FormatError. SheetFacts::fromJson hands each sub-object to that type's own fromJson, while
 * SheetText::fromJson reads the strings of one language; both rely on the helpers at the top for
 * member lookup and lists. Writing runs down the same tree through the toJson methods, and hash()
 * and toString() work on that JSON instead of on the fields. ContentSheet::variants() then pairs
 * the two halves by position.
 */
#include "data/models/defaults/content_sheet.h"

#include "core/platform_errors.h"

#include <QHash>

namespace velmora {

namespace {

// Both checks come before the lookup because operator[] on a const JSON object has no defined
// result for an absent key. A null value counts as present and is passed on for the caller to
// judge. The reference points into `json`, which must outlive it.
const Json& sheetMember(const Json& json, const char* key)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("Expected an object"));
    if (!json.contains(key))
        throw FormatError(QStringLiteral("Missing required key \"%1\"").arg(QLatin1String(key)));
    return json[key];
}

// Null fails too: {"space": null} gives the not-an-object message, and leaving the key out gives
// the missing-key one.
const Json& object(const Json& json, const char* key)
{
    const Json& value = sheetMember(json, key);
    if (!value.is_object())
        throw FormatError(QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)));
    return value;
}

// A list member; absent or null reads as empty.
const Json& listOr(const Json& json, const char* key)
{
    // Static because a reference is returned; a local array would be gone by the time the caller
    // iterates over it.
    static const Json empty = Json::array();
    if (!json.contains(key) || json[key].is_null())
        return empty;
    if (!json[key].is_array())
        throw FormatError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    return json[key];
}

// A JSON string of the enumeration: unknown ones read as `fallback`, or fail without one.
template<typename E> E decode(const Json& value, const char* what, std::optional<E> fallback)
{
    // A value that is not a string fails here whatever the fallback, which covers only strings
    // outside the enumeration. With EquipmentId::unknown as fallback, "drone" reads as unknown;
    // "gym" among the contexts has no fallback and throws Unknown contexts "gym".
    const QString name = readString(value, what);
    if (const std::optional<E> known = enumFromName<E>(name))
        return *known;
    if (fallback)
        return *fallback;
    throw FormatError(QStringLiteral("Unknown %1 \"%2\"").arg(QLatin1String(what), name));
}

// Order, duplicates and length survive: ["balls", "drone", "balls"] becomes balls, unknown, balls.
// E must be named at the call when the fallback is std::nullopt, since it cannot be deduced from
// that.
template<typename E>
std::vector<E> decodeList(const Json& json, const char* key, std::optional<E> fallback)
{
    std::vector<E> out;
    for (const Json& element : listOr(json, key))
        out.push_back(decode<E>(element, key, fallback));
    return out;
}

template<typename E> Json encodeList(const std::vector<E>& values)
{
    // Starts as an array so that an empty list is written as [] and not as null, the value of a
    // default Json.
    Json list = Json::array();
    for (const E value : values)
        list.push_back(enumName(value).toStdString());
    return list;
}

// An unset text becomes an explicit null, so its key stays in the written object.
Json sheetOptionalJson(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json(nullptr);
}

// "Name(key: value, ...)" over a record's JSON form.
QString textForm(const char* name, const Json& json)
{
    QString out = QLatin1String(name) + u'(';
    bool first = true;
    // Strings go in without quotes and everything else as JSON, so {"a": "x", "b": [1]} under the
    // name N reads N(a: x, b: [1]). Nested records therefore keep their JSON look. The result is
    // for reading, not for parsing back.
    for (const auto& [key, value] : json.items()) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += toQString(key) + QStringLiteral(": ")
            + (value.is_string() ? toQString(value.get<std::string>())
                                 : toQString(dumpJson(value)));
    }
    return out + u')';
}

} // namespace

SheetAudience SheetAudience::fromJson(const Json& json)
{
    SheetAudience a;
    a.ages = readString(sheetMember(json, "ages"), "ages");
    a.cycle = readOptionalString(json, "cycle");
    // No fallback: one unrecognised context rejects the whole audience, whereas an absent list is
    // simply empty.
    a.contexts = decodeList<SheetContext>(json, "contexts", std::nullopt);
    return a;
}

Json SheetAudience::toJson() const
{
    // The qualified velmora::toJson is needed because the member toJson hides the free function of
    // the same name inside this class.
    return Json { { "ages", velmora::toJson(ages) }, { "cycle", sheetOptionalJson(cycle) },
        { "contexts", encodeList(contexts) } };
}

SheetPlayers SheetPlayers::fromJson(const Json& json)
{
    SheetPlayers p;
    p.attackers = readInt(sheetMember(json, "attackers"), "attackers");
    p.defenders = readInt(sheetMember(json, "defenders"), "defenders");
    // An absent count and a stored 0 end up the same, and toJson writes 0 for both.
    p.goalkeepers = readOptionalInt(json, "goalkeepers").value_or(0);
    return p;
}

Json SheetPlayers::toJson() const
{
    return Json { { "attackers", attackers }, { "defenders", defenders },
        { "goalkeepers", goalkeepers } };
}

SheetSpace SheetSpace::fromJson(const Json& json)
{
    // Neither dimension is required, so no sheetMember call would catch a wrong shape; this check
    // does.
    if (!json.is_object())
        throw FormatError(QStringLiteral("Expected an object"));
    return { readOptionalDouble(json, "lengthM"), readOptionalDouble(json, "widthM") };
}

Json SheetSpace::toJson() const
{
    return Json { { "lengthM", lengthM ? Json(*lengthM) : Json(nullptr) },
        { "widthM", widthM ? Json(*widthM) : Json(nullptr) } };
}

SheetVariantFact SheetVariantFact::fromJson(const Json& json)
{
    // The elements of "variants" arrive here unchecked. Without this test a bare string such as
    // "space" would skip the kind lookup below, since contains() is false for anything but an
    // object.
    if (!json.is_object())
        throw FormatError(QStringLiteral("Expected an object"));
    SheetVariantFact v;
    // Absent, null and unrecognised kinds all end as unknown; only a kind that is not a string
    // fails.
    if (json.contains("kind") && !json["kind"].is_null())
        v.kind = decode<SheetVariantKind>(json["kind"], "kind", SheetVariantKind::unknown);
    v.harder = readOptionalBool(json, "harder");
    return v;
}

Json SheetVariantFact::toJson() const
{
    return Json { { "kind", enumName(kind).toStdString() },
        { "harder", harder ? Json(*harder) : Json(nullptr) } };
}

SheetFacts SheetFacts::fromJson(const Json& json)
{
    SheetFacts f;
    // This lookup also proves that `json` itself is an object, which the direct json[...] access
    // below depends on.
    f.audience = SheetAudience::fromJson(object(json, "audience"));
    // An absent or null level keeps the default none, but an unrecognised one throws, so a
    // misspelt level cannot pass for none.
    if (json.contains("contactLevel") && !json["contactLevel"].is_null())
        f.contactLevel = decode<ContactLevel>(json["contactLevel"], "contactLevel", std::nullopt);
    f.players = SheetPlayers::fromJson(object(json, "players"));
    f.space = SheetSpace::fromJson(object(json, "space"));
    f.equipment = decodeList<EquipmentId>(json, "equipment", EquipmentId::unknown);
    f.roles = decodeList<SocialRole>(json, "roles", SocialRole::unknown);
    f.durationMin = readOptionalInt(json, "durationMin");
    for (const Json& variant : listOr(json, "variants"))
        f.variants.push_back(SheetVariantFact::fromJson(variant));
    return f;
}

Json SheetFacts::toJson() const
{
    Json variantList = Json::array();
    for (const SheetVariantFact& v : variants)
        variantList.push_back(v.toJson());
    return Json { { "audience", audience.toJson() },
        { "contactLevel", enumName(contactLevel).toStdString() }, { "players", players.toJson() },
        { "space", space.toJson() }, { "equipment", encodeList(equipment) },
        { "roles", encodeList(roles) },
        { "durationMin", durationMin ? Json(*durationMin) : Json(nullptr) },
        { "variants", variantList } };
}

std::size_t SheetFacts::hash() const
{
    // Covers exactly what toJson writes: a field left out there would still count in operator==
    // but not in the hash.
    return deepHash(toJson());
}

QString SheetFacts::toString() const
{
    return textForm("SheetFacts", toJson());
}

SheetText SheetText::fromJson(const Json& json)
{
    SheetText t;
    // Looks up a required text and uses the same key as the label in errors, so a failure names
    // the member at fault.
    const auto text = [&json](const char* key) { return readString(sheetMember(json, key), key); };
    t.objective = text("objective");
    t.setup = text("setup");
    t.procedure = text("procedure");
    t.instructionsAttack = text("instructionsAttack");
    t.instructionsDefense = text("instructionsDefense");
    t.successCriteria = text("successCriteria");
    t.learningPoints = text("learningPoints");
    t.ruleReferenceBody = text("ruleReferenceBody");
    t.ruleReferenceNote = text("ruleReferenceNote");
    t.playersNote = text("playersNote");
    t.spaceNote = text("spaceNote");
    t.audienceLevel = readOptionalString(json, "audienceLevel");
    for (const Json& variant : listOr(json, "variants"))
        t.variants.push_back(readString(variant, "variants"));
    return t;
}

Json SheetText::toJson() const
{
    Json variantList = Json::array();
    for (const QString& v : variants)
        variantList.push_back(velmora::toJson(v));
    return Json { { "objective", velmora::toJson(objective) }, { "setup", velmora::toJson(setup) },
        { "procedure", velmora::toJson(procedure) },
        { "instructionsAttack", velmora::toJson(instructionsAttack) },
        { "instructionsDefense", velmora::toJson(instructionsDefense) },
        { "successCriteria", velmora::toJson(successCriteria) },
        { "learningPoints", velmora::toJson(learningPoints) },
        { "ruleReferenceBody", velmora::toJson(ruleReferenceBody) },
        { "ruleReferenceNote", velmora::toJson(ruleReferenceNote) },
        { "playersNote", velmora::toJson(playersNote) },
        { "spaceNote", velmora::toJson(spaceNote) },
        { "audienceLevel", sheetOptionalJson(audienceLevel) }, { "variants", variantList } };
}

std::size_t SheetText::hash() const
{
    return deepHash(toJson());
}

QString SheetText::toString() const
{
    return textForm("SheetText", toJson());
}

std::vector<SheetVariant> ContentSheet::variants() const
{
    std::vector<SheetVariant> out;
    // Three facts and two texts give two variants; the third fact stays in `facts` but is not
    // returned. Since only the index links them, each language must list its variant texts in the
    // order of the facts.
    const std::size_t n = std::min(facts.variants.size(), text.variants.size());
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({ facts.variants[i].kind, facts.variants[i].harder, text.variants[i] });
    return out;
}

Json ContentSheet::toJson() const
{
    return Json { { "facts", facts.toJson() }, { "text", text.toJson() } };
}

QString ContentSheet::toString() const
{
    return QStringLiteral("ContentSheet(facts: ") + facts.toString() + QStringLiteral(", text: ")
        + text.toString() + u')';
}

} // namespace velmora
