#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"
#include "core/date_time.h"
#include "data/models/sync_models.h"
#include "data/services/sync/sync_library_verifier.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include <QColor>

#include <QString>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

class SettingsSectionCard;
enum class AppThemeMode;
enum class QuickUnlockMethod;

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
    // The section's controls a Tab reaches, in the order they were made.
    QList<QWidget*> focusables() const;
    void restoreFocus();

    routing::AppRouter* m_router;
    // The place in focusables() of the control that held the focus when the cards went; -1
    // when the focus was elsewhere.
    int m_refocus = -1;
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
    // The counts, the confirmation dialog, then the deletion with a progress view; the account
    // stays signed in when the deletion fails.
    Task<void> deleteAccount();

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

// The cloud sync card: the sign-in prompt for guests; unlock and the QR way while the keys are
// locked; else the status, skipped items, last sync, pending changes, manual sync, conflicts and
// shares.
class SettingsCloudSyncSection : public SettingsSection {
public:
    struct StatusDisplay {
        char32_t icon;
        QColor color;
        QString text;
    };
    struct SyncOutcome {
        QString text;
        AppSnackKind kind;
    };

    SettingsCloudSyncSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    // The status as `shownSyncState` gives it; offline names the `queuedChanges` still waiting.
    static StatusDisplay statusDisplay(
        const SyncStatus& status, bool online, int64_t queuedChanges);
    // "Just now", minutes, hours, "Yesterday", days, then the date.
    static QString formatSyncTime(const DateTime& time, const DateTime& now);
    // The snack of a manual sync: green when consistent, orange with the mismatch, red failed.
    static SyncOutcome manualSyncOutcome(
        const SyncResult& result, const std::optional<LibraryCheckReport>& report);

    Task<void> unlockEncryptionKeys();
    Task<void> performManualSync();

protected:
    void rebuild() override;
};

// The security card, only for an authenticated account: change password and quick unlock
// while the data key is unlocked here; nothing takes its place otherwise.
class SettingsSecuritySection : public SettingsSection {
public:
    SettingsSecuritySection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    // Asks first; only "Disable" turns quick unlock off.
    Task<void> disableQuickUnlock(QuickUnlockMethod method);
    static QString methodLabel(QuickUnlockMethod method);

protected:
    void rebuild() override;
};

// The privacy card: the two consent switches, with a user id the blocked accounts and the
// user's reports, then the privacy policy and the terms of service.
class SettingsPrivacySection : public SettingsSection {
public:
    enum class Document { privacyPolicy, termsOfService };

    SettingsPrivacySection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    // The packaged document for the language: the French one for "fr", else the English one.
    static QString documentPath(Document document, const QString& languageCode);
    // Loads the document and shows it as Markdown; a document that cannot be loaded raises.
    Task<void> showDocument(Document document);

protected:
    void rebuild() override;
};

// The data management card: backup, restore, clear cache and reset app.
class SettingsDataSection : public SettingsSection {
public:
    SettingsDataSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

    Task<void> clearCache();
    // The warning, then, when confirmed, the reset.
    Task<void> resetApp();
    // Signs an account out, empties the library, the previews, the community cache, the role
    // and the activity, in that order, then goes to "/init". A failure stops the sequence.
    Task<void> performAppReset();

protected:
    void rebuild() override;
};

} // namespace velmora
