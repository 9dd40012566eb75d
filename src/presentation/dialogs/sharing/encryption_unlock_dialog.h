#pragma once

#include "core/async/task.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// "/auth?tab=sign-in", the e-mail when there is one, and the path to come back to, each value
// percent-encoded as one query value.
QString unlockLocation(const std::optional<QString>& email, const QString& returnPath);

// Says the account's keys are locked and offers to sign in to unlock them, then to come back to
// where the user was. UI thread.
class EncryptionUnlockDialog : public QWidget {
public:
    EncryptionUnlockDialog(routing::AppRouter& router, std::optional<QString> email,
        QString returnPath, QWidget* parent = nullptr);

    // Over the router's window, with the path of its current location to come back to;
    // completes when the dialog closes.
    static Task<void> show(routing::AppRouter& router, std::optional<QString> email);

private:
    routing::AppRouter* m_router;
    std::optional<QString> m_email;
    QString m_returnPath;
};

} // namespace velmora
