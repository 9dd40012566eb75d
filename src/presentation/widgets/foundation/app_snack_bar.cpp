#include "presentation/widgets/foundation/app_snack_bar.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/widget_lookup.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kSnackMaxWidth = 560;
constexpr int kHeight = 48;
// A message longer than one line wraps onto at most this many, the bar growing with it.
constexpr int kMaxLines = 3;
constexpr int kVerticalPadding = 14;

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

// The primary as a shade that reads on the inverse surface, where the default bar's action sits.
QColor inversePrimary(const AppTheme& theme)
{
    return Tones::onContainer(theme.scheme.primary, inverseSurface(theme));
}

// The action's place in a bar of `width` x `height`; none without an action.
QRect actionRectOf(const std::optional<SnackAction>& action, int width, int height)
{
    if (!action)
        return {};
    const QFont label = currentTheme().texts.labelLarge.font();
    const int labelWidth = QFontMetrics(label).horizontalAdvance(action->label) + 24;
    return QRect(width - 8 - labelWidth, 0, labelWidth, height - 2);
}

// The room a busy bar's progress ring takes before its text: the ring and its gap.
constexpr int kBusyRing = 16;
constexpr int kBusyInset = kBusyRing + 12;
// The icon before a bar's text and its gap.
constexpr int kIcon = 20;
constexpr int kIconInset = kIcon + 12;

// What stands before the text: the ring of a busy bar, then the icon.
struct Lead {
    bool busy = false;
    bool icon = false;
    int width() const { return (busy ? kBusyInset : 0) + (icon ? kIconInset : 0); }
};

QRect textAreaOf(const std::optional<SnackAction>& action, const QRect& bar, Lead lead = {})
{
    QRect area = bar.adjusted(16 + lead.width(), 0, -16, -2);
    if (action)
        area.setRight(actionRectOf(action, bar.width(), bar.height()).left() - 8);
    return area;
}

// `text` as the lines a bar `width` wide shows, at most kMaxLines. A word longer than a line (a
// file name) breaks anywhere rather than running out of the bar; only a message longer than the
// bar holds has its last line elided.
QStringList linesShown(
    const QString& text, const std::optional<SnackAction>& action, int width, Lead lead)
{
    const QFont font = currentTheme().texts.bodyMedium.font();
    const QFontMetricsF metrics(font);
    const int textWidth = textAreaOf(action, QRect(0, 0, width, kHeight), lead).width();
    if (textWidth <= 0 || metrics.horizontalAdvance(text) <= textWidth)
        return { text };
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < kMaxLines) {
        QTextLine next = layout.createLine();
        if (!next.isValid())
            break;
        next.setLineWidth(textWidth);
        const bool last = lines.size() == kMaxLines - 1;
        const QString part = last ? text.mid(next.textStart()).trimmed()
                                  : text.mid(next.textStart(), next.textLength()).trimmed();
        lines.append(last ? metrics.elidedText(part, Qt::ElideRight, textWidth) : part);
    }
    layout.endLayout();
    return lines;
}

int heightOf(const QString& text, const std::optional<SnackAction>& action, int width, Lead lead)
{
    const int lines = std::max<int>(1, linesShown(text, action, width, lead).size());
    if (lines == 1)
        return kHeight;
    const QFontMetrics metrics(currentTheme().texts.bodyMedium.font());
    return std::max(kHeight, lines * metrics.lineSpacing() + 2 * kVerticalPadding + 2);
}

} // namespace

SnackLook SnackLook::solid(const QColor& background, char32_t icon)
{
    SnackLook look;
    look.background = background;
    look.icon = icon;
    return look;
}

SnackLook SnackLook::errorColour(const AppTheme& theme, char32_t icon)
{
    SnackLook look = solid(theme.scheme.error, icon);
    look.foreground = theme.scheme.onError;
    look.actionColor = theme.scheme.onError;
    return look;
}

