/*
 * Checks how the app picks its interface language, loads the text tree for it and hands that tree
 * to readers, with GoogleTest. The first tests cover plain lookup: locale codes, parsing and
 * matching device tags. The fixture then swaps real languages for fake builders that finish after
 * a set virtual delay, so a test decides when a tree arrives by advancing the clock and no real
 * time passes. Builders live in a registry shared by the whole process, so what one test registers
 * must be undone before the next. The last tests build language tables directly, from several
 * threads too, and drive the global settings object.
 */
#include "i18n/locale_settings.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "i18n/language_table.h"
#include "i18n/languages.h"
#include "i18n/texts/app.h"
#include "i18n/translations.h"

#include <gtest/gtest.h>

#include <QDate>

#include <atomic>
#include <thread>

namespace velmora::i18n {
namespace {

// The order matters as well as the codes: supportedLocales() is read by position, with German at
// index 1 and Portuguese at index 4. The size is asserted first so that a shorter list stops the
// test before it is indexed out of range.
TEST(AppLocaleTest, NamesAndOrder)
{
    QStringList codes;
    for (AppLocale locale : kAppLocales)
        codes << languageCode(locale);
    EXPECT_EQ(codes, QStringList({ "en", "de", "es", "fr", "pt" }));
    EXPECT_EQ(toString(AppLocale::pt), QStringLiteral("AppLocale.pt"));
    const QList<QLocale> locales = AppLocaleUtils::supportedLocales();
    ASSERT_EQ(locales.size(), 5);
    EXPECT_EQ(locales[1].language(), QLocale::German);
    EXPECT_EQ(locales[4].language(), QLocale::Portuguese);
}

TEST(AppLocaleTest, ParseLocaleParts)
{
    // Matching is exact and case-sensitive, so "DE" gives English although "de" gives German.
    // Unknown codes and the empty string also end in English instead of failing.
    const std::pair<const char16_t*, AppLocale> cases[] = {
        { u"pt", AppLocale::pt },
        { u"de", AppLocale::de },
        { u"en", AppLocale::en },
        { u"xx", AppLocale::en },
        { u"und", AppLocale::en },
        { u"it", AppLocale::en },
        { u"", AppLocale::en },
        { u"DE", AppLocale::en },
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(AppLocaleUtils::parseLocaleParts(code), expected)
            << QString::fromUtf16(code).toStdString();
}

TEST(AppLocaleTest, ResolveDeviceLocales)
{
    // Tags are tried from first to last and the first supported language wins; an empty or wholly
    // unsupported list gives English. The separator may be a hyphen or an underscore, and a script
    // part ("de-Latn-DE") or a numeric region ("es-419") does not hinder the match.
    const std::pair<QStringList, AppLocale> cases[] = {
        { { "fr-CA", "de-DE" }, AppLocale::fr },
        { { "it-IT", "de-DE" }, AppLocale::de }, // unsupported languages are skipped
        { { "en-US", "de-DE" }, AppLocale::en }, // an English locale ends the search
        { { "en-GB", "de-DE" }, AppLocale::en },
        { { "it-IT", "fr-CA" }, AppLocale::fr },
        { { "zh-Hans-CN" }, AppLocale::en },
        { { "pt_BR" }, AppLocale::pt },
        { { "de-Latn-DE" }, AppLocale::de },
        { { "es-419" }, AppLocale::es },
        { { "fr-ca", "de" }, AppLocale::de }, // malformed country: that tag resolves to nothing
        { {}, AppLocale::en },
    };
    for (const auto& [tags, expected] : cases)
        EXPECT_EQ(AppLocaleUtils::resolveDeviceLocales(tags), expected)
            << tags.join(',').toStdString();
}

// A stand-in table: the English entries with another title, to show a switch.
class FakeTable {
public:
    FakeTable(AppLocale locale, const char16_t* title)
    {
        // The table is given a span over m_entries, not a copy, so the entries must be complete
        // before the table is built and the vector must not grow afterwards: a reallocation would
        // leave the span pointing at freed memory.
        for (const auto& chunk : englishEntries())
            m_entries.insert(m_entries.end(), chunk.begin(), chunk.end());
        for (TextEntry& entry : m_entries)
            if (entry.key == u"app.title")
                entry.forms[2] = title;
        m_table = std::make_unique<LanguageTable>(locale, englishPluralRule,
            std::vector<std::span<const TextEntry>> { std::span<const TextEntry>(m_entries) });
    }
    const LanguageTable& table() const { return *m_table; }

private:
    std::vector<TextEntry> m_entries;
    std::unique_ptr<LanguageTable> m_table;
};

// A builder whose tree arrives after `delay` of virtual time.
Task<std::shared_ptr<const Translations>> slowTree(
    const LanguageTable* table, Scheduler::Milliseconds delay, int* builds, bool fail = false)
{
    // Counted before the wait and before a possible failure, so the counter shows builds started,
    // not trees delivered. Tests use it to prove that a build was shared, kept or repeated.
    ++*builds;
    co_await Scheduler::current().delay(delay);
    if (fail)
        throw StateError(QStringLiteral("no tree"));
    co_return std::make_shared<const Translations>(*table);
}

class LocaleSettingsTest : public ::testing::Test {
protected:
    // Each test starts from the built-in languages, whatever the one before it registered.
    void SetUp() override { registerBuiltInLanguages(); }
    void TearDown() override
    {
        // The fake builders capture this fixture, which is destroyed after TearDown, so they must
        // leave the static registry here. Only German and Spanish are cleared; a test that
        // registers a capturing builder for another language has to clear it itself.
        LocaleSettings::registerLanguage(AppLocale::de, {});
        LocaleSettings::registerLanguage(AppLocale::es, {});
        registerBuiltInLanguages();
    }

    void registerFakes(Scheduler::Milliseconds germanDelay = Scheduler::Milliseconds(0),
        Scheduler::Milliseconds spanishDelay = Scheduler::Milliseconds(0))
    {
        // The delay is fixed at registration, but m_failGerman is read through the fixture each
        // time a build starts, so changing the flag affects the next build and not one already
        // running.
        LocaleSettings::registerLanguage(AppLocale::de, [this, germanDelay] {
            return slowTree(&m_german.table(), germanDelay, &m_germanBuilds, m_failGerman);
        });
        LocaleSettings::registerLanguage(AppLocale::es, [this, spanishDelay] {
            return slowTree(&m_spanish.table(), spanishDelay, &m_spanishBuilds);
        });
    }

    // Runs a switch to its end under the virtual clock.
    AppLocale finish(const Task<AppLocale>& task, int ms = 1000)
    {
        // The clock moves even if the task is already done. A task still pending is recorded as a
        // failure and English is returned, which avoids asking an unfinished task for its result.
        m_clock.advance(Scheduler::Milliseconds(ms));
        EXPECT_TRUE(task.isReady());
        return task.isReady() ? task.result() : AppLocale::en;
    }
    QString title() const { return m_settings.translations().app().title(); }

    // Declaration order is construction order here: the clock must exist before it is made
    // current, and the virtual scheduler is in force before the settings are built.
    VirtualScheduler m_clock;
    ScopedCurrentScheduler m_useClock { m_clock };
    QStringList m_device = { "fr-CA", "de-DE" };
    // The settings get a function instead of a list, so a test can assign m_device later and the
    // next useDeviceLocale() sees the new tags.
    LocaleSettings m_settings { [this] { return m_device; } };
    FakeTable m_german { AppLocale::de, u"Velmora (de)" };
    FakeTable m_spanish { AppLocale::es, u"Velmora (es)" };
    int m_germanBuilds = 0;
    int m_spanishBuilds = 0;
    bool m_failGerman = false;
};

TEST_F(LocaleSettingsTest, StartsInEnglishWithOnlyTheEnglishTree)
{
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::en);
    EXPECT_TRUE(m_settings.isLoaded(AppLocale::en));
    EXPECT_FALSE(m_settings.isLoaded(AppLocale::de));
    EXPECT_FALSE(m_settings.followsDevice());
    EXPECT_EQ(m_settings.translations().locale(), AppLocale::en);
}

TEST_F(LocaleSettingsTest, TheOldTreeServesUntilTheNewOneIsBuilt)
{
    registerFakes(Scheduler::Milliseconds(50));
    const Task<AppLocale> toGerman = m_settings.setLocale(AppLocale::de);
    EXPECT_FALSE(toGerman.isReady());
    // The tree is due at 50 ms. At 49 ms the English one must still serve, and the single
    // millisecond added by finish() below completes the switch.
    m_clock.advance(Scheduler::Milliseconds(49));
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::en);
    EXPECT_EQ(title(), QStringLiteral("Velmora"));

