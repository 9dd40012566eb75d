#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/common/painted_parts.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

enum class AppSnackKind { info, success, warning, error };

// The action button of a snack bar.
struct SnackAction {
    QString label;
    std::function<void()> onPressed;
};

// The solid colours screens name for their own bars: the plain ones and their shade 700.
namespace SnackColors {
inline const QColor green = QColor::fromRgba(0xFF4CAF50u);
inline const QColor orange = QColor::fromRgba(0xFFFF9800u);
inline const QColor red = QColor::fromRgba(0xFFF44336u);
inline const QColor green700 = QColor::fromRgba(0xFF388E3Cu);
inline const QColor orange700 = QColor::fromRgba(0xFFF57C00u);
inline const QColor red700 = QColor::fromRgba(0xFFD32F2Fu);
} // namespace SnackColors

// How one bar is drawn and where it sits. The kinds give theirs; a screen that draws a bar of
// its own gives a solid background with white text, action and icon.
struct SnackLook {
    QColor background;
    QColor foreground = Qt::white;
    QColor actionColor = Qt::white;
    // An icon-font glyph before the text, in the foreground colour; 0 for none.
    char32_t icon = 0;
    // From the window's sides and from the bottom (above a bottom bar); none: centred, at most
    // 560 wide, 24 above the bottom (8 above a bottom bar).
    std::optional<int> sideMargin;
    std::optional<int> bottomMargin;

    // A solid bar: white text, action and icon on `background`.
    static SnackLook solid(const QColor& background, char32_t icon = 0);
    // A solid bar on the theme's error colour, in its on-error colour.
    static SnackLook errorColour(const AppTheme& theme, char32_t icon = 0);
    // The solid bar of a kind: green, orange or red; an info bar keeps the default look.
    static SnackLook solidOf(AppSnackKind kind, const AppTheme& theme, char32_t icon = 0);
    // The same bar at the given margins.
    SnackLook at(int side, int bottom) const;
};

// A floating snack bar at the bottom of a window. Never queued: a new one replaces the one
// showing at once. Its painted action names itself as a part.
class BusyRing;

class SnackBar : public QWidget, public PaintedParts {
public:
    enum class Closed { timeout, action, replaced, removed };

    SnackBar(const QString& text, const SnackLook& look, std::optional<SnackAction> action,
        QWidget* parent);
    ~SnackBar() override;

    QString text() const { return m_text; }
    // The text as the bar's lines show it at its width.
    QStringList shownLines() const;
    QColor background() const { return m_look.background; }
    const SnackLook& look() const { return m_look; }
    Scheduler::Milliseconds duration() const { return m_duration; }
    // Called once, with why it closed.
    void onClosed(std::function<void(Closed)> callback) { m_onClosed = std::move(callback); }
    void close(Closed why);
    void pressAction();
    // A small turning progress ring before the text, for a notice that stands for running work.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    int paintedPartCount() const override { return m_action ? 1 : 0; }
    QString paintedPartName(int) const override { return m_action ? m_action->label : QString(); }
    QRect paintedPartRect(int) const override { return actionRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class AppSnack;
    QRect actionRect() const;
    void placeIn(QWidget* window);
    QRect placeFor(const QWidget* window) const;
    void placeRing();
    QString m_text;
    SnackLook m_look;
    std::optional<SnackAction> m_action;
    Scheduler::Milliseconds m_duration { 0 };
    TimerHandle m_timer;
    BusyRing* m_ring = nullptr;
    bool m_busy = false;
    std::function<void(Closed)> m_onClosed;
    bool m_closed = false;
    bool m_placing = false;
};

// Shows snack bars of the four kinds over the window of the widget it was captured from. It
// keeps the theme's colours of capture time, so a caller may capture it before an
// asynchronous step and show the outcome after it.
class AppSnack {
public:
    static AppSnack of(QWidget* context);

    // Duration: `duration` when given, else 3 s, or 6 s for an error or with an action.
    // `busy` shows the bar with its progress ring from its first frame.
    SnackBar* show(AppSnackKind kind, const QString& text, std::optional<SnackAction> action = {},
        std::optional<Scheduler::Milliseconds> duration = {}, bool busy = false);
    // A bar of a kind (its duration) drawn in the caller's own look.
    SnackBar* show(AppSnackKind kind, const SnackLook& look, const QString& text,
        std::optional<SnackAction> action = {},
        std::optional<Scheduler::Milliseconds> duration = {}, bool busy = false);
    // A bar of the caller's own look, timed as an info bar.
    SnackBar* show(const SnackLook& look, const QString& text,
        std::optional<SnackAction> action = {},
        std::optional<Scheduler::Milliseconds> duration = {}, bool busy = false);
    // The solid bar of a kind (`SnackLook::solidOf`) with its white icon.
    SnackBar* showSolid(AppSnackKind kind, const QString& text, char32_t icon = 0,
        std::optional<SnackAction> action = {},
        std::optional<Scheduler::Milliseconds> duration = {});
    // An outcome whose colour carries its meaning: as `showSolid`, but a failure on the theme's
    // error colour.
    SnackBar* showOutcome(AppSnackKind kind, const QString& text, char32_t icon = 0,
        std::optional<Scheduler::Milliseconds> duration = {});

    // The background and text colours of a kind in `theme`.
    static std::pair<QColor, QColor> colorsFor(AppSnackKind kind, const AppTheme& theme);
    // The kind's look in `theme`: its colours, the action in the theme's inverse primary.
    static SnackLook lookFor(AppSnackKind kind, const AppTheme& theme);
    // The snack bar showing over a window, or none.
    static SnackBar* current(const QWidget* window);

private:
    SnackBar* present(const SnackLook& look, const QString& text, std::optional<SnackAction> action,
        Scheduler::Milliseconds duration, bool busy);
    QPointer<QWidget> m_window;
    AppTheme m_theme;
};

void showAppSnackBar(QWidget* context, AppSnackKind kind, const QString& text);
// Shows `message` with an action labelled `actionLabel` for `window`: false when the user
// pressed the action, true when the bar closed any other way (the change stands).
Task<bool> showUndoSnackBar(QWidget* context, const QString& message, const QString& actionLabel,
    Scheduler::Milliseconds window = Scheduler::Milliseconds { 5000 });

} // namespace velmora
