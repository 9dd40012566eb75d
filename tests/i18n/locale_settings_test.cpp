#include "i18n/locale_settings.h"

#include "core/platform_errors.h"
#include "i18n/language_table.h"
#include "i18n/texts/app.h"
#include "i18n/translations.h"

#include <gtest/gtest.h>

#include <QDate>

namespace velmora::i18n {
namespace {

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

// A stand-in German table: the English entries with another title, to show a switch.
class FakeGerman {
public:
    FakeGerman()
    {
        for (const auto& chunk : englishEntries())
            m_entries.insert(m_entries.end(), chunk.begin(), chunk.end());
        for (TextEntry& entry : m_entries)
            if (entry.key == u"app.title")
                entry.forms[2] = u"Velmora (de)";
        m_table = std::make_unique<LanguageTable>(AppLocale::de, englishPluralRule,
            std::vector<std::span<const TextEntry>> { std::span<const TextEntry>(m_entries) });
    }
    const LanguageTable& table() const { return *m_table; }

private:
    std::vector<TextEntry> m_entries;
    std::unique_ptr<LanguageTable> m_table;
};

class LocaleSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { LocaleSettings::registerLanguage(AppLocale::de, {}); }

    void registerGerman()
    {
        LocaleSettings::registerLanguage(AppLocale::de, [this] {
            ++m_germanBuilds;
            return std::make_unique<Translations>(m_german.table());
        });
    }

    QStringList m_device = { "fr-CA", "de-DE" };
    LocaleSettings m_settings { [this] { return m_device; } };
    FakeGerman m_german;
    int m_germanBuilds = 0;
};

TEST_F(LocaleSettingsTest, StartsInEnglishWithOnlyTheEnglishTree)
{
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::en);
    EXPECT_TRUE(m_settings.isLoaded(AppLocale::en));
    EXPECT_FALSE(m_settings.isLoaded(AppLocale::de));
    EXPECT_FALSE(m_settings.followsDevice());
    EXPECT_EQ(m_settings.translations().locale(), AppLocale::en);
}

TEST_F(LocaleSettingsTest, SwitchingChangesTheNextRead)
{
    registerGerman();
    EXPECT_EQ(m_settings.translations().app().title(), QStringLiteral("Velmora"));
    EXPECT_EQ(m_settings.setLocale(AppLocale::de), AppLocale::de);
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::de);
    EXPECT_EQ(m_settings.translations().locale(), AppLocale::de);
    EXPECT_EQ(m_settings.translations().app().title(), QStringLiteral("Velmora (de)"));
    EXPECT_EQ(m_settings.translations()[u"app.title"].toText(), QStringLiteral("Velmora (de)"));

    m_settings.setLocale(AppLocale::en);
    EXPECT_EQ(m_settings.translations().app().title(), QStringLiteral("Velmora"));
    m_settings.setLocale(AppLocale::de);
    EXPECT_EQ(m_germanBuilds, 1) << "a loaded tree is kept";
}

TEST_F(LocaleSettingsTest, LanguageWithoutItsTreeReadsAsEnglish)
{
    for (AppLocale locale : { AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt }) {
        m_settings.setLocale(locale);
        EXPECT_EQ(m_settings.currentLocale(), locale);
        EXPECT_FALSE(m_settings.isLoaded(locale));
        EXPECT_EQ(&m_settings.translations(), &m_settings.english());
    }
}

TEST_F(LocaleSettingsTest, FollowingTheDevice)
{
    EXPECT_EQ(m_settings.useDeviceLocale(), AppLocale::fr);
    EXPECT_TRUE(m_settings.followsDevice());
    m_settings.devicePreferredLocalesChanged({ "it-IT", "de-DE" });
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::de);

    // A chosen language stops the following, until the device default is chosen again.
    m_settings.setLocale(AppLocale::es);
    EXPECT_FALSE(m_settings.followsDevice());
    m_settings.devicePreferredLocalesChanged({ "pt-PT" });
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::es);
    m_device = { "en-US", "de-DE" };
    EXPECT_EQ(m_settings.useDeviceLocale(), AppLocale::en);
    m_settings.devicePreferredLocalesChanged({ "pt-PT" });
    EXPECT_EQ(m_settings.currentLocale(), AppLocale::pt);
}

TEST_F(LocaleSettingsTest, ProviderFollowsEverySwitchOfTree)
{
    registerGerman();
    TranslationProvider provider(m_settings);
    int changes = 0;
    QObject::connect(&provider, &TranslationProvider::translationsChanged, [&] { ++changes; });
    EXPECT_EQ(provider.locale(), AppLocale::en);

    m_settings.setLocale(AppLocale::de);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(provider.locale(), AppLocale::de);
    EXPECT_EQ(provider.toolkitLocale().language(), QLocale::German);
    EXPECT_EQ(provider.translations().app().title(), QStringLiteral("Velmora (de)"));

    m_settings.setLocale(AppLocale::fr); // no French tree: the provider falls back to English
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(provider.locale(), AppLocale::en);
    m_settings.setLocale(AppLocale::pt); // still the English tree: nothing to rebuild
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
    renamed.push_back(entries.front());
    renamed.back().key = u"app.titel";
    std::swap(renamed.front(), renamed.back()); // same count, one key not the English one
    const std::vector<std::span<const TextEntry>> wrong { std::span<const TextEntry>(renamed) };
    EXPECT_THROW(LanguageTable(AppLocale::de, englishPluralRule, wrong), FormatError);
}

TEST(GlobalLocaleTest, TheCurrentTreeAndTheFormattingLocale)
{
    LocaleSettings& settings = LocaleSettings::instance();
    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    EXPECT_EQ(t().app().title(), QStringLiteral("Velmora"));

    settings.setLocale(AppLocale::es);
    syncIntlWithAppLocale();
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("enero"));
    settings.setLocale(AppLocale::en);
    syncIntlWithAppLocale();
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

} // namespace
} // namespace velmora::i18n
