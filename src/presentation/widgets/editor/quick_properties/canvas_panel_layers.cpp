/*
 * Keeps the widgets floating over the editor canvas in step with the canvas state. An event filter
 * sees the canvas paint or resize and queues a single callback after the frame, which runs sync();
 * that creates, updates, hides or deletes each layer. Input flows the other way: a layer's
 * callback changes the canvas state first and then syncs or schedules a sync, so the state stays
 * the one source of what is shown. Callbacks hold a weak reference to m_alive and do nothing once
 * the layers are gone.
 */
#include "presentation/widgets/editor/quick_properties/canvas_panel_layers.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/turn_angle_chip.h"
#include "presentation/widgets/editor/properties/text_annotation_input_widget.h"
#include "presentation/widgets/editor/quick_properties/quick_properties_fab.h"
#include "presentation/widgets/field_editor/canvas_error_banner.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "core/async/scheduler.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// With a margin on both sides, 350 - 2 * 20 leaves 310 px for the input itself.
constexpr int cardWidth = 350;
constexpr int cardMargin = 20;
constexpr double layersCardRadius = 12;
constexpr char layersName[] = "canvasPanelLayers";

} // namespace

TextInputOverlay::TextInputOverlay(std::function<void(const QString&)> onSubmit,
    std::function<void()> onCancel, QWidget* canvasFocus, QWidget* parent)
    : QWidget(parent)
    , m_frame(new QWidget(this))
    , m_card(new TextAnnotationInputWidget(
          std::move(onSubmit), std::move(onCancel), canvasFocus, m_frame))
{
    setObjectName(QStringLiteral("textInputOverlay"));
    m_frame->setFixedWidth(cardWidth);
    auto* inside = new QVBoxLayout(m_frame);
    inside->setContentsMargins(cardMargin, cardMargin, cardMargin, cardMargin);
    inside->addWidget(m_card);
    auto* centre = new QGridLayout(this);
    centre->addWidget(m_frame, 0, 0, Qt::AlignCenter);
    // The card grows with its text: its shadow is drawn here, round wherever it is now.
    m_frame->installEventFilter(this);
}

QRect TextInputOverlay::cardRect() const
{
    return m_frame->geometry();
}

bool TextInputOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The shadow reaches beyond the frame, so the whole overlay is repainted; this also clears the
    // shadow from where the card was.
    if (watched == m_frame && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        update();
    return QWidget::eventFilter(watched, event);
}

void TextInputOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // A soft shadow: black at 0x42 spread 2 px, fading out over 10 px.
    for (int step = 10; step > 0; --step) {
        // The rings run from 12 px down to 3 px beyond the card and overlap, each at alpha 6 (66 /
        // 10 in whole numbers). Right at the edge all ten add up to about 54 of 255; 7.5 px out
        // only steps 6 to 10 reach, so five do. The corner radius grows by the same amount to keep
        // the corners parallel.
        const double grow = 2 + step;
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(-grow, -grow, grow, grow), layersCardRadius + grow,
            layersCardRadius + grow);
        painter.fillPath(ring, QColor(0, 0, 0, 0x42 / 10));
    }
    // Painted last, because every ring is a filled shape that also darkens the area under the
    // card.
    QPainterPath shape;
    shape.addRoundedRect(card, layersCardRadius, layersCardRadius);
    painter.fillPath(shape, currentTheme().scheme.surface);
}

// The canvas under the dimmed layer gets no press and no key while the card waits.
void TextInputOverlay::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handlers ignore such events, which would pass them on to the parent canvas.
    event->accept();
}

void TextInputOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TextInputOverlay::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void TextInputOverlay::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

CanvasPanelLayers::CanvasPanelLayers(FieldEditorWidget& canvas)
    : QObject(&canvas)
    , m_canvas(&canvas)
{
    setObjectName(QString::fromLatin1(layersName));
    canvas.installEventFilter(this);
}

CanvasPanelLayers::~CanvasPanelLayers() = default;

CanvasPanelLayers* CanvasPanelLayers::mount(FieldEditorWidget& canvas)
{
    // Mounting twice gives back the same object, so the canvas never carries two sets of layers.
    if (CanvasPanelLayers* mounted = of(canvas))
        return mounted;
    auto* layers = new CanvasPanelLayers(canvas);
    layers->scheduleSync();
    return layers;
}

