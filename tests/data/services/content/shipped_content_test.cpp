/*
 * Loads the built-in plays through DefaultContentService and holds them against the registered
 * activities and the English string tree. The fixture fills the process-wide registry and language
 * list before a test and puts the locale back to English after it. Some tests read the manifest
 * and the raw play files to compare ids, counts and translation keys; others have the service
 * build entries as Strategy objects and look at the result. The language suite repeats that build
 * once per language.
 */
#include "../../repositories/storage_test_support.h"

#include "data/services/content/default_content_service.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/assets/asset_bundle.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "support/test_paths.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace velmora::testing {
namespace {

using i18n::AppLocale;

// The packaged built-in content, as the application reads it.
class ShippedContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is one instance shared by the whole test process, so it is filled only when
        // empty; a second fill would register the same activities again.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        // Another test may have filled the registry without installing the lookup.
        ActivityLookup::setInstance(&ActivityRegistry::instance());
        i18n::registerBuiltInLanguages();
    }
    void TearDown() override
    {
        // The locale is shared by the process too, and the language suite changes it. Without this
        // step the next test would start in the last language used.
        await(i18n::LocaleSettings::instance().setLocale(AppLocale::en));
        drainMicrotasks();
    }
    static DefaultManifest manifest()
    {
        DefaultContentService service;
        return await(service.loadManifest());
    }
    static std::vector<DefaultEntry> everyEntry(const DefaultManifest& m)
    {
        std::vector<DefaultEntry> all = m.strategies;
        all.insert(all.end(), m.templates.begin(), m.templates.end());
        all.insert(all.end(), m.tutorials.begin(), m.tutorials.end());
        return all;
    }
    static Json playFile(const DefaultEntry& entry)
    {
        // Reads the asset directly, past the service, because the tests need the translation keys
        // as written in the file and not the texts built from them.
        return parseJson(AssetBundle::root()
                             ->readText(QStringLiteral("assets/defaults/") + entry.asset)
                             .toStdString());
    }
    // The keys of the English tree.
    static const std::set<QString>& englishKeys()
    {
        // The lambda runs on the first call only, and the parsed keys then serve the whole
        // process.
        static const std::set<QString> keys = [] {
            QFile file(test::sourcePath(QStringLiteral("src/i18n/data/strings_en.json")));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            std::set<QString> out;
            const Json tree = parseJson(file.readAll().toStdString());
            for (const Json& row : tree["entries"])
                out.insert(toQString(row["key"].get<std::string>()));
            return out;
        }();
        return keys;
    }
};

// Visits string values at any depth. Arrays and objects take the same path, since items() walks
// both; object keys, numbers, booleans and null are passed over.
void forEachString(const Json& value, const std::function<void(const std::string&)>& visit)
{
    if (value.is_string())
        visit(value.get<std::string>());
    else if (value.is_structured())
        for (const auto& [key, member] : value.items())
            forEachString(member, visit);
}

TEST_F(ShippedContent, TheManifestNamesEveryEntryOfTheTextTreeOnce)
{
    const DefaultManifest m = manifest();
    EXPECT_EQ(m.version, 1);
    // The counts are exact, 172 entries in all, so adding or removing a built-in play means
    // changing a number here.
    EXPECT_EQ(m.strategies.size(), 138u);
    EXPECT_EQ(m.templates.size(), 24u);
    EXPECT_EQ(m.tutorials.size(), 10u);
    std::set<QString> ids;
    for (const DefaultEntry& entry : everyEntry(m)) {
        // One set serves all three lists, so a template that reuses a strategy's id fails as well
        // as a repeat within one list.
        EXPECT_TRUE(ids.insert(entry.id).second) << qPrintable(entry.id);
        EXPECT_FALSE(entry.placeholder);
        EXPECT_TRUE(englishKeys().contains(entry.nameKey)) << qPrintable(entry.id);
        EXPECT_TRUE(entry.activityId != u"other") << "no built-in content for other";
        EXPECT_TRUE(ActivityRegistry::instance().tryGet(entry.activityId)) << qPrintable(entry.id);
        if (entry.id.startsWith(QStringLiteral("law"))) {
            EXPECT_EQ(entry.kind, DefaultEntryKind::rule) << qPrintable(entry.id);
        }
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("handballCounterAttack")));
    EXPECT_TRUE(ids.contains(QStringLiteral("tableTennisDoublesRotation")));
    for (const DefaultEntry& lesson : m.tutorials) {
        EXPECT_TRUE(lesson.tutorialId.has_value()) << qPrintable(lesson.id);
    }
    DefaultContentService service;
    EXPECT_EQ(await(service.getStrategiesForActivity(QStringLiteral("soccer"))).size(), 16u);
    EXPECT_EQ(await(service.getTemplatesForActivity(QStringLiteral("soccer"))).size(), 3u);
}

