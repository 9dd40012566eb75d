#pragma once

#include "i18n/text_value.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QPlainTextEdit;

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace velmora::SharingParts {

// The material icon font's glyphs the sharing screens draw, by code point.
namespace Icons {
inline constexpr char32_t linkOff = 0xE16F;
inline constexpr char32_t schedule = 0xE8B5;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t visibilityOff = 0xE8F5;
inline constexpr char32_t visibility = 0xE8F4;
inline constexpr char32_t pauseCircleOutline = 0xE036;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t wifiOff = 0xE648;
inline constexpr char32_t errorOutline = 0xE001;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t sync = 0xE627;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t swap = 0xE8D4;
inline constexpr char32_t lockOpen = 0xE898;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t download = 0xE2C4;
inline constexpr char32_t openInNew = 0xE89E;
inline constexpr char32_t login = 0xEA77;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t layers = 0xE53B;
inline constexpr char32_t category = 0xE574;
inline constexpr char32_t description = 0xE873;
inline constexpr char32_t share = 0xE80D;
inline constexpr char32_t qrCode = 0xEF6B;
inline constexpr char32_t cloudUpload = 0xE2C3;
inline constexpr char32_t copy = 0xE14D;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t security = 0xE32A;
inline constexpr char32_t label = 0xE892;
inline constexpr char32_t timer = 0xE425;
inline constexpr char32_t globe = 0xE80B;
inline constexpr char32_t link = 0xE157;
inline constexpr char32_t openInFull = 0xF1CE;
inline constexpr char32_t back = 0xE5C4;
inline constexpr char32_t personAdd = 0xE7FE;
inline constexpr char32_t infoOutline = 0xE88F;
inline constexpr char32_t history = 0xE889;
inline constexpr char32_t cloudDone = 0xE2BF;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t expandLess = 0xE5CE;
} // namespace Icons

// A text of the current language by key path (the key itself when missing).
QString text(const char* keyPath);
QString text(const char* keyPath, const i18n::TextArgs& args);

// A stylesheet colour: `color` at `alpha` (0 to 1).
QString tinted(const QColor& color, double alpha);
// One glyph of the icon font as an icon of `pixelSize`.
QIcon glyphIcon(char32_t codePoint, const QColor& color, int pixelSize = 18);
// A plain-text label in `color` with the given pixel size and weight, wrapping.
QLabel* label(const QString& text, const QColor& color, int pixelSize, int weight = 400,
    QWidget* parent = nullptr);
// Buttons in the theme's primary colour: filled, outlined and flat.
QPushButton* filledButton(const QString& text, char32_t icon, QWidget* parent);
// In the primary colour unless `colour` is given.
QPushButton* outlinedButton(
    const QString& text, char32_t icon, QWidget* parent, std::optional<QColor> colour = {});
QPushButton* textButton(const QString& text, char32_t icon, QWidget* parent);
// A tonal button: the shared tonal kind, at the sharing dialogs' size.
QPushButton* tonalButton(const QString& text, char32_t icon, QWidget* parent);
// Paints `dialog`'s ground in the theme's base surface with corners of `radius`: what lies
// behind shows in the corners (a dialog in a window of its own is cut to the rounded shape).
void paintDialogGround(QWidget* dialog, int radius = 16);
// A multi-line field for a pasted link, framed, with the link icon in its left margin where the
// text does not run.
QPlainTextEdit* linkField(QWidget* parent);
// A checkbox whose box shows in both states, in the theme's primary colour.
QCheckBox* checkBox(const QString& text, bool checked, QWidget* parent);
// A dialog's header bar on the highest surface colour: the icon in the tertiary colour, the
// title and a close button ("Close") running `onClose`.
QWidget* dialogHeader(
    char32_t icon, const QString& title, std::function<void()> onClose, QWidget* parent);
// A round badge `diameter` across, `color` at 12 % behind its icon of `iconSize` in `color`.
QWidget* roundBadge(
    char32_t icon, const QColor& color, int diameter, int iconSize, QWidget* parent);
// A one-paragraph notice on a rounded ground tinted with `tint`: a small icon and the text in
// body type.
QWidget* noticeBox(const QColor& tint, char32_t icon, const QString& text, QWidget* parent);
// A rounded box tinted with `tint`: the icon and the title on one row, the description under it
// and `action` (may be null) below.
QWidget* tintedBox(const QColor& tint, char32_t icon, const QString& title,
    const QString& description, QWidget* action, QWidget* parent);

} // namespace velmora::SharingParts
