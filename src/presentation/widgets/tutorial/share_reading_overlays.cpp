/*
 * Shows the tutorial's overlays around an open share dialog. A listener passes each guidance state
 * to apply, which works out the step at once but touches the layer only after the frame, and there
 * picks guidance beside the comparison sheet, a spotlight or a plain veil; other steps clear the
 * spotlight and the veil. m_spotlightStep and m_dimShown record what is up, so a repeated state
 * does not rebuild it. Widgets are looked up by object name whenever they are needed, so no
 * pointer to one is kept here.
 */
#include "presentation/widgets/tutorial/share_reading_overlays.h"

#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QApplication>
#include <QWidget>

namespace velmora {

namespace {
const QString discoverLiveAccess = QStringLiteral("discover_live_access");
const QString compareShareModes = QStringLiteral("compare_share_modes");
const QString exploreShareDialog = QStringLiteral("explore_share_dialog");
const QString exploreLiveAccess = QStringLiteral("explore_live_access");
const QString modeInfoName = QStringLiteral("share_mode_info");
const QString liveAccessTabName = QStringLiteral("live_access_tab");
const QString comparisonContentName = QStringLiteral("share_mode_comparison");

// A laid-out widget of that name anywhere in the screen's window or in a dialog above it (a
// window of its own).
QWidget* shownWidget(QWidget* screen, const QString& name)
{
    if (!screen)
        return nullptr;
    // A dialog is a top-level window, so a search below the screen alone could miss it. Hidden
    // copies and those without a size yet are passed over, and the first match wins.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* widget : top->findChildren<QWidget*>(name)) {
            if (widget->isVisible() && widget->width() > 0 && widget->height() > 0)
                return widget;
        }
    }
    return nullptr;
}

// That widget's box, mapped to the layer.
std::optional<QRect> boxOf(QWidget* screen, TutorialLayer* layer, const QString& name)
{
    QWidget* widget = layer ? shownWidget(screen, name) : nullptr;
    if (!widget)
        return std::nullopt;
    // Goes by way of global coordinates, because the widget and the layer may sit in different
    // windows with no common parent to map through.
    return QRect(layer->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size());
}
} // namespace

ShareDialogOpenScope::ShareDialogOpenScope(state::ProviderContainer& container)
    : m_container(&container)
{
    m_container->notifier(shareDialogOpenProvider)->setState(true);
}

ShareDialogOpenScope::~ShareDialogOpenScope()
{
    m_container->notifier(shareDialogOpenProvider)->setState(false);
}

ShareReadingOverlays::ShareReadingOverlays(
    state::ProviderContainer& container, QWidget* screen, TutorialLayer* layer)
    : m_container(&container)
    , m_screen(screen)
    , m_layer(layer)
{
}

ShareReadingOverlays::~ShareReadingOverlays()
{
    *m_alive = false;
    close();
}

void ShareReadingOverlays::startListener()
{
    // Closes an earlier subscription first, so a second start does not leave two listeners.
    stopListener();
    apply(m_container->read(tutorialGuidanceProvider));
    m_watch = m_container->listen(tutorialGuidanceProvider,
        [this](const auto&, const std::optional<TutorialGuidanceState>& next) { apply(next); });
}

void ShareReadingOverlays::stopListener()
{
    if (m_watch)
        m_watch->close();
    m_watch.reset();
}

void ShareReadingOverlays::close()
{
    // The guidance options hold functions that capture this object, so they are taken off the
    // layer before it can go.
    if (m_layer)
        m_layer->removeFloatingGuidance();
    removeSpotlight();
    removeDim();
    stopListener();
}

std::optional<QRect> ShareReadingOverlays::comparisonSheetRect() const
{
    const auto content = boxOf(m_screen, m_layer, comparisonContentName);
    if (!content || !m_layer)
        return std::nullopt;
    const int height = m_layer->height();
    // A layer 800 high with content of 300 gives a band that starts at 452 and is 348 high.
    const int top = height - (content->height() + 48);
    return QRect(0, top, m_layer->width(), height - top);
}

