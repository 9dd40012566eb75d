#pragma once

#include "core/async/task.h"
#include "data/models/json_fwd.h"
#include "data/network/executor/repository_runner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class BackendClient;
class CryptoService;
class KeyManager;

// One recovery code: eight lower-case list words joined by single spaces. Shown once, never
// stored in the clear.
class RecoveryCode {
public:
    explicit RecoveryCode(QString text)
        : m_text(std::move(text))
    {
    }
    const QString& text() const { return m_text; }
    QStringList words() const { return m_text.split(QLatin1Char(' ')); }
    friend bool operator==(const RecoveryCode&, const RecoveryCode&) = default;

private:
    QString m_text;
};

struct RecoveryVerifyResult {
    bool success = false;
    std::optional<QString> message;
    std::optional<QByteArray> dek;
    std::optional<RecoveryCode> newCode;

    static RecoveryVerifyResult succeeded(QByteArray dek, std::optional<RecoveryCode> newCode);
    static RecoveryVerifyResult failed(QString message);
};

// The account's three recovery codes, each opening its own copy of the data key: the backend
// keeps only each code's SHA-256 and the key wrapped under an Argon2id key of the code. Using a
// code marks it used, erases its copy and makes one new code. Every backend call goes through
// the repository runner. UI thread; the client must outlive the service.
class RecoveryCodeService : public RepositoryRunner {
public:
    static constexpr int kCodeCount = 3;
    static constexpr int kWordsPerCode = 8;

    RecoveryCodeService(BackendClient& client, std::shared_ptr<CryptoService> crypto,
        std::shared_ptr<RequestExecutor> executor = {});

    // Three new codes stored for the signed-in user; RecoveryCodeException "Failed to generate
    // recovery codes" (nothing stored) on any failure.
    Task<std::vector<RecoveryCode>> generateRecoveryCodes(QByteArray dek);
    // Three new codes from the manager's active key; the older codes of the user are deleted
    // only once the new ones are stored.
    Task<std::vector<RecoveryCode>> regenerateRecoveryCodes(const KeyManager& keyManager);
    // Opens the key with a typed code and replaces the code. Wrong, used or malformed codes give
    // a failed result; a failure of the backend or the derivation a RecoveryCodeException
    // "Recovery code verification failed".
    Task<RecoveryVerifyResult> verifyAndUseCode(QString code);
    Task<bool> hasRecoveryCodes();
    // Unused codes of the signed-in user; 0 without one.
    Task<int> getRemainingCodeCount();

    // The typed text in its canonical form: eight lower-case words, or the older 16-character
    // form in upper case.
    static QString normalizeCode(const QString& text);
    static bool isValidCodeFormat(const QString& normalized);

private:
    QString currentUserId() const;
    RecoveryCode makeCode() const;
    Task<RecoveryCode> replenishOneCode(QByteArray dek, QString userId);
    // Deletes the codes the user was never shown, where stored; failures are swallowed.
    Task<void> withdrawCodes(QString userId, std::vector<RecoveryCode> codes);
    // Inserts the rows of new `codes` (one row or an array); a failed insert withdraws them, as
    // its lost answer may have stored them, and then fails with the insert's failure.
    Task<void> storeNewCodes(
        QString userId, std::vector<RecoveryCode> codes, Json rows, QString operation);
    // Deletes the user's rows whose `column` holds one of `values`.
    Task<void> removeRows(QString userId, QString column, Json values, QString operation);

    BackendClient& m_client;
    std::shared_ptr<CryptoService> m_crypto;
};

} // namespace velmora
