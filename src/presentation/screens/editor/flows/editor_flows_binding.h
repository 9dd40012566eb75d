#pragma once

#include "presentation/screens/editor/flows/editor_flows.h"
#include "presentation/screens/editor/frame/frame_composer.h"
#include "presentation/widgets/foundation/item_actions_button.h"

#include <QPointer>

#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace velmora {

class FrameComposerView;
class StrategyEditorState;

// Binds frame mode and the sharing flows to the editor screen: the hosts they ask, the composer
// view over the canvas area while frame mode is on, the menu entries they run and whether those
// are offered. Owned by the screen; the container, state and screen outlive it. UI thread.
class EditorFlowsBinding final : public FrameComposerHost, public EditorFlowHost {
public:
    EditorFlowsBinding(state::ProviderContainer& container, StrategyEditorState& state,
        EditorScreenHost& screen, QWidget* widget);
    ~EditorFlowsBinding() override;

    FrameComposer& composer() { return *m_composer; }
    EditorFlows& flows() { return *m_flows; }
    // Mounts the composer view over `canvasArea` while frame mode is on, removes it after.
    void mountFrameComposer(QWidget* canvasArea);
    FrameComposerView* composerView() const;
    // Runs an entry of these flows; false for another id.
    bool handleMenuAction(const QString& id);
    // Entries whose service is not registered are offered disabled.
    void applyAvailability(std::vector<ItemAction>& entries) const;

    // FrameComposerHost and EditorFlowHost
    bool isMounted() const override;
    void showSnack(const EditorSnack& snack) override;
    void showSnackAt(const EditorSnack& snack, QPoint margins) override;
    bool perspectiveOn() const override;
    void togglePerspectiveView() override;
    bool fullscreenOn() const override;
    void toggleFullscreen() override;
    void cancelViewportSave() override;
    void onViewportChanged() override;
    void zoomFitToScreen() override;
    void framingChanged() override;
    QSizeF screenSize() const override;
    QMarginsF composeInsets() const override;
    void showFlowSnack(const FlowSnack& snack) override;
    void hideSnack() override;
    void go(const QString& location) override;
    void pop() override;
    void setUpdatingDialogShown(bool shown) override;
    Task<void> showShareEndedDialog(ShareUpdateStatus status) override;
    Task<std::optional<bool>> askDiscardReaction() override;
    void menuChanged() override;

private:
    void placeComposerView();

    state::ProviderContainer* m_container;
    StrategyEditorState* m_state;
    EditorScreenHost* m_screen;
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_canvasArea;
    std::unique_ptr<FrameComposer> m_composer;
    std::unique_ptr<EditorFlows> m_flows;
    QPointer<FrameComposerView> m_view;
    QPointer<QDialog> m_updating;
};

} // namespace velmora
