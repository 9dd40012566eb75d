#pragma once

#include "core/state/provider_container.h"
#include "presentation/widgets/still_shown.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// The base of every screen and widget that shows state holders: `watch` listens to a holder
// for as long as the widget lives and calls `rebuild()` on every change (by the state's ==), so
// the widget updates its children without a page rebuild. `stillShown()` is the check after
// every `co_await`. UI thread.
class HolderWidget : public QWidget {
public:
    explicit HolderWidget(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~HolderWidget() override;

    state::ProviderContainer& container() const { return *m_container; }
    StillShown stillShown() { return StillShown(this); }

protected:
    // Called after each change of a watched holder; the default does nothing.
    virtual void rebuild() { }
    // Runs rebuild() now. A rebuild asked for while one runs waits until that one has ended:
    // the widget calls of a rebuild deliver events, and an event delivered outside any other
    // (code run before the event loop, a test's body) runs the queued work, a rebuild among it,
    // which the rest of the running one would then overwrite with the state it read before.
    void rebuildNow();
    // Runs rebuild() after the current step, once however often it is asked for meanwhile (what
    // a watched holder's change does).
    void scheduleRebuild();

    // The holder's current state, listening to it from now on.
    template<state::ProviderLike P> typename P::State watch(const P& provider)
    {
        using State = typename P::State;
        auto subscription = m_container->listen(
            provider, [this](const std::optional<State>&, const State&) { scheduleRebuild(); });
        auto held = std::make_shared<state::ProviderSubscription<State>>(std::move(subscription));
        m_watches.push_back([held] { held->close(); });
        return held->read();
    }
    // Calls `onChange(previous, next)` on each change until the widget goes.
    template<state::ProviderLike P, typename F> void listen(const P& provider, F&& onChange)
    {
        using State = typename P::State;
        auto held = std::make_shared<state::ProviderSubscription<State>>(
            m_container->listen(provider, std::forward<F>(onChange)));
        m_listens.push_back([held] { held->close(); });
    }
    // Ends the watches (a rebuild that watches afresh calls it first).
    void clearWatches();
    // Ends the watches and the listeners.
    void unwatchAll();

private:
    state::ProviderContainer* m_container;
    std::vector<std::function<void()>> m_watches;
    std::vector<std::function<void()>> m_listens;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_rebuildPending = false;
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
};

} // namespace velmora