TEST_F(ShippedContent, EveryKeyAFileNamesLivesUnderItsEntryAndEveryKeyOfTheEntryIsUsed)
{
    // everyEntry returns its own vector, so the loop keeps valid entries although the temporary
    // manifest does not have to outlive the call.
    for (const DefaultEntry& entry : everyEntry(manifest())) {
        // Cuts the last five characters without looking at them, so "x.y.name" gives "x.y". A name
        // key with another ending would give a wrong base.
        const QString base = entry.nameKey.chopped(QStringLiteral(".name").size());
        std::set<QString> used;
        const Json file = playFile(entry);
        for (const auto& [id, object] : file["objects"].items()) {
            for (const char* key : { "textKey", "labelKey" }) {
                if (object["properties"].contains(key))
                    used.insert(toQString(object["properties"][key].get<std::string>()));
            }
        }
        // Branches are optional and default to an empty object. The value is kept in a variable
        // because items() refers to it during the loop.
        const Json branches = file.value("branches", Json::object());
        for (const auto& [id, branch] : branches.items()) {
            if (branch.contains("nameKey"))
                used.insert(toQString(branch["nameKey"].get<std::string>()));
        }
        std::set<QString> owned;
        for (const QString& key : englishKeys()) {
            // The added dot keeps an entry from claiming the keys of a longer name: with base
            // "x.press", "x.press.labels.a" counts and "x.pressHigh.labels.a" does not.
            if (!key.startsWith(base + u'.'))
                continue;
            // Skips the base and its dot, so "x.press.labels.a" leaves "labels.a". Other keys of
            // the entry, such as its name, are left out because the scan of the play file does not
            // collect them.
            const QString rest = key.mid(base.size() + 1);
            if (rest.startsWith(QStringLiteral("captions."))
                || rest.startsWith(QStringLiteral("labels."))
                || rest.startsWith(QStringLiteral("branches.")))
                owned.insert(key);
        }
        // Equality fails in both directions: on a key the file uses but the tree lacks, and on a
        // tree key no object or branch uses.
        EXPECT_EQ(used, owned) << qPrintable(entry.id);
        std::size_t mainFrames = 0;
        for (const Json& frame : file["frames"])
            mainFrames += frame["branchId"].is_null() ? 1 : 0;
        if (entry.tutorialId != u"create_first") {
            EXPECT_GE(mainFrames, 2u) << qPrintable(entry.id);
        }
    }
}

// One language per test, so that the test runs' shares split the languages between them.
class ShippedContentInLanguage : public ShippedContent,
                                 public ::testing::WithParamInterface<AppLocale> { };

