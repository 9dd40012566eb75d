#pragma once

#include "core/async/task.h"
#include "i18n/text_value.h"
#include "presentation/theme/app_theme.h"

#include <QFrame>
#include <QMargins>
#include <QString>

#include <exception>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

// The glyphs of the team screens.
namespace team_icons {
inline constexpr char32_t groups = 0xF233;
inline constexpr char32_t groupAdd = 0xE7F0;
inline constexpr char32_t people = 0xE7FB;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t personAdd = 0xE7FE;
inline constexpr char32_t admin = 0xEF3D;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t remove = 0xE15B;
inline constexpr char32_t login = 0xEA77;
inline constexpr char32_t share = 0xE80D;
inline constexpr char32_t analytics = 0xEF3E;
inline constexpr char32_t calendarMonth = 0xEBCC;
inline constexpr char32_t school = 0xE80C;
inline constexpr char32_t trophy = 0xEA23;
inline constexpr char32_t trendingUp = 0xE8E5;
inline constexpr char32_t leaderboard = 0xF20C;
inline constexpr char32_t link = 0xE157;
inline constexpr char32_t linkOff = 0xE16F;
inline constexpr char32_t qrCode = 0xEF6B;
inline constexpr char32_t copy = 0xE14D;
inline constexpr char32_t forum = 0xE0BF;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t sportsBall = 0xEA2F;
inline constexpr char32_t note = 0xF1FC;
inline constexpr char32_t mail = 0xE158;
inline constexpr char32_t deleteIcon = 0xE872;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t error = 0xE000;
} // namespace team_icons

// The small pieces the team screens share. UI thread.

// A text of the text tree in the current language, its parameters filled.
QString teamText(const char* keyPath, const i18n::TextArgs& args = {});
// The printed text of a failure: class name, message and code for the system's own errors.
QString teamFailureText(const std::exception_ptr& failure);
// A label that shows its text literally (member-written names and bodies never become markup).
QLabel* teamLabel(const QString& text, const ThemeTextStyle& style, QWidget* parent,
    QColor color = {}, bool wrap = true);
// A label for member-written bodies: plain text that wraps at word boundaries and, where a word
// is wider than the label, anywhere inside it, so no text is cut off at the side. With
// `maxLines` above 0 it shows at most that many lines, the last one ending in an ellipsis.
QLabel* teamBodyLabel(const QString& text, const ThemeTextStyle& style, QWidget* parent,
    QColor color = {}, int maxLines = 0);
// A button of the theme's kinds: "filled", "tonal", "outlined", "text".
QPushButton* teamButton(const QString& label, const char* kind, QWidget* parent);
// The theme's default button, raised, for the actions given no kind of their own.
QPushButton* teamButton(const QString& label, QWidget* parent);
// How an icon tile differs from the rounded square at 15 % with a glyph of 11/20 of its side.
struct IconTileLook {
    int glyphSize = 0; // 0: 11/20 of the side
    double fillAlpha = 0.15;
    bool round = false;
};
// A glyph in a rounded square (or a circle) tinted with `tint`, `size` wide.
QWidget* teamIconTile(
    char32_t icon, QColor tint, int size, QWidget* parent, IconTileLook look = {});
// A frame that is one button: a release of the primary button inside it, or Return or Space,
// runs `onPressed`.
class PressFrame : public QFrame {
public:
    PressFrame(std::function<void()> onPressed, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onPressed;
};

// A rounded card on the theme's container colour.
QFrame* teamCard(QWidget* parent, const QString& objectName = QString());
// Gives `card` the look of `teamCard` under `objectName`.
void styleTeamCard(QFrame* card, const QString& objectName);
// A card's column and its first row: the glyph in the primary colour and the semi-bold title,
// which takes the room left; the row is handed back for what follows the title.
struct TeamCardHead {
    QVBoxLayout* column;
    QHBoxLayout* head;
};
TeamCardHead teamCardHead(QFrame* card, char32_t icon, int iconSize, const QString& title,
    ThemeTextStyle titleStyle, const QMargins& margins, int spacing);
// The scrolling body of a team screen that a pull refreshes: a transparent area named
// `objectName` holding, centred and at most `maxWidth` wide, the page whose column is handed
// back (spacing 12). The caller adds the area to its layout.
struct TeamScrollPage {
    QScrollArea* area;
    QWidget* page;
    QVBoxLayout* column;
};
TeamScrollPage teamScrollPage(QWidget* parent, const QString& objectName,
    std::function<Task<void>()> refresh, int maxWidth = 720);
// A section's title on the statistics screens: medium, semi-bold, as written (not in capitals).
QLabel* teamSectionTitle(const QString& title, QWidget* parent);
// A figure of a statistics card: the glyph in the primary colour, the value in bold `valueStyle`
// and the label in small type of `labelColour`, centred; read as "label, value".
QWidget* teamStatTile(char32_t icon, int iconSize, const QString& value, ThemeTextStyle valueStyle,
    const QString& label, QColor labelColour, QWidget* parent);
// The title bar of a pushed team screen: the way back running `onBack`, and the title.
QWidget* teamTitleBar(QWidget* parent, const QString& title, std::function<void()> onBack);
// Pushes `location` over the current screen; what it hands back is not awaited.
void pushTeamRoute(routing::AppRouter& router, const QString& location);
// Lets an action started by a click run on; its failures end with it.
void runTeamAction(Task<void> task);

} // namespace velmora
