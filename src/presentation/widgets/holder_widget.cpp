#include "presentation/widgets/holder_widget.h"

#include "core/async/microtask_queue.h"

#include <QApplication>
#include <QEvent>

#include <functional>
#include <utility>

namespace velmora {

namespace {

// The open popup (a menu) shown from a widget inside `holder`, if any. A popup is a window of
// its own, so the walk goes on past window boundaries.
QWidget* popupWithin(const QWidget* holder)
{
    QWidget* popup = QApplication::activePopupWidget();
    for (QWidget* at = popup ? popup->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (at == holder)
            return popup;
    }
    return nullptr;
}

// Calls `closed` once, when the popup hides or goes.
class PopupCloseWatch final : public QObject {
public:
    PopupCloseWatch(QWidget* popup, std::function<void()> closed)
        : QObject(popup)
        , m_closed(std::move(closed))
    {
        popup->installEventFilter(this);
    }
    ~PopupCloseWatch() override { fire(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            fire();
            deleteLater();
        }
        return false;
    }

private:
    void fire()
    {
        if (auto closed = std::exchange(m_closed, nullptr))
            closed();
    }

    std::function<void()> m_closed;
};

} // namespace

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
        // A rebuild replaces the children, and with them a menu the user has open: it waits
        // until the menu closes (after the chosen action has run).
        if (QWidget* popup = popupWithin(this)) {
            m_rebuildPending = true;
            new PopupCloseWatch(popup, [this, alive] {
                if (!*alive)
                    return;
                m_rebuildPending = false;
                scheduleRebuild();
            });
            return;
        }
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
