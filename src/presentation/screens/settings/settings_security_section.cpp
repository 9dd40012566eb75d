/*
 * Builds the security card from the authentication state, the device's capability and the quick
 * unlock method. The constructor sets up the watches, and a change in a watched provider runs
 * rebuild(), which drops the old card and either hides the section or makes the rows anew. The
 * quick unlock switch holds no state of its own: turning it on leads to the setup page, turning it
 * off to disableQuickUnlock(), which asks first. The row then follows from the authentication
 * state.
 */
#include "presentation/screens/device/settings_devices_row.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"
#include "presentation/widgets/auth/quick_unlock_method_x.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include "data/providers/auth_provider.h"
#include "data/providers/biometric_providers.h"
#include "data/providers/locale_preference_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t shieldIcon = 0xE9E0;
constexpr char32_t lockReset = 0xEADE;
constexpr char32_t lockPerson = 0xF8F3;
constexpr char32_t faceIcon = 0xE87C;

// Lists the enumerators without a default so that a compiler can warn when a new method is added.
// The methods that break out of the switch share the fingerprint glyph with any value outside the
// enumeration.
char32_t methodIcon(QuickUnlockMethod method)
{
    switch (method) {
    case QuickUnlockMethod::windowsHello:
        return lockPerson;
    case QuickUnlockMethod::faceId:
        return faceIcon;
    case QuickUnlockMethod::touchId:
    case QuickUnlockMethod::deviceLock:
        break;
    }
    return ShellIcons::fingerprint;
}

} // namespace

QString SettingsSecuritySection::methodLabel(QuickUnlockMethod method)
{
    return quickUnlockLabel(method);
}

SettingsSecuritySection::SettingsSecuritySection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    // Watched once for the section's life: the capability is asked afresh whenever it is
    // watched again, so a rebuild must not let it go.
    watch(localePreferenceProvider);
    watch(authProvider);
    watch(canUseBiometricsProvider);
    watch(quickUnlockMethodProvider);
    rebuildNow();
}

void SettingsSecuritySection::rebuild()
{
    // Read, not watched: the constructor's watches bring the rebuilds. A further provider read
    // here needs its own watch there, or its changes would not reach the card.
    const state::AsyncValue<AuthState> auth = container().read(authProvider);
    clearCards();
    // Loading and failure without a value count as not signed in. The cards are already cleared at
    // this point, so a hidden section keeps no rows of the former account. The test also guards
    // the dereference of the value below.
    if (!auth.hasValue() || auth.value()->status != AuthStatus::authenticated) {
        hide();
        return;
    }
    show();
    const AuthState& state = *auth.value();
    const state::AsyncValue<bool> capable = container().read(canUseBiometricsProvider);
    // The order matters: the capability is dereferenced only once it has a value. While it is
    // loading, or when asking failed without a value, the quick unlock row is left out and a later
    // change of the provider adds it.
    const bool canQuickUnlock = state.hasEncryptionKeys && capable.hasValue() && *capable.value();
    SettingsSectionCard* card
        = addCard(outlined(shieldIcon), settingsText("settings.securitySection.title"));
    routing::AppRouter* at = &router();
    if (state.hasEncryptionKeys) {
        card->addRow({ .icon = lockReset,
            .title = settingsText("settings.securitySection.changePassword"),
            .subtitle = settingsText("settings.securitySection.updatePassword"),
            .chevron = true,
            .onTap = [at] { at->push(QStringLiteral("/auth/change-password")); } });
    }
    if (canQuickUnlock) {
        const state::AsyncValue<QuickUnlockMethod> known
            = container().read(quickUnlockMethodProvider);
        // Until the method is known the row is shown as for deviceLock, so it gets the fingerprint
        // glyph and that method's label, and is corrected by the rebuild when the provider
        // answers.
        const QuickUnlockMethod method
            = known.hasValue() ? *known.value() : QuickUnlockMethod::deviceLock;
        const bool on = state.biometricAvailable;
        const QString title = settingsText("settings.securitySection.quickUnlock");
        ToggleSwitch* toggle = settingsSwitch(on, title, [this, at, method, on](bool wanted) {
            // The switch shows the authentication state only: put it back until that changes.
            rebuildNow();
            // Acts only on a real change. With quick unlock off, a wish for on opens the setup;
            // with it on, a wish for off asks for confirmation; the other two pairings do nothing.
            if (wanted && !on) {
                // The return path is a query value, so its slash is encoded: the location becomes
                // "/auth/biometric-setup?return=%2Fsettings".
                at->push(QStringLiteral("/auth/biometric-setup?return=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/settings"))));
            } else if (!wanted && on) {
                runDetached(disableQuickUnlock(method));
            }
        });
        card->addRow({ .icon = methodIcon(method),
            .title = title,
            .subtitle = settingsText(on ? "settings.securitySection.quickUnlockOn"
                                        : "settings.securitySection.quickUnlockOff",
                QStringLiteral("method"), methodLabel(method)),
            .trailing = toggle });
    }
    // Added for every authenticated account, with or without encryption keys, so the card is never
    // empty while shown.
    card->addRow(makeTrustedDevicesRow(*at));
}

Task<void> SettingsSecuritySection::disableQuickUnlock(QuickUnlockMethod method)
{
    auto* dialog
        = new BrowserDialogFrame(settingsText("settings.securitySection.disableQuickUnlock"), 420);
    auto* message = new QLabel(settingsText("settings.securitySection.disableQuickUnlockMessage",
        QStringLiteral("method"), methodLabel(method)));
    message->setWordWrap(true);
    dialog->column()->addWidget(message);
    QPushButton* cancel = dialog->addButton(settingsText("general.cancel"));
    QPushButton* disable
        = dialog->addButton(settingsText("settings.securitySection.disable"), true);
    disable->setProperty("buttonKind", QStringLiteral("filled"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    QObject::connect(disable, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    const auto shown = stillShown();
    const std::any answer
        = co_await showBrowserDialog(this, QStringLiteral("disable-quick-unlock"), dialog);
    // Tests whether a bool came back, not which one: only the "Disable" button finishes with a
    // value, so any other way of closing leaves quick unlock on. The second test covers a section
    // that went away while the dialog was open; `this` must not be used after that.
    if (!std::any_cast<bool>(&answer) || !shown)
        co_return;
    co_await container().notifier(authProvider)->disableBiometric();
}

} // namespace velmora
