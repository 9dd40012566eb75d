#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <functional>

namespace velmora::internal {

// Receives the desktop portal's SettingChanged signal (Qt 6.4's D-Bus connections take slots
// only) and hands it on. Kept free of our async headers, which the meta-object compiler cannot
// read.
class PortalSettingsReceiver : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString& group, const QString& key, const QVariant& value)> onChanged;

public Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        if (onChanged)
            onChanged(group, key, value.variant());
    }
};

} // namespace velmora::internal
