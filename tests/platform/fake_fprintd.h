#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

namespace velmora::testing {

inline const QString kFprintdError = QStringLiteral("net.reactivated.Fprint.Error.");

// The fingerprint daemon's reader, scripted per test.
class FakeDevice : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Device")
public:
    QStringList enrolled { QStringLiteral("right-index-finger") };
    QString claimError;
    QString verdict = QStringLiteral("verify-match");
    // False: the reader waits for a finger that never comes.
    bool answers = true;
    bool claimed = false;
    int stops = 0;

public Q_SLOTS:
    void Claim(const QString&)
    {
        if (!claimError.isEmpty()) {
            sendErrorReply(kFprintdError + claimError, QStringLiteral("refused"));
            return;
        }
        claimed = true;
    }
    void Release() { claimed = false; }
    QStringList ListEnrolledFingers(const QString&)
    {
        if (enrolled.isEmpty())
            sendErrorReply(kFprintdError + "NoEnrolledPrints", QStringLiteral("none"));
        return enrolled;
    }
    void VerifyStart(const QString&)
    {
        if (enrolled.isEmpty()) {
            sendErrorReply(kFprintdError + "NoEnrolledPrints", QStringLiteral("none"));
            return;
        }
        if (!answers)
            return;
        // A retry first, as a reader reports a poor swipe, then the verdict.
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT VerifyStatus(QStringLiteral("verify-retry-scan"), false);
                Q_EMIT VerifyStatus(verdict, true);
            },
            Qt::QueuedConnection);
    }
    void VerifyStop() { ++stops; }

Q_SIGNALS:
    void VerifyStatus(const QString& result, bool done);
};

class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Manager")
public:
    bool hasDevice = true;

public Q_SLOTS:
    QDBusObjectPath GetDefaultDevice()
    {
        if (!hasDevice)
            sendErrorReply(kFprintdError + "NoSuchDevice", QStringLiteral("No devices available"));
        return QDBusObjectPath(QStringLiteral("/net/reactivated/Fprint/Device/0"));
    }
    QList<QDBusObjectPath> GetDevices() { return {}; }
};

} // namespace velmora::testing
