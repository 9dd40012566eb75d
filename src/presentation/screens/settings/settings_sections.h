#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

class SettingsSectionCard;
enum class AppThemeMode;

// The sections of the settings page. Each is one card (the appearance section is two) that
// watches its own holders and the language, and rebuilds only its rows. UI thread.
class SettingsSection : public HolderWidget {
public:
    SettingsSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);
    routing::AppRouter& router() const { return *m_router; }

protected:
    // Replaces the rows of `card` with the section's rows for the current state.
    SettingsSectionCard* addCard(char32_t icon, const QString& title);
    void clearCards();

private:
    routing::AppRouter* m_router;
};

// Who is signed in, with the rows of the authentication state: sign-in for guests; resend
// verification, community profile and sign-out for an account.
class SettingsAccountSection : public SettingsSection {
public:
    SettingsAccountSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    // The display-name dialog (tests await it).
    Task<void> editDisplayName(QString current);
    Task<void> signOut();
    Task<void> resendVerification();

protected:
    void rebuild() override;
};

// Role, default activity, language and the notifications row.
class SettingsGeneralSection : public SettingsSection {
public:
    SettingsGeneralSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    Task<void> chooseRole();
    Task<void> chooseActivity();
    Task<void> chooseLanguage();

    // "English", "Deutsch" ... and the code itself for any other.
    static QString languageDisplayName(const QString& code);
    static QString languageFlag(const QString& code);

protected:
    void rebuild() override;
};

// The appearance card (theme style, theme) and the accessibility card (high contrast, reduce
// motion) over the theme manager's state.
class SettingsAppearanceSection : public SettingsSection {
public:
    SettingsAppearanceSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    Task<void> chooseThemeVariant();
    // "Dark theme" for dark, "Light theme" for light and system.
    static QString themeModeText(AppThemeMode mode);

protected:
    void rebuild() override;
};

} // namespace velmora
