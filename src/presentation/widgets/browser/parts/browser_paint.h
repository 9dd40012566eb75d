#pragma once

#include "i18n/text_value.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <exception>
#include <optional>

class QPainter;
class QToolButton;
class QWidget;

namespace velmora {

// What the browser widgets share for painting, texts and buttons. UI thread.

// The material icon glyphs the browsers draw.
namespace BrowserIcons {
inline constexpr char32_t folder = 0xE2C7;
inline constexpr char32_t folderOpen = 0xE2C8;
inline constexpr char32_t moreVert = 0xE5D4;
inline constexpr char32_t search = 0xE8B6;
inline constexpr char32_t searchOff = 0xEA76;
inline constexpr char32_t sort = 0xE164;
inline constexpr char32_t viewList = 0xE8EF;
inline constexpr char32_t gridView = 0xE9B0;
inline constexpr char32_t createNewFolder = 0xE2CC;
inline constexpr char32_t deleteOutline = 0xE92E;
inline constexpr char32_t deleteForever = 0xE92B;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t arrowUpward = 0xE5D8;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t circleOutline = 0xE836;
inline constexpr char32_t sports = 0xEA30;
inline constexpr char32_t bookmark = 0xE866;
inline constexpr char32_t qrCode = 0xEF6B;
inline constexpr char32_t restore = 0xE8B3;
inline constexpr char32_t sync = 0xE627;
inline constexpr char32_t syncProblem = 0xE629;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t timerOff = 0xE426;
inline constexpr char32_t pause = 0xE034;
inline constexpr char32_t save = 0xE161;
inline constexpr char32_t linkOff = 0xE16F;
inline constexpr char32_t checklist = 0xE6B1;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t editNote = 0xE745;
inline constexpr char32_t copy = 0xE14D;
inline constexpr char32_t inbox = 0xE156;
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t groups = 0xF233;
inline constexpr char32_t libraryBooks = 0xE02F;
inline constexpr char32_t dashboard = 0xE871;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t arrowDropDown = 0xE5C5;
inline constexpr char32_t addCircle = 0xE147;
} // namespace BrowserIcons

// A text of the current language by key path; the key itself when the tree has none.
QString browserText(const char* keyPath);
// A text function of the current language filled with `args`.
QString browserText(const char* keyPath, const i18n::TextArgs& args);

// The browsers' accent in the current theme.
QColor browserAccentColor();
// The muted on-surface colour of secondary lines.
QColor browserMutedColor();

// A raised rounded panel: a soft shadow that grows with `elevation`, the fill and an optional
// outline drawn inside `rect`.
void paintBrowserPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    double elevation, std::optional<QColor> outline = std::nullopt, double outlineWidth = 1);

// `text` cut with an ellipsis to `width` in `font`, on one line.
QString browserElided(const QString& text, const QFont& font, double width);

// What a user reads of a caught failure (userErrorText).
QString browserErrorText(const std::exception_ptr& error);

// A flat 40 px button showing one icon glyph, with `tooltip`.
QToolButton* browserIconButton(char32_t icon, const QString& tooltip, QWidget* parent);

// `widget` painted into an image of its size (for drag images).
QImage browserGrab(QWidget* widget);

} // namespace velmora
