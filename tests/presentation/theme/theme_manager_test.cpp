#include "core/platform/platform_appearance.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/theme/theme_binding.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"

#include "data/providers/provider_test_support.h"

namespace velmora::testing {
namespace {

class FixedAppearance : public PlatformAppearance {
public:
    PlatformBrightness value = PlatformBrightness::light;
    // While set, the desktop's first answer is still on its way.
    std::optional<Completer<void>> answering;

    PlatformBrightness brightness() const override { return value; }
    Task<void> settled() override { return answering ? answering->task() : Task<void>::ready(); }
    void change(PlatformBrightness to)
    {
        value = to;
        notifyChanged();
    }
};

class ThemeManagerTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        PlatformAppearance::setInstance(appearance);
    }
    void TearDown() override
    {
        PlatformAppearance::setInstance(nullptr);
        ProviderTest::TearDown();
    }
    // Seeds the metadata box before the container starts: each entry a text, a flag, or none.
    void seed(const char* key, std::optional<std::variant<QString, bool>> value)
    {
        auto repository = storage();
        await(repository->metadata().removeValue(QString::fromLatin1(key)));
        if (!value)
            return;
        if (const auto* text = std::get_if<QString>(&*value))
            await(repository->metadata().setValue(QString::fromLatin1(key), *text));
        else
            await(
                repository->metadata().setValue(QString::fromLatin1(key), std::get<bool>(*value)));
    }
    std::optional<QString> storedText(const char* key)
    {
        auto repository = storage();
        return await(repository->metadata().getValue<QString>(QString::fromLatin1(key)));
    }
    ThemeState loaded()
    {
        startUp();
        return valueOf(themeManagerProvider);
    }
    std::shared_ptr<ThemeManager> manager() { return container().notifier(themeManagerProvider); }

    std::shared_ptr<FixedAppearance> appearance = std::make_shared<FixedAppearance>();
};

TEST_F(ThemeManagerTest, LoadReadsStoredNamesExactlyAndFallsBackPerEntry)
{
    struct Case {
        PlatformBrightness os;
        std::optional<QString> variant;
        std::optional<QString> mode;
        ThemePreferences expected;
        AppThemeMode effective;
    };
    const auto prefs = [](AppThemeMode mode, AppThemeVariant variant) {
        return ThemePreferences { mode, variant, false, false };
    };
    const Case cases[] = {
        // An empty box on a dark desktop.
        { PlatformBrightness::dark, std::nullopt, std::nullopt,
            prefs(AppThemeMode::dark, AppThemeVariant::nordicCool), AppThemeMode::dark },
        { PlatformBrightness::light, std::nullopt, std::nullopt,
            prefs(AppThemeMode::light, AppThemeVariant::nordicCool), AppThemeMode::light },
        { PlatformBrightness::light, QStringLiteral("midnightLab"), QStringLiteral("system"),
            prefs(AppThemeMode::system, AppThemeVariant::midnightLab), AppThemeMode::system },
        // Names compare exactly: "System" counts as absent, an unknown variant as Nordic Cool.
        { PlatformBrightness::dark, QStringLiteral("sunset"), QStringLiteral("System"),
            prefs(AppThemeMode::dark, AppThemeVariant::nordicCool), AppThemeMode::dark },
        { PlatformBrightness::light, QStringLiteral("ClassicRugby"), QStringLiteral("dark"),
            prefs(AppThemeMode::dark, AppThemeVariant::nordicCool), AppThemeMode::dark },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(
            row.variant.value_or("-").toStdString() + "/" + row.mode.value_or("-").toStdString());
        appearance->value = row.os;
        seed(theme_keys::themeVariant,
            row.variant ? std::optional<std::variant<QString, bool>>(*row.variant) : std::nullopt);
        seed(theme_keys::themeMode,
            row.mode ? std::optional<std::variant<QString, bool>>(*row.mode) : std::nullopt);
        const ThemeState state = loaded();
        EXPECT_EQ(state.preferences, row.expected) << state.preferences.toString().toStdString();
        EXPECT_EQ(state.effectiveThemeMode, row.effective);
        dropContainer();
    }
    // Loading wrote nothing: the next start asks the operating system again.
    seed(theme_keys::themeMode, std::nullopt);
    appearance->value = PlatformBrightness::dark;
    loaded();
    dropContainer();
    EXPECT_EQ(storedText(theme_keys::themeMode), std::nullopt);
}

TEST_F(ThemeManagerTest, AFlagThatIsNotABooleanMakesTheWholeLoadFallBack)
{
    appearance->value = PlatformBrightness::dark;
    seed(theme_keys::themeVariant, QStringLiteral("midnightLab"));
    seed(theme_keys::highContrast, QStringLiteral("yes"));
    const ThemeState state = loaded();
    EXPECT_EQ(state.preferences, ThemePreferences {});
    EXPECT_EQ(state.effectiveThemeMode, AppThemeMode::system);
}

