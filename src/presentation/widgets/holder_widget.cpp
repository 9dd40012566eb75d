#include "presentation/widgets/holder_widget.h"

#include "core/async/microtask_queue.h"

namespace velmora {

HolderWidget::HolderWidget(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
{
}

HolderWidget::~HolderWidget()
{
    *m_alive = false;
    unwatchAll();
}

void HolderWidget::clearWatches()
{
    auto watches = std::move(m_watches);
    m_watches.clear();
    for (const auto& close : watches)
        close();
}

void HolderWidget::unwatchAll()
{
    clearWatches();
    auto listens = std::move(m_listens);
    m_listens.clear();
    for (const auto& close : listens)
        close();
}

void HolderWidget::scheduleRebuild()
{
    // Several holders changing in one step give one rebuild, after that step.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    scheduleMicrotask([this, alive = m_alive] {
        if (!*alive)
            return;
        m_rebuildPending = false;
        rebuildNow();
    });
}

void HolderWidget::rebuildNow()
{
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_rebuilding };
    do {
        m_rebuildAgain = false;
        rebuild();
    } while (m_rebuildAgain);
}

} // namespace velmora
