#pragma once

#include "core/async/scheduler.h"
#include "core/platform/platform_appearance.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

class QString;
class QVariant;

namespace velmora {

namespace internal {
class PortalSettingsReceiver;
}

// The desktop's appearance as its settings portal gives it (org.freedesktop.portal.Settings on
// the session bus): "color-scheme" of "org.freedesktop.appearance" (1 prefers dark, 2 prefers
// light, anything else no preference) and "enable-animations" of "org.gnome.desktop.interface".
// Without an answer the brightness is the lightness of the application palette as it was when
// this was made, before our theme replaced it, and animations stay on.
//
// Both settings are asked for without waiting. `settled` completes once both replies are in or
// `settleLimit` has passed on the Scheduler's clock, whichever comes first, so that a slow or
// absent portal never holds up start-up; a late reply and every SettingChanged signal still
// update the answers and tell the listeners. UI thread.
class PortalAppearance final : public PlatformAppearance {
public:
    static constexpr Scheduler::Milliseconds kSettleLimit { 300 };

    // `bus` is the session bus unless a test gives its own.
    explicit PortalAppearance(QDBusConnection bus = QDBusConnection::sessionBus(),
        Scheduler::Milliseconds settleLimit = kSettleLimit);
    ~PortalAppearance() override;

    PlatformBrightness brightness() const override;
    bool animationsDisabled() const override { return m_animationsDisabled; }
    Task<void> settled() override { return m_settled.task(); }

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);
    void settle();

    QDBusConnection m_bus;
    std::unique_ptr<internal::PortalSettingsReceiver> m_receiver;
    PlatformBrightness m_paletteBrightness;
    std::optional<PlatformBrightness> m_preferred;
    bool m_animationsDisabled = false;
    int m_unanswered = 0;
    Completer<void> m_settled;
    TimerHandle m_settleTimer;
};

} // namespace velmora
