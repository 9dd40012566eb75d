#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// The desktop's notification server as far as the client uses it: Notify hands out ids and
// records what it was asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString app, summary, body;
        uint replaces;
        QStringList actions;
    };
    std::vector<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString&, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap&, int)
    {
        shown.push_back({ app, summary, body, replaces, actions });
        return static_cast<uint>(100 + shown.size());
    }
};
