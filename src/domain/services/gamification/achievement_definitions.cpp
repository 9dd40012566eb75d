/*
 * Holds the achievement catalogue and answers lookups on it. A static table of plain rows is
 * converted once into AchievementDefinition objects, and the accessors hand out that shared list,
 * a filtered copy or a single copied row. The definitions keep translation key paths instead of
 * texts, so a change of language needs no rebuild. Targets stay in the unit of their counter, and
 * only formatValue converts them for display.
 */
#include "domain/services/gamification/achievement_definitions.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora::gamification {

namespace {

// A key without a translation yields its own path, so a missing text shows up as the key instead
// of an empty label.
QString currentText(const char* keyPath)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    return value.isNull() ? QString::fromLatin1(keyPath) : value.toText();
}

std::vector<AchievementDefinition> buildCatalogue()
{
    using A = AchievementId;
    // The rows below are filled by position, so a new member here needs a matching value at the
    // same place in every row.
    struct Row {
        A id;
        const char* nameKey;
        const char* descriptionKey;
        const char* iconName;
        char32_t codePoint;
        int64_t points;
        int64_t target;
        const char* counter;
        bool active;
    };
// Expands to two initializers, nameKey and descriptionKey, by joining adjacent literals; the stem
// must therefore be a string literal itself. "strategist2" becomes
// "gamification.achievements.strategist2Name" and "gamification.achievements.strategist2Desc".
// Stems number the tiers, whereas ids carry the target, so strategist25 uses the stem strategist2.
#define VELMORA_ACHIEVEMENT_KEYS(stem)                                                             \
    "gamification.achievements." stem "Name", "gamification.achievements." stem "Desc"
    // Rows sharing a counter are tiers of one total: 25 views satisfy firstSteps, strategist5 and
    // strategist25 together. Each active row names a counter that counterOf in
    // achievement_service.cpp can read. Activating a row whose counter has no branch there would
    // list an achievement that stays at 0 and cannot unlock. Watch time targets are in seconds, so
    // 3600 is one hour.
    static const Row rows[] = {
        { A::firstSteps, VELMORA_ACHIEVEMENT_KEYS("firstSteps"), "play_arrow", 0xe037, 10, 1,
            "totalViews", true },
        { A::teamPlayer, VELMORA_ACHIEVEMENT_KEYS("teamPlayer"), "group", 0xe7ef, 25, 1,
            "totalCompletions", true },
        { A::strategist5, VELMORA_ACHIEVEMENT_KEYS("strategist"), "visibility", 0xe8f4, 25, 5,
            "totalViews", true },
        { A::strategist25, VELMORA_ACHIEVEMENT_KEYS("strategist2"), "visibility", 0xe8f4, 50, 25,
            "totalViews", true },
        { A::strategist50, VELMORA_ACHIEVEMENT_KEYS("strategist3"), "visibility", 0xe8f4, 100, 50,
            "totalViews", true },
        { A::completionist10, VELMORA_ACHIEVEMENT_KEYS("completionist"), "done_all", 0xe877, 50, 10,
            "totalCompletions", true },
        { A::completionist25, VELMORA_ACHIEVEMENT_KEYS("completionist2"), "done_all", 0xe877, 100,
            25, "totalCompletions", true },
        { A::studious1h, VELMORA_ACHIEVEMENT_KEYS("studious"), "schedule", 0xe8b5, 25, 3600,
            "totalWatchTimeSeconds", true },
        { A::studious5h, VELMORA_ACHIEVEMENT_KEYS("studious2"), "schedule", 0xe8b5, 75, 18000,
            "totalWatchTimeSeconds", true },
        { A::studious10h, VELMORA_ACHIEVEMENT_KEYS("studious3"), "schedule", 0xe8b5, 150, 36000,
            "totalWatchTimeSeconds", true },
        { A::noteTaker5, VELMORA_ACHIEVEMENT_KEYS("noteTaker"), "note_add", 0xe89c, 25, 5,
            "notesAdded", false },
        { A::noteTaker20, VELMORA_ACHIEVEMENT_KEYS("noteTaker2"), "note_add", 0xe89c, 75, 20,
            "notesAdded", false },
        { A::practitioner5, VELMORA_ACHIEVEMENT_KEYS("practitioner"), "sports_rugby", 0xea2e, 25, 5,
            "practiceMarks", false },
        { A::practitioner20, VELMORA_ACHIEVEMENT_KEYS("practitioner2"), "sports_rugby", 0xea2e, 75,
            20, "practiceMarks", false },
        { A::practitioner50, VELMORA_ACHIEVEMENT_KEYS("practitioner3"), "sports_rugby", 0xea2e, 200,
            50, "practiceMarks", false },
        { A::planStudent1, VELMORA_ACHIEVEMENT_KEYS("planStudent"), "menu_book", 0xea19, 20, 1,
            "plansCompleted", true },
        { A::planStudent5, VELMORA_ACHIEVEMENT_KEYS("planStudent2"), "menu_book", 0xea19, 60, 5,
            "plansCompleted", true },
        { A::planStudent20, VELMORA_ACHIEVEMENT_KEYS("planStudent3"), "menu_book", 0xea19, 150, 20,
            "plansCompleted", true },
        { A::playmaker10, VELMORA_ACHIEVEMENT_KEYS("playmaker"), "sports", 0xea30, 30, 10,
            "exercisesRight", true },
        { A::playmaker50, VELMORA_ACHIEVEMENT_KEYS("playmaker2"), "sports", 0xea30, 100, 50,
            "exercisesRight", true },
        { A::playmaker200, VELMORA_ACHIEVEMENT_KEYS("playmaker3"), "sports", 0xea30, 300, 200,
            "exercisesRight", true },
        { A::bookmarker10, VELMORA_ACHIEVEMENT_KEYS("bookmarker"), "bookmark", 0xe866, 15, 10,
            "bookmarksAdded", false },
        { A::bookmarker50, VELMORA_ACHIEVEMENT_KEYS("bookmarker2"), "bookmark", 0xe866, 50, 50,
            "bookmarksAdded", false },
        { A::quickLearner, VELMORA_ACHIEVEMENT_KEYS("quickLearner"), "bolt", 0xea0b, 100, 10,
            "firstViewCompletions", true },
        { A::slowMotionPro, VELMORA_ACHIEVEMENT_KEYS("slowMotionPro"), "slow_motion_video", 0xe068,
            50, 20, "slowMotionUses", false },
    };
#undef VELMORA_ACHIEVEMENT_KEYS
    std::vector<AchievementDefinition> out;
    for (const Row& row : rows) {
        // Comparing with a string_view compares the characters; two plain const char pointers
        // would compare addresses.
        const bool minutes = row.counter == std::string_view("totalWatchTimeSeconds");
        // Fields is an aggregate filled by position, so its member order and this list must change
        // together. The key pointers refer to string literals, which live as long as the program,
        // so storing them without a copy is enough.
        out.emplace_back(AchievementDefinition::Fields { row.id, row.nameKey, row.descriptionKey,
            IconGlyph { QString::fromLatin1(row.iconName), row.codePoint }, row.points, row.target,
            QString::fromLatin1(row.counter), row.active, minutes ? 60 : 1,
            minutes ? std::optional<QString>(QStringLiteral("min")) : std::nullopt });
    }
    return out;
}

} // namespace

