#pragma once

#include "core/async/task.h"
#include "i18n/text_value.h"
#include "presentation/painting/qr_code.h"
#include "presentation/widgets/foundation/detached_task.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <any>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

namespace routing {
class AppRouter;
}

// The material icon glyphs of the device screens.
namespace DeviceIcons {
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t devices = 0xE1B1;
inline constexpr char32_t devicesOther = 0xE337;
inline constexpr char32_t phone = 0xE325;
inline constexpr char32_t computer = 0xE30A;
inline constexpr char32_t globe = 0xE80B;
inline constexpr char32_t verified = 0xEF76;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t errorOutline = 0xE001;
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t timer = 0xE425;
inline constexpr char32_t timerOff = 0xE426;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t hourglassEmpty = 0xE88B;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t cancel = 0xE5C9;
inline constexpr char32_t qrScanner = 0xF206;
inline constexpr char32_t lightbulb = 0xE0F0;
} // namespace DeviceIcons

// The meaning colours of the device screens.
namespace DeviceColors {
inline const QColor green { 0x4C, 0xAF, 0x50 };
inline const QColor orange { 0xFF, 0x98, 0x00 };
inline const QColor blue { 0x21, 0x96, 0xF3 };
inline const QColor red { 0xF4, 0x43, 0x36 };
inline const QColor grey { 0x9E, 0x9E, 0x9E };
} // namespace DeviceColors

// A text of the current language by key path (the key itself when there is none).
QString deviceText(const char* keyPath);
QString deviceText(const char* keyPath, const i18n::TextArgs& args);
// "color: #aarrggbb;".
QString colorStyle(const QColor& color);

// The title bar of a device screen: a leading close or back button (tooltip "Close" or
// "Back") that runs `onLeading`, and the title.
class DeviceAppBar : public QFrame {
public:
    DeviceAppBar(char32_t leadingIcon, const QString& title, std::function<void()> onLeading,
        QWidget* parent);
    QToolButton* leadingButton() const { return m_leading; }
    QLabel* titleLabel() const { return m_title; }
    // Adds an icon button at the trailing edge.
    QToolButton* addAction(char32_t icon, const QString& tooltip, std::function<void()> onPressed);

private:
    QToolButton* m_leading;
    QLabel* m_title;
};

// A label with word wrap, in the theme's font of `styleName` ("bodyMedium", "titleLarge" ...)
// and an optional colour.
QLabel* deviceLabel(const QString& text, const char* styleName, QWidget* parent, QColor color = {},
    Qt::Alignment alignment = Qt::AlignCenter);
// A filled, outlined or text button.
// `elevated` is the theme's raised button (its fill and shadow); `color` does not change it.
enum class DeviceButtonKind { filled, elevated, outlined, text };
QPushButton* deviceButton(
    const QString& text, DeviceButtonKind kind, QColor color, QWidget* parent);
// The icon a device button carries before its label, 18 px in `color` (the label's colour).
void setDeviceButtonIcon(QPushButton* button, char32_t glyph, const QColor& color);

// "mm:ss" of whole seconds, each at least two digits.
QString formatMinutesSeconds(int64_t seconds);

} // namespace velmora

namespace velmora {

// Leaves `page` with `result`, closing first what lies over it (an expiry can come while a
// dialog is open).
void leaveDevicePage(routing::AppRouter& router, QWidget* page, std::any result);

// A QR code drawn dark on a white card with its quiet zone; "Failed to generate QR code" in
// its place when the text cannot be encoded.
class QrCodeView : public QWidget {
public:
    explicit QrCodeView(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    bool hasCode() const { return m_code.has_value(); }
    QSize sizeHint() const override { return { 264, 264 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::optional<QrCode> m_code;
};

} // namespace velmora
