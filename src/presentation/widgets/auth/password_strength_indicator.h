#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "data/services/auth/password_validation_service.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace velmora {

class IconLabel;

// What the strength panel shows.
struct PasswordStrengthInputs {
    PasswordStrength strength = PasswordStrength::weak;
    bool meetsMinLength = false;
    bool isBreached = false;
    // The breach service could not be asked: the row shows a neutral face, never a success.
    bool breachUnchecked = false;
    QStringList suggestions;

    friend bool operator==(const PasswordStrengthInputs&, const PasswordStrengthInputs&) = default;
};

// The panel under a new-password field: four bar segments and the level, the two hard
// requirements and the policy's hints. It computes nothing itself. UI thread.
class PasswordStrengthIndicator : public QWidget {
public:
    explicit PasswordStrengthIndicator(QWidget* parent = nullptr);

    void setInputs(const PasswordStrengthInputs& inputs);
    const PasswordStrengthInputs& inputs() const { return m_inputs; }
    QString levelText() const;
    // The filled segments' count (1 to 4).
    int filledSegments() const;
    QColor breachRowColor() const;
    QString breachRowText() const;
    QColor lengthRowColor() const;

    static QColor strengthColor(PasswordStrength strength);
    static QString strengthLabel(PasswordStrength strength);

private:
    struct Row {
        IconLabel* icon;
        QLabel* text;
    };
    void paintRow(Row& row, bool met, bool isWarning);
    void paintUnchecked(Row& row);

    PasswordStrengthInputs m_inputs;
    QWidget* m_segments[4] {};
    QLabel* m_level;
    Row m_length;
    Row m_breach;
    QWidget* m_hints;
    QVBoxLayout* m_hintColumn;
};

// The evaluation a new-password field runs on every change: the length flag at once, the
// policy 500 ms after the last change. An answer for text that has changed since is dropped;
// a failing evaluation changes nothing. Owned by its screen, on the UI thread; its timer stops
// with it.
class LivePasswordEvaluation {
public:
    using Evaluate = std::function<Task<PasswordValidationResult>(QString password)>;
    LivePasswordEvaluation(Evaluate evaluate, std::function<void()> onChange);
    // Evaluates with the service `service` returns when the pause ends.
    static Evaluate through(std::function<std::shared_ptr<PasswordValidationService>()> service);
    ~LivePasswordEvaluation();

    void textChanged(const QString& text);
    const PasswordStrengthInputs& inputs() const { return m_inputs; }

private:
    Task<void> evaluate(QString trimmed);

    Evaluate m_evaluate;
    std::function<void()> m_onChange;
    PasswordStrengthInputs m_inputs;
    QString m_current;
    TimerHandle m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
