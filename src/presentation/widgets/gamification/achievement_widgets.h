#pragma once

#include "domain/services/gamification/achievement_definitions.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace velmora {

class AnimationController;
class BrowserDialogFrame;
class HolderWidget;

namespace gamification {

// The definition's icon on a round disc: filled in the primary colour when earned, muted with a
// progress ring around it otherwise.
class AchievementDisc : public QWidget {
public:
    AchievementDisc(char32_t icon, int diameter, QWidget* parent = nullptr);

    void setUnlocked(bool unlocked);
    // The glyph, in its icon form.
    char32_t icon() const { return m_icon; }
    // The ring's fill, 0..1.
    void setRing(std::optional<double> fill);
    // Painted scaled about the centre (the celebration's entrance).
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    int m_diameter;
    bool m_unlocked = false;
    std::optional<double> m_ring;
    double m_scale = 1.0;
};

// One catalogue entry of the gallery: its disc, its name and a small line (the unlock day, the
// progress, or "Coming Soon"). A tap opens its dialog.
class AchievementBadge : public QWidget {
public:
    struct Content {
        std::optional<AchievementDefinition> definition;
        bool unlocked = false;
        int64_t progress = 0;
        int64_t target = 0;
        std::optional<DateTime> unlockedAt {};
        bool comingSoon = false;
    };

    explicit AchievementBadge(Content content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    QString smallLine() const;
    QSize sizeHint() const override { return { 120, 141 }; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Content m_content;
};

// progress / target clamped to 0..1; 0 for a target below 1.
double progressFill(int64_t progress, int64_t target);
// Day and month of the local date without leading zeros ("3/2").
QString dayMonth(const DateTime& at);
// Day, month and year without leading zeros ("3/2/2025"), in the time's own zone.
QString dayMonthYear(const DateTime& at);

// The dialog of an achievement not yet earned: its description, a progress bar, "12 / 25" and
// the points it rewards; "OK" closes it.
BrowserDialogFrame* makeLockedDialog(
    const AchievementDefinition& definition, int64_t progress, int64_t target);

// The dialog of an earned achievement; its disc scales in and its texts fade in over 600 ms
// each time it is shown. "Nice!" closes it.
class AchievementUnlockedDialog {
public:
    static constexpr int animationMs = 600;

    // The frame, owned by whoever shows it; `unlockedAt` adds the "Unlocked on" line.
    static BrowserDialogFrame* make(
        const AchievementDefinition& definition, std::optional<DateTime> unlockedAt);
    // Shows the frame over `context`'s window until it is closed.
    static Task<void> show(QWidget* context, const AchievementDefinition& definition,
        std::optional<DateTime> unlockedAt);
};

// Opens the dialog a badge's tap asks for.
Task<void> openBadgeDialog(QWidget* context, AchievementBadge::Content content);

// For screens that show the queued celebrations: after the next frame, takes the whole queue
// and shows one "Achievement Unlocked!" dialog after another while `screen` is shown.
class AchievementCelebrationMixin {
public:
    static void showPendingCelebrations(HolderWidget& screen);
};

} // namespace gamification
} // namespace velmora
