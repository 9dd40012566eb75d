#include "presentation/widgets/foundation/app_sheet.h"

#include "core/platform_errors.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kHandleArea = 24;
constexpr int kRadius = 16;
} // namespace

routing::Navigator* navigatorOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* navigator = dynamic_cast<const routing::Navigator*>(at))
            return const_cast<routing::Navigator*>(navigator);
    }
    // A widget that is not shown yet: the window's navigator.
    if (widget && widget->window()) {
        // The navigator's class carries no meta-object: found by its object name.
        return dynamic_cast<routing::Navigator*>(
            widget->window()->findChild<QWidget*>(QStringLiteral("Navigator")));
    }
    return nullptr;
}

AppSheetFrame::AppSheetFrame(QWidget* content, std::optional<QColor> background, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_background(background)
{
    setObjectName(QStringLiteral("AppSheet"));
    m_content->setParent(this);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(nullptr);
}

QRect AppSheetFrame::panelRect() const
{
    const int width = std::min(kMaxWidth, this->width());
    return QRect((this->width() - width) / 2, 0, width, height());
}

QSize AppSheetFrame::sizeHint() const
{
    const int width = std::min(kMaxWidth, std::max(320, this->width()));
    const int content = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                       : m_content->sizeHint().height();
    return QSize(width, content + kHandleArea + 16);
}

void AppSheetFrame::resizeEvent(QResizeEvent*)
{
    const QRect panel = panelRect();
    m_content->setGeometry(panel.adjusted(0, kHandleArea, 0, -16));
}

void AppSheetFrame::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    QPainterPath shape;
    shape.addRoundedRect(panel.adjusted(0, 0, 0, kRadius), kRadius, kRadius);
    painter.setClipRect(panel);
    painter.fillPath(shape, m_background.value_or(theme.baseSurface));
    // The drag handle: 32 by 4, on-surface-variant at 40 %.
    QColor handle = theme.scheme.onSurfaceVariant;
    handle.setAlphaF(0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(handle);
    painter.drawRoundedRect(QRectF(panel.center().x() - 16, 10, 32, 4), 2, 2);
}

void AppSheetFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() < kHandleArea)
        m_dragFrom = event->position().toPoint();
    event->accept();
}

void AppSheetFrame::mouseMoveEvent(QMouseEvent* event)
{
    // A drag down the handle by more than a third of the sheet dismisses it.
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)
        && event->position().y() - m_dragFrom->y() > height() / 3) {
        m_dragFrom.reset();
        popModalOf(this);
    }
}

bool popModalOf(QWidget* widget, std::any result)
{
    routing::Navigator* navigator = navigatorOf(widget);
    if (!navigator)
        return false;
    for (QWidget* at = widget; at && at != navigator; at = at->parentWidget()) {
        if (navigator->popRoute(at, result))
            return true;
    }
    return false;
}

Task<std::any> showAppSheet(QWidget* context, QWidget* content, std::optional<QColor> background)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator) {
        delete content;
        return Task<std::any>::failed(
            std::make_exception_ptr(StateError(QStringLiteral("No navigator shows the sheet"))));
    }
    auto* frame = new AppSheetFrame(content, background);
    frame->resize(navigator->width(), frame->sizeHint().height());
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::bottomSheet, QStringLiteral("sheet"), frame, true);
    frame->setFocus();
    return shown;
}

} // namespace velmora
