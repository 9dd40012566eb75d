/*
 * Lets one choice run at a time: run() sets the busy flag before it awaits the choice and clears
 * it afterwards, unless the choice succeeded and the screen is to stay busy.
 */
#include "presentation/widgets/foundation/choice_guard.h"

#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/still_shown.h"

namespace velmora {

ChoiceGuard::ChoiceGuard(QWidget* screen, std::function<void(bool)> onBusy)
    : m_screen(screen)
    , m_onBusy(std::move(onBusy))
{
}

ChoiceGuard::~ChoiceGuard()
{
    *m_alive = false;
}

void ChoiceGuard::setBusy(bool busy)
{
    m_busy = busy;
    if (m_onBusy)
        m_onBusy(busy);
}

Task<void> ChoiceGuard::run(std::function<Task<void>()> choice,
    std::function<QString(std::exception_ptr)> failureText, AfterSuccess after)
{
    if (m_busy)
        co_return;
    // Copied into the coroutine's frame, so it can still be read after the await when the guard is
    // gone; the destructor has then set it to false.
    const auto alive = m_alive;
    const StillShown shown(m_screen);
    setBusy(true);
    // Captured now: the theme's colours of the screen that made the choice.
    AppSnack snack = AppSnack::of(m_screen);
    std::exception_ptr failure;
    try {
        co_await choice();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && shown)
        snack.show(AppSnackKind::error, failureText(failure));
    if (*alive && (failure || after == AfterSuccess::free))
        setBusy(false);
}

} // namespace velmora