TEST_F(ThemeManagerTest, StoredFlagsAreRead)
{
    seed(theme_keys::highContrast, true);
    seed(theme_keys::reduceMotion, true);
    const ThemeState state = loaded();
    EXPECT_TRUE(state.preferences.highContrast);
    EXPECT_TRUE(state.preferences.reduceMotion);
}

TEST_F(ThemeManagerTest, SettersStoreAndPublishAndOverlappingCallsBothSurvive)
{
    loaded();
    const Task<void> mode = manager()->setThemeMode(AppThemeMode::system);
    const Task<void> variant = manager()->setThemeVariant(AppThemeVariant::classicRugby);
    const Task<void> contrast = manager()->setHighContrast(true);
    await(mode);
    await(variant);
    await(contrast);
    const ThemeState state = *container().read(themeManagerProvider).value();
    EXPECT_EQ(state.preferences.themeMode, AppThemeMode::system);
    EXPECT_EQ(state.preferences.themeVariant, AppThemeVariant::classicRugby);
    EXPECT_TRUE(state.preferences.highContrast);
    EXPECT_EQ(state.effectiveThemeMode, AppThemeMode::system);
    dropContainer();
    EXPECT_EQ(storedText(theme_keys::themeMode), QStringLiteral("system"));
    EXPECT_EQ(storedText(theme_keys::themeVariant), QStringLiteral("classicRugby"));
    const ThemeState again = loaded();
    EXPECT_EQ(again.preferences, state.preferences);
}

TEST_F(ThemeManagerTest, ReducedMotionBeforeTheFirstLoadChangesAndStoresNothing)
{
    // Storage never opens: the load stays pending.
    const Task<void> early = manager()->setReduceMotion(true);
    drainMicrotasks();
    EXPECT_TRUE(early.isReady());
    EXPECT_TRUE(container().read(themeManagerProvider).isLoading());
    dropContainer();
    EXPECT_FALSE(loaded().preferences.reduceMotion);
}

TEST_F(ThemeManagerTest, WithoutStorageTheLoadFallsBackAndSettersStillPublish)
{
    // Initialisation fails: the repository is never initialised.
    container()
        .read(appStartupSignalProvider)
        ->fail(std::make_exception_ptr(std::runtime_error("x")));
    drainMicrotasks();
    const ThemeState state = valueOf(themeManagerProvider);
    EXPECT_EQ(state.effectiveThemeMode, AppThemeMode::system);
    await(manager()->setHighContrast(true));
    EXPECT_TRUE(container().read(themeManagerProvider).value()->preferences.highContrast);
}

TEST_F(ThemeManagerTest, TheLoadWaitsForTheDesktopsFirstAnswer)
{
    appearance->answering.emplace();
    startUp();
    EXPECT_TRUE(container().read(themeManagerProvider).isLoading());
    // The portal answers after storage has opened: an empty box still follows it.
    appearance->value = PlatformBrightness::dark;
    appearance->answering->complete();
    const ThemeState state = valueOf(themeManagerProvider);
    EXPECT_EQ(state.preferences.themeMode, AppThemeMode::dark);
    EXPECT_EQ(state.effectiveThemeMode, AppThemeMode::dark);
}

TEST_F(ThemeManagerTest, OnlyTheSystemModeFollowsTheDesktopAtRunTime)
{
    struct Case {
        const char* what;
        std::optional<QString> storedMode;
        bool opensStorage;
        bool followsDesktop;
    };
    const Case cases[] = {
        { "system", QStringLiteral("system"), true, true },
        { "still loading", std::nullopt, false, true },
        { "light", QStringLiteral("light"), true, false },
        { "dark", QStringLiteral("dark"), true, false },
        // Read from the desktop once at load, then kept as the user's light or dark.
        { "nothing stored", std::nullopt, true, false },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        appearance->value = PlatformBrightness::light;
        seed(theme_keys::themeMode,
            row.storedMode ? std::optional<std::variant<QString, bool>>(*row.storedMode)
                           : std::nullopt);
        if (row.opensStorage)
            loaded();
        const bool darkAtFirst = row.storedMode == QStringLiteral("dark");
        {
            ThemeBinding binding(container());
            const auto shows = [&binding](bool dark) {
                return ThemeHost::instance().target()
                    == (dark ? binding.darkTheme() : binding.lightTheme());
            };
            EXPECT_TRUE(shows(darkAtFirst));
            appearance->change(PlatformBrightness::dark);
            EXPECT_TRUE(shows(row.followsDesktop || darkAtFirst));
            appearance->change(PlatformBrightness::light);
            EXPECT_TRUE(shows(darkAtFirst));
            scheduler().advance(ThemeHost::kChangeDuration * 2);
        }
        dropContainer();
    }
}

} // namespace
} // namespace velmora::testing
