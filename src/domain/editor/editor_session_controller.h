#pragma once

#include "domain/editor/editor_session_state.h"

#include "core/state/provider.h"

namespace velmora {

// The editor's phase machine: Idle -> Loading -> Editing <-> Animating, Editing -> Loading for
// another play; transitions outside these are ignored. `propertiesTabIndex` is the properties
// panel's last tab: no state, notifies nobody. UI thread only.
class EditorSessionController final : public state::Notifier<EditorSessionState> {
public:
    EditorSessionState build() override;

    void startLoading(const QString& strategyId);
    void finishLoading();
    void startAnimating(int source, std::optional<int> target, AnimationType type);
    void stopAnimating();

    int propertiesTabIndex() const { return m_propertiesTabIndex; }
    void setPropertiesTabIndex(int index) { m_propertiesTabIndex = index; }

private:
    int m_propertiesTabIndex = 0;
};

inline const state::NotifierProvider<EditorSessionController> editorSessionControllerProvider {
    state::Lifetime::kept
};

} // namespace velmora
