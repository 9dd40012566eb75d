/*
 * Casts a fading strip of shadow below a bar while the content under it is scrolled away from its
 * top. The follow methods choose the scroll area to watch, and its scroll bar then drives
 * `place()`, as do events of the bar and of the page given to `followWithin()`. `place()` asks
 * `isCast()` and either hides the strip or lays it along the bar's lower edge. Strip and bar share
 * a parent, so the bar's geometry serves the strip without mapping.
 */
#include "presentation/theme/scrolled_bar_shadow.h"

#include "presentation/theme/theme_host.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

namespace velmora {

ScrolledBarShadow* ScrolledBarShadow::attach(QWidget* bar)
{
    return new ScrolledBarShadow(bar);
}

ScrolledBarShadow::ScrolledBarShadow(QWidget* bar)
    : QWidget(bar->parentWidget())
    , m_bar(bar)
{
    setObjectName(QStringLiteral("scrolledBarShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    bar->installEventFilter(this);
    // Hidden explicitly, so that showing the parent does not bring the strip up before `place()`
    // decides.
    hide();
}

void ScrolledBarShadow::follow(QAbstractScrollArea* area)
{
    // Otherwise the area followed before would go on calling `place()` as it scrolls.
    QObject::disconnect(m_scrolled);
    m_area = area;
    if (area)
        m_scrolled = connect(
            area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { place(); });
    place();
}

namespace {

// `content` itself wins if it scrolls; else the first descendant whose vertical bar is not
// switched off, or null.
QAbstractScrollArea* scrollingIn(QWidget* content)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(content))
        return area;
    if (content)
        for (QAbstractScrollArea* inside : content->findChildren<QAbstractScrollArea*>())
            if (inside->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                return inside;
    return nullptr;
}

} // namespace

void ScrolledBarShadow::followIn(QWidget* content)
{
    follow(scrollingIn(content));
}

void ScrolledBarShadow::followWithin(QWidget* page)
{
    if (m_within)
        m_within->removeEventFilter(this);
    m_within = page;
    if (page)
        page->installEventFilter(this);
    followIn(page);
}

bool ScrolledBarShadow::isCast() const
{
    if (!m_area || !m_area->isVisible() || m_area->verticalScrollBar()->value() <= 0)
        return false;
    // Within a page, only content that starts at the page's top (past its margin) runs under
    // the bar; content below rows of the page's own runs under those.
    if (!m_within)
        return true;
    // With a top margin of 16, an area at y 16 casts; one at y 56, below a 40 px row, does not.
    const int margin = m_within->layout() ? m_within->layout()->contentsMargins().top() : 0;
    return m_area->mapTo(m_within, QPoint(0, 0)).y() <= margin;
}

int ScrolledBarShadow::depth() const
{
    return static_cast<int>(currentTheme().controls.appBarScrolledElevation);
}

bool ScrolledBarShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_within) {
        // Its content may be new; shown or hidden, it takes its content with it.
        if (event->type() == QEvent::LayoutRequest)
            if (QAbstractScrollArea* area = scrollingIn(m_within); area != m_area)
                follow(area);
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            place();
        return false;
    }
    if (watched == m_bar
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        place();
    return false;
}

void ScrolledBarShadow::place()
{
    if (!m_bar || !isCast() || !m_bar->isVisible()) {
        hide();
        return;
    }
    // QRect's `bottom()` is the last row inside: a bar at y 0, 56 high, gives 55, so the strip
    // starts at 56.
    setGeometry(m_bar->x(), m_bar->geometry().bottom() + 1, m_bar->width(), depth());
    show();
    raise();
    update();
}

void ScrolledBarShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient fall(0, 0, 0, height());
    fall.setColorAt(0, QColor(0, 0, 0, 60));
    fall.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), fall);
}

} // namespace velmora
