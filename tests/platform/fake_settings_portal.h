#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace velmora::testing {

// The desktop's settings portal as far as the appearance reader uses it. Read answers from
// `settings` (keyed "group/key") wrapped in one variant more, as the portal does; a setting it
// does not have fails as the portal's NotFound. With `holdReplies` the calls wait until
// `releaseHeld`.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QString, QVariant> settings;
    bool holdReplies = false;
    std::vector<QDBusMessage> held;

    void releaseHeld(const QDBusConnection& bus)
    {
        for (const QDBusMessage& call : held) {
            const QString setting = call.arguments().value(0).toString() + u'/'
                + call.arguments().value(1).toString();
            bus.send(answer(call, setting));
        }
        held.clear();
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        setDelayedReply(true);
        if (holdReplies)
            held.push_back(message());
        else
            connection().send(answer(message(), group + u'/' + key));
        return {};
    }

private:
    QDBusMessage answer(const QDBusMessage& call, const QString& setting) const
    {
        const auto found = settings.constFind(setting);
        if (found == settings.constEnd())
            return call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found"));
        return call.createReply(
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(*found)))));
    }
};

// Counts the portal's SettingChanged signals as a client connection hands them on.
class SettingChangedCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;

public Q_SLOTS:
    void settingChanged(const QString&, const QString&, const QDBusVariant&) { ++count; }
};

} // namespace velmora::testing