    EXPECT_EQ(finish(toGerman, 1), AppLocale::de);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::de);
    EXPECT_EQ(title(), QStringLiteral("Velmora (de)"));
    EXPECT_EQ(m_settings.translations()[u"app.title"].toText(), QStringLiteral("Velmora (de)"));

    // A loaded tree is kept, and switching to it needs no wait.
    EXPECT_TRUE(m_settings.setLocale(AppLocale::en).isReady());
    EXPECT_EQ(title(), QStringLiteral("Velmora"));
    EXPECT_TRUE(m_settings.setLocale(AppLocale::de).isReady());
    EXPECT_EQ(title(), QStringLiteral("Velmora (de)"));
    EXPECT_EQ(m_germanBuilds, 1);
}

TEST_F(LocaleSettingsTest, ATreeIsBuiltOnceForTwoRequests)
{
    registerFakes(Scheduler::Milliseconds(30));
    const Task<AppLocale> first = m_settings.setLocale(AppLocale::de);
    m_clock.advance(Scheduler::Milliseconds(10));
    // The second request comes at 10 ms, while the build due at 30 ms is still running. It joins
    // that build, so both tasks finish and the counter stays at 1.
    const Task<AppLocale> second = m_settings.setLocale(AppLocale::de);
    EXPECT_EQ(finish(second), AppLocale::de);
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(m_germanBuilds, 1);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::de);
}

