#pragma once

#include "presentation/widgets/editor/toolbars/editor_toolbar.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/kept_drawing.h"

#include "core/state/provider_container.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

class EditorIconButton;

// The overflow header's picture: a 40 px rounded box with the play's sport's icon at 22 px, or
// the generic sports icon when the sport is unknown.
QWidget* overflowHeaderThumbnail(const std::optional<QString>& activityId);

// The editor's app bar: the back button, the toolbar of the moment (the edit toolbar, or the
// view controls while the play is read-only) and the overflow menu, on the editor panel with
// its bottom corners rounded. UI thread.
class EditorAppBar : public QWidget {
public:
    static constexpr int kHeight = 56;

    struct Callbacks {
        std::function<void()> back;
        EditorToolbarActions toolbar;
        // The menu's entries and header of the moment, asked each time it opens.
        std::function<std::vector<ItemAction>()> entries;
        std::function<std::pair<QString, QString>()> header;
        // The picture at the header's start, made each time the header is shown.
        std::function<QWidget*()> headerLeading;
        std::function<void(const QString&)> menuSelected;
    };

    EditorAppBar(
        state::ProviderContainer& container, Callbacks callbacks, QWidget* parent = nullptr);

    // Shows the view controls instead of the edit toolbar.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    EditorToolbar* toolbar() const { return m_toolbar; }
    ItemActionsButton* menuButton() const { return m_menu; }
    EditorIconButton* backButton() const { return m_back; }
    // Opens the overflow menu with the entries of the moment.
    QMenu* openMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void refreshMenu();
    void paintBar(QPainter& painter);
    // The bar's shape, in its coordinates.
    QPainterPath barOutline() const;
    static constexpr double barRadius = 16;

    state::ProviderContainer* m_container;
    Callbacks m_callbacks;
    EditorIconButton* m_back;
    EditorToolbar* m_toolbar = nullptr;
    ItemActionsButton* m_menu;
    bool m_readOnly = false;
    KeptDrawing m_drawing;
};

} // namespace velmora
