#pragma once

#include "presentation/widgets/foundation/icon_glyphs.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <exception>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace velmora {

namespace state {
class ProviderContainer;
}

class IconLabel;
class KeyManager;
struct ThemeTextStyle;

// The material icon glyphs of the authentication pages.
namespace AuthIcons {
inline constexpr char32_t unreadMail = 0xF18A;
inline constexpr char32_t readMail = 0xF18C;
inline constexpr char32_t lockReset = 0xEADE;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t lockPerson = 0xF8F3;
inline constexpr char32_t face = 0xE87C;
inline constexpr char32_t fingerprint = 0xE90D;
inline constexpr char32_t key = 0xE73C;
inline constexpr char32_t keyOff = 0xEB84;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t devices = 0xE1B1;
inline constexpr char32_t errorOutline = 0xE001;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t checkCircleOutline = 0xE92D;
inline constexpr char32_t cancel = 0xE5C9;
inline constexpr char32_t circleOutline = 0xE836;
inline constexpr char32_t lightbulb = 0xE90F;
inline constexpr char32_t copy = 0xE14D;
inline constexpr char32_t alternateEmail = 0xE0E6;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t bolt = 0xEA0B;
inline constexpr char32_t security = 0xE32A;
inline constexpr char32_t shield = 0xE9E0;
} // namespace AuthIcons

// The colours the authentication pages give meaning to.
QColor authGreen();
QColor authOrange();
QColor authBlue();

// The frame every authentication page shares: a title bar (a back arrow when `onBack` is
// given, the title, then room for trailing buttons) over a scrolling column at most 480 pixels
// wide, centred. The screen keeps a plain background.
struct AuthPage {
    QWidget* bar = nullptr;
    QHBoxLayout* barLine = nullptr;
    QToolButton* back = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
};
AuthPage buildAuthPage(QWidget* screen, const QString& title, std::function<void()> onBack = {});
// The parts of it for a page with a body of its own: the screen's plain column, and the title
// bar added to it (body and column stay empty).
QVBoxLayout* authScreenColumn(QWidget* screen);
AuthPage buildAuthTitleBar(
    QWidget* screen, QVBoxLayout* outer, const QString& title, std::function<void()> onBack);
// `content` (at most 480 wide, centred) in a frameless scroll area on a plain background.
QScrollArea* authScrollArea(QWidget* content, QWidget* parent);
// A centred progress ring with optional lines under it, as a page of a stacked view.
QWidget* authWaitingView(QWidget* parent, const QString& heading = {}, const QString& line = {});
// The key manager of the signed-in user (the authentication holder's, else the backend's).
std::shared_ptr<KeyManager> signedInKeyManager(state::ProviderContainer& container);

enum class AuthButtonKind { filled, tonal, outlined, text };
QPushButton* authButton(const QString& text, AuthButtonKind kind, QWidget* parent);
// A wrapped label in `style`, centred unless told otherwise.
QLabel* authText(const QString& text, const ThemeTextStyle& style, QWidget* parent,
    bool bold = false, std::optional<QColor> color = std::nullopt, bool centred = true);
// An icon in `color`, or its shade that reads on the theme's grounds.
IconLabel* authIcon(char32_t glyph, int size, const QColor& color, QWidget* parent);
// A tinted, bordered box holding an icon and a text in one colour.
QWidget* authNotice(
    char32_t glyph, const QString& text, const QColor& color, QWidget* parent, bool bold = false);
// A route argument's text; none only when the route did not carry it.
std::optional<QString> routeText(const QVariant& argument);
// As routeText, and none for an empty text too.
std::optional<QString> routeLocation(const QVariant& argument);
// The text form of a failure: an AppException's toString, else what().
QString failureText(const std::exception_ptr& failure);

} // namespace velmora
