#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace velmora::internal {

// Receives the notification server's signals (Qt 6.4's D-Bus connections take slots only) and
// hands them on. Kept free of our async headers, which the meta-object compiler cannot read.
class DbusSignalReceiver : public QObject {
    Q_OBJECT
public:
    std::function<void(uint id, const QString& action)> onAction;
    std::function<void(uint id)> onClosed;

public Q_SLOTS:
    void actionInvoked(uint id, const QString& action)
    {
        if (onAction)
            onAction(id, action);
    }
    void notificationClosed(uint id, uint)
    {
        if (onClosed)
            onClosed(id);
    }
};

} // namespace velmora::internal
