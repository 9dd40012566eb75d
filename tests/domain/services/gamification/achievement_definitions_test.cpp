/*
 * Pins the achievement table: its size, order, active rows, point total, value formatting,
 * translated texts and icon glyphs. The tests read the shared table directly and need no fixture.
 * The language test alters shared state: it switches the process-wide locale to French and back to
 * English, and its last checks run on the English texts.
 */
#include "domain/services/gamification/achievement_definitions.h"

#include "i18n/languages.h"
#include "i18n/locale_settings.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"

#include <QFont>
#include <QRawFont>

#include <gtest/gtest.h>

#include <numeric>

namespace velmora::gamification {
namespace {

TEST(AchievementCatalogueTest, RowsAndActiveRows)
{
    const auto& all = achievementDefinitions();
    ASSERT_EQ(all.size(), 25u);
    // The position of a row equals the numeric value of its id, so the table and the enum have to
    // be reordered together.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(all[i].id()), i);
    const auto active = activeAchievementDefinitions();
    ASSERT_EQ(active.size(), 17u);
    QStringList ids;
    for (const auto& row : active)
        ids.push_back(row.idName());
    EXPECT_EQ(ids.mid(0, 3), (QStringList { "firstSteps", "teamPlayer", "strategist5" }));
    // mid(15) takes positions 15 and 16, the last two of the 17 active rows, so both ends of the
    // order are pinned.
    EXPECT_EQ(ids.mid(15), (QStringList { "playmaker200", "quickLearner" }));
    for (const QString& id : ids)
        EXPECT_FALSE(id.startsWith("noteTaker") || id.startsWith("practitioner")
            || id.startsWith("bookmarker") || id == "slowMotionPro")
            << id.toStdString();
    // The int64_t start value also sets the type the sum is kept in; a plain 0 would add up in
    // int.
    const int64_t points = std::accumulate(active.begin(), active.end(), int64_t { 0 },
        [](int64_t sum, const AchievementDefinition& row) { return sum + row.points(); });
    EXPECT_EQ(points, 1370);
    EXPECT_EQ(enumText(AchievementId::strategist25), "AchievementId.strategist25");
}

TEST(AchievementCatalogueTest, LookupByIdText)
{
    const auto note = getAchievementDefByStringId("noteTaker5");
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->id(), AchievementId::noteTaker5);
    // Lookup finds inactive rows too. It matches case exactly, as the two misspellings below show.
    EXPECT_FALSE(note->isActive());
    for (const char* missing : { "notetaker5", "NoteTaker5", "", "grandMaster" })
        EXPECT_FALSE(getAchievementDefByStringId(missing).has_value()) << missing;
}

TEST(AchievementCatalogueTest, DisplayValues)
{
    // Both rows are copied out of the returned optionals, so the pointers kept in Case stay valid
    // for the whole test.
    const auto studious = *getAchievementDefByStringId("studious10h");
    const auto views = *getAchievementDefByStringId("strategist25");
    struct Case {
        const AchievementDefinition* row;
        int64_t value;
        const char* text;
    };
    // Time rows turn seconds into whole minutes, rounding down, with no step up to hours: 3599 /
    // 60 gives 59, and 36000 gives 600.
    const Case cases[] = { { &studious, 0, "0min" }, { &studious, 59, "0min" },
        { &studious, 3599, "59min" }, { &studious, 3600, "60min" }, { &studious, 36000, "600min" },
        { &views, 25, "25" }, { &views, 7, "7" } };
    for (const Case& c : cases)
        EXPECT_EQ(c.row->formatValue(c.value), c.text) << c.value;
}

TEST(AchievementCatalogueTest, TextsFollowTheLanguage)
{
    using i18n::AppLocale;
    using i18n::LocaleSettings;
    const auto switchTo = [](AppLocale locale) {
        Task<AppLocale> done = LocaleSettings::instance().setLocale(locale);
        for (int i = 0; i < 20 && !done.isReady(); ++i)
            drainMicrotasks();
        // A failed ASSERT returns from the lambda alone; the test carries on after the call.
        ASSERT_TRUE(done.isReady());
    };
    i18n::registerBuiltInLanguages();
    const auto first = achievementDefinitions().front();
    EXPECT_EQ(first.name(), "First Steps");
    EXPECT_EQ(first.description(), "View your first team strategy");
    switchTo(AppLocale::fr);
    EXPECT_EQ(achievementDefinitions().front().name(), "Premiers pas");
    switchTo(AppLocale::en);
    EXPECT_EQ(achievementDefinitions().front().name(), "First Steps");
    for (const auto& row : achievementDefinitions()) {
        // A text equal to its own key fails, so inactive rows need a real English text as well.
        EXPECT_NE(row.name(), QString::fromLatin1(row.nameKey()));
        EXPECT_NE(row.description(), QString::fromLatin1(row.descriptionKey()));
    }
}

TEST(AchievementCatalogueTest, TheIconFontHasEveryBadgeGlyph)
{
    const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(materialIconFontFamily)));
    ASSERT_TRUE(font.isValid());
    // The cast to uint selects the overload for full code points; a QChar holds just 16 bits.
    for (const auto& row : achievementDefinitions())
        EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(row.icon().codePoint)))
            << row.icon().name.toStdString();
}

} // namespace
} // namespace velmora::gamification