QString AchievementDefinition::name() const
{
    return currentText(m.nameKey);
}

QString AchievementDefinition::description() const
{
    return currentText(m.descriptionKey);
}

// Integer division drops the remainder: a watch time of 3599 seconds reads "59min" and the 3600
// target reads "60min". Rows without a unit use divisor 1 and show the bare number. A divisor of 0
// is read as 1, which keeps the division defined.
QString AchievementDefinition::formatValue(int64_t value) const
{
    const int64_t divisor = m.displayDivisor == 0 ? 1 : m.displayDivisor;
    const QString digits = QString::number(value / divisor);
    return m.displayUnit ? digits + *m.displayUnit : digits;
}

const std::vector<AchievementDefinition>& achievementDefinitions()
{
    // A function-local static is initialized once, even if several threads make the first call
    // together, and references to the list stay valid afterwards.
    static const std::vector<AchievementDefinition> catalogue = buildCatalogue();
    return catalogue;
}

std::vector<AchievementDefinition> activeAchievementDefinitions()
{
    std::vector<AchievementDefinition> active;
    for (const AchievementDefinition& definition : achievementDefinitions())
        if (definition.isActive())
            active.push_back(definition);
    return active;
}

// Returns a copy, or nothing for an unknown id. Inactive rows must be found too, because
// refreshAndCheck resolves stored ids here and an unlocked achievement may belong to a row that is
// no longer awarded.
std::optional<AchievementDefinition> getAchievementDefByStringId(const QString& id)
{
    for (const AchievementDefinition& definition : achievementDefinitions())
        if (definition.idName() == id)
            return definition;
    return std::nullopt;
}

} // namespace velmora::gamification
