#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace velmora {

enum class UserRole;
struct OnboardingFlags;

// The outline a tour stop draws round its target.
enum class TourHighlightShape { rectangle, stadium, circle };

// One stop of a guided tour: the object name of its target below the screen, what the bubble
// says, the highlight's shape and where the dismiss pill sits (an alignment in the screen and
// its margins from those edges).
struct TourStop {
    QString key;
    QString title;
    QString text;
    TourHighlightShape shape = TourHighlightShape::rectangle;
    Qt::Alignment pillAlignment = Qt::AlignBottom | Qt::AlignRight;
    QMargins pillMargins;
};

namespace browser_tour {
// The object names of the five anchors; the last is the bottom navigation, whose centre
// button is the target.
inline const QString tabBarKey = QStringLiteral("browserTabBar");
inline const QString activityFilterKey = QStringLiteral("activityFilter");
inline const QString viewToggleKey = QStringLiteral("viewModeToggle");
inline const QString trashKey = QStringLiteral("openTrash");
inline const QString centerButtonKey = QStringLiteral("AppBottomNav");

// The library's five stops in order, worded for the role.
std::vector<TourStop> stops(UserRole role);
// Whether the library's tour is due: a role, onboarding not done and the tour not done.
bool shouldStart(std::optional<UserRole> role, const OnboardingFlags& flags);
} // namespace browser_tour

// A guided tour over `screen`: dims everything but the current stop's target, shows the
// stop's title and text in a bubble beside it and a dismiss pill. A tap anywhere moves on to
// the next stop (a tap on the pill ends the tour); a stop whose target is not laid out is
// passed over. The hooks hear of each stop and of the end (finished or dismissed). UI thread.
class GuidedTour : public QWidget {
public:
    struct Hooks {
        std::function<void(int index, const QString& key)> onStep;
        std::function<void()> onFinish;
        // The end, with the stop it ended on: finished when the tour ran out of stops or was
        // left on its last one.
        std::function<void(bool finished, int index)> onEnded;
        // A tap on the target of the stop; return true when it was taken (no advance).
        std::function<bool(int index, QPoint screenPoint)> onTargetTap;
        // The target's rectangle in screen coordinates for the keys it knows; none leaves the
        // named widget's box.
        std::function<std::optional<QRect>(const QString& key)> targetRect;
    };

    GuidedTour(QWidget* screen, std::vector<TourStop> stops, Hooks hooks);
    ~GuidedTour() override;

    void start();
    void next();
    // Ends the tour at once.
    void dismiss();
    bool isRunning() const { return m_index >= 0; }
    int currentStop() const { return m_index; }
    std::optional<QRect> highlight() const;
    QWidget* bubble() const { return m_bubble; }
    QWidget* pill() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(int index);
    void finish(bool ranOut = false);
    void place();
    std::optional<QRect> targetOf(const TourStop& stop) const;

    QPointer<QWidget> m_screen;
    std::vector<TourStop> m_stops;
    Hooks m_hooks;
    int m_index = -1;
    QWidget* m_bubble;
    QLabel* m_title;
    QLabel* m_text;
    QPushButton* m_pill;
};

} // namespace velmora
