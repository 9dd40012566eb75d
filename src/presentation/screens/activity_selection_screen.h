#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "presentation/widgets/common/painted_parts.h"
#include "presentation/widgets/foundation/choice_guard.h"
#include "presentation/widgets/holder_widget.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;

namespace velmora {

namespace routing {
class AppRouter;
}

class ActivityGrid;

// The screen of "/activity-selection": one card per registered activity; a tap stores it as
// the selected activity and goes on to "/" after a 300 ms pause, "Skip" stores "rugby". Taps
// are ignored while a choice is being stored; a failure shows a snack bar and frees the cards.
// UI thread.
class ActivitySelectionScreen : public HolderWidget {
public:
    ActivitySelectionScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~ActivitySelectionScreen() override;

    // Columns of the grid for a screen `screenWidth` wide whose grid is `gridWidth` wide.
    static int columnsFor(double screenWidth, double gridWidth);

    bool isBusy() const { return m_guard.isBusy(); }
    std::optional<QString> selectedActivity() const { return m_selected; }
    QPushButton* skipButton() const { return m_skip; }
    ActivityGrid* grid() const { return m_grid; }
    Task<void> selectActivity(QString activityId);
    Task<void> skipSelection();

    static void registerRoute();

    static constexpr AnimationController::Milliseconds kFadeDuration { 800 };
    // How much of the content the fade-in still covers: 1 at first, 0 once it has run.
    double fadeCover() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBusy(bool busy);

    routing::AppRouter* m_router;
    AnimationController m_fade { kFadeDuration };
    Subscription m_fadeTick;
    QPointer<QWidget> m_veil;
    ActivityGrid* m_grid = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_skip;
    std::optional<QString> m_selected;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ChoiceGuard m_guard { this, [this](bool busy) { showBusy(busy); } };
};

// The cards of the activity selection screen, painted in a grid of the screen's columns.
class ActivityGrid : public QWidget, public PaintedParts {
public:
    explicit ActivityGrid(ActivitySelectionScreen* screen);
    int paintedPartCount() const override { return count(); }
    QString paintedPartName(int index) const override;
    QRect paintedPartRect(int index) const override { return cardRect(index); }
    int columns() const;
    QRect cardRect(int index) const;
    int count() const { return int(m_ids.size()); }
    // How far card `index` has come in, 0 to 1: each card comes in the first time it is shown.
    double entrance(int index) const;
    const QStringList& ids() const { return m_ids; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Entrance {
        AnimationController controller { Scheduler::Milliseconds { 300 } };
        Subscription tick;
        bool started = false;
    };
    // Starts the entrance of each card that is in view for the first time.
    void startShownEntrances();

    ActivitySelectionScreen* m_screen;
    QStringList m_ids;
    std::vector<std::unique_ptr<Entrance>> m_entrances;
};

} // namespace velmora
