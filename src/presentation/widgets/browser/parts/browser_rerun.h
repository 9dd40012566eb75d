#pragma once

namespace velmora {

// Runs a rebuild now, or, when asked from inside the running one (an event sent while widgets
// are made or deleted can run queued work that asks for the same rebuild), once more after it,
// so that no rebuild walks lists another one is changing. UI thread.
class BrowserRerun {
public:
    template<typename F> void run(F&& body)
    {
        if (m_running) {
            m_again = true;
            return;
        }
        m_running = true;
        do {
            m_again = false;
            body();
        } while (m_again);
        m_running = false;
    }
    bool isRunning() const { return m_running; }

private:
    bool m_running = false;
    bool m_again = false;
};

} // namespace velmora
