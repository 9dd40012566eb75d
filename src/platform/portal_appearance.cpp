#include "platform/portal_appearance.h"

#include "platform/internal/portal_settings_receiver.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariant>

namespace velmora {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString desktopGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// A reply can answer too late for start-up and still be worth applying.
constexpr int kReplyTimeoutMs = 5000;

// Read wraps the setting's value in one variant more than the signal does.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<qint64> integerOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}
} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, Scheduler::Milliseconds settleLimit)
    : m_bus(std::move(bus))
    , m_receiver(std::make_unique<internal::PortalSettingsReceiver>())
    , m_paletteBrightness(PlatformAppearance::brightness())
{
    if (!m_bus.isConnected()) {
        m_settled.complete();
        return;
    }
    m_receiver->onChanged = [this](const QString& group, const QString& key,
                                const QVariant& value) { apply(group, key, value); };
    m_bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"),
        m_receiver.get(), SLOT(settingChanged(QString, QString, QDBusVariant)));
    m_unanswered = 2;
    read(appearanceGroup, colorSchemeKey);
    read(desktopGroup, animationsKey);
    m_settleTimer = Scheduler::current().singleShot(settleLimit, [this] { settle(); });
}

PortalAppearance::~PortalAppearance()
{
    m_settleTimer.cancel();
}

PlatformBrightness PortalAppearance::brightness() const
{
    return m_preferred.value_or(m_paletteBrightness);
}

void PortalAppearance::read(const QString& group, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << group << key;
    auto* watcher
        = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReplyTimeoutMs), m_receiver.get());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, m_receiver.get(), [this, watcher, group, key] {
            watcher->deleteLater();
            // A missing portal or setting leaves the fallback in place.
            const QDBusPendingReply<QDBusVariant> reply = *watcher;
            if (!reply.isError())
                apply(group, key, reply.argumentAt(0));
            if (--m_unanswered == 0)
                settle();
        });
}

void PortalAppearance::apply(const QString& group, const QString& key, const QVariant& value)
{
    const PlatformBrightness brightnessBefore = brightness();
    const bool animationsBefore = m_animationsDisabled;
    const QVariant setting = unwrapped(value);
    if (group == appearanceGroup && key == colorSchemeKey) {
        const std::optional<qint64> scheme = integerOf(setting);
        if (scheme == 1)
            m_preferred = PlatformBrightness::dark;
        else if (scheme == 2)
            m_preferred = PlatformBrightness::light;
        else
            m_preferred.reset();
    } else if (group == desktopGroup && key == animationsKey) {
        m_animationsDisabled
            = setting.metaType() == QMetaType::fromType<bool>() && !setting.toBool();
    } else {
        return;
    }
    if (brightness() != brightnessBefore || m_animationsDisabled != animationsBefore)
        notifyChanged();
}

void PortalAppearance::settle()
{
    m_settleTimer.cancel();
    if (!m_settled.isCompleted())
        m_settled.complete();
}

} // namespace velmora
