/*
 * Lays a veil over the screen, cuts holes for the current stop's targets and shows a bubble with
 * its text and buttons. All movement goes through showStep(), which skips, waits, finishes or
 * shows a stop and then tells the owner through hooks. A step of -1 means that nothing is shown,
 * be it before the start, after the end or during a wait. Target rectangles are asked for anew at
 * each placing, painting and hit test, so nothing measured is kept. Mouse presses end up as a page
 * drag, a tap on the bubble, a tap on a target or a step forward.
 */
#include "presentation/widgets/tutorial/tour_overlay.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int bubbleWidth = 320;
constexpr int bubbleGap = 12;
// A press that moves further than this vertically becomes a page drag.
constexpr int pageDragSlop = 8;

// The stop's card on the theme's surface.
class Bubble : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half-pixel inset puts the centre of the 1 px edge on pixel centres, so it stays
        // sharp and is not cut off at the widget's border.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(card, currentTheme().scheme.surface);
        QColor edge = currentTheme().scheme.outline;
        edge.setAlphaF(0.25f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(card);
    }
};

} // namespace

TourOverlay::TourOverlay(QWidget* screen, Hooks hooks)
    : QWidget(screen)
    , m_screen(screen)
    , m_hooks(std::move(hooks))
    , m_bubble(new Bubble(this))
    , m_title(new QLabel(m_bubble))
    , m_text(new QLabel(m_bubble))
    , m_buttons(new QWidget(m_bubble))
    , m_buttonRow(new QHBoxLayout(m_buttons))
{
    setObjectName(QStringLiteral("guidedTour"));
    setMouseTracking(true);
    m_bubble->setObjectName(QStringLiteral("tourBubble"));
    auto* column = new QVBoxLayout(m_bubble);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    for (QLabel* label : { m_title, m_text }) {
        label->setWordWrap(true);
        // Plain text shows any markup in a stop's title or description as typed.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(label);
    }
    m_title->setObjectName(QStringLiteral("tourTitle"));
    m_text->setObjectName(QStringLiteral("tourText"));
    m_buttonRow->setContentsMargins(0, 6, 0, 0);
    m_buttonRow->setSpacing(8);
    column->addWidget(m_buttons);
    // The overlay is a plain child without a layout, so it has to watch the screen to follow its
    // size.
    if (screen)
        screen->installEventFilter(this);
    QWidget::hide();
}

std::optional<int> TourOverlay::currentStep() const
{
    if (m_step < 0)
        return std::nullopt;
    return m_step;
}

std::optional<QString> TourOverlay::currentKey() const
{
    if (m_step < 0 || m_step >= m_keys.size())
        return std::nullopt;
    return m_keys[m_step];
}

std::optional<QRect> TourOverlay::highlight() const
{
    const auto key = currentKey();
    if (!key || !m_hooks.targetRect)
        return std::nullopt;
    return m_hooks.targetRect(*key);
}

std::vector<TourOverlay::LinkedHighlight> TourOverlay::linkedHighlights() const
{
    const auto key = currentKey();
    if (!key || !m_stop || !m_hooks.linkedTargets)
        return {};
    return m_hooks.linkedTargets(*key);
}

void TourOverlay::startSequence(const QStringList& keys)
{
    m_keys = keys;
    m_step = -1;
    showStep(0);
}

