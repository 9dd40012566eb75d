/*
 * Supplies the timeline widgets with shared helpers for translated texts, message bars, icons,
 * wheel scrolling and the small label plates on thumbnails. Texts and fonts are looked up at each
 * call, so a caller that stores a result keeps the old one after a language or theme change. The
 * plate is handled in two steps that share one font: its rectangle is measured first and then
 * painted.
 */
#include "presentation/widgets/timeline/internal/timeline_common.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/errors/base_exception.h"
#include "core/message_bar.h"
#include "core/network/error_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/painting/tabular_digits.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/wheel_delta.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace velmora::timeline_internal {

namespace {

class WidgetMessageBars final : public MessageBarHost {
public:
    explicit WidgetMessageBars(QWidget* widget)
        : m_widget(widget)
    {
    }
    // The widget pointer turns null when the widget is destroyed, so a host that outlives it
    // reports itself as not shown.
    bool isShown() const override { return m_widget && m_widget->isVisible(); }
    void clearMessageBars() override
    {
        if (!m_widget)
            return;
        // The bar is looked up by window, so this can close one that another widget of the same
        // window put up.
        if (SnackBar* bar = AppSnack::current(m_widget->window()))
            bar->close(SnackBar::Closed::removed);
    }
    void showMessageBar(const MessageBarRequest& request) override
    {
        // A request for a hidden or destroyed widget is dropped, not kept for later.
        if (!isShown())
            return;
        // The operations give their bars' solid colour and margins: clear of the timeline strip.
        SnackLook look = SnackLook::solid(QColor::fromRgba(QRgb(request.color)))
                             .at(int(request.sideMargin), int(request.bottomMargin));
        // fromRgba keeps the alpha of the packed colour, which the QColor constructor from QRgb
        // would ignore.
        look.actionColor = QColor::fromRgba(QRgb(request.actionTextColor));
        std::optional<SnackAction> action;
        // The action's callback is empty: the label is shown, but pressing it runs no code of the
        // request.
        if (!request.actionLabel.isEmpty())
            action = SnackAction { request.actionLabel, [] {} };
        AppSnack::of(m_widget).show(look, request.text, action, request.duration);
    }

private:
    // Guarded because the host is handed out as a shared pointer and may live longer than the
    // widget.
    QPointer<QWidget> m_widget;
};

} // namespace

QString text(const char* key)
{
    return i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)].toText();
}

QString text(const char* key, const i18n::TextArgs& args)
{
    return i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)](args);
}

// Returns a string and not a QChar because a code point above U+FFFF takes two UTF-16 units.
QString glyph(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

std::shared_ptr<MessageBarHost> messageBarsOf(QWidget* widget)
{
    return std::make_shared<WidgetMessageBars>(widget);
}

// Multiplies the alpha the colour already has: 0.5 faded by 0.5 gives 0.25.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// A null document, one that is not an object, or an id that is missing or not a string falls back
// to the default id. An id the registry does not know gives the fixed icon at the end.
char32_t activityIcon(const std::shared_ptr<Json>& document)
{
    QString activityId = QStringLiteral("rugby");
    if (document && document->is_object()) {
        const auto it = document->find("activityId");
        if (it != document->end() && it->is_string())
            activityId = QString::fromStdString(it->get<std::string>());
    }
    if (const auto activity = ActivityRegistry::instance().tryGet(activityId))
        return activity->icon().codePoint;
    return Icons::sportsRugby;
}

// The parameter is not read: current_exception() keeps the error's real type, which a copy made
// through the base reference would lose.
QString errorText(const std::exception&)
{
    // Called inside the handler of the error.
    return userErrorText(std::current_exception());
}

// Meant for an event filter: true marks the wheel event as consumed, even when the row is already
// at its end. The type test also makes the cast below valid.
bool scrollRowByWheel(QScrollArea* scroller, QObject* watched, QEvent* event)
{
    if (watched != scroller->viewport() || event->type() != QEvent::Wheel)
        return false;
    QScrollBar* bar = scroller->horizontalScrollBar();
    const double dy = wheelDelta(*static_cast<QWheelEvent*>(event)).y();
    // Vertical wheel movement drives the horizontal bar; the sum is cut to whole pixels and held
    // between 0 and the maximum.
    bar->setValue(std::clamp(int(bar->value() + dy), 0, bar->maximum()));
    return true;
}

namespace {

// Measuring and painting both take the font from here; with different fonts the label would no
// longer fit its plate.
QFont plateFont()
{
    QFont font = currentTheme().texts.labelSmall.font();
    font.setBold(true);
    return font;
}

} // namespace

QRectF thumbnailPlateRect(const QString& label, QPointF anchor, bool rightAligned)
{
    // The extra 8 leaves 4 on each side of the centred label. A label 30 wide gives a plate of 38,
    // which right-aligned at x = 100 starts at 62.
    const double w = TabularDigits::width(plateFont(), label) + 8;
    const double x = rightAligned ? anchor.x() - w : anchor.x();
    return { x, anchor.y(), w, 16 };
}

// Expects a rectangle from thumbnailPlateRect() for the same label. The painter's pen, brush and
// font stay changed afterwards, so a caller that needs its own must save and restore them.
void paintThumbnailPlate(
    QPainter& painter, const QRectF& rect, const QString& label, const std::optional<QColor>& tint)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint.value_or(QColor(0, 0, 0, 150)));
    painter.drawRoundedRect(rect, 4, 4);
    painter.setPen(Qt::white);
    painter.setFont(plateFont());
    TabularDigits::draw(painter, rect, Qt::AlignCenter, label);
}

} // namespace velmora::timeline_internal
