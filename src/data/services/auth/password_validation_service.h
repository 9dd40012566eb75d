#pragma once

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace velmora {

class ResilientHttpClient;

enum class PasswordStrength { weak, fair, good, strong };
// "Weak", "Fair", "Good", "Strong".
QString displayName(PasswordStrength strength);
// "PasswordStrength.<name>".
QString toString(PasswordStrength strength);

struct PasswordValidationResult {
    bool isValid = false;
    QStringList errors;
    PasswordStrength strength = PasswordStrength::weak;
    QStringList suggestions;
    bool isBreached = false;
    // The range service could not be asked (unreachable, failed, none set): the password is
    // let through on its length alone, and nobody may be told it was found clean.
    bool breachUnchecked = false;
};

// Decides whether a new password is acceptable (14 to 128 UTF-16 units, not known from
// breaches) and rates it. The breach check sends only the first five hex digits of the
// password's SHA-1 to the range service (its own HTTP client, 10 s) and compares the rest
// here; answers are cached for the service's life, failures count as not breached (and are
// reported as unchecked). UI thread.
class PasswordValidationService {
public:
    // `rangeBaseUrl` is the service's base address ("/range/<prefix>" is appended); empty
    // takes EnvConfig::breachRangeUrl() (no check at all when that is empty too).
    explicit PasswordValidationService(QString rangeBaseUrl = {});
    ~PasswordValidationService();

    // Never fails.
    Task<PasswordValidationResult> validate(QString password);
    void dispose();

    static PasswordStrength calculateStrength(const QString& password);
    static QStringList suggestions(const QString& password, PasswordStrength strength);
    // Requests sent to the range service so far.
    int requestCount() const { return m_requests; }

private:
    Task<bool> isPasswordBreached(QString password);

    QString m_baseUrl;
    std::unique_ptr<ResilientHttpClient> m_http;
    std::map<QString, bool> m_cache;
    int m_requests = 0;
};

} // namespace velmora
