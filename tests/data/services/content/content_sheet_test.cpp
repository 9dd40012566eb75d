/*
 * Writes small facts and text files into a temporary bundle folder and checks the sheets that
 * ContentSheetService builds from them. A sheet joins the facts.json entry of an id with the entry
 * of the same id in one language's file, and the call yields an empty optional when the pair
 * cannot be made. The tests write their files first, then create a service and await its answers,
 * because a service keeps what it has read. The last test leaves the temporary folder aside and
 * walks the shipped manifest in five languages.
 */
#include "../../repositories/storage_test_support.h"

#include "data/services/content/content_sheet_service.h"

#include "core/assets/asset_bundle.h"
#include "core/async/microtask_queue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velmora::testing {
namespace {

using i18n::AppLocale;

// The smallest facts entry the tests use. Keys in `extra` are added, or replace a default of the
// same name, so a case spells out just what differs.
Json facts(Json extra = Json::object())
{
    Json f { { "audience", Json { { "ages", "8-10" } } },
        { "players", Json { { "attackers", 4.7 }, { "defenders", 3 } } },
        { "space", Json { { "lengthM", 20 } } } };
    for (const auto& [key, value] : extra.items())
        f[key] = value;
    return f;
}

// Every text key is present from the start, so a case can drop or null a single one through
// `extra` and know that this key decides the result.
Json text(Json extra = Json::object())
{
    Json t = Json::object();
    for (const char* key : { "objective", "setup", "procedure", "instructionsAttack",
             "instructionsDefense", "successCriteria", "learningPoints", "ruleReferenceBody",
             "ruleReferenceNote", "playersNote", "spaceNote" })
        t[key] = "";
    for (const auto& [key, value] : extra.items())
        t[key] = value;
    return t;
}

class ContentSheets : public ::testing::Test {
protected:
    // Opening a QFile for writing does not create missing directories, so the sheets folder must
    // exist before the first write().
    ContentSheets() { QDir().mkpath(m_dir.path() + QStringLiteral("/assets/defaults/sheets")); }
    // Runs what is still queued now, so that no leftover task reaches into the next test.
    void TearDown() override { drainMicrotasks(); }
    // Returns void because ASSERT_TRUE leaves the function with a bare return. A failed open
    // therefore ends this helper, while the calling test goes on.
    void write(const char* name, const Json& json)
    {
        QFile file(m_dir.path() + QStringLiteral("/assets/defaults/sheets/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(dumpJson(json)));
    }
    // Each call gives a new service over the same folder. Take it after the files are written, and
    // keep it when a test is about caching.
    ContentSheetService service()
    {
        return ContentSheetService(std::make_shared<FolderAssetBundle>(m_dir.path()));
    }

private:
    // Removes the folder and its files when the fixture is destroyed, so each test starts with an
    // empty one.
    QTemporaryDir m_dir;
};

TEST_F(ContentSheets, FactsAndTextsJoinPerEntryWithoutFallingBackToAnotherLanguage)
{
    write("facts.json",
        Json { { "both", facts() }, { "englishOnly", facts() },
            { "full", facts({ { "contactLevel", "full" } }) },
            { "rope", facts({ { "equipment", Json::array({ "rope", "cones" }) } }) },
            { "nullRole", facts({ { "roles", Json::array({ nullptr }) } }) }, { "notObject", 3 } });
    // "englishOnly" is in this file and missing from de.json, which is what makes the German
    // lookup below come back empty instead of showing English.
    write("en.json", Json { { "both", text() }, { "englishOnly", text() }, { "rope", text() } });
    write("de.json",
        Json { { "both", text({ { "objective", "Ziel" } }) },
            { "rope", text({ { "objective", nullptr } }) } });
    ContentSheetService s = service();
    const std::optional<ContentSheet> both
        = await(s.sheetFor(QStringLiteral("both"), AppLocale::de));
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->text.objective, QStringLiteral("Ziel"));
    // The fraction is cut, not rounded: 4.7 attackers become 4. The count that facts() does not
    // give reads as 0.
    EXPECT_EQ(both->facts.players, (SheetPlayers { 4, 3, 0 }));
    EXPECT_EQ(both->facts.space.lengthM, 20.0);
    EXPECT_FALSE(both->facts.space.widthM.has_value());
    EXPECT_EQ(both->facts.contactLevel, ContactLevel::none);
    EXPECT_TRUE(both->facts.toString().startsWith(QStringLiteral("SheetFacts(audience: ")));
    EXPECT_FALSE(await(s.sheetFor(QStringLiteral("englishOnly"), AppLocale::de)));
    EXPECT_TRUE(await(s.sheetFor(QStringLiteral("englishOnly"), AppLocale::en)));
    EXPECT_FALSE(await(s.sheetFor(QStringLiteral("full"), AppLocale::en))) << "an unknown contact";
    EXPECT_FALSE(await(s.sheetFor(QStringLiteral("nullRole"), AppLocale::en)));
    // The German entry exists, but its null objective makes the whole sheet unavailable. The same
    // id still works in English.
    EXPECT_FALSE(await(s.sheetFor(QStringLiteral("rope"), AppLocale::de))) << "a text missing";
    const auto rope = await(s.sheetFor(QStringLiteral("rope"), AppLocale::en));
    ASSERT_TRUE(rope.has_value());
    // An unrecognised equipment name keeps its place as `unknown`, so "rope", "cones" gives two
    // elements in the order of the file.
    EXPECT_EQ(rope->facts.equipment, (std::vector { EquipmentId::unknown, EquipmentId::cones }));
    EXPECT_FALSE(await(s.sheetFor(QStringLiteral("both"), AppLocale::fr))) << "no French file";
    // Facts, English and German have all been asked for by now, so the two lookups below must be
    // answered from memory.
    const int reads = s.reads();
    await(s.sheetFor(QStringLiteral("both"), AppLocale::de));
    await(s.sheetFor(QStringLiteral("rope"), AppLocale::en));
    EXPECT_EQ(s.reads(), reads) << "each file is read once";
    EXPECT_EQ(ContentSheetService::textAsset(AppLocale::pt),
        QStringLiteral("assets/defaults/sheets/pt.json"));
}

TEST_F(ContentSheets, AFactsFileThatIsNoObjectHasNoSheets)
{
    // The id "0" used below would match the array's first index, so this also shows that a
    // position is not taken for an id.
    write("facts.json", Json::array({ facts() }));
    write("en.json", Json { { "0", text() } });
    ContentSheetService s = service();
    EXPECT_FALSE(await(s.sheetFor(QStringLiteral("0"), AppLocale::en)));
}

TEST_F(ContentSheets, VariantsPairUpAsFarAsTheShorterListReaches)
{
    // Three variant facts meet two texts, so two pairs come out and the "players_space" entry has
    // no partner. The second fact has no kind and pairs as `unknown`.
    write("facts.json",
        Json { { "v",
            facts({ { "variants",
                Json::array({ Json { { "kind", "space" }, { "harder", false } },
                    Json { { "harder", true } }, Json { { "kind", "players_space" } } }) } }) } });
    write("en.json",
        Json { { "v", text({ { "variants", Json::array({ "Smaller", "Bigger" }) } }) } });
    ContentSheetService s = service();
    const auto sheet = await(s.sheetFor(QStringLiteral("v"), AppLocale::en));
    ASSERT_TRUE(sheet.has_value());
    const std::vector<SheetVariant> variants = sheet->variants();
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(
        variants[0], (SheetVariant { SheetVariantKind::space, false, QStringLiteral("Smaller") }));
    EXPECT_EQ(
        variants[1], (SheetVariant { SheetVariantKind::unknown, true, QStringLiteral("Bigger") }));
    // Facts and text must survive a trip through JSON unchanged, including the variant lists at
    // their unequal lengths.
    EXPECT_EQ(SheetFacts::fromJson(sheet->facts.toJson()), sheet->facts);
    EXPECT_EQ(SheetText::fromJson(sheet->text.toJson()), sheet->text);
}

TEST_F(ContentSheets, EveryShippedStrategyHasASheetInEveryLanguage)
{
    const Json manifest = parseJson(AssetBundle::root()
                                        ->readText(QStringLiteral("assets/defaults/manifest.json"))
                                        .toStdString());
    ContentSheetService shipped;
    for (const AppLocale locale :
        { AppLocale::en, AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt }) {
        for (const Json& entry : manifest["strategies"]) {
            const QString id = toQString(entry["id"].get<std::string>());
            const auto sheet = await(shipped.sheetFor(id, locale));
            // ASSERT rather than EXPECT, because the next line dereferences the optional. The id
            // and the locale number name the entry whose sheet is absent.
            ASSERT_TRUE(sheet.has_value()) << qPrintable(id) << " " << static_cast<int>(locale);
            EXPECT_FALSE(sheet->text.objective.isEmpty()) << qPrintable(id);
        }
    }
}

} // namespace
} // namespace velmora::testing
