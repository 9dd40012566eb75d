#include "presentation/widgets/foundation/app_sheet.h"

#include "core/platform_errors.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kHandleArea = 24;
constexpr int kSheetRadius = 16;

// A sheet or dialog asked for from inside a dialog window: the window's navigator lies under
// the dialog, so it shows inside the dialog itself, over a dimmed ground that covers it (a
// sheet at the bottom, a dialog in the middle). Escape or a tap outside it closes it with none;
// the dialog closing first ends it with none too.
class DialogModalBarrier final : public QWidget {
public:
    DialogModalBarrier(QWidget* dialog, QWidget* content, bool bottom)
        : QWidget(dialog)
        , m_content(content)
        , m_bottom(bottom)
    {
        setObjectName(QStringLiteral("DialogModalBarrier"));
        setFocusPolicy(Qt::StrongFocus);
        content->setParent(this);
        dialog->installEventFilter(this);
        place();
    }
    ~DialogModalBarrier() override
    {
        if (!m_result.isCompleted())
            m_result.complete(std::any {});
    }

    Task<std::any> task() const { return m_result.task(); }
    void finish(std::any result)
    {
        if (m_result.isCompleted())
            return;
        // Gone before the awaiter resumes: it may close the dialog at once.
        hide();
        deleteLater();
        const Completer<std::any> done = m_result;
        done.complete(std::move(result));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_content->geometry().contains(event->position().toPoint()))
            finish({});
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Escape) {
            event->ignore();
            return;
        }
        event->accept();
        // A sheet at work keeps it, wherever the focus is.
        if (!routing::keepsEscape(m_content))
            finish({});
    }

private:
    void place()
    {
        const QSize room = parentWidget()->size();
        setGeometry(QRect(QPoint(0, 0), room));
        if (m_bottom) {
            m_content->resize(room.width(), m_content->height());
            // The sheet caps its own height.
            const int height = std::min(m_content->sizeHint().height(), room.height());
            m_content->setGeometry(0, room.height() - height, room.width(), height);
            return;
        }
        const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSize());
        const QSize sized(
            std::min(hint.width(), room.width() - 24), std::min(hint.height(), room.height() - 24));
        m_content->setGeometry(
            QRect(QPoint((room.width() - sized.width()) / 2, (room.height() - sized.height()) / 2),
                sized));
    }

    QWidget* m_content;
    bool m_bottom;
    Completer<std::any> m_result;
};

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
    : AppSheetFrame(content, AppSheetLook { .background = background }, parent)
{
}

