/*
 * Builds the general settings card with the role, the default activity, the language and the way
 * to notifications, and opens a choice dialog for the first three. rebuild() watches the three
 * providers and shows their current values as subtitles. Each choose method reads the current
 * value once, lists the options with that one marked, waits for chooseInSettingsDialog() and hands
 * the answer to a notifier. The notifier's change comes back through the watches, so no method
 * edits a row itself.
 */
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "i18n/app_locale.h"
#include "presentation/dialogs/activity_choice_fields.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>

#include <array>

namespace velmora {

namespace {

// Stands for "no language of its own" inside the dialog, where each option needs a value to
// return. It must differ from every language code listed, and chooseLanguage() turns it into an
// empty optional before anything is stored.
constexpr QStringView systemChoice = u"__system__";

// Tests for coach only, as roleName() does: any further role would get the person icon and the
// player's name until both are extended.
char32_t settingsRoleIcon(UserRole role)
{
    return role == UserRole::coach ? SettingsIcons::sports : SettingsIcons::person;
}

QString roleName(UserRole role)
{
    return role == UserRole::coach ? settingsText("settings.generalSection.coachRole")
                                   : settingsText("settings.generalSection.playerRole");
}

// Returns a widget without a parent for SettingsRow to adopt. An activity without a picture gets
// the general sports glyph at the same 24 pixels, so the titles stay in line.
QWidget* activityMark(const QString& id)
{
    const QIcon icon = activityIcon(id, 24);
    if (icon.isNull())
        return new IconLabel(SettingsIcons::sports, 24);
    auto* mark = new QLabel;
    mark->setObjectName(QStringLiteral("activityIcon"));
    mark->setPixmap(icon.pixmap(24, 24));
    mark->setFixedSize(24, 24);
    return mark;
}

} // namespace

namespace {

// The strings are literals in UTF-8, so they live as long as the program. The code is compared as
// Latin-1, name and flag have to be read with fromUtf8().
struct LanguageLook {
    const char* code;
    const char* name;
    const char* flag;
};

// Shown alike in every language.
constexpr std::array<LanguageLook, 5> languageLooks { {
    { "en", "English", "🇬🇧" },
    { "de", "Deutsch", "🇩🇪" },
    { "es", "Español", "🇪🇸" },
    { "fr", "Français", "🇫🇷" },
    { "pt", "Português", "🇧🇷" },
} };

// An exact, case-sensitive match: "pt" is found, "pt_BR" and "PT" are not. The pointer leads into
// the constant table, so callers may keep it; null means the code is not listed.
const LanguageLook* languageLookOf(const QString& code)
{
    for (const LanguageLook& look : languageLooks) {
        if (code == QLatin1String(look.code))
            return &look;
    }
    return nullptr;
}

} // namespace

// An unlisted code is returned as it is, so "it" would show as "it" and not as an empty subtitle.
QString SettingsGeneralSection::languageDisplayName(const QString& code)
{
    const LanguageLook* look = languageLookOf(code);
    return look ? QString::fromUtf8(look->name) : code;
}

// Empty for an unlisted code. The choice dialog then draws no flag and no badge, since it tests
// the text before it makes the mark.
QString SettingsGeneralSection::languageFlag(const QString& code)
{
    const LanguageLook* look = languageLookOf(code);
    return look ? QString::fromUtf8(look->flag) : QString();
}

SettingsGeneralSection::SettingsGeneralSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    rebuildNow();
}

// Works from fresh watches on every pass, so the subtitles follow a choice as soon as its provider
// changes.
void SettingsGeneralSection::rebuild()
{
    clearWatches();
    const auto language = watch(localePreferenceProvider);
    const UserRole role = watch(requireUserRoleProvider);
    const std::optional<QString> activityId = watch(selectedActivityProvider);
    clearCards();
    SettingsSectionCard* card
        = addCard(outlined(SettingsIcons::settingsOutline), settingsText("settings.general"));

    card->addRow({ .icon = settingsRoleIcon(role),
        .title = settingsText("settings.generalSection.role"),
        .subtitle = roleName(role),
        .chevron = true,
        .onTap = [this] { runDetached(chooseRole()); } });

    // Without a stored id the registry is not asked. A null activity, whether from a missing id or
    // an unsuccessful lookup, shows the sports glyph and the "not selected" text.
    const std::shared_ptr<const Activity> activity
        = activityId ? ActivityRegistry::instance().tryGet(*activityId) : nullptr;
    // The widget goes in as leading, which SettingsRow prefers over a painted icon, because an
    // activity may bring a coloured picture.
    card->addRow({ .leading
        = activity ? activityMark(activity->id()) : new IconLabel(SettingsIcons::sports, 24),
        .title = settingsText("settings.generalSection.defaultActivity"),
        .subtitle
        = activity ? activity->displayName() : settingsText("settings.generalSection.notSelected"),
        .chevron = true,
        .onTap = [this] { runDetached(chooseActivity()); } });

    // Two layers are opened here: whether the preference has loaded, and whether it names a
    // language. Both a missing load and a missing choice end as the system default.
    const std::optional<QString> code = language.hasValue() ? *language.value() : std::nullopt;
    card->addRow({ .icon = SettingsIcons::language,
        .title = settingsText("settings.generalSection.language"),
        .subtitle
        = code ? languageDisplayName(*code) : settingsText("settings.generalSection.systemDefault"),
        .chevron = true,
        .onTap = [this] { runDetached(chooseLanguage()); } });

    routing::AppRouter* shown = &router();
    card->addRow({ .icon = SettingsIcons::notifications,
        .title = settingsText("notifications.title"),
        .subtitle = settingsText("notifications.settingsSubtitle"),
        .chevron = true,
        .onTap = [shown] { shown->push(QStringLiteral("/settings/notifications")); } });
}