void ShareReadingOverlays::apply(const std::optional<TutorialGuidanceState>& state)
{
    std::optional<QString> stepId;
    if (state && !state->dismissed && !state->isCompleted() && state->current())
        stepId = state->current()->id;
    // The compare step has two forms: with its highlight hidden the sheet is being read, otherwise
    // it gets a spotlight like the live-access step.
    const bool reading = stepId == compareShareModes && state && state->hideHighlight;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, stepId, reading] {
        // Only this object owns m_alive, so the weak pointer expires with it and the callback
        // returns before it touches a member.
        if (alive.expired() || !m_screen || !m_layer)
            return;
        if (reading) {
            removeDim();
            if (m_spotlightStep == readingSheetStep)
                return;
            removeSpotlight();
            m_spotlightStep = readingSheetStep;
            m_layer->removeFloatingGuidance();
            TutorialFloatingOptions options;
            options.keepClearOf = [this] { return comparisonSheetRect(); };
            options.endBefore = [this]() -> std::optional<int> { return dialogLeft(); };
            // The highlight is hidden in this form of the step, so the guidance has to be asked to
            // show all the same.
            options.showWhileHighlightHidden = true;
            m_layer->showFloatingGuidance(std::move(options));
        } else if (stepId == discoverLiveAccess || stepId == compareShareModes) {
            removeDim();
            // showSpotlight records the step only once it has found the widget, so one that was
            // not laid out is looked for again at the next state.
            if (m_spotlightStep != stepId) {
                removeSpotlight();
                showSpotlight(*stepId);
            }
        } else if (stepId == exploreShareDialog || stepId == exploreLiveAccess) {
            removeSpotlight();
            if (!m_dimShown)
                showDim();
        } else {
            removeSpotlight();
            removeDim();
        }
    });
}

void ShareReadingOverlays::showSpotlight(const QString& stepId)
{
    const bool modes = stepId == compareShareModes;
    auto box = boxOf(m_screen, m_layer, modes ? modeInfoName : liveAccessTabName);
    if (!box)
        return;
    // Only the tab's right half names live access.
    if (!modes)
        box->setLeft(box->center().x());
    m_spotlightStep = stepId;
    m_layer->showSpotlightHole(spotlightSlot, box->adjusted(-4, -4, 4, 4),
        shownWidget(m_screen, modes ? modeInfoName : liveAccessTabName));
    replaceFloating();
}

void ShareReadingOverlays::removeSpotlight()
{
    m_spotlightStep.reset();
    if (m_layer)
        m_layer->removeSpotlight(spotlightSlot);
}

void ShareReadingOverlays::showDim()
{
    m_dimShown = true;
    m_layer->showDim(dimSlot, shownWidget(m_screen, liveAccessTabName));
    replaceFloating();
}

void ShareReadingOverlays::removeDim()
{
    m_dimShown = false;
    if (m_layer)
        m_layer->removeSpotlight(dimSlot);
}

void ShareReadingOverlays::replaceFloating()
{
    m_layer->removeFloatingGuidance();
    TutorialFloatingOptions options;
    options.endBefore = [this]() -> std::optional<int> { return dialogLeft(); };
    m_layer->showFloatingGuidance(std::move(options));
}

std::optional<int> ShareReadingOverlays::dialogLeft() const
{
    // The dialog is a window of its own: the guidance in the screen's window lies under it.
    QWidget* tab = shownWidget(m_screen, liveAccessTabName);
    // A tab in the layer's own window sets no limit, as there is no separate dialog window to stay
    // clear of.
    if (!tab || !m_layer || tab->window() == m_layer->window())
        return std::nullopt;
    return m_layer->mapFromGlobal(tab->window()->mapToGlobal(QPoint(0, 0))).x();
}

} // namespace velmora
