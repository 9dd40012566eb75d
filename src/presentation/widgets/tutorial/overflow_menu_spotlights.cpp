#include "presentation/widgets/tutorial/overflow_menu_spotlights.h"

#include "presentation/widgets/tutorial/guidance_placement.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include "core/async/scheduler.h"

#include <QAction>
#include <QChildEvent>
#include <QMenu>
#include <QWidget>

namespace velmora {

namespace {
const QString menuButtonName = QStringLiteral("overflow_menu");
} // namespace

OverflowMenuSpotlights::OverflowMenuSpotlights(state::ProviderContainer& container, QWidget* screen,
    TutorialLayer* layer, std::optional<QString> tutorialId)
    : m_container(&container)
    , m_screen(screen)
    , m_layer(layer)
    , m_tutorialId(std::move(tutorialId))
{
    watchButton();
    m_watch = m_container->listen(
        tutorialGuidanceProvider, [this](const auto&, const auto&) { apply(); });
}

OverflowMenuSpotlights::~OverflowMenuSpotlights()
{
    *m_alive = false;
    if (m_watch)
        m_watch->close();
    clear();
}

std::vector<QString> OverflowMenuSpotlights::entriesOfStep() const
{
    const auto& state = m_container->read(tutorialGuidanceProvider);
    if (!state || state->dismissed || state->isCompleted() || !state->current())
        return {};
    const QString step = state->current()->id;
    if (step == QStringLiteral("share_option"))
        return { QStringLiteral("share") };
    if (step == QStringLiteral("discover_other_options"))
        return { QStringLiteral("publish_community"), QStringLiteral("share_to_team") };
    const int width = m_screen ? m_screen->window()->width() : 0;
    if (tutorial_targets::isVideoAttachStep(m_tutorialId, width, step))
        return { QStringLiteral("link_video") };
    return {};
}

void OverflowMenuSpotlights::watchButton()
{
    if (m_button || !m_screen)
        return;
    m_button = m_screen->findChild<QWidget*>(menuButtonName);
    // The menu is made as the button's child each time it opens.
    if (m_button)
        m_button->installEventFilter(this);
}

bool OverflowMenuSpotlights::eventFilter(QObject* watched, QEvent* event)
{
    // A child is told of while it is still being made; it is known for a menu once polished,
    // as it is about to show.
    if (watched == m_button && event->type() == QEvent::ChildPolished) {
        auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child());
        if (menu && menu != m_menu) {
            m_menu = menu;
            menu->installEventFilter(this);
        }
    } else if (watched == m_menu && m_menu) {
        if (event->type() == QEvent::Show) {
            // Laid out once it has been shown.
            const std::weak_ptr<bool> alive = m_alive;
            Scheduler::current().addPostFrameCallback([this, alive] {
                if (!alive.expired())
                    apply();
            });
        } else if (event->type() == QEvent::Hide) {
            clear();
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QRect> OverflowMenuSpotlights::menuRect() const
{
    if (!m_menu || !m_layer || !m_menu->isVisible())
        return std::nullopt;
    const QRect box(m_layer->mapFromGlobal(m_menu->mapToGlobal(QPoint(0, 0))), m_menu->size());
    // Room above it for the pointer the panel would otherwise cover.
    return box.adjusted(0, -40, 0, 0);
}

void OverflowMenuSpotlights::apply()
{
    watchButton();
    if (!m_layer || !m_menu || !m_menu->isVisible())
        return;
    const std::vector<QString> entries = entriesOfStep();
    if (entries.empty()) {
        clear();
        return;
    }
    std::optional<QRect> hole;
    for (QAction* action : m_menu->actions()) {
        if (std::find(entries.begin(), entries.end(), action->data().toString()) == entries.end())
            continue;
        const QRect item = m_menu->actionGeometry(action);
        if (item.isEmpty())
            continue;
        hole = guidance_placement::unite(
            hole, QRect(m_layer->mapFromGlobal(m_menu->mapToGlobal(item.topLeft())), item.size()));
    }
    if (!hole)
        return;
    const QRect grown = hole->adjusted(-6, -6, 6, 6);
    if (m_shown && m_spotlight == grown)
        return;
    m_spotlight = grown;
    m_layer->showSpotlightHole(slot, grown, m_menu);
    m_layer->removeFloatingGuidance();
    TutorialFloatingOptions options;
    options.keepClearOf = [this] { return guidance_placement::unite(menuRect(), m_spotlight); };
    m_layer->showFloatingGuidance(std::move(options));
    m_shown = true;
}

void OverflowMenuSpotlights::clear()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_spotlight.reset();
    if (m_layer) {
        m_layer->removeSpotlight(slot);
        m_layer->removeFloatingGuidance();
    }
}

} // namespace velmora
