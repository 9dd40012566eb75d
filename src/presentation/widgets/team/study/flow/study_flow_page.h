#pragma once

#include "data/providers/team/team_strategy_display_cache.h"

#include "presentation/widgets/holder_widget.h"

#include "domain/planning/study_route.h"

#include "i18n/text_value.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

struct AppTheme;
class IconLabel;

// The icon font's glyphs the study pages draw.
namespace StudyIcons {
inline constexpr char32_t screenRotation = 0xE1C1;
inline constexpr char32_t openInNew = 0xE89E;
inline constexpr char32_t forum = 0xE0BF;
inline constexpr char32_t help = 0xE887;
inline constexpr char32_t menuBook = 0xEA19;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t trophy = 0xEA23;
inline constexpr char32_t schedule = 0xE8B5;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t keyboardArrowUp = 0xE316;
inline constexpr char32_t keyboardArrowDown = 0xE313;
inline constexpr char32_t arrowUpward = 0xE5D8;
inline constexpr char32_t arrowDownward = 0xE5DB;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t trackChanges = 0xE8E1;
} // namespace StudyIcons

// The dark ground of every study page and the colours that carry meaning on it.
struct StudyFlowTheme {
    static constexpr QRgb surface = 0xFF1A1A2E;
    static constexpr QRgb accent = 0xFFFFB300;
    static constexpr QRgb right = 0xFF4CD37B;
    static constexpr QRgb off = 0xFFFF6B5B;
    // The application's dark theme without the user's preferences, made once.
    static const AppTheme& theme();
    // Puts a widget on the study surface under that theme's palette.
    static void apply(QWidget* widget);
};

// One glyph of the icon font, `px` square, in `color`.
IconLabel* studyIcon(
    char32_t codePoint, int px, QWidget* parent = nullptr, QRgb color = 0xFFFFFFFF);
// Gives a button one glyph of the icon font as its face; its style sheet keeps the colour and
// must not set a font size, which would drop the icon font.
void setStudyIconFace(QAbstractButton* button, char32_t codePoint, int px);

// The text in capitals, bold, spaced out, in `color` (the accent when none).
QLabel* studyEyebrow(
    const QString& text, std::optional<QRgb> color = {}, QWidget* parent = nullptr);
// A full-width card holding the eyebrow (when given) above `child`.
QWidget* studyPlate(
    const std::optional<QString>& eyebrow, QWidget* child, QWidget* parent = nullptr);
// Plain text (names and notes typed by people never render as markup), white, wrapping.
QLabel* studyLabel(
    const QString& text, int px, int weight, QWidget* parent = nullptr, QRgb color = 0xFFFFFFFF);
// A list row of the gate and summary pages: title, subtitle and a trailing word in the accent;
// a click runs `onTap`.
QWidget* studyTile(const QString& title, const QString& subtitle, const QString& trailing,
    std::function<void()> onTap, QWidget* parent = nullptr);
// A full-width button: filled with the accent (dark text) or outlined.
QWidget* studyButton(const QString& text, bool filled, int height, std::function<void()> onTap,
    QWidget* parent = nullptr);

// "Step n / total" for one step, else "Steps first–last / total".
QString studyStepsLabel(const std::vector<std::shared_ptr<const StudyStep>>& steps, int64_t total);
// The current language's text of a study key.
QString studyText(const char* key, const i18n::TextArgs& args = {});

// The name of a step: the play's (`playName` of its entry index; "Team strategy" while it is
// not known), the free step's label; empty for anything else.
using PlayNameOf = std::function<std::optional<QString>(int64_t entryIndex)>;
QString studyStepTitle(const StudyStop& stop, const PlayNameOf& playName);
// A play's name for a step row: the team's name of the shared play once resolved (`briefOf` gives
// the brief of a shared play id, watched by the caller), else the name of its study item when that
// is loaded already; none before the plan's plays are known.
std::optional<QString> studyPlayName(state::ProviderContainer& container, const QString& planId,
    int64_t entryIndex, const std::function<TeamStrategyBrief(const QString& playId)>& briefOf);

// Over-scroll of a page's list handed on to the feed: one drag that goes 48 px past either end
// turns the feed one page that way, however far it goes; wheel and fling do not count.
class PagerHandoff {
public:
    static constexpr double threshold = 48.0;
    explicit PagerHandoff(std::function<void(int direction)> turn)
        : m_turn(std::move(turn))
    {
    }
    void scrollStarted();
    // `amount` is positive past the end, negative before the start.
    void overScrolled(double amount, bool byDrag);

private:
    std::function<void(int)> m_turn;
    double m_accumulated = 0.0;
    bool m_fired = false;
};

// The frame of the feed's text pages: the study surface, 48 px free at the top for the feed's
// bar, and a column at most 520 px wide, centred, that scrolls without bounce. Dragging the
// column past an end with a mouse or a finger hands over to the feed (PagerHandoff). Watches
// the plays' names through the study items of `planId`.
class StudyFlowPage : public HolderWidget {
public:
    StudyFlowPage(state::ProviderContainer& container, QString planId, QWidget* parent = nullptr);

    // The space left free on each side of the column for a page `width` wide.
    static int sideSpaceFor(int width);
    int sideSpace() const;
    QScrollArea* list() const { return m_list; }
    // Turns the enclosing feed by one page (+1 down, -1 up); nothing without a feed.
    void turnFeed(int direction);

protected:
    // The column's views, in order (called by rebuild; the column is emptied first).
    virtual void build(QVBoxLayout* column) = 0;
    void rebuild() override;
    QString stepTitle(const StudyStop& stop);
    const QString& planId() const { return m_planId; }
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeColumn();
    void dragBy(double dy);

    QString m_planId;
    QScrollArea* m_list = nullptr;
    QWidget* m_content = nullptr;
    PagerHandoff m_handoff;
    std::optional<double> m_dragY;
    std::set<int64_t> m_watched; // entry indices whose items are watched
};

} // namespace velmora
