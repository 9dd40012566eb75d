#pragma once

#include "core/state/provider_container.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace velmora {

class TutorialLayer;

// While the editor's overflow menu ("overflow_menu") is open in a lesson step that points into
// it, a spotlight on the step's entries and the floating guidance beside the menu: "share_option"
// lights the share entry, "discover_other_options" publish and share to team together, and
// "attach_video" (the narrow editor's video step of "customize_objects") the link-video entry.
// The menu is a window of its own, the phone-sized window's bottom sheet a route above the
// screen: the veil is drawn over either as well as over the editor, and follows the sheet as it
// slides. A closed menu or sheet, chosen or cancelled, takes both away. UI thread.
class OverflowMenuSpotlights : public QObject {
public:
    static inline const QString slot = QStringLiteral("overflow_menu_item");

    OverflowMenuSpotlights(state::ProviderContainer& container, QWidget* screen,
        TutorialLayer* layer, std::optional<QString> tutorialId);
    ~OverflowMenuSpotlights() override;

    // The entries the current step points at: their menu ids, none outside such a step.
    std::vector<QString> entriesOfStep() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchButton();
    void apply();
    void clear();
    // The open menu, else the open sheet, else none.
    QWidget* shownForm() const;
    std::optional<QRect> menuRect() const;
    // The entries' rectangles united, in the layer; none when none is laid out.
    std::optional<QRect> entriesRect(QWidget* form, const std::vector<QString>& entries) const;

    state::ProviderContainer* m_container;
    QPointer<QWidget> m_screen;
    QPointer<TutorialLayer> m_layer;
    std::optional<QString> m_tutorialId;
    QPointer<QWidget> m_button;
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_sheet;
    std::optional<QRect> m_spotlight;
    bool m_shown = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<state::ProviderSubscription<std::optional<TutorialGuidanceState>>> m_watch;
};

} // namespace velmora