CanvasPanelLayers* CanvasPanelLayers::of(const FieldEditorWidget& canvas)
{
    // The class has no Q_OBJECT macro, so the lookup rests on the name: no other direct child of
    // the canvas may use it.
    return canvas.findChild<CanvasPanelLayers*>(
        QString::fromLatin1(layersName), Qt::FindDirectChildrenOnly);
}

TurnAngleChip* CanvasPanelLayers::turnChip() const
{
    // The chip is kept between turns and only hidden, so the pointer alone does not tell whether
    // it is showing.
    return m_turnChip && !m_turnChip->isHidden() ? m_turnChip : nullptr;
}

bool CanvasPanelLayers::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever the canvas shows anew it paints: the layers follow after that frame.
    if (watched == m_canvas && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
        scheduleSync();
    // The filter only watches; returning false lets the canvas handle the event as usual.
    return false;
}

void CanvasPanelLayers::scheduleSync()
{
    // Several paints or resizes before the callback runs are folded into one sync.
    if (m_syncPending)
        return;
    m_syncPending = true;
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        // Cleared before sync(), so a repaint requested while the layers change can queue another
        // round. It settles because the layers are moved and raised only when something differs.
        m_syncPending = false;
        sync();
    });
}

void CanvasPanelLayers::sync()
{
    syncQuickProperties();
    syncTurnChip();
    syncErrorBanner();
    // The overlay lies over everything else the canvas carries.
    syncTextInput();
}

