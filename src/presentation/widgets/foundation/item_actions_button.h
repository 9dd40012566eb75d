#pragma once

#include "presentation/widgets/foundation/item_action.h"
#include "presentation/widgets/kept_drawing.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace velmora {

// The "more" button of an item: on a phone-sized window a bottom sheet headed by the item's
// leading view, title and subtitle, elsewhere a popup menu of its actions (with that header when
// `setShowHeaderInMenu`). Neither runs a nested loop; a choice calls `onSelected` with the
// entry's id, closing without one calls `onCancelled`, never both. UI thread.
class ItemActionsButton : public QWidget {
public:
    ItemActionsButton(const QString& tooltip, QWidget* parent = nullptr);

    void setActions(std::vector<ItemAction> actions) { m_actions = std::move(actions); }
    const std::vector<ItemAction>& actions() const { return m_actions; }
    void setHeader(QString title, QString subtitle);
    // Makes the header's leading view (a picture of the item) each time a header is shown; the
    // header owns what it returns. None: title and subtitle alone.
    void setHeaderLeading(std::function<QWidget*()> make) { m_makeLeading = std::move(make); }
    // Called right before the sheet or menu opens, so an owner whose item changes can set the
    // actions and header of the moment.
    void onAboutToOpen(std::function<void()> callback) { m_onAboutToOpen = std::move(callback); }
    void setShowHeaderInMenu(bool show) { m_showHeaderInMenu = show; }
    // The small button of dense cards: a 16-pixel icon on a faint round ground, 28 across, in
    // the same padded 40 by 40 target.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // The room between the button's edges and what it draws: a caller placing the drawing
    // against an edge moves the target this far past it.
    int drawnInset() const { return m_compact ? 6 : 0; }
    void onSelected(std::function<void(const QString&)> callback)
    {
        m_onSelected = std::move(callback);
    }
    // The menu has opened, or the sheet has finished sliding in (never when it closed first).
    void onOpened(std::function<void()> callback) { m_onOpened = std::move(callback); }
    // Follows the sheet as it slides in and goes (0 off, 1 in place), for a caller's overlays
    // that move with it.
    void onSheetAnimation(std::function<void(double position)> callback)
    {
        m_onSheetAnimation = std::move(callback);
    }
    void onCancelled(std::function<void()> callback) { m_onCancelled = std::move(callback); }

    // Opens the sheet on a phone-sized window, else the menu below the button; the menu shown,
    // or none (also when the sheet opened).
    QMenu* open();
    // The open menu, none once it closed (a closed menu deletes itself).
    QMenu* menu() const;
    // The content of the open sheet, or none.
    QWidget* sheet() const { return m_sheet; }
    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMenu* openMenu();
    void openSheet();

    std::vector<ItemAction> m_actions;
    bool m_showHeaderInMenu = true;
    bool m_compact = false;
    QPointer<QWidget> m_sheet;
    QString m_title;
    QString m_subtitle;
    std::function<QWidget*()> m_makeLeading;
    std::function<void()> m_onAboutToOpen;
    QPointer<QMenu> m_menu;
    std::function<void(const QString&)> m_onSelected;
    std::function<void()> m_onOpened;
    std::function<void(double)> m_onSheetAnimation;
    std::function<void()> m_onCancelled;
    KeptDrawing m_drawing;
};

} // namespace velmora