SnackLook SnackLook::solidOf(AppSnackKind kind, const AppTheme& theme, char32_t icon)
{
    switch (kind) {
    case AppSnackKind::success:
        return solid(SnackColors::green, icon);
    case AppSnackKind::warning:
        return solid(SnackColors::orange, icon);
    case AppSnackKind::error:
        return solid(SnackColors::red, icon);
    case AppSnackKind::info:
        break;
    }
    SnackLook look = AppSnack::lookFor(AppSnackKind::info, theme);
    look.icon = icon;
    return look;
}

SnackLook SnackLook::at(int side, int bottom) const
{
    SnackLook look = *this;
    look.sideMargin = side;
    look.bottomMargin = bottom;
    return look;
}

SnackBar::SnackBar(
    const QString& text, const SnackLook& look, std::optional<SnackAction> action, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_look(look)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("SnackBar"));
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

namespace {

// The top of a bottom bar shown along the window's lower edge, else the window's height: a
// snack bar above it leaves the bar's buttons (its raised centre button above all) free.
int floorOf(const QWidget* window)
{
    int floor = window->height();
    for (const QWidget* bar : window->findChildren<QWidget*>(QStringLiteral("AppBottomNav"))) {
        if (!bar->isVisibleTo(window))
            continue;
        const QRect at(bar->mapTo(window, QPoint(0, 0)), bar->size());
        if (at.bottom() >= window->height() - 1 && at.top() < floor)
            floor = at.top();
    }
    return floor;
}

} // namespace

QRect SnackBar::placeFor(const QWidget* window) const
{
    const int width = m_look.sideMargin ? std::max(0, window->width() - 2 * *m_look.sideMargin)
                                        : std::min(kSnackMaxWidth, window->width() - 32);
    const int floor = floorOf(window);
    const int gap = m_look.bottomMargin.value_or(floor < window->height() ? 8 : 24);
    const int height = heightOf(m_text, m_action, width, { m_busy, m_look.icon != 0 });
    return QRect((window->width() - width) / 2, floor - height - gap, width, height);
}

void SnackBar::placeIn(QWidget* window)
{
    setGeometry(placeFor(window));
    // The window may still be taking its size, or its page its layout: the bar follows.
    window->installEventFilter(this);
    raise();
    show();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_closed)
        setGeometry(placeFor(parentWidget()));
    return QWidget::eventFilter(watched, event);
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
    return actionRectOf(m_action, width(), height());
}

void SnackBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (actionRect().contains(event->position().toPoint()))
        pressAction();
}

void SnackBar::paintEvent(QPaintEvent*)
{
    // A page rebuilt beneath repaints the bar: when its bottom bar moved, so does the snack bar,
    // after the frame (never from within a paint).
    if (QWidget* window = parentWidget(); window && !m_placing && placeFor(window) != geometry()) {
        m_placing = true;
        const QPointer<SnackBar> guarded(this);
        Scheduler::current().addPostFrameCallback([guarded] {
            if (!guarded || !guarded->parentWidget())
                return;
            guarded->m_placing = false;
            guarded->setGeometry(guarded->placeFor(guarded->parentWidget()));
        });
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 4, 4);
    painter.setBrush(m_look.background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 4, 4);
    const AppTheme& theme = currentTheme();
    const Lead lead { m_busy, m_look.icon != 0 };
    if (m_look.icon) {
        const int left = 16 + (m_busy ? kBusyInset : 0);
        paintIcon(painter, QRectF(left, (height() - 2 - kIcon) / 2.0, kIcon, kIcon), m_look.icon,
            m_look.foreground, kIcon);
    }
    painter.setFont(theme.texts.bodyMedium.font());
    painter.setPen(m_look.foreground);
    const QRect textArea = textAreaOf(m_action, rect(), lead);
    if (m_action) {
        const QRect actionArea = actionRect();
        painter.save();
        painter.setFont(theme.texts.labelLarge.font());
        painter.setPen(m_look.actionColor);
        painter.drawText(actionArea, Qt::AlignCenter, m_action->label);
        painter.restore();
    }
    const QStringList lines = shownLines();
    // Laid out to fit: drawn unclipped, so that rounding never cuts a line's last letter.
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip;
    if (lines.size() == 1) {
        painter.drawText(textArea, flags, lines.front());
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect body = textArea.adjusted(0, kVerticalPadding, 0, -kVerticalPadding);
    int y
        = body.top() + std::max(0, (body.height() - int(lines.size()) * metrics.lineSpacing()) / 2);
    for (const QString& line : lines) {
        painter.drawText(QRect(body.left(), y, body.width(), metrics.lineSpacing()), flags, line);
        y += metrics.lineSpacing();
    }
}

QStringList SnackBar::shownLines() const
{
    return linesShown(m_text, m_action, width(), { m_busy, m_look.icon != 0 });
}

void SnackBar::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy && !m_ring) {
        // The app's one ring, turning while the work the notice stands for runs.
        m_ring = new BusyRing(kBusyRing - 2, 2, this);
        m_ring->setColor(m_look.foreground);
    }
    if (m_ring)
        m_ring->setVisible(busy);
    if (parentWidget())
        setGeometry(placeFor(parentWidget()));
    placeRing();
    update();
}

void SnackBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRing();
}

void SnackBar::placeRing()
{
    if (m_ring)
        m_ring->setGeometry(16, (height() - 2 - kBusyRing) / 2, kBusyRing, kBusyRing);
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

SnackLook AppSnack::lookFor(AppSnackKind kind, const AppTheme& theme)
{
    const auto [background, foreground] = colorsFor(kind, theme);
    SnackLook look;
    look.background = background;
    look.foreground = foreground;
    // Only the inverse surface of the default look carries the inverse primary; on the
    // containers the action takes the text's colour, which the kinds made readable there.
    look.actionColor = kind == AppSnackKind::info ? inversePrimary(theme) : foreground;
    return look;
}

SnackBar* AppSnack::show(AppSnackKind kind, const QString& text, std::optional<SnackAction> action,
    std::optional<Scheduler::Milliseconds> duration, bool busy)
{
    return show(kind, lookFor(kind, m_theme), text, std::move(action), duration, busy);
}

SnackBar* AppSnack::show(AppSnackKind kind, const SnackLook& look, const QString& text,
    std::optional<SnackAction> action, std::optional<Scheduler::Milliseconds> duration, bool busy)
{
    const Scheduler::Milliseconds length = duration.value_or(kind == AppSnackKind::error || action
            ? Scheduler::Milliseconds { 6000 }
            : Scheduler::Milliseconds { 3000 });
    return present(look, text, std::move(action), length, busy);
}

SnackBar* AppSnack::show(const SnackLook& look, const QString& text,
    std::optional<SnackAction> action, std::optional<Scheduler::Milliseconds> duration, bool busy)
{
    return show(AppSnackKind::info, look, text, std::move(action), duration, busy);
}

SnackBar* AppSnack::showSolid(AppSnackKind kind, const QString& text, char32_t icon,
    std::optional<SnackAction> action, std::optional<Scheduler::Milliseconds> duration)
{
    return show(kind, SnackLook::solidOf(kind, m_theme, icon), text, std::move(action), duration);
}

SnackBar* AppSnack::present(const SnackLook& look, const QString& text,
    std::optional<SnackAction> action, Scheduler::Milliseconds length, bool busy)
{
    if (!m_window)
        return nullptr;
    if (SnackBar* showing = current(m_window))
        showing->close(SnackBar::Closed::replaced);
    auto* bar = new SnackBar(text, look, std::move(action), m_window);
    bar->m_duration = length;
    if (busy)
        bar->setBusy(true);
    bar->placeIn(m_window);
    const QPointer<SnackBar> guarded(bar);
    bar->m_timer = Scheduler::current().singleShot(length, [guarded] {
        if (guarded)
            guarded->close(SnackBar::Closed::timeout);
    });
    return bar;
}

SnackBar* AppSnack::showOutcome(AppSnackKind kind, const QString& text, char32_t icon,
    std::optional<Scheduler::Milliseconds> duration)
{
    const SnackLook look = kind == AppSnackKind::error ? SnackLook::errorColour(m_theme, icon)
                                                       : SnackLook::solidOf(kind, m_theme, icon);
    return show(kind, look, text, std::nullopt, duration);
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