TEST_F(LocaleSettingsTest, TheLastRequestWinsWhateverOrderTheTreesArriveIn)
{
    int changes = 0;
    QObject::connect(&m_settings, &LocaleSettings::localeChanged, [&] { ++changes; });

    // German is asked first but built last: Spanish, the later choice, stays.
    registerFakes(Scheduler::Milliseconds(100), Scheduler::Milliseconds(10));
    const Task<AppLocale> toGerman = m_settings.setLocale(AppLocale::de);
    const Task<AppLocale> toSpanish = m_settings.setLocale(AppLocale::es);
    m_clock.advance(Scheduler::Milliseconds(10));
    EXPECT_TRUE(toSpanish.isReady());
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::es);
    // The German task still reports German, the locale it was asked for, although Spanish stays
    // current. A task's result therefore does not tell which locale is in force.
    EXPECT_EQ(finish(toGerman), AppLocale::de);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::es);
    EXPECT_EQ(title(), QStringLiteral("Velmora (es)"));
    EXPECT_TRUE(m_settings.isLoaded(AppLocale::de)) << "the slower tree is still kept";
    // Only the Spanish switch is signalled; the German tree that arrives at 100 ms is stored
    // without a change of locale.
    EXPECT_EQ(changes, 1);

    // A request for a loaded tree overtakes a pending one too.
    LocaleSettings::registerLanguage(AppLocale::fr, [this] {
        // The French builder borrows the German table, since this part checks only which request
        // wins and not the text.
        return slowTree(&m_german.table(), Scheduler::Milliseconds(20), &m_germanBuilds);
    });
    const Task<AppLocale> toFrench = m_settings.setLocale(AppLocale::fr);
    EXPECT_TRUE(m_settings.setLocale(AppLocale::en).isReady());
    finish(toFrench);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::en);
    // This builder captures the fixture and TearDown does not clear French, so it is removed here.
    LocaleSettings::registerLanguage(AppLocale::fr, {});
}

