/*
 * Joins the screen, the editor state, the frame composer and the sharing flows by standing as host
 * to both the composer and the flows. Their requests come in through the host overrides, which
 * pass most of them straight to the screen or state and turn the rest into snack bars and dialogs.
 * Menu entries travel the other way, from the screen into the flows. The composer must exist
 * before the flows and outlast them, since the flows hold a pointer to it.
 */
#include "presentation/screens/editor/flows/editor_flows_binding.h"

#include "presentation/dialogs/editor/flow_dialogs.h"
#include "presentation/screens/editor/frame/frame_composer_view.h"
#include "presentation/screens/editor/strategy_editor_state.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include <QDialog>
#include <QWidget>

namespace velmora {

EditorFlowsBinding::EditorFlowsBinding(state::ProviderContainer& container,
    StrategyEditorState& state, EditorScreenHost& screen, QWidget* widget)
    : m_container(&container)
    , m_state(&state)
    , m_screen(&screen)
    , m_widget(widget)
{
    m_composer = std::make_unique<FrameComposer>(container, *this);
    state.setFrameComposer(m_composer.get());
    // The read-only flag is copied here, so handleMenuAction sets it again from the state before
    // each entry runs.
    m_flows = std::make_unique<EditorFlows>(
        container, *this, *m_composer, state.parameters(), state.readOnly());
}

EditorFlowsBinding::~EditorFlowsBinding()
{
    // Teardown runs from users to used: the view and the flows refer to the composer, and the
    // state must drop its pointer before the composer is freed. The view may already be gone with
    // its parent widget; the QPointer is then null and the delete does nothing.
    delete m_view;
    m_flows.reset();
    m_state->setFrameComposer(nullptr);
    m_composer.reset();
}

void EditorFlowsBinding::mountFrameComposer(QWidget* canvasArea)
{
    m_canvasArea = canvasArea;
    placeComposerView();
}

FrameComposerView* EditorFlowsBinding::composerView() const
{
    return m_view;
}

bool EditorFlowsBinding::handleMenuAction(const QString& id)
{
    m_flows->setReadOnly(m_state->readOnly());
    // An unavailable entry counts as handled, so true comes back although no flow starts.
    if (!m_flows->isAvailable(id))
        return true;
    return m_flows->handleMenuAction(id);
}

void EditorFlowsBinding::applyAvailability(std::vector<ItemAction>& entries) const
{
    for (ItemAction& entry : entries) {
        // Only ever disables: an entry that arrives disabled stays so even when its service is
        // present.
        if (!m_flows->isAvailable(entry.id))
            entry.enabled = false;
    }
}

bool EditorFlowsBinding::isMounted() const
{
    return m_widget && m_screen->isMounted();
}

void EditorFlowsBinding::showSnack(const EditorSnack& snack)
{
    m_screen->showSnack(snack);
}

void EditorFlowsBinding::showSnackAt(const EditorSnack& snack, QPoint margins)
{
    m_screen->showSnackAt(snack, margins);
}

bool EditorFlowsBinding::perspectiveOn() const
{
    return m_state->perspectiveOn();
}

void EditorFlowsBinding::togglePerspectiveView()
{
    m_state->togglePerspectiveView();
}

bool EditorFlowsBinding::fullscreenOn() const
{
    return m_state->isFullscreen();
}

void EditorFlowsBinding::toggleFullscreen()
{
    m_state->toggleFullscreenAnimation();
}

void EditorFlowsBinding::cancelViewportSave()
{
    m_state->cancelViewportSave();
}

void EditorFlowsBinding::onViewportChanged()
{
    m_state->onViewportChanged();
}

void EditorFlowsBinding::zoomFitToScreen()
{
    m_state->zoomFitToScreen();
}

void EditorFlowsBinding::framingChanged()
{
    // The screen lays its chrome out for frame mode (and back), then places the view.
    m_screen->stateChanged();
    placeComposerView();
}

void EditorFlowsBinding::placeComposerView()
{
    if (!m_composer->isFraming() || !m_canvasArea) {
        delete m_view;
        m_view = nullptr;
        return;
    }
    if (!m_view) {
        // The view is a sibling of the canvas area, not its child. Both then share one coordinate
        // system, so a canvas at (0, 40) sized 900x600 gives its geometry to the view unchanged,
        // and raise() puts the view on top.
        m_view = new FrameComposerView(*m_container, *m_composer, m_canvasArea->parentWidget());
        m_view->show();
    }
    m_view->setGeometry(m_canvasArea->geometry());
    m_view->raise();
    m_view->refresh();
}

QSizeF EditorFlowsBinding::screenSize() const
{
    return m_widget ? QSizeF(m_widget->size()) : QSizeF(800, 600);
}

QMarginsF EditorFlowsBinding::composeInsets() const
{
    // The app bar (or the quick reaction's) lies over the top of the canvas area.
    return QMarginsF(0, 56, 0, 0);
}

void EditorFlowsBinding::showFlowSnack(const FlowSnack& snack)
{
    if (!m_widget)
        return;
    // The plain tone yields an invalid QColor, meaning no colour of its own.
    const QColor background = snack.tone == FlowSnack::Tone::green ? SnackColors::green
        : snack.tone == FlowSnack::Tone::orange                    ? SnackColors::orange
        : snack.tone == FlowSnack::Tone::red                       ? SnackColors::red
                                                                   : QColor();
    std::optional<SnackAction> action;
    if (snack.action)
        action = SnackAction { snack.actionLabel, snack.action };
    AppSnack::of(m_widget).show(
        editorSnackLook(background, snack.icon), snack.text, action, snack.duration);
}

void EditorFlowsBinding::hideSnack()
{
    if (!m_widget)
        return;
    if (SnackBar* bar = AppSnack::current(m_widget->window()))
        bar->close(SnackBar::Closed::removed);
}

void EditorFlowsBinding::go(const QString& location)
{
    m_screen->go(location);
}

void EditorFlowsBinding::pop()
{
    m_screen->pop();
}

void EditorFlowsBinding::setUpdatingDialogShown(bool shown)
{
    // Repeated calls are harmless: a second show keeps the open dialog, and a hide without one
    // does nothing.
    if (shown && !m_updating && m_widget)
        m_updating = openUpdatingStrategyDialog(m_widget);
    else if (!shown && m_updating) {
        m_updating->done(QDialog::Accepted);
        // Deletion waits for the event loop, so the pointer is cleared by hand; otherwise a show
        // before then would find the old dialog and open none.
        m_updating->deleteLater();
        m_updating = nullptr;
    }
}

Task<void> EditorFlowsBinding::showShareEndedDialog(ShareUpdateStatus status)
{
    // The qualifier is needed because this method's own name hides the free function.
    return velmora::showShareEndedDialog(m_widget, status);
}

Task<std::optional<bool>> EditorFlowsBinding::askDiscardReaction()
{
    return showDiscardReactionDialog(m_widget);
}

void EditorFlowsBinding::menuChanged()
{
    m_screen->stateChanged();
}

} // namespace velmora
