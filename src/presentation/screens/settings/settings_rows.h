#pragma once

#include "core/async/task.h"
#include "presentation/widgets/foundation/detached_task.h"

#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLayoutItem;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class IconLabel;
class ToggleSwitch;

namespace routing {
class Navigator;
}

// The settings' material icon glyphs.
namespace SettingsIcons {
inline constexpr char32_t personOutline = 0xE7FF;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t settingsOutline = 0xE8B8;
inline constexpr char32_t palette = 0xE40A;
inline constexpr char32_t accessibility = 0xE84E;
inline constexpr char32_t info = 0xE88F;
inline constexpr char32_t login = 0xEA77;
inline constexpr char32_t logout = 0xE9BA;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t sports = 0xEA30;
inline constexpr char32_t language = 0xE894;
inline constexpr char32_t notifications = 0xE7F5;
inline constexpr char32_t contrast = 0xEB37;
inline constexpr char32_t animation = 0xE71C;
inline constexpr char32_t lightMode = 0xE518;
inline constexpr char32_t darkMode = 0xE51C;
inline constexpr char32_t helpOutline = 0xE8FD;
inline constexpr char32_t unreadMail = 0xF18A;
inline constexpr char32_t groups = 0xF233;
inline constexpr char32_t deleteForever = 0xE92B;
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t phone = 0xE324;
inline constexpr char32_t snowflake = 0xEB3B;
inline constexpr char32_t flask = 0xEA4B;
inline constexpr char32_t flame = 0xEF55;
inline constexpr char32_t rugbyBall = 0xEA2E;
} // namespace SettingsIcons

// A text of the current language by key path (the key itself when there is none), with
// parameters when given.
QString settingsText(const char* keyPath);
QString settingsText(const char* keyPath, const QString& name, const QString& value);

// The back arrow of a pushed page's title bar ("Back"); a press runs `onBack`.
QToolButton* makeBackButton(QWidget* parent, std::function<void()> onBack);

// The title bar of a pushed settings page: the back arrow running `onBack` and the title (the
// label handed back through `title` when asked for).
QWidget* makeTitleBar(
    QWidget* parent, const QString& text, std::function<void()> onBack, QLabel** title = nullptr);

// A destructive confirmation (Cancel focused, never confirmed by Enter); true only for an
// explicit confirm.
Task<bool> askDestructive(
    QWidget* context, QString title, QString message, QString confirmLabel, char32_t icon);

// A switch named `name` for a row's trailing place.
ToggleSwitch* settingsSwitch(bool on, const QString& name, std::function<void(bool)> onToggled);

// A modal progress view (a circle and `text`) over the window of `context` that a tap outside
// does not close. close() removes it only while it is still its own route.
class SettingsProgress {
public:
    SettingsProgress(QWidget* context, const QString& name, const QString& text);
    void close();

private:
    QPointer<routing::Navigator> m_navigator;
    QPointer<QWidget> m_content;
};

// One row of a settings card: a leading icon, a title, an optional subtitle (a second line in
// its own colour when given) and a trailing control or chevron. A press and release on the
// row (not on its trailing control) runs `onTap`. The icon and the chevron are painted by the
// row: a child widget each was polished, shown and destroyed with every row of a page. UI thread.
class SettingsRow : public QFrame {
public:
    struct Content {
        char32_t icon = 0;
        QWidget* leading = nullptr; // instead of the icon; taken over
        QString title;
        QWidget* titleAccessory = nullptr; // right after the title; taken over
        std::optional<QString> subtitle {};
        std::optional<QString> secondLine {};
        std::optional<QColor> accent {}; // icon and title colour
        std::optional<QColor> secondLineColor {};
        QWidget* trailing = nullptr; // taken over
        bool chevron = false;
        std::function<void()> onTap {};
        std::optional<QColor> iconColor {}; // the icon alone, instead of the accent
    };
    explicit SettingsRow(Content content, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    // The leading widget given; none for a painted icon.
    QWidget* leading() const { return m_leading; }
    // The painted icon's glyph; 0 for none or a leading widget.
    char32_t icon() const { return m_icon; }
    // The trailing control given; none for a chevron or nothing.
    QWidget* trailing() const { return m_trailing; }
    // Puts `widget` in the trailing place of a row made without one. A widget made with the row
    // as its parent is not moved: moving a combo box into a row styled it again and built its
    // popup list at once.
    void setTrailing(QWidget* widget);
    void setSubtitle(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    char32_t m_icon = 0;
    QColor m_iconColour; // invalid: the theme's on-surface when painted
    QColor m_chevronColour;
    QLayoutItem* m_iconSlot = nullptr; // owned by the row's layout
    QLayoutItem* m_chevronSlot = nullptr;
    QWidget* m_leading = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_trailing = nullptr;
    QHBoxLayout* m_line = nullptr;
    bool m_pressed = false;
};

// The card of one section: a header line with the icon and the bold title, then the rows in
// the order given. The card takes the rows over.
class SettingsSectionCard : public QFrame {
public:
    SettingsSectionCard(char32_t icon, const QString& title, QWidget* parent = nullptr);
    // Takes `row` over; a row made with the card as its parent is cheapest to add.
    void addRow(QWidget* row);
    // A new row of `content`, made inside the card.
    SettingsRow* addRow(SettingsRow::Content content);
    // Removes and deletes the rows, keeping the header.
    void clearRows();
    QLabel* titleLabel() const { return m_title; }
    // The theme's card colour when the card was made.
    QColor surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
    QLabel* m_title;
    QColor m_surface;
    char32_t m_icon;
    QColor m_iconColour;
    QLayoutItem* m_iconSlot; // owned by the header's layout
};

// One choice of a single-choice dialog: a leading glyph or text, a title and a description.
struct SettingsChoice {
    std::any value;
    QString title;
    std::optional<QString> description {};
    char32_t icon = 0;
    QIcon image {}; // instead of the icon
    QString leadingText {}; // a flag, instead of the icon
    bool selected = false;
    bool dividerAfter = false;
};

// Opens a dialog titled `title` with one radio row per choice and a "Cancel" action over the
// window of `context`; choosing a row closes it at once with that row's value. The list is at
// most 60 % of the window high and scrolls. None when cancelled or dismissed.
Task<std::optional<std::any>> chooseInSettingsDialog(QWidget* context, const QString& name,
    const QString& title, std::vector<SettingsChoice> choices);

} // namespace velmora
