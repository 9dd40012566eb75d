/*
 * Highlights the overflow menu entries that the current tutorial step talks about, while the menu
 * or its bottom sheet is open. Event filters on the button and its menu, the sheet's animation
 * callback and a listener on the guidance state all lead to apply(), which measures the entries,
 * cuts a hole in the tutorial layer and puts up floating guidance beside it. clear() takes both
 * down when the form closes, the step has no entries here or this object goes. m_shown records
 * whether they are up.
 */
#include "presentation/widgets/tutorial/overflow_menu_spotlights.h"

#include "presentation/widgets/foundation/item_actions_button.h"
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
    // A step can change while the menu stays open, so each guidance change measures again.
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

// Ids of the entries to highlight; empty when no guidance is running or the step concerns none of
// them, which makes apply() clear.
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
    // Called again from apply(), so a button that did not exist at construction is still picked up
    // later. Once one is held, the filter and the sheet callback are not installed a second time.
    if (m_button || !m_screen)
        return;
    m_button = m_screen->findChild<QWidget*>(menuButtonName);
    // The menu is made as the button's child each time it opens.
    if (m_button)
        m_button->installEventFilter(this);
    // On a phone-sized window the entries are rows of a bottom sheet instead, followed as it
    // slides in and goes.
    if (auto* actions = dynamic_cast<ItemActionsButton*>(m_button.data())) {
        const std::weak_ptr<bool> alive = m_alive;
        actions->onSheetAnimation([this, alive, actions](double position) {
            if (alive.expired())
                return;
            // Position 0 means the sheet is fully away: the pointer is dropped and the spotlight
            // goes with it.
            m_sheet = position > 0 ? actions->sheet() : nullptr;
            if (m_sheet)
                apply();
            else
                clear();
        });
    }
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
    // The events are only observed; the base implementation returns false, so the button and menu
    // still handle them.
    return QObject::eventFilter(watched, event);
}

QWidget* OverflowMenuSpotlights::shownForm() const
{
    if (m_menu && m_menu->isVisible())
        return m_menu;
    if (m_sheet && m_sheet->isVisible())
        return m_sheet;
    return nullptr;
}

std::optional<QRect> OverflowMenuSpotlights::menuRect() const
{
    QWidget* form = shownForm();
    if (!form || !m_layer)
        return std::nullopt;
    // Goes through global coordinates because a QMenu is a window of its own and shares no parent
    // chain with the layer to map along.
    const QRect box(m_layer->mapFromGlobal(form->mapToGlobal(QPoint(0, 0))), form->size());
    // Room above it for the pointer the panel would otherwise cover.
    return box.adjusted(0, -40, 0, 0);
}

// One rectangle in layer coordinates around all listed entries that have a visible area, or none.
// Two entries that are not adjacent also take in whatever lies between them.
std::optional<QRect> OverflowMenuSpotlights::entriesRect(
    QWidget* form, const std::vector<QString>& entries) const
{
    const auto listed = [&entries](const QString& id) {
        return std::find(entries.begin(), entries.end(), id) != entries.end();
    };
    std::optional<QRect> united;
    const auto add = [this, form, &united](const QRect& item) {
        if (!item.isEmpty())
            united = guidance_placement::unite(united,
                QRect(m_layer->mapFromGlobal(form->mapToGlobal(item.topLeft())), item.size()));
    };
    if (form == m_menu) {
        for (QAction* action : m_menu->actions())
            if (listed(action->data().toString()))
                add(m_menu->actionGeometry(action));
        return united;
    }
    // A sheet row is named by its entry's key.
    const auto* actions = dynamic_cast<const ItemActionsButton*>(m_button.data());
    if (!actions)
        return united;
    for (const ItemAction& action : actions->actions()) {
        if (!listed(action.id))
            continue;
        // Without a key of its own, the entry "share" is looked up as the row "action.share".
        const QString name = action.key.value_or(QStringLiteral("action.") + action.id);
        if (const auto* row = form->findChild<QWidget*>(name); row && row->isVisible())
            add(QRect(row->mapTo(form, QPoint(0, 0)), row->size()));
    }
    return united;
}

void OverflowMenuSpotlights::apply()
{
    watchButton();
    QWidget* form = shownForm();
    if (!m_layer || !form)
        return;
    const std::vector<QString> entries = entriesOfStep();
    // The step moved on to something outside this menu while it is still open.
    if (entries.empty()) {
        clear();
        return;
    }
    const std::optional<QRect> hole = entriesRect(form, entries);
    if (!hole)
        return;
    const QRect grown = hole->adjusted(-6, -6, 6, 6);
    // The same hole is already up: returning here keeps a repeated guidance change from tearing
    // down and rebuilding the panel.
    if (m_shown && m_spotlight == grown)
        return;
    const bool placed = m_shown;
    m_spotlight = grown;
    m_layer->showSpotlightHole(slot, grown, form);
    // A sliding sheet moves the hole on each of its steps; the guidance, once shown, follows.
    if (placed && form == m_sheet)
        return;
    // Any earlier panel goes first, since a menu whose hole has moved gets a new one placed
    // against the new rectangle.
    m_layer->removeFloatingGuidance();
    TutorialFloatingOptions options;
    // Evaluated when called, so it gives the form and hole as they are at that moment, not as they
    // were here. It uses this object, whose destructor removes the guidance through clear().
    options.keepClearOf = [this] { return guidance_placement::unite(menuRect(), m_spotlight); };
    options.follow = form == m_sheet;
    m_layer->showFloatingGuidance(std::move(options));
    m_shown = true;
}

void OverflowMenuSpotlights::clear()
{
    // Closing, a step change and destruction can each end up here; only the first call after a
    // spotlight was shown touches the layer, so floating guidance put up by others is not removed
    // by a repeat.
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
