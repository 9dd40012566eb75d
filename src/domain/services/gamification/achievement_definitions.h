#pragma once

#include "activities/core/icon_glyph.h"

#include "data/models/enum_names.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The fixed table of achievements a team player earns while studying the team's plays and
// plans. An id's name ("strategist25") is how the achievement is stored and compared
// everywhere outside this table.
namespace velmora::gamification {

enum class AchievementId {
    firstSteps,
    teamPlayer,
    strategist5,
    strategist25,
    strategist50,
    completionist10,
    completionist25,
    studious1h,
    studious5h,
    studious10h,
    noteTaker5,
    noteTaker20,
    practitioner5,
    practitioner20,
    practitioner50,
    planStudent1,
    planStudent5,
    planStudent20,
    playmaker10,
    playmaker50,
    playmaker200,
    bookmarker10,
    bookmarker50,
    quickLearner,
    slowMotionPro,
};

} // namespace velmora::gamification

template<> struct velmora::EnumInfo<velmora::gamification::AchievementId> {
    static constexpr const char* typeName = "AchievementId";
    static constexpr std::array<const char*, 25> names
        = { "firstSteps", "teamPlayer", "strategist5", "strategist25", "strategist50",
              "completionist10", "completionist25", "studious1h", "studious5h", "studious10h",
              "noteTaker5", "noteTaker20", "practitioner5", "practitioner20", "practitioner50",
              "planStudent1", "planStudent5", "planStudent20", "playmaker10", "playmaker50",
              "playmaker200", "bookmarker10", "bookmarker50", "quickLearner", "slowMotionPro" };
};

namespace velmora::gamification {

// One row of the catalogue. Its texts are looked up in the current language at every call.
class AchievementDefinition {
public:
    struct Fields {
        AchievementId id = AchievementId::firstSteps;
        const char* nameKey = "";
        const char* descriptionKey = "";
        IconGlyph icon {};
        int64_t points = 0;
        int64_t target = 0;
        QString counterKey {};
        bool isActive = true;
        int64_t displayDivisor = 1; // never 0
        std::optional<QString> displayUnit {};
    };

    explicit AchievementDefinition(Fields fields)
        : m(std::move(fields))
    {
    }

    AchievementId id() const { return m.id; }
    // The id's name, as stored ("firstSteps").
    QString idName() const { return enumName(m.id); }
    QString name() const;
    QString description() const;
    const char* nameKey() const { return m.nameKey; }
    const char* descriptionKey() const { return m.descriptionKey; }
    const IconGlyph& icon() const { return m.icon; }
    int64_t points() const { return m.points; }
    int64_t target() const { return m.target; }
    const QString& counterKey() const { return m.counterKey; }
    bool isActive() const { return m.isActive; }
    int64_t displayDivisor() const { return m.displayDivisor; }
    const std::optional<QString>& displayUnit() const { return m.displayUnit; }

    // The value divided by the display divisor (toward zero), the unit written right after it.
    QString formatValue(int64_t value) const;

    // Rows compare by id and by what is awarded for it.
    friend bool operator==(const AchievementDefinition& a, const AchievementDefinition& b)
    {
        return a.m.id == b.m.id && a.m.points == b.m.points && a.m.target == b.m.target
            && a.m.isActive == b.m.isActive;
    }

private:
    Fields m;
};

// All 25 rows in table order; built at first use, never changed.
const std::vector<AchievementDefinition>& achievementDefinitions();
// A new list at every call: the active rows in table order.
std::vector<AchievementDefinition> activeAchievementDefinitions();
// The row whose id's name is exactly `id` (letter case included), inactive rows too.
std::optional<AchievementDefinition> getAchievementDefByStringId(const QString& id);

} // namespace velmora::gamification