// Shows the first usable stop from `step` on, or ends the sequence when none is left. Hooks run
// after the state they depend on is set, as they may call back into the overlay.
void TourOverlay::showStep(int step)
{
    // A stop whose control is not laid out is passed over; one whose control is hidden for
    // now (another tab) holds the sequence until it shows.
    while (step < m_keys.size() && !laidOut(m_keys[step])) {
        // Waiting clears the step, so next(), previous() and dismiss() do nothing meanwhile. The
        // owner gets the step's number and can resume from there.
        if (waits(m_keys[step])) {
            const QString key = m_keys[step];
            m_step = -1;
            m_stop.reset();
            setDragHandlers(std::nullopt);
            QWidget::hide();
            if (m_hooks.onWait)
                m_hooks.onWait(step, key);
            return;
        }
        ++step;
    }
    if (step >= m_keys.size()) {
        m_step = -1;
        m_stop.reset();
        QWidget::hide();
        // Nothing is touched after this hook, so the owner may start a new sequence from inside
        // it.
        if (m_hooks.onFinish)
            m_hooks.onFinish();
        return;
    }
    m_step = step;
    const QString key = m_keys[step];
    m_stop = m_hooks.stopFor ? m_hooks.stopFor(key) : std::nullopt;
    // Without a resolved stop the defaults apply: empty texts, no buttons and a blocked target.
    if (!m_stop)
        m_stop = ResolvedStop {};
    buildBubble(*m_stop);
    // The floating widget is made anew for each step. Deferred deletion keeps it alive until the
    // event loop runs again, should its own click have led here.
    if (m_floating) {
        m_floating->hide();
        m_floating->setParent(nullptr);
        m_floating->deleteLater();
        m_floating = nullptr;
    }
    if (m_screen)
        setGeometry(m_screen->rect());
    QWidget::show();
    // Siblings created after the overlay would otherwise lie above it.
    raise();
    // The tour's keys reach it while it shows, whatever had the focus.
    setFocus(Qt::OtherFocusReason);
    place();
    // The hook may end or move the tour before it returns, hence the comparison of the step below.
    if (m_hooks.onStepStart)
        m_hooks.onStepStart(step, key);
    // The floating widget follows the step its owner has just taken in.
    if (m_step == step && m_hooks.floating) {
        m_floating = m_hooks.floating(this);
        // The first placing had no floating widget to deal with; this one gives it its position
        // and shows it.
        place();
    }
}

void TourOverlay::buildBubble(const ResolvedStop& stop)
{
    const AppTheme& theme = currentTheme();
    m_title->setText(stop.title);
    QFont titleFont = ThemeContext::texts(theme).titleMedium.font();
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_text->setText(stop.description);
    m_text->setFont(ThemeContext::texts(theme).bodyMedium.font());
    QPalette palette = m_bubble->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    m_title->setPalette(palette);
    // The title already holds its own copy of the palette, so changing the colour here dims just
    // the body text.
    QColor body = theme.scheme.onSurface;
    body.setAlphaF(0.8f);
    palette.setColor(QPalette::WindowText, body);
    m_text->setPalette(palette);

    // takeAt() hands over the layout item but not its widget, so both need their own clean-up. The
    // stretch has no widget.
    while (QLayoutItem* item = m_buttonRow->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater(); // it may be the button whose click got us here
        }
        delete item;
    }
    m_buttonRow->addStretch(1);
    if (stop.showPrevious) {
        m_buttonRow->addWidget(ThemedShowcase::action(theme, browserText("onboarding.previous"),
            ThemedShowcase::ActionKind::previous, false, [this] { stepBack(); }));
    }
    if (stop.showNext)
        m_buttonRow->addWidget(ThemedShowcase::action(
            theme, stop.nextLabel, ThemedShowcase::ActionKind::next, true, [this] { next(); }));
    // Children added to a visible parent start hidden, and a layout skips hidden widgets. Showing
    // them now lets place() count them in the bubble's height.
    for (QPushButton* button : m_buttons->findChildren<QPushButton*>())
        button->show();
    m_buttons->setVisible(stop.showPrevious || stop.showNext);
}

void TourOverlay::dismiss()
{
    if (m_step < 0)
        return;
    // The key has to be read before the step is cleared, since the hook reports which stop was
    // left.
    const QString key = m_keys.value(m_step);
    m_step = -1;
    m_stop.reset();
    setDragHandlers(std::nullopt);
    QWidget::hide();
    if (m_hooks.onDismiss)
        m_hooks.onDismiss(key);
}

// On the last stop this steps past the end of the list, which showStep() treats as the finish.
void TourOverlay::next()
{
    if (m_step >= 0)
        showStep(m_step + 1);
}

void TourOverlay::previous()
{
    if (m_step <= 0)
        return;
    // Back over stops that are not laid out, to the nearest one that is.
    int step = m_step - 1;
    // The search stops at 0 without testing it, and showStep() then looks forward again. With A,
    // B, C and the tour on C, an absent B leads to A; if A is absent too, C is shown once more.
    while (step > 0 && !laidOut(m_keys[step]) && !waits(m_keys[step]))
        --step;
    showStep(step);
}