// Picking the role already set ends without a write; picking the other one stores it.
Task<void> SettingsGeneralSection::chooseRole()
{
    const UserRole current = container().read(requireUserRoleProvider);
    std::vector<SettingsChoice> choices;
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        // The value goes in as a UserRole and has to come out as exactly that type, since any_cast
        // does no conversion and throws on another type.
        choices.push_back({ .value = role,
            .title = roleName(role),
            .description
            = settingsText(role == UserRole::coach ? "settings.generalSection.coachRoleDesc"
                                                   : "settings.generalSection.playerRoleDesc"),
            .icon = settingsRoleIcon(role),
            .selected = role == current });
    }
    const auto shown = stillShown();
    const std::optional<std::any> chosen
        = co_await chooseInSettingsDialog(this, QStringLiteral("role-dialog"),
            settingsText("settings.generalSection.selectRole"), std::move(choices));
    if (!chosen || !shown)
        co_return;
    const UserRole role = std::any_cast<UserRole>(*chosen);
    if (role == current)
        co_return;
    co_await container().notifier(userRoleManagerProvider)->setRole(role);
}

// Lists the activities in the registry's order. Unlike the role, picking the current one again is
// still passed to the notifier.
Task<void> SettingsGeneralSection::chooseActivity()
{
    const std::optional<QString> selected = container().read(selectedActivityProvider);
    std::vector<SettingsChoice> choices;
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        // With nothing stored, selected is an empty optional and equals no id, so the dialog opens
        // with no option marked.
        SettingsChoice choice { .value = activity->id(),
            .title = activity->displayName(),
            .image = activityIcon(activity->id(), 24),
            .selected = selected == activity->id() };
        choices.push_back(std::move(choice));
    }
    const auto shown = stillShown();
    const std::optional<std::any> chosen
        = co_await chooseInSettingsDialog(this, QStringLiteral("activity-dialog"),
            settingsText("settings.generalSection.selectDefaultActivity"), std::move(choices));
    if (!chosen || !shown)
        co_return;
    co_await container()
        .notifier(activityPreferenceProvider)
        ->setSelectedActivity(std::any_cast<QString>(*chosen));
}

// Puts the system entry first, set apart by a divider, and then one entry per language.
Task<void> SettingsGeneralSection::chooseLanguage()
{
    const auto language = container().read(localePreferenceProvider);
    const std::optional<QString> code = language.hasValue() ? *language.value() : std::nullopt;
    std::vector<SettingsChoice> choices;
    // toString() matters: the value must be a QString like the codes below, because a single
    // any_cast<QString> reads whichever was chosen.
    choices.push_back({ .value = systemChoice.toString(),
        .title = settingsText("settings.generalSection.systemDefault"),
        .icon = SettingsIcons::phone,
        .selected = !code,
        .dividerAfter = true });
    using i18n::AppLocale;
    // A new language has to be added both here and in languageLooks. Missing there, it would be
    // listed by its bare code and without a flag.
    for (const AppLocale locale :
        { AppLocale::en, AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt }) {
        const QString each = i18n::languageCode(locale);
        choices.push_back({ .value = each,
            .title = languageDisplayName(each),
            .leadingText = languageFlag(each),
            .selected = code == each });
    }
    const auto shown = stillShown();
    const std::optional<std::any> chosen
        = co_await chooseInSettingsDialog(this, QStringLiteral("language-dialog"),
            settingsText("settings.generalSection.selectLanguage"), std::move(choices));
    if (!chosen || !shown)
        co_return;
    const QString value = std::any_cast<QString>(*chosen);
    // For example "fr" is stored as "fr", while the system entry is stored as no value at all.
    co_await container()
        .notifier(localePreferenceProvider)
        ->setLocale(value == systemChoice ? std::nullopt : std::optional(value));
}

} // namespace velmora
