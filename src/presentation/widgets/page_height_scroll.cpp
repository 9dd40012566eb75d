#include "presentation/widgets/page_height_scroll.h"

#include "presentation/theme/rounded_clip.h"

#include <QDialog>
#include <QEvent>
#include <QStackedWidget>

#include <algorithm>

namespace velmora {

PageHeightScroll::PageHeightScroll(QWidget* page, int width, int tallest, QWidget* parent)
    : QScrollArea(parent)
    , m_width(width)
    , m_tallest(tallest)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(page);
    leaveScrollUnpainted(this);
    setMinimumWidth(width);
    page->installEventFilter(this);
    if (auto* pages = qobject_cast<QStackedWidget*>(page))
        connect(pages, &QStackedWidget::currentChanged, this, &PageHeightScroll::fitDialog);
    fitDialog();
}

int PageHeightScroll::pageHeight() const
{
    const QWidget* page = widget();
    if (const auto* pages = qobject_cast<const QStackedWidget*>(page))
        page = pages->currentWidget();
    if (!page)
        return 0;
    // Wrapped texts are as tall as they wrap at the width the page is shown at; before that, at
    // the scroll's own width or the page's fixed one.
    const int width = isVisible() && widget()->width() > 0
        ? widget()->width()
        : std::min(m_width, widget()->maximumWidth());
    return page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
}

QSize PageHeightScroll::sizeHint() const
{
    return { m_width, std::min(pageHeight(), m_tallest) };
}

QSize PageHeightScroll::minimumSizeHint() const
{
    return { m_width, std::min(pageHeight(), QScrollArea::minimumSizeHint().height()) };
}

bool PageHeightScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fitDialog();
    return QScrollArea::eventFilter(watched, event);
}

void PageHeightScroll::fitDialog()
{
    // A stack asks for its tallest page unless the pages not shown are ignored.
    if (auto* pages = qobject_cast<QStackedWidget*>(widget())) {
        for (int i = 0; i < pages->count(); ++i) {
            const auto policy
                = i == pages->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            if (pages->widget(i)->sizePolicy().verticalPolicy() != policy)
                pages->widget(i)->setSizePolicy(policy, policy);
        }
    }
    updateGeometry();
    // Only a dialog in a window of its own is resized here: one laid out inside another window
    // (a picture of it, an embedding) follows through that window's layout.
    QWidget* dialog = parentWidget();
    while (dialog && !qobject_cast<QDialog*>(dialog))
        dialog = dialog->parentWidget();
    if (dialog && dialog->isWindow() && dialog->isVisible())
        dialog->adjustSize();
}

} // namespace velmora