// Serves both the Previous button and the Left key. At a stop that steps back, the owner starts
// the earlier sequence, as this one has nothing before it.
void TourOverlay::stepBack()
{
    if (m_stop && m_stop->previousStepsBack) {
        if (m_hooks.onStepBack)
            m_hooks.onStepBack();
        return;
    }
    previous();
}

void TourOverlay::keyPressEvent(QKeyEvent* event)
{
    if (m_step < 0 || !m_stop) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // A skip hook replaces dismiss() entirely, so the owner then has to close the overlay
        // itself.
        if (m_hooks.onSkip)
            m_hooks.onSkip();
        else
            dismiss();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
        if (!m_stop->showNext) {
            // An ignored key travels on to the parent widget, so keys for a button that is not
            // shown stay free for the page.
            event->ignore();
            return;
        }
        next();
        break;
    case Qt::Key_Left:
        if (!m_stop->showPrevious) {
            event->ignore();
            return;
        }
        stepBack();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TourOverlay::remeasure()
{
    place();
}

// Gives an empty rectangle when there is no target, which callers test with isEmpty() or which
// simply contains no point.
QRectF TourOverlay::paddedHighlight() const
{
    const auto target = highlight();
    if (!target || !m_stop)
        return {};
    return QRectF(target->marginsAdded(m_stop->padding));
}

QPainterPath TourOverlay::holes() const
{
    QPainterPath hole;
    const QRectF box = paddedHighlight();
    if (!box.isEmpty() && m_stop)
        hole = m_stop->shape.pathFor(box);
    // Uniting merges overlapping shapes. Adding them to one path would veil the overlap again
    // under the default odd-even fill.
    for (const LinkedHighlight& linked : linkedHighlights())
        if (!linked.box.isEmpty())
            hole = hole.united(linked.shape.pathFor(linked.box));
    return hole;
}

// The stop's own highlight counts as its whole padded box whatever its shape, while linked ones
// count by their shape.
bool TourOverlay::onHighlight(QPoint at) const
{
    if (paddedHighlight().contains(at))
        return true;
    for (const LinkedHighlight& linked : linkedHighlights())
        if (linked.shape.pathFor(linked.box).contains(QPointF(at)))
            return true;
    return false;
}

// Safe to call at any time during a step: it derives the whole layout from the current sizes and
// does nothing without a step.
void TourOverlay::place()
{
    if (!m_screen || m_step < 0)
        return;
    setGeometry(m_screen->rect());
    const QRect target = paddedHighlight().toAlignedRect();
    // Leaves 16 px on either side: an overlay 300 px wide gets a bubble of 268.
    const int width = std::min(bubbleWidth, this->width() - 32);
    // Texts and buttons may just have changed, so the layout is brought up to date before it is
    // asked for a height.
    m_bubble->layout()->activate();
    int height = m_bubble->layout()->heightForWidth(width);
    if (height <= 0)
        height = m_bubble->sizeHint().height();
    // Below the control when it fits, else above it; kept inside the screen.
    int top = target.bottom() + 1 + bubbleGap;
    // In a 600 px high overlay, a target on rows 480 to 519 and a bubble of 120 px give 532, which
    // ends at 652 and passes 584. Above the target it becomes 480 - 12 - 120 = 348. Without a
    // target the result is clamped to the top left corner.
    if (top + height > this->height() - 16)
        top = target.top() - bubbleGap - height;
    // The inner max keeps the upper bound from falling below 16, as std::clamp needs ordered
    // bounds.
    const int left
        = std::clamp(target.center().x() - width / 2, 16, std::max(16, this->width() - 16 - width));
    m_bubble->setGeometry(
        left, std::clamp(top, 16, std::max(16, this->height() - 16 - height)), width, height);
    if (m_floating) {
        const PillPlacement at
            = m_hooks.floatingPlacement ? m_hooks.floatingPlacement() : PillPlacement {};
        const QSize size = m_floating->sizeHint();
        const int x = this->width() - at.right.value_or(16) - size.width();
        // A top offset wins over a bottom one. With just a bottom of 20, a 36 px high widget in a
        // 400 px high overlay lands at 344.
        const int y = at.top ? *at.top
            : at.bottom      ? this->height() - *at.bottom - size.height()
                             : 16;
        m_floating->setGeometry(x, y, size.width(), size.height());
        m_floating->show();
        m_floating->raise();
    }
    update();
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void TourOverlay::setDragHandlers(std::optional<DragHandlers> handlers)
{
    // A drag in progress is cancelled through the old handlers before they are replaced, so its
    // owner can tidy up.
    if (m_dragging && m_drag && m_drag->cancel)
        m_drag->cancel();
    m_dragging = false;
    m_drag = std::move(handlers);
}

void TourOverlay::paintEvent(QPaintEvent*)
{
    if (!m_stop)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath veil;
    veil.addRect(rect());
    // The holes are left unpainted, so the page beneath shows through them at full brightness.
    painter.fillPath(veil.subtracted(holes()), m_stop->veil);
    painter.setBrush(Qt::NoBrush);
    const QRectF box = paddedHighlight();
    if (m_stop->outline && !box.isEmpty()) {
        painter.setPen(QPen(*m_stop->outline, 2));
        painter.drawPath(m_stop->shape.pathFor(box));
    }
    for (const LinkedHighlight& linked : linkedHighlights())
        if (linked.outline && !linked.box.isEmpty()) {
            painter.setPen(QPen(*linked.outline, 2));
            painter.drawPath(linked.shape.pathFor(linked.box));
        }
}

void TourOverlay::mousePressEvent(QMouseEvent* event)
{
    // Accepted even without a step, so a press on the overlay does not reach the page behind it.
    event->accept();
    if (m_step < 0)
        return;
    m_pressAt = event->position().toPoint();
    m_dragging = false;
    m_lastDy = 0;
    m_velocity = 0.0;
    m_lastMoveTime = Scheduler::current().now();
}

void TourOverlay::followCursor(QPoint at)
{
    // A highlight that takes taps shows the click cursor; a blocked one, none.
    const bool tappable = m_step >= 0 && m_stop && !m_stop->blockTarget
        && !m_bubble->geometry().contains(at) && onHighlight(at);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TourOverlay::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressAt)
        followCursor(event->position().toPoint());
    if (!m_pressAt || !m_drag)
        return;
    const QPoint delta = event->position().toPoint() - *m_pressAt;
    if (!m_dragging) {
        // Once past the slop the drag must be at least as vertical as horizontal: 12 down and 5
        // across starts one, 12 down and 20 across does not. After the start neither test applies.
        if (std::abs(delta.y()) <= pageDragSlop || std::abs(delta.y()) < std::abs(delta.x()))
            return;
        m_dragging = true;
        if (m_drag->start)
            m_drag->start();
    }
    const Scheduler::Microseconds at = Scheduler::current().now();
    const double seconds = double((at - m_lastMoveTime).count()) / 1e6;
    // Speed over the last move alone, in pixels per second and positive downwards: 6 px in 10 ms
    // gives 600. Moves with the same time stamp keep the previous value.
    if (seconds > 0)
        m_velocity = double(delta.y() - m_lastDy) / seconds;
    m_lastMoveTime = at;
    m_lastDy = delta.y();
    // Handlers get the whole distance from the press, not the change since the last move. They are
    // tested again in case start() replaced them.
    if (m_drag && m_drag->update)
        m_drag->update(delta.y());
}

void TourOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_pressAt)
        return;
    const QPoint at = event->position().toPoint();
    m_pressAt.reset();
    if (m_dragging) {
        // Cleared before end() runs, so that replacing the handlers from inside it does not also
        // cancel the finished drag.
        m_dragging = false;
        if (m_drag && m_drag->end)
            m_drag->end(m_velocity);
        return;
    }
    if (m_step < 0)
        return;
    const QString key = m_keys[m_step];
    if (m_bubble->geometry().contains(at)) {
        // The bubble's own buttons take their taps; its body moves nothing on.
        if (m_stop && m_stop->disposeOnTap)
            dismiss();
        return;
    }
    if (onHighlight(at)) {
        if (m_stop && m_stop->blockTarget)
            return; // the control beneath is not operated during its stop
        if (m_hooks.onTargetTap)
            m_hooks.onTargetTap(key);
        return;
    }
    // A tap on the bare veil moves on even when the bubble shows no Next button.
    next();
}

} // namespace velmora
