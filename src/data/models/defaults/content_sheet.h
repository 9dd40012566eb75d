/*
 * Defines the coaching card as plain values: facts that hold for every language, texts for one
 * language, and ContentSheet joining the two. The enumerations come with EnumInfo tables of JSON
 * strings, which the decoding and encoding of the facts go through. Each part reads itself with a
 * static fromJson and writes itself with toJson, so a new field needs both as well as its
 * declaration. Equality is memberwise throughout.
 */
#pragma once

#include "core/json.h"
#include "data/models/enum_names.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Has no unknown value, and neither has SheetContext, so a name outside the table is an error when
// read and not a placeholder.
enum class ContactLevel { none, touch, contact, tackle };
enum class SheetContext { school, club };
// The last value, unknown, takes in kinds this build does not recognise, so such a variant still
// loads.
enum class SheetVariantKind {
    space,
    players,
    playersSpace,
    time,
    rules,
    equipment,
    game,
    organisation,
    unknown
};
// Enumerators and the names in EnumInfo<EquipmentId> stand in the same order, so a new item goes
// at the same position in both, and the array size of 16 grows with it.
enum class EquipmentId {
    balls,
    cones,
    bibs,
    goals,
    baskets,
    hoops,
    net,
    whistle,
    stopwatch,
    scoreSheet,
    flagBelts,
    markers,
    mats,
    shields,
    flags,
    unknown
};
enum class SocialRole { referee, assistantReferee, observer, scorer, timekeeper, coach, unknown };

// The enumerations' JSON strings (their names here).
template<> struct EnumInfo<ContactLevel> {
    static constexpr const char* typeName = "ContactLevel";
    static constexpr std::array<const char*, 4> names = { "none", "touch", "contact", "tackle" };
};
template<> struct EnumInfo<SheetContext> {
    static constexpr const char* typeName = "SheetContext";
    static constexpr std::array<const char*, 2> names = { "school", "club" };
};
// Multi-word names are snake_case in JSON: playersSpace, at position 2, is "players_space". Too
// many names for the stated size do not compile, but too few leave null pointers at the end.
template<> struct EnumInfo<SheetVariantKind> {
    static constexpr const char* typeName = "SheetVariantKind";
    static constexpr std::array<const char*, 9> names = { "space", "players", "players_space",
        "time", "rules", "equipment", "game", "organisation", "unknown" };
};
template<> struct EnumInfo<EquipmentId> {
    static constexpr const char* typeName = "EquipmentId";
    static constexpr std::array<const char*, 16> names
        = { "balls", "cones", "bibs", "goals", "baskets", "hoops", "net", "whistle", "stopwatch",
              "score_sheet", "flag_belts", "markers", "mats", "shields", "flags", "unknown" };
};
template<> struct EnumInfo<SocialRole> {
    static constexpr const char* typeName = "SocialRole";
    static constexpr std::array<const char*, 7> names = { "referee", "assistant_referee",
        "observer", "scorer", "timekeeper", "coach", "unknown" };
};

// The readers below throw FormatError for a missing required key or a value of the wrong type.

struct SheetAudience {
    // Kept as free text; a missing "ages" makes the whole audience fail to read.
    QString ages {};
    std::optional<QString> cycle {};
    std::vector<SheetContext> contexts {};
    static SheetAudience fromJson(const Json& json);
    Json toJson() const;
    friend bool operator==(const SheetAudience&, const SheetAudience&) = default;
};

struct SheetPlayers {
    int64_t attackers = 0;
    int64_t defenders = 0;
    // Optional in the JSON, with 0 standing for none given; the other two counts are required.
    int64_t goalkeepers = 0;
    static SheetPlayers fromJson(const Json& json);
    Json toJson() const;
    friend bool operator==(const SheetPlayers&, const SheetPlayers&) = default;
};

struct SheetSpace {
    // Each dimension is independent: a length without a width is valid and is written with
    // "widthM" as null.
    std::optional<double> lengthM {};
    std::optional<double> widthM {};
    static SheetSpace fromJson(const Json& json);
    Json toJson() const;
    friend bool operator==(const SheetSpace&, const SheetSpace&) = default;
};

struct SheetVariantFact {
    SheetVariantKind kind = SheetVariantKind::unknown;
    // True harder, false easier, none neither.
    std::optional<bool> harder {};
    static SheetVariantFact fromJson(const Json& json);
    Json toJson() const;
    friend bool operator==(const SheetVariantFact&, const SheetVariantFact&) = default;
};

// The language-independent facts of one entry.
struct SheetFacts {
    SheetAudience audience {};
    // Also the value for an entry whose JSON gives no level.
    ContactLevel contactLevel = ContactLevel::none;
    SheetPlayers players {};
    SheetSpace space {};
    std::vector<EquipmentId> equipment {};
    std::vector<SocialRole> roles {};
    // Unset differs from 0: unset is written as null, 0 as a number.
    std::optional<int64_t> durationMin {};
    std::vector<SheetVariantFact> variants {};
    static SheetFacts fromJson(const Json& json);
    Json toJson() const;
    std::size_t hash() const;
    // "SheetFacts(audience: ..., ...)".
    QString toString() const;
    // List order counts: balls, cones is not equal to cones, balls.
    friend bool operator==(const SheetFacts&, const SheetFacts&) = default;
};

// One entry's texts in one language; a blank text hides its section.
struct SheetText {
    QString objective {};
    QString setup {};
    QString procedure {};
    QString instructionsAttack {};
    QString instructionsDefense {};
    QString successCriteria {};
    QString learningPoints {};
    QString ruleReferenceBody {};
    QString ruleReferenceNote {};
    QString playersNote {};
    QString spaceNote {};
    std::optional<QString> audienceLevel {};
    // Matched by index to SheetFacts::variants; the lengths may differ.
    std::vector<QString> variants {};
    static SheetText fromJson(const Json& json);
    Json toJson() const;
    std::size_t hash() const;
    QString toString() const;
    friend bool operator==(const SheetText&, const SheetText&) = default;
};

// A joined view that ContentSheet::variants() builds anew on each call: kind and direction from
// the facts, wording from the text. It has no JSON form, and changing one does not alter the
// sheet.
struct SheetVariant {
    SheetVariantKind kind = SheetVariantKind::unknown;
    std::optional<bool> harder {};
    QString text {};
    friend bool operator==(const SheetVariant&, const SheetVariant&) = default;
};

// The coaching card of one built-in entry.
struct ContentSheet {
    SheetFacts facts {};
    SheetText text {};
    // The facts' and the text's variants side by side, as far as the shorter list reaches.
    std::vector<SheetVariant> variants() const;
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const ContentSheet&, const ContentSheet&) = default;
};

} // namespace velmora