TEST_F(LocaleSettingsTest, AFailedBuildChangesNothingAndIsTriedAgain)
{
    m_failGerman = true;
    registerFakes(Scheduler::Milliseconds(5));
    const Task<AppLocale> toGerman = m_settings.setLocale(AppLocale::de);
    m_clock.advance(Scheduler::Milliseconds(5));
    ASSERT_TRUE(toGerman.hasError());
    EXPECT_THROW(toGerman.result(), StateError);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::en);
    EXPECT_FALSE(m_settings.isLoaded(AppLocale::de));

    m_failGerman = false;
    registerFakes(Scheduler::Milliseconds(5));
    EXPECT_EQ(finish(m_settings.setLocale(AppLocale::de)), AppLocale::de);
    // One failed build plus one good one: the failure is not remembered, and the next request
    // starts a new build.
    EXPECT_EQ(m_germanBuilds, 2);
}

TEST_F(LocaleSettingsTest, ASwitchThatOutlivesItsSettingsDoesNothing)
{
    registerFakes(Scheduler::Milliseconds(5));
    Task<AppLocale> pending;
    {
        // The inner settings are destroyed with the build still 5 ms from its end. The task is
        // held outside the block, and it must complete with its locale without touching the
        // destroyed object.
        LocaleSettings settings { [this] { return m_device; } };
        pending = settings.setLocale(AppLocale::de);
    }
    EXPECT_EQ(finish(pending), AppLocale::de);
}

TEST_F(LocaleSettingsTest, LanguageWithoutItsTreeReadsAsEnglish)
{
    for (AppLocale locale : { AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt })
        LocaleSettings::registerLanguage(locale, {});
    for (AppLocale locale : { AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt }) {
        EXPECT_EQ(finish(m_settings.setLocale(locale)), locale);
        EXPECT_EQ(m_settings.currentLocale(), locale);
        EXPECT_FALSE(m_settings.isLoaded(locale));
        // Addresses are compared: a language without a builder shares the English tree itself, not
        // a copy. currentLocale() still reports the chosen language, so it can differ from the
        // locale of the tree in use.
        EXPECT_EQ(&m_settings.translations(), &m_settings.english());
    }
}

TEST_F(LocaleSettingsTest, FollowingTheDeviceWithTheBuiltInLanguages)
{
    EXPECT_EQ(finish(m_settings.useDeviceLocale()), AppLocale::fr);
    EXPECT_TRUE(m_settings.followsDevice());
    EXPECT_EQ(m_settings.translations().locale(), AppLocale::fr);
    // The tags passed in decide, not the provider function: m_device still begins with "fr-CA",
    // yet the result is German because "it-IT" is skipped.
    m_settings.devicePreferredLocalesChanged({ "it-IT", "de-DE" });
    m_clock.advance(Scheduler::Milliseconds(1));
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::de);
    EXPECT_EQ(m_settings.translations().locale(), AppLocale::de);

    // A stored choice stops the following at once, even before its tree is there.
    const Task<AppLocale> toSpanish = m_settings.setLocale(AppLocale::es);
    EXPECT_FALSE(m_settings.followsDevice());
    // Ignored, since the explicit choice of Spanish has already ended the following. The same call
    // further down does switch to Portuguese, because useDeviceLocale() has turned the following
    // on again.
    m_settings.devicePreferredLocalesChanged({ "pt-PT" });
    finish(toSpanish);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::es);
    m_device = { "en-US", "de-DE" };
    EXPECT_EQ(finish(m_settings.useDeviceLocale()), AppLocale::en);
    m_settings.devicePreferredLocalesChanged({ "pt-PT" });
    m_clock.advance(Scheduler::Milliseconds(1));
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::pt);
    EXPECT_EQ(m_settings.translations().locale(), AppLocale::pt);
}

TEST_F(LocaleSettingsTest, ProviderFollowsEverySwitchOfTree)
{
    registerFakes();
    // The built-in French and Portuguese builders from SetUp are removed so that both languages
    // fall back to the English tree.
    LocaleSettings::registerLanguage(AppLocale::fr, {});
    LocaleSettings::registerLanguage(AppLocale::pt, {});
    TranslationProvider provider(m_settings);
    int changes = 0;
    QObject::connect(&provider, &TranslationProvider::translationsChanged, [&] { ++changes; });
    EXPECT_EQ(provider.locale(), AppLocale::en);

    finish(m_settings.setLocale(AppLocale::de));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(provider.locale(), AppLocale::de);
    EXPECT_EQ(provider.toolkitLocale().language(), QLocale::German);
    EXPECT_EQ(provider.translations().app().title(), QStringLiteral("Velmora (de)"));

    finish(m_settings.setLocale(AppLocale::fr)); // no French tree: the provider falls back
    EXPECT_EQ(changes, 2);
    // The provider reports the locale of the tree it shows, not the chosen one. German to French
    // changes the tree and is signalled; French to Portuguese keeps the English tree, so the count
    // stays at 2.
    EXPECT_EQ(provider.locale(), AppLocale::en);
    finish(m_settings.setLocale(AppLocale::pt)); // still the English tree: nothing to rebuild
    EXPECT_EQ(changes, 2);
}

