#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velmora {

// Where a self-update step failed; the declared names travel to analytics.
enum class UpdateStage { check, signature, manifest, replay, feed, download, verify, patch, apply };

// "check", "signature", ...
QString updateStageName(UpdateStage stage);

// The one failure of self-update: the stage and a diagnostic reason (never shown to the user).
class UpdateFailure : public std::exception {
public:
    UpdateFailure(UpdateStage stage, QString reason);
    UpdateStage stage() const { return m_stage; }
    const QString& reason() const { return m_reason; }
    // "UpdateFailure(<stage>: <reason>)".
    QString toString() const;
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    UpdateStage m_stage;
    QString m_reason;
    std::string m_text;
};

} // namespace velmora
