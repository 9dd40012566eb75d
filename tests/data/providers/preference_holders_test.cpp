/*
 * Exercises the activity and language holders against a real library in box files, comparing what
 * each holder publishes with what lies under its key. A typical test writes a value straight into
 * the metadata repository, invalidates the holder and reads it again, so that the build itself is
 * what gets checked. startUp() has to come first wherever storage is read, and the last test
 * leaves it out on purpose. The language in use lives in the process-wide LocaleSettings, not in
 * the container, so the fixture puts it back after each test.
 */
#include "data/providers/activity_preference_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "i18n/locale_settings.h"

#include "core/errors/base_exception.h"

#include "../services/sharing/sharing_activities.h"
#include "provider_test_support.h"

namespace velmora::testing {
namespace {

using i18n::AppLocale;
using i18n::LocaleSettings;

// The preference holders over a real library in box files.
class PreferenceHoldersTest : public ProviderTest {
protected:
    // The sports, registered once for the whole executable (other tests count on that).
    WithActivities sports;
    // The reset runs ahead of the base class, which drops the container and then the storage
    // engine. Without it a language such as "de" would still be in use when the next test starts.
    void TearDown() override
    {
        await(LocaleSettings::instance().setLocale(AppLocale::en));
        i18n::syncIntlWithAppLocale();
        ProviderTest::TearDown();
    }
    BoxMetadataRepository& metadata() { return valueOf(storageRepositoryProvider)->metadata(); }
    // An absent key reads as std::nullopt, which keeps a removed choice apart from an empty one
    // such as "[]".
    std::optional<QString> stored(const char* key)
    {
        return await(metadata().getValue<QString>(QString::fromLatin1(key)));
    }
    // Writes past the managers. Invalidate the holder afterwards, so that the next read builds
    // from the new value.
    void store(const char* key, const QString& value)
    {
        await(metadata().setValue(QString::fromLatin1(key), value));
    }
    ActivityPreferenceManager& activities()
    {
        return *container().notifier(activityPreferenceProvider);
    }
    LocalePreferenceManager& locales() { return *container().notifier(localePreferenceProvider); }
    // Only for a task that has failed, since rethrow_exception needs a non-null exception. An
    // AppException without a code gives an empty string and a foreign exception gives "?", so
    // neither can pass for an expected code.
    template<typename T> static QString errorCode(const Task<T>& task)
    {
        try {
            std::rethrow_exception(task.error());
        } catch (const AppException& e) {
            return e.code().value_or(QString());
        } catch (...) {
            return QStringLiteral("?");
        }
    }
};

TEST_F(PreferenceHoldersTest, TheStoredActivityCountsOnlyWhileItIsRegistered)
{
    startUp();
    struct Row {
        const char* stored;
        std::optional<QString> read;
    };
    const Row rows[] = { { "soccer", QStringLiteral("soccer") }, { "curling", std::nullopt } };
    for (const Row& row : rows) {
        store("selected_activity", QString::fromLatin1(row.stored));
        container().invalidate(activityPreferenceProvider);
        EXPECT_EQ(valueOf(activityPreferenceProvider), row.read) << row.stored;
        EXPECT_EQ(stored("selected_activity"), QString::fromLatin1(row.stored))
            << "an unknown id is ignored, not removed";
    }
    // Clearing publishes the default activity and stores nothing.
    container().read(selectedActivityProvider);
    // The loop left "curling" stored. Clearing removes that key, and the selected id then reads
    // "rugby".
    await(activities().clearSelection());
    EXPECT_EQ(container().read(selectedActivityProvider), QStringLiteral("rugby"));
    EXPECT_EQ(stored("selected_activity"), std::nullopt);
    // A refused id leaves the stored choice as it was.
    await(activities().setSelectedActivity(QStringLiteral("tennis")));
    // Kept as a task instead of being awaited, so that its error can be read out below.
    const Task<void> refused = activities().setSelectedActivity(QStringLiteral("curling"));
    drainMicrotasks();
    EXPECT_EQ(errorCode(refused), QStringLiteral("INVALID_ACTIVITY_ID"));
    EXPECT_EQ(stored("selected_activity"), QStringLiteral("tennis"));
    EXPECT_EQ(container().read(selectedActivityProvider), QStringLiteral("tennis"));
}

TEST_F(PreferenceHoldersTest, FiltersRoundTripAsJsonListsAndTheTypeFilterIsRemovedByNone)
{
    startUp();
    // An empty list is a stored value of its own, "[]", and does not remove the key.
    await(activities().setStrategyBrowserFilter({}));
    EXPECT_EQ(stored("strategy_browser_activity_filter"), QStringLiteral("[]"));
    EXPECT_EQ(await(activities().getStrategyBrowserFilter()), QStringList {});
    await(activities().setCommunityActivityFilter(
        { QStringLiteral("soccer"), QStringLiteral("rugby") }));
    EXPECT_EQ(stored("community_activity_filter"), QStringLiteral("[\"soccer\",\"rugby\"]"));
    EXPECT_EQ(await(activities().getCommunityActivityFilter()),
        (QStringList { QStringLiteral("soccer"), QStringLiteral("rugby") }));
    await(activities().setCommunityContentTypeFilter(QStringLiteral("video")));
    EXPECT_EQ(await(activities().getCommunityContentTypeFilter()), QStringLiteral("video"));
    await(activities().setCommunityContentTypeFilter(std::nullopt));
    EXPECT_EQ(stored("community_content_type_filter"), std::nullopt);
    EXPECT_EQ(await(activities().getCommunityContentTypeFilter()), std::nullopt);
    // None of these changes the chosen activity.
    EXPECT_EQ(valueOf(activityPreferenceProvider), std::nullopt);
}

TEST_F(PreferenceHoldersTest, AStoredLanguageAppliesAtTheFirstBuild)
{
    startUp();
    struct Row {
        const char* stored;
        AppLocale shown;
    };
    // A code the texts do not offer shows English and stays stored as chosen.
    const Row rows[]
        = { { "fr", AppLocale::fr }, { "xx", AppLocale::en }, { "de", AppLocale::de } };
    for (const Row& row : rows) {
        store(LocalePreferenceManager::key, QString::fromLatin1(row.stored));
        // Without this the second and third rows would still read the value built for "fr".
        container().invalidate(localePreferenceProvider);
        EXPECT_EQ(valueOf(localePreferenceProvider), QString::fromLatin1(row.stored));
        EXPECT_EQ(LocaleSettings::instance().currentLocale(), row.shown) << row.stored;
        // QLocale() is Qt's default locale, so the language has to reach Qt as well. Only
        // languages are compared: for "xx" both sides are English.
        EXPECT_EQ(QLocale().language(), QLocale(i18n::languageCode(row.shown)).language());
        EXPECT_EQ(stored(LocalePreferenceManager::key), QString::fromLatin1(row.stored));
    }
}

TEST_F(PreferenceHoldersTest, ChoosingTheDevicesLanguageRemovesTheChoice)
{
    startUp();
    await(locales().setLocale(QStringLiteral("pt")));
    EXPECT_EQ(stored(LocalePreferenceManager::key), QStringLiteral("pt"));
    EXPECT_EQ(LocaleSettings::instance().currentLocale(), AppLocale::pt);
    EXPECT_FALSE(LocaleSettings::instance().followsDevice());
    // No language at all means following the device, so the key goes away instead of holding the
    // device's own code.
    await(locales().setLocale(std::nullopt));
    EXPECT_EQ(stored(LocalePreferenceManager::key), std::nullopt);
    EXPECT_TRUE(LocaleSettings::instance().followsDevice());
    EXPECT_EQ(valueOf(localePreferenceProvider), std::nullopt);
}

TEST_F(PreferenceHoldersTest, BeforeStorageOpensNothingIsWrittenOrSwitched)
{
    const Task<void> early = locales().setLocale(QStringLiteral("es"));
    drainMicrotasks();
    // An assertion that stops the test, because errorCode needs a settled, failed task.
    ASSERT_TRUE(early.isReady());
    EXPECT_EQ(errorCode(early), QStringLiteral("NOT_INITIALIZED"));
    EXPECT_EQ(LocaleSettings::instance().currentLocale(), AppLocale::en);
}

} // namespace
} // namespace velmora::testing
