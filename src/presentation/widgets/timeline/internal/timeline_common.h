#pragma once

#include "core/json.h"
#include "i18n/text_value.h"

#include <QColor>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class QEvent;
class QPainter;
class QPointF;
class QRectF;
class QScrollArea;
class QWidget;

namespace velmora {

class MessageBarHost;

namespace timeline_internal {

// The English (or current language's) text of a key, with its arguments.
QString text(const char* key);
QString text(const char* key, const i18n::TextArgs& args);
QString glyph(char32_t codePoint);

// The message bars of the window `widget` stands in, for operations that report their own
// refusals; shows nothing once the widget is gone or hidden.
std::shared_ptr<MessageBarHost> messageBarsOf(QWidget* widget);

QColor faded(QColor color, double alpha);
// The glyph of the play's sport: its activity's icon, else the rugby ball.
char32_t activityIcon(const std::shared_ptr<Json>& document);
// An application error's message, else the exception's text.
QString errorText(const std::exception& error);
// Moves the row of `scroller` sideways by a wheel event's vertical delta, clamped to its ends;
// true when `event` was a wheel event of its viewport.
bool scrollRowByWheel(QScrollArea* scroller, QObject* watched, QEvent* event);
// The plate under a thumbnail's frame number and its tempo pill: 16 high, as wide as its label
// in small white bold figures (each digit at one advance) and 4 px either side, from `anchor`
// (its top left, or top right when `rightAligned`); black at 150 alpha unless tinted.
QRectF thumbnailPlateRect(const QString& label, QPointF anchor, bool rightAligned);
void paintThumbnailPlate(
    QPainter& painter, const QRectF& rect, const QString& label, const std::optional<QColor>& tint);

namespace Icons {
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t addCircle = 0xE147;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t bin = 0xE872;
inline constexpr char32_t accountTree = 0xE97A;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t link = 0xE157;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t play = 0xE037;
inline constexpr char32_t callSplit = 0xE0B6;
inline constexpr char32_t videocam = 0xE04B;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t sportsRugby = 0xEA2E;
} // namespace Icons

} // namespace timeline_internal
} // namespace velmora
