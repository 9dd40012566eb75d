#pragma once

#include "core/async/task.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace velmora {

// One choice at a time on a selection screen: while a choice is being stored further choices
// are ignored; a failure shows an error snack bar and frees the screen again. Owned by the
// screen it guards; UI thread.
class ChoiceGuard {
public:
    // `onBusy` mirrors the busy state on the screen's controls.
    ChoiceGuard(QWidget* screen, std::function<void(bool)> onBusy);
    ~ChoiceGuard();
    ChoiceGuard(const ChoiceGuard&) = delete;
    ChoiceGuard& operator=(const ChoiceGuard&) = delete;

    bool isBusy() const { return m_busy; }

    enum class AfterSuccess { stayBusy, free };
    // Runs `choice` unless one is running. On a failure, while the screen is still shown, an
    // error snack bar shows `failureText` of the error; the screen is freed unless it is gone.
    // After success the screen stays busy (it is being left) or is freed, as `after` says.
    Task<void> run(std::function<Task<void>()> choice,
        std::function<QString(std::exception_ptr)> failureText, AfterSuccess after);

private:
    void setBusy(bool busy);

    QWidget* m_screen;
    std::function<void(bool)> m_onBusy;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