void CanvasPanelLayers::syncTurnChip()
{
    const FieldEditorFields& fields = m_canvas->canvasState().fields();
    if (!fields.turnSession || !fields.turnFocalPoint) {
        if (m_turnChip)
            m_turnChip->hide();
        return;
    }
    if (!m_turnChip)
        m_turnChip = new TurnAngleChip(0.0, m_canvas);
    if (m_turnChip->angle() != fields.turnSession->angle())
        m_turnChip->setAngle(fields.turnSession->angle());
    const QPointF focal = *fields.turnFocalPoint;
    // The chip sits right of the focal point, or left of it near the right edge. On a canvas 800
    // px wide, x = 300 gives 328, while x = 700 is past 680 and gives 600. Vertically it is 48 px
    // higher but never above the canvas: y = 30 gives 0.
    const double left = focal.x() < m_canvas->width() - 120 ? focal.x() + 28 : focal.x() - 100;
    const double top = std::max(0.0, focal.y() - 48);
    const QPoint at(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
    if (m_turnChip->pos() != at)
        m_turnChip->move(at);
    if (m_turnChip->isHidden()) {
        m_turnChip->show();
        restack();
    }
}

void CanvasPanelLayers::syncErrorBanner()
{
    const std::optional<QString>& message = m_canvas->canvasState().fields().errorMessage;
    if (!message) {
        if (m_errorBanner && !m_errorBanner->isHidden())
            m_errorBanner->hide();
        return;
    }
    if (!m_errorBanner) {
        std::weak_ptr<bool> alive = m_alive;
        m_errorBanner = new CanvasErrorBanner(
            [this, alive] {
                if (alive.expired())
                    return;
                m_canvas->canvasState().closeErrorBanner();
                // Syncs at once instead of waiting for the next paint.
                syncErrorBanner();
            },
            m_canvas);
    }
    m_errorBanner->setMessage(*message);
    const QSize canvas = m_canvas->size();
    // The size last placed for is remembered on the banner itself. A new banner has no such
    // property, which reads as an invalid size and so forces the first placement.
    if (m_errorBanner->property("placedFor").toSize() != canvas) {
        m_errorBanner->setProperty("placedFor", canvas);
        m_errorBanner->place();
    }
    if (m_errorBanner->isHidden()) {
        m_errorBanner->show();
        restack();
    }
}

void CanvasPanelLayers::syncTextInput()
{
    const bool wanted = m_canvas->canvasState().fields().showTextInput;
    if (!wanted) {
        if (m_textInput) {
            m_textInput->hide();
            // This can run inside the overlay's own Add or Cancel press, so the widget must
            // survive until control is back in the event loop. The pointer is cleared right away,
            // so the accessor reports no overlay and a later request builds a fresh, empty one.
            m_textInput->deleteLater();
            m_textInput = nullptr;
        }
        return;
    }
    if (!m_textInput) {
        std::weak_ptr<bool> alive = m_alive;
        m_textInput = new TextInputOverlay(
            [this, alive](const QString& text) {
                if (alive.expired())
                    return;
                m_canvas->canvasState().submitTextInput(text);
                textInputDone();
            },
            [this, alive] {
                if (alive.expired())
                    return;
                m_canvas->canvasState().cancelTextInput();
                textInputDone();
            },
            m_canvas, m_canvas);
        // No layout manages the overlay, so its geometry is set by hand here and again when the
        // canvas changes size.
        m_textInput->setGeometry(m_canvas->rect());
        m_textInput->show();
        restack();
    } else if (m_textInput->geometry() != m_canvas->rect()) {
        m_textInput->setGeometry(m_canvas->rect());
    }
}

void CanvasPanelLayers::textInputDone()
{
    // The overlay goes first, so the focus is handed to a canvas that is no longer covered.
    syncTextInput();
    m_canvas->setFocus(Qt::OtherFocusReason);
    m_canvas->update();
}

void CanvasPanelLayers::syncQuickProperties()
{
    FieldEditorWidgetState& state = m_canvas->canvasState();
    FieldEditorFields& fields = state.mutableFields();
    // A single object's bar follows its object, and goes with its state in the frame.
    if (fields.quickFabObjectId) {
        if (const auto placement = state.calculateFABPosition(*fields.quickFabObjectId)) {
            fields.quickFabPosition = placement->first;
            fields.quickFabCorner = placement->second;
        } else {
            // Without a placement the id is dropped from the canvas state, and the check below
            // then removes the bar unless a group is set.
            fields.quickFabObjectId.reset();
        }
    }
    if (!fields.quickFabObjectId && !fields.quickFabGroupIds) {
        if (m_fab) {
            m_fab->hide();
            m_fab->deleteLater();
            m_fab = nullptr;
        }
        return;
    }
    QuickPropertiesFab::Fields wanted;
    // A single object takes precedence when a group is set as well; closeQuickProperties() clears
    // them in the same order.
    if (fields.quickFabObjectId) {
        wanted.objectId = fields.quickFabObjectId;
    } else {
        std::vector<QString> ids;
        for (const QString& id : *fields.quickFabGroupIds)
            ids.push_back(id);
        wanted.selectedIds = std::move(ids);
    }
    wanted.scaleFactor = state.calculateFABScaleFactor();
    wanted.cornerPosition = fields.quickFabCorner;
    std::weak_ptr<bool> alive = m_alive;
    wanted.onClose = [this, alive] {
        if (!alive.expired())
            closeQuickProperties();
    };
    if (!m_fab) {
        m_fab = new QuickPropertiesFab(m_canvas->container(), std::move(wanted), m_canvas);
        m_fab->show();
        restack();
    } else {
        // onClose is left out because a std::function cannot be compared; each new one does the
        // same as the last, so keeping the old one is harmless.
        const QuickPropertiesFab::Fields& shown = m_fab->fields();
        if (shown.objectId != wanted.objectId || shown.selectedIds != wanted.selectedIds
            || shown.scaleFactor != wanted.scaleFactor
            || shown.cornerPosition != wanted.cornerPosition)
            m_fab->setFields(std::move(wanted));
    }
    const QPoint at(static_cast<int>(std::lround(fields.quickFabPosition.x())),
        static_cast<int>(std::lround(fields.quickFabPosition.y())));
    // Compared in whole pixels, since a needless move could repaint the canvas and so schedule yet
    // another sync.
    if (m_fab->pos() != at)
        m_fab->move(at);
}

void CanvasPanelLayers::restack()
{
    // Only when a layer appears: raising on every frame would repaint the canvas every frame.
    for (QWidget* layer : { static_cast<QWidget*>(m_turnChip), static_cast<QWidget*>(m_fab),
             static_cast<QWidget*>(m_errorBanner), static_cast<QWidget*>(m_textInput) })
        if (layer)
            layer->raise();
}

void CanvasPanelLayers::closeQuickProperties()
{
    FieldEditorFields& fields = m_canvas->canvasState().mutableFields();
    // Clears just one of the two, so with both set the next sync shows the group's bar instead.
    if (fields.quickFabObjectId)
        fields.quickFabObjectId.reset();
    else
        fields.quickFabGroupIds.reset();
    // Closed after the press that asked for it has finished with the bar.
    scheduleSync();
    m_canvas->update();
}

} // namespace velmora