TEST_P(ShippedContentInLanguage, EveryEntryBuildsBothWaysWithNoKeyLeft)
{
    const DefaultManifest m = manifest();
    const AppLocale locale = GetParam();
    // The full load below is given no language, so it has to follow this locale; the thumbnail
    // load gets its code as an argument.
    await(i18n::LocaleSettings::instance().setLocale(locale));
    DefaultContentService service;
    await(service.loadManifest());
    const QString code = i18n::languageCode(locale);
    for (const DefaultEntry& entry : everyEntry(m)) {
        for (const bool thumbnail : { false, true }) {
            const Strategy play = thumbnail ? await(service.loadForThumbnail(entry, code))
                                            : await(service.loadAsStrategy(entry));
            EXPECT_TRUE(play.isValid() || entry.tutorialId == u"create_first")
                << qPrintable(entry.id);
            if (locale != AppLocale::en && englishKeys().contains(entry.nameKey)) {
                EXPECT_NE(play.name(), QString()) << qPrintable(entry.id);
            }
            // A key that found no text would stay as its own "defaults." text, so the whole
            // serialised play is searched, not just the name.
            forEachString(play.toJson(), [&](const std::string& text) {
                EXPECT_FALSE(text.starts_with("defaults."))
                    << text << " in " << qPrintable(entry.id) << " " << qPrintable(code);
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, ShippedContentInLanguage,
    ::testing::Values(AppLocale::en, AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt),
    [](const ::testing::TestParamInfo<AppLocale>& info) {
        // The code becomes the test's suffix. GoogleTest allows only letters, digits and
        // underscores there, and each suffix must be unique.
        return i18n::languageCode(info.param).toStdString();
    });

TEST_F(ShippedContent, TutorialPlaysStayOnTheFieldOfEverySport)
{
    const DefaultManifest m = manifest();
    DefaultContentService service;
    await(service.loadManifest());
    ASSERT_EQ(ActivityRegistry::instance().ids().size(), 16u);
    for (const QString& sport : ActivityRegistry::instance().ids()) {
        const bool net = ActivityRegistry::instance()
                             .tryGet(sport)
                             ->createDefaultFieldConfiguration()
                             .sportSpecificProperties()
                             .json()
                             .value("showNet", false);
        for (const DefaultEntry& lesson : m.tutorials) {
            const Strategy play = await(service.loadAsStrategy(lesson, sport));
            EXPECT_EQ(play.activityId(), sport);
            for (const TimelineFrame& frame : play.frames()) {
                for (const auto& [id, state] : frame.objectStates()) {
                    const Position at = state.position();
                    EXPECT_TRUE(at.x() >= 0 && at.x() <= 1 && at.y() >= 0 && at.y() <= 1)
                        << qPrintable(lesson.id) << " on " << qPrintable(sport);
                    if (net) {
                        // On a sport with a net, objects must stay short of the middle at x 0.5;
                        // the tiny margin lets a value of 0.45 pass despite rounding.
                        EXPECT_LE(at.x(), 0.45 + 1e-9) << qPrintable(lesson.id);
                    }
                }
            }
        }
    }
}

TEST_F(ShippedContent, TheRondoIsFourPassersRoundASmallSquareAndTwoDefendersInside)
{
    const DefaultManifest m = manifest();
    const auto rondo = std::find_if(m.strategies.begin(), m.strategies.end(),
        [](const DefaultEntry& e) { return e.id == QStringLiteral("rondo"); });
    ASSERT_NE(rondo, m.strategies.end());
    DefaultContentService service;
    await(service.loadManifest());
    const Strategy play = await(service.loadAsStrategy(*rondo));
    const double length = play.fieldConfiguration().length();
    const double width = play.fieldConfiguration().width();
    EXPECT_FALSE(play.objects().find(QStringLiteral("gk"))) << "a rondo has no keeper";
    std::set<QString> holders;
    const auto frames = play.frames();
    ASSERT_GE(frames.size(), 5u);
    for (const TimelineFrame& frame : frames) {
        // In metres from the centre spot: passers on the square's sides (6 m out, give or take
        // their slide), defenders well inside it.
        const auto fromCentre = [&](const QString& id) {
            // Positions run from 0 to 1: on a field 100 m long, x 0.56 is (0.56 - 0.5) * 100 = 6 m
            // from the centre.
            const Position at = frame.objectStates().find(id)->position();
            return std::pair { (at.x() - 0.5) * length, (at.y() - 0.5) * width };
        };
        for (const char* id : { "a1", "a2", "a3", "a4" }) {
            const auto [dx, dy] = fromCentre(QString::fromLatin1(id));
            // The larger distance puts the passer on a side of the square, and the smaller keeps
            // it away from the corners: (6, 1.5) passes, while (6, 6) fails the second check.
            EXPECT_NEAR(std::max(std::fabs(dx), std::fabs(dy)), 6.0, 0.1) << id;
            EXPECT_LE(std::min(std::fabs(dx), std::fabs(dy)), 2.5) << id;
        }
        for (const char* id : { "d1", "d2" }) {
            const auto [dx, dy] = fromCentre(QString::fromLatin1(id));
            EXPECT_LT(std::max(std::fabs(dx), std::fabs(dy)), 5.0) << id;
        }
        // The ball is with one passer on each keyframe.
        const Position ball = frame.objectStates().find(QStringLiteral("ball"))->position();
        for (const char* id : { "a1", "a2", "a3", "a4" }) {
            const Position at = frame.objectStates().find(QString::fromLatin1(id))->position();
            // Each axis is scaled to metres before the distance is taken, because the same step in
            // x and y can cover different lengths. Holders add up over all frames and are counted
            // after the loop.
            if (std::hypot((ball.x() - at.x()) * length, (ball.y() - at.y()) * width) < 2.0)
                holders.insert(QString::fromLatin1(id));
        }
    }
    EXPECT_EQ(holders.size(), 4u) << "the ball goes round all four";
}

} // namespace
} // namespace velmora::testing