TEST(LanguageTableTest, RejectsATableThatDiffersFromTheEnglishKeys)
{
    std::vector<TextEntry> entries;
    for (const auto& chunk : englishEntries())
        entries.insert(entries.end(), chunk.begin(), chunk.end());
    entries.pop_back();
    const std::vector<std::span<const TextEntry>> shorter { std::span<const TextEntry>(entries) };
    EXPECT_THROW(LanguageTable(AppLocale::de, englishPluralRule, shorter), FormatError);

    std::vector<TextEntry> renamed = entries;
    // Brings the count back to the full number, so the size alone cannot cause the rejection. With
    // keys A, B, C, the shortened list is A, B; adding a renamed copy of A and swapping the ends
    // gives X, B, A, where C is missing and X is unknown.
    renamed.push_back(entries.front());
    renamed.back().key = u"app.titel";
    std::swap(renamed.front(), renamed.back()); // same count, one key not the English one
    const std::vector<std::span<const TextEntry>> wrong { std::span<const TextEntry>(renamed) };
    EXPECT_THROW(LanguageTable(AppLocale::de, englishPluralRule, wrong), FormatError);
}

// The key index is built at the first lookup: threads that look keys up at once all find them,
// in an English table and in another language's table over the same keys, and a key the table
// lacks stays missing.
TEST(LanguageTableTest, FirstLookupsFromManyThreadsAgree)
{
    const std::vector<std::span<const TextEntry>> chunks = englishEntries();
    const LanguageTable english(AppLocale::en, englishPluralRule, chunks);
    const LanguageTable german(AppLocale::de, englishPluralRule, chunks);
    // With more than 100 entries the four positions picked below are distinct, for example 0, 1,
    // 50 and 100 for a size of 101.
    ASSERT_GT(english.size(), 100);
    const std::vector<int> picked { 0, 1, english.size() / 2, english.size() - 1 };
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 8; ++t) {
        // The loop variable t is copied because it changes while the threads run. The rest is
        // captured by reference, which holds because the threads are joined before those locals go
        // away. Even t reads the English table and odd t the German one, so four threads meet on
        // each. No key is looked up before they start, as that would build the index early.
        threads.emplace_back([&, t] {
            const LanguageTable& table = t % 2 ? german : english;
            for (const int i : picked) {
                const std::u16string_view key = table.entry(i).key;
                if (table.indexOf(QStringView(key.data(), qsizetype(key.size()))) != i)
                    ++wrong;
            }
            if (table.indexOf(u"app.no_such_key") != -1 || table.find(u"app.no_such_key"))
                ++wrong;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(GlobalLocaleTest, TheCurrentTreeAndTheFormattingLocale)
{
    VirtualScheduler clock;
    ScopedCurrentScheduler useClock(clock);
    // This is the process-wide object, not a fixture member, so the test has to put English back
    // at the end for whatever runs after it.
    LocaleSettings& settings = LocaleSettings::instance();
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    EXPECT_EQ(t().app().title(), QStringLiteral("Velmora"));

    const Task<AppLocale> toSpanish = settings.setLocale(AppLocale::es);
    clock.advance(Scheduler::Milliseconds(1));
    ASSERT_TRUE(toSpanish.isReady());
    // The default QLocale is brought in line by this call, made after the switch is complete; it
    // is repeated after the return to English.
    syncIntlWithAppLocale();
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("enero"));
    settings.setLocale(AppLocale::en);
    clock.advance(Scheduler::Milliseconds(1));
    syncIntlWithAppLocale();
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(t().app().title(), QStringLiteral("Velmora"));
}

} // namespace
} // namespace velmora::i18n
