#pragma once

#include "presentation/widgets/browser/browser_item.h"
#include "presentation/widgets/holder_widget.h"

#include <QMenu>
#include <QPointer>

namespace velmora {

// The sport filter chip of a browser's action bar: it shows the browser's stored activity
// filter ("All Activities", one sport's name, or the number of sports) and opens a menu of the
// registered sports to tick on and off; every change is reported with the new set. UI thread.
class BrowserActivityFilterChip : public HolderWidget {
public:
    BrowserActivityFilterChip(state::ProviderContainer& container,
        std::function<void(BrowserIdSet)> onChanged, QWidget* parent = nullptr);

    QString label() const;
    void openMenu();
    QMenu* menu() const { return m_menu; }
    // Ticks `activityId` on or off (what a menu entry does).
    void toggle(const QString& activityId);
    QSize sizeHint() const override { return { 200, 40 }; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(BrowserIdSet)> m_onChanged;
    BrowserIdSet m_ids;
    QPointer<QMenu> m_menu;
};

} // namespace velmora
