#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace velmora {

// The shadow an app bar casts once content scrolls under it: as deep as the theme's scrolled
// elevation (4, 8 with high contrast), drawn just below the bar over the content while the
// followed scroll area stands away from its top. Lets the pointer through and follows the bar's
// place. UI thread; a child of the bar's parent.
class ScrolledBarShadow final : public QWidget {
public:
    static ScrolledBarShadow* attach(QWidget* bar);
    // Follows `area` from now on (none: no shadow); the content may change its scroll area.
    void follow(QAbstractScrollArea* area);
    // Follows the page `content` scrolls in: `content` itself when it is a scroll area, else the
    // first one inside it that scrolls up and down; none without one.
    void followIn(QWidget* content);
    // The same for a page that replaces its content on its own: looked for again each time
    // `page` lays itself out anew, and casting only while it starts at the page's top.
    void followWithin(QWidget* page);
    // Whether content lies under the bar now.
    bool isCast() const;
    int depth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit ScrolledBarShadow(QWidget* bar);
    void place();

    QPointer<QWidget> m_bar;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_within;
    QMetaObject::Connection m_scrolled;
};

} // namespace velmora
