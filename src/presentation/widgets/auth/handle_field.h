#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace velmora {

namespace state {
class ProviderContainer;
}

class IconLabel;
class ProgressMark;

// The public-handle input of sign-up and handle set-up: only a-z, 0-9 and '_' can be typed or
// pasted; 500 ms after the last change a well-formed, unreserved handle is asked about, and an
// answer for a handle the field no longer holds is dropped. The line under it shows the hint of
// the current state, or the error of the last validation. UI thread.
class HandleField : public QWidget {
public:
    using Ask = std::function<Task<bool>(QString handle)>;
    struct Options {
        Ask ask;
        std::function<void()> onTouched {};
        std::function<void()> onSubmitted {};
        // After each change of the availability state.
        std::function<void()> onStateChanged {};
    };
    HandleField(Options options, QWidget* parent = nullptr);
    // Asks handleAvailabilityProvider, keeping the handle's holder alive until it answers.
    static Ask askBackend(state::ProviderContainer& container);
    ~HandleField() override;

    QLineEdit* lineEdit() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    bool isChecking() const { return m_checking; }
    std::optional<bool> availability() const { return m_available; }
    // A save was refused: the handle counts as taken until the text changes and a check answers.
    void markUnavailable();
    // Takes the answer for `handle` (none: no answer) unless the field holds other text by now.
    void applyAnswer(const QString& handle, std::optional<bool> available);

    // The field's rule on the trimmed text; shows it under the field and returns it.
    std::optional<QString> validate();
    std::optional<QString> validationError() const;
    QString statusText() const;
    QColor statusColor() const;
    // "checking", "available", "unavailable" or "" for the icon at the field's end.
    QString suffixState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onHandleChanged();
    Task<void> checkAvailability(QString handle);
    void showStatus();
    std::pair<QString, QColor> hint() const;

    Options m_options;
    QLineEdit* m_field;
    QLabel* m_status;
    IconLabel* m_suffixIcon;
    ProgressMark* m_suffixRing;
    bool m_checking = false;
    std::optional<bool> m_available;
    std::optional<QString> m_error;
    TimerHandle m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
