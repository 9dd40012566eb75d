/*
 * Builds the appearance and accessibility cards from the stored theme preferences and writes each
 * choice straight back through the theme manager. There is no save step and no local copy to keep
 * in step: a control calls the manager, and the section follows themeManagerProvider. The theme
 * style has its own path, where a row opens a dialog and chooseThemeVariant() stores the answer.
 * Both the row and the dialog take their icons from one table.
 */
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"

#include "data/providers/locale_preference_provider.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/theme/theme_preferences.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include <QComboBox>

#include <array>

namespace velmora {

namespace {

// What the settings show for a variant besides its name. The order of the table is the order of
// the choices in the dialog, and its first entry doubles as the fallback.
struct VariantLook {
    AppThemeVariant variant;
    const char* description;
    char32_t icon;
};

// Shown alike in every language.
constexpr std::array<VariantLook, 4> variantLooks { {
    { AppThemeVariant::nordicCool, "Professional and modern", SettingsIcons::snowflake },
    { AppThemeVariant::midnightLab, "Digital laboratory with HUD accents", SettingsIcons::flask },
    { AppThemeVariant::intensityOrange, "Safety orange on carbon for high-stakes match days",
        SettingsIcons::flame },
    { AppThemeVariant::classicRugby, "Traditional sports palette with pitch green and navy",
        SettingsIcons::rugbyBall },
} };

// A variant without an entry gets the first one, so a missing line in the table shows the wrong
// icon but never breaks the row. The reference stays valid for the whole run, as the table is
// static.
const VariantLook& variantLookOf(AppThemeVariant variant)
{
    for (const VariantLook& look : variantLooks) {
        if (look.variant == variant)
            return look;
    }
    return variantLooks.front();
}

} // namespace

// Only dark is tested, so any other mode reads as light. The box in rebuild() picks its index by
// the same rule.
QString SettingsAppearanceSection::themeModeText(AppThemeMode mode)
{
    return mode == AppThemeMode::dark ? settingsText("settings.appearanceSection.darkTheme")
                                      : settingsText("settings.appearanceSection.lightTheme");
}

SettingsAppearanceSection::SettingsAppearanceSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    rebuildNow();
}

void SettingsAppearanceSection::rebuild()
{
    clearWatches();
    watch(localePreferenceProvider);
    const state::AsyncValue<ThemeState> theme = watch(themeManagerProvider);
    clearCards();
    // Until the preferences are known the section has no cards. The watch is already set, so their
    // arrival brings on the build.
    if (!theme.hasValue())
        return;
    const ThemePreferences preferences = theme.value()->preferences;
    // The handlers below capture the manager by value and store through it without touching the
    // section.
    const auto manager = container().notifier(themeManagerProvider);

    SettingsSectionCard* appearance
        = addCard(outlined(SettingsIcons::palette), settingsText("settings.appearance"));
    const VariantLook& look = variantLookOf(preferences.themeVariant);
    appearance->addRow({ .icon = look.icon,
        .title = settingsText("settings.appearanceSection.themeStyle"),
        .subtitle = displayName(preferences.themeVariant),
        .chevron = true,
        .onTap = [this] { runDetached(chooseThemeVariant()); } });

    SettingsRow* themeRow = appearance->addRow(
        { .icon = currentTheme().isDark() ? SettingsIcons::darkMode : SettingsIcons::lightMode,
            .title = settingsText("settings.appearanceSection.theme"),
            .subtitle = themeModeText(preferences.themeMode) });
    auto* modes = new QComboBox(themeRow);
    modes->setObjectName(QStringLiteral("themeModeBox"));
    modes->addItem(
        settingsText("settings.appearanceSection.light"), static_cast<int>(AppThemeMode::light));
    modes->addItem(
        settingsText("settings.appearanceSection.dark"), static_cast<int>(AppThemeMode::dark));
    // Index 1 is dark because it is added second; changing the order of the two items means
    // changing this line. Setting the index in code does not emit `activated`, so building the
    // card stores nothing.
    modes->setCurrentIndex(preferences.themeMode == AppThemeMode::dark ? 1 : 0);
    modes->setAccessibleName(settingsText("settings.appearanceSection.theme"));
    // `activated` also fires for the entry already shown: picking it stores it all the same.
    QObject::connect(modes, &QComboBox::activated, modes, [manager, modes](int index) {
        // The mode comes from the item's data and not from its position, so storing does not
        // depend on the order of the items.
        runDetached(
            manager->setThemeMode(static_cast<AppThemeMode>(modes->itemData(index).toInt())));
    });
    themeRow->setTrailing(modes);

    SettingsSectionCard* accessibility
        = addCard(outlined(SettingsIcons::accessibility), settingsText("settings.accessibility"));
    const QString contrast = settingsText("settings.appearanceSection.highContrast");
    accessibility->addRow({ .icon = SettingsIcons::contrast,
        .title = contrast,
        .subtitle = settingsText("settings.appearanceSection.improveVisibility"),
        .trailing = settingsSwitch(preferences.highContrast, contrast,
            [manager](bool on) { runDetached(manager->setHighContrast(on)); }) });
    const QString motion = settingsText("settings.appearanceSection.reduceMotion");
    accessibility->addRow({ .icon = SettingsIcons::animation,
        .title = motion,
        .subtitle = settingsText("settings.appearanceSection.minimizeAnimations"),
        .trailing = settingsSwitch(preferences.reduceMotion, motion,
            [manager](bool on) { runDetached(manager->setReduceMotion(on)); }) });
}

// Reads the preferences once, since the list is only a snapshot for the open dialog.
Task<void> SettingsAppearanceSection::chooseThemeVariant()
{
    const auto theme = container().read(themeManagerProvider);
    if (!theme.hasValue())
        co_return;
    const AppThemeVariant current = theme.value()->preferences.themeVariant;
    std::vector<SettingsChoice> choices;
    for (const VariantLook& look : variantLooks) {
        choices.push_back({ .value = look.variant,
            .title = displayName(look.variant),
            .description = QString::fromUtf8(look.description),
            .icon = look.icon,
            .selected = look.variant == current });
    }
    const auto shown = stillShown();
    const std::optional<std::any> chosen
        = co_await chooseInSettingsDialog(this, QStringLiteral("theme-style-dialog"),
            settingsText("settings.appearanceSection.selectThemeStyle"), std::move(choices));
    // An empty answer means the dialog was dismissed. The cast below throws unless the value has
    // exactly the type put into the choices above, so the two must change together.
    if (!chosen || !shown)
        co_return;
    co_await container()
        .notifier(themeManagerProvider)
        ->setThemeVariant(std::any_cast<AppThemeVariant>(*chosen));
}

} // namespace velmora
