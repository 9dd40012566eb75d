#pragma once

#include <QScrollArea>

namespace velmora {

// A dialog's scrolling page: as tall as the page it holds, up to `tallest`, beyond which it
// scrolls, and the dialog follows the page's height as it grows or shrinks (a shown or hidden
// row, another page). Given a QStackedWidget, only its shown page counts; the others take no
// room. `width` is the scroll's own width; `tallest` may be QWIDGETSIZE_MAX where the window alone
// limits it. It stands unpainted on the dialog's ground. UI thread; the page is owned by the
// scroll.
class PageHeightScroll final : public QScrollArea {
public:
    PageHeightScroll(QWidget* page, int width, int tallest, QWidget* parent);

    QSize sizeHint() const override;
    // A short page needs no room for a scroll bar's arrows: the scroll may be as short as it.
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The height the page asks for at its width.
    int pageHeight() const;
    void fitDialog();

    int m_width;
    int m_tallest;
};

} // namespace velmora
