#include "presentation/widgets/foundation/app_snack_bar.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/widget_lookup.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kHeight = 48;

QWidget* hostOf(QWidget* context)
{
    return context ? context->window() : nullptr;
}

// The error container roles the scheme does not carry.
QColor errorContainer(const AppTheme& theme)
{
    return Tones::container(theme.scheme.error, theme.baseSurface);
}

QColor inverseSurface(const AppTheme& theme)
{
    return theme.isDark() ? QColor::fromRgba(0xFFE6E1E5u) : QColor::fromRgba(0xFF313033u);
}

} // namespace

SnackBar::SnackBar(const QString& text, QColor background, QColor foreground,
    std::optional<SnackAction> action, QColor actionColor, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_background(background)
    , m_foreground(foreground)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("SnackBar"));
    setProperty("actionColor", actionColor);
    // The text is painted: named for assistive technology and walks alike.
    setAccessibleName(text);
    installPaintedParts();
}

SnackBar::~SnackBar()
{
    m_timer.cancel();
    if (!m_closed && m_onClosed) {
        m_closed = true;
        m_onClosed(Closed::removed);
    }
}

void SnackBar::placeIn(QWidget* window)
{
    const int width = std::min(kMaxWidth, window->width() - 32);
    setGeometry((window->width() - width) / 2, window->height() - kHeight - 24, width, kHeight);
    raise();
    show();
}

void SnackBar::close(Closed why)
{
    if (m_closed)
        return;
    m_closed = true;
    m_timer.cancel();
    hide();
    deleteLater();
    if (m_onClosed)
        m_onClosed(why);
}

void SnackBar::pressAction()
{
    if (!m_action || m_closed)
        return;
    const auto pressed = m_action->onPressed;
    close(Closed::action);
    if (pressed)
        pressed();
}

QRect SnackBar::actionRect() const
{
    if (!m_action)
        return {};
    const QFont label = currentTheme().texts.labelLarge.font();
    const int labelWidth = QFontMetrics(label).horizontalAdvance(m_action->label) + 24;
    return QRect(width() - 8 - labelWidth, 0, labelWidth, height() - 2);
}

void SnackBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (actionRect().contains(event->position().toPoint()))
        pressAction();
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 4, 4);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 4, 4);
    const AppTheme& theme = currentTheme();
    painter.setFont(theme.texts.bodyMedium.font());
    painter.setPen(m_foreground);
    QRect textArea = rect().adjusted(16, 0, -16, -2);
    if (m_action) {
        const QRect actionArea = actionRect();
        textArea.setRight(actionArea.left() - 8);
        painter.save();
        painter.setFont(theme.texts.labelLarge.font());
        painter.setPen(property("actionColor").value<QColor>());
        painter.drawText(actionArea, Qt::AlignCenter, m_action->label);
        painter.restore();
    }
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(m_text, Qt::ElideRight, textArea.width()));
}

AppSnack AppSnack::of(QWidget* context)
{
    AppSnack snack;
    snack.m_window = hostOf(context);
    snack.m_theme = currentTheme();
    return snack;
}

SnackBar* AppSnack::current(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (SnackBar* bar : findWidgets<SnackBar>(window, Qt::FindDirectChildrenOnly)) {
        if (!bar->m_closed)
            return bar;
    }
    return nullptr;
}

std::pair<QColor, QColor> AppSnack::colorsFor(AppSnackKind kind, const AppTheme& theme)
{
    const AppSemanticColors& semantic = ThemeContext::semantic(theme);
    QColor background;
    QColor foreground;
    switch (kind) {
    case AppSnackKind::info:
        background = inverseSurface(theme);
        foreground = Tones::onColor(background);
        break;
    case AppSnackKind::success:
        background = semantic.successContainer;
        foreground = semantic.onSuccessContainer;
        break;
    case AppSnackKind::warning:
        background = semantic.warningContainer;
        foreground = semantic.onWarningContainer;
        break;
    case AppSnackKind::error:
        background = errorContainer(theme);
        foreground = Tones::onContainer(theme.scheme.error, background);
        break;
    }
    return { background, foreground };
}

SnackBar* AppSnack::show(AppSnackKind kind, const QString& text, std::optional<SnackAction> action,
    std::optional<Scheduler::Milliseconds> duration)
{
    if (!m_window)
        return nullptr;
    const auto [background, foreground] = colorsFor(kind, m_theme);
    if (SnackBar* showing = current(m_window))
        showing->close(SnackBar::Closed::replaced);
    const Scheduler::Milliseconds length = duration.value_or(kind == AppSnackKind::error || action
            ? Scheduler::Milliseconds { 6000 }
            : Scheduler::Milliseconds { 3000 });
    const QColor actionColor = m_theme.scheme.primary;
    auto* bar
        = new SnackBar(text, background, foreground, std::move(action), actionColor, m_window);
    bar->m_duration = length;
    bar->placeIn(m_window);
    const QPointer<SnackBar> guarded(bar);
    bar->m_timer = Scheduler::current().singleShot(length, [guarded] {
        if (guarded)
            guarded->close(SnackBar::Closed::timeout);
    });
    return bar;
}

void showAppSnackBar(QWidget* context, AppSnackKind kind, const QString& text)
{
    AppSnack::of(context).show(kind, text);
}

Task<bool> showUndoSnackBar(QWidget* context, const QString& message, const QString& actionLabel,
    Scheduler::Milliseconds window)
{
    Completer<bool> result;
    AppSnack snack = AppSnack::of(context);
    SnackBar* bar
        = snack.show(AppSnackKind::info, message, SnackAction { actionLabel, {} }, window);
    if (!bar)
        return Task<bool>::ready(true);
    auto done = std::make_shared<bool>(false);
    bar->onClosed([result, done](SnackBar::Closed why) mutable {
        if (*done)
            return;
        *done = true;
        result.complete(why != SnackBar::Closed::action);
    });
    return result.task();
}

} // namespace velmora