AppSheetFrame::AppSheetFrame(QWidget* content, AppSheetLook look, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_scroll(new QScrollArea(this))
    , m_asked(content->focusWidget())
    , m_look(std::move(look))
    , m_share(m_look.sizes ? m_look.sizes->initial : 0)
{
    setObjectName(QStringLiteral("AppSheet"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(nullptr);
    // The content scrolls where it is taller than the sheet; it keeps its own ground.
    m_scroll->setObjectName(QStringLiteral("AppSheetScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    const bool fills = m_content->autoFillBackground();
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(fills);
}

bool AppSheetFrame::focusAsked()
{
    if (!m_asked || !m_content->isAncestorOf(m_asked) || !m_asked->isEnabled())
        return false;
    m_asked->setFocus(Qt::PopupFocusReason);
    return true;
}

int AppSheetFrame::roomHeight() const
{
    // The ground it is shown over (the barrier covering the window), once it has one.
    const QWidget* ground = parentWidget();
    return ground ? ground->height() : 0;
}

QRect AppSheetFrame::panelRect() const
{
    const int width = std::min(kMaxWidth, this->width());
    return QRect((this->width() - width) / 2, 0, width, height());
}

QSize AppSheetFrame::sizeHint() const
{
    const int width = std::min(kMaxWidth, std::max(320, this->width()));
    const int room = roomHeight();
    if (m_look.sizes && room > 0)
        return QSize(width, int(std::lround(m_share * room)));
    const int content = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                       : m_content->sizeHint().height();
    const int wanted = content + kHandleArea + 16;
    return QSize(width, room > 0 ? std::min(wanted, room) : wanted);
}

void AppSheetFrame::resizeEvent(QResizeEvent*)
{
    const QRect panel = panelRect();
    m_scroll->setGeometry(panel.adjusted(0, kHandleArea, 0, -16));
}

void AppSheetFrame::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    const int radius = m_look.cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(panel.adjusted(0, 0, 0, radius), radius, radius);
    painter.setClipRect(panel);
    painter.fillPath(shape, m_look.background.value_or(theme.baseSurface));
    // The drag handle: 4 high, on-surface-variant at 40 %.
    QColor handle = theme.scheme.onSurfaceVariant;
    handle.setAlphaF(0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(handle);
    painter.drawRoundedRect(QRectF(panel.center().x() - m_look.handleWidth / 2.0, m_look.handleTop,
                                m_look.handleWidth, 4),
        m_look.handleRadius, m_look.handleRadius);
}

void AppSheetFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() < kHandleArea) {
        m_dragFrom = event->globalPosition();
        m_dragHeight = height();
    }
    event->accept();
}

void AppSheetFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton))
        return;
    const double down = event->globalPosition().y() - m_dragFrom->y();
    const int room = roomHeight();
    if (!m_look.sizes || room <= 0) {
        // A drag down the handle by more than a third of the sheet dismisses it.
        if (down > height() / 3.0) {
            m_dragFrom.reset();
            popModalOf(this);
        }
        return;
    }
    // Between its sizes the sheet follows the handle; well below the least it goes.
    const AppSheetSizes& sizes = *m_look.sizes;
    const double wanted = (m_dragHeight - down) / room;
    if (wanted < sizes.min * 2 / 3) {
        m_dragFrom.reset();
        popModalOf(this);
        return;
    }
    const double share = std::clamp(wanted, sizes.min, sizes.max);
    if (share == m_share)
        return;
    m_share = share;
    const int bottom = geometry().bottom();
    const int high = int(std::lround(share * room));
    setGeometry(x(), bottom - high + 1, width(), high);
    updateGeometry();
}

void AppSheetFrame::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragFrom.reset();
    event->accept();
}

bool popModalOf(QWidget* widget, std::any result)
{
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* barrier = dynamic_cast<DialogModalBarrier*>(at)) {
            barrier->finish(std::move(result));
            return true;
        }
    }
    routing::Navigator* navigator = navigatorOf(widget);
    if (!navigator)
        return false;
    for (QWidget* at = widget; at && at != navigator; at = at->parentWidget()) {
        if (navigator->popRoute(at, result))
            return true;
    }
    return false;
}

QDialog* dialogWindowOf(const QWidget* context)
{
    // A dialog is a window of its own, above its navigator's window.
    auto* over = qobject_cast<QDialog*>(context ? context->window() : nullptr);
    if (!over)
        return nullptr;
    const routing::Navigator* navigator = navigatorOf(context);
    return !navigator || navigator->window() != over ? over : nullptr;
}

Task<std::any> showInDialogWindow(QDialog* dialog, QWidget* content, bool sheet)
{
    auto* barrier = new DialogModalBarrier(dialog, content, sheet);
    barrier->show();
    content->show();
    barrier->raise();
    barrier->setFocus(Qt::PopupFocusReason);
    if (auto* frame = dynamic_cast<AppSheetFrame*>(content))
        frame->focusAsked();
    return barrier->task();
}

Task<std::any> showAppSheet(QWidget* context, QWidget* content, std::optional<QColor> background)
{
    return showAppSheet(context, content, AppSheetLook { .background = background });
}

Task<std::any> showAppSheet(QWidget* context, QWidget* content, AppSheetLook look)
{
    if (QDialog* over = dialogWindowOf(context))
        return showInDialogWindow(over, new AppSheetFrame(content, std::move(look)), true);
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator) {
        delete content;
        return Task<std::any>::failed(
            std::make_exception_ptr(StateError(QStringLiteral("No navigator shows the sheet"))));
    }
    auto* frame = new AppSheetFrame(content, std::move(look));
    frame->resize(navigator->width(), frame->sizeHint().height());
    // The navigator gives the keys to the field the content focuses as it is shown, else to its
    // first control; a field focused as the content was built takes them back: the keys reach
    // the sheet without a click.
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::bottomSheet, QStringLiteral("sheet"), frame, true);
    frame->focusAsked();
    return shown;
}

} // namespace velmora
