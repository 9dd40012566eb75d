#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/widgets/foundation/choice_guard.h"
#include "presentation/widgets/holder_widget.h"

#include <QAbstractButton>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}

class CardStackWithGestures;
class FlippableRoleCard;

// The fixed numbers of the two-card stack, all taken from the resting orbit angle of 345
// degrees: how far the back card peeks out sideways and upwards, in card widths.
struct CardGeometry {
    static constexpr double restingAngle = 345.0;
    static double peekX();
    static double peekY();
    // Width over height of the box that holds both cards at rest.
    static double stackAspectRatio();
    // The widest card (1.5 times as tall as wide) whose stack fits in maxWidth x maxHeight.
    static double cardWidthFor(double maxWidth, double maxHeight);
};

// The screen of "/": the user picks coach or player from two cards that swing around each
// other and flip to show what the role offers, then confirms. Confirming stores the role,
// records "role_chosen", asks the consent question when it was never answered and goes to the
// role's home; a failure shows a snack bar and leaves the user here. UI thread.
class RoleSelectionScreen : public HolderWidget {
public:
    RoleSelectionScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~RoleSelectionScreen() override;

    // The object name of the card of `role`.
    static QString cardKey(UserRole role);
    static void registerRoute();

    UserRole selectedRole() const { return m_selectedRole; }
    bool isSaving() const { return m_guard.isBusy(); }
    QPushButton* continueButton() const { return m_continue; }
    CardStackWithGestures* cardStack() const { return m_stack; }

    // Stores `role` and leaves for its home; does nothing while a choice is being stored.
    Task<void> selectRole(UserRole role);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSelectedRole(UserRole role);
    void showSaving(bool saving);

    routing::AppRouter* m_router;
    UserRole m_selectedRole = UserRole::coach;
    CardStackWithGestures* m_stack = nullptr;
    QPushButton* m_continue = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ChoiceGuard m_guard { this, [this](bool busy) { showSaving(busy); } };
};

// Centres the gesture stack in the box the screen allows: at most min(screen width - 56, 700)
// wide and 0.6 of the screen height tall, shaped by the stack's aspect ratio.
class CardStack : public QWidget {
public:
    CardStack(UserRole selectedRole, std::function<void(UserRole)> onRoleChanged, QWidget* screen,
        QWidget* parent);
    CardStackWithGestures* gestures() const { return m_gestures; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_screen;
    CardStackWithGestures* m_gestures;
};

// The two role cards on their orbit. A horizontal drag of more than 80 px, a wheel notch (at
// most one each 300 ms) or a tap on the back card swings them around each other in 700 ms;
// all three are ignored while a swing runs. A flipped front card turns back before a swing.
class CardStackWithGestures : public QWidget {
public:
    static constexpr double swapDistance = 80.0;
    static constexpr Scheduler::Milliseconds swingDuration { 700 };
    static constexpr Scheduler::Milliseconds scrollSwapInterval { 300 };
    static constexpr Scheduler::Milliseconds pauseAfterFlip { 100 };

    CardStackWithGestures(
        UserRole selectedRole, std::function<void(UserRole)> onRoleChanged, QWidget* parent);
    ~CardStackWithGestures() override;

    int frontCardIndex() const { return m_frontCardIndex; }
    UserRole frontRole() const;
    double orbitFrom() const { return m_orbitFrom; }
    double orbitTo() const { return m_orbitTo; }
    bool isDragging() const { return m_isDragging; }
    double dragDx() const { return m_dragDx; }
    bool isSwinging() const { return m_swing.isAnimating(); }
    FlippableRoleCard* card(UserRole role) const;
    FlippableRoleCard* frontCard() const { return card(frontRole()); }
    // The box both cards fill at rest; the widget leaves room around it for their shadows and
    // for the swing, which carries the cards out past the box's sides.
    QRectF box() const;
    // Sets the box, in this widget's coordinates (none: the widget less the shadows' room).
    void setBox(const QRectF& box);
    // Where the card of `role` is drawn now, in this widget's coordinates.
    QRectF cardRect(UserRole role) const;

    // Swings the back card to the front (forward: clockwise on screen).
    Task<void> swapCards(bool forward);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Placement {
        QRectF rect;
        double depth = 0;
        double elevation = 0;
    };
    Placement placementOf(UserRole role) const;
    void layoutCards();
    void finishSwing();
    FlippableRoleCard* cardAt(QPointF point) const;

    std::function<void(UserRole)> m_onRoleChanged;
    // The role of the card drawn on top, as last told: it changes mid-swing.
    std::optional<UserRole> m_toldOnTop;
    int m_frontCardIndex = 0;
    AnimationController m_swing { swingDuration };
    double m_dragStartX = 0;
    double m_dragDx = 0;
    bool m_isDragging = false;
    std::optional<QRectF> m_box;
    double m_orbitFrom = CardGeometry::restingAngle;
    double m_orbitTo = CardGeometry::restingAngle;
    Scheduler::Microseconds m_lastScrollSwap;
    // From the start of a swap until its swing runs (the front card may be turning back first).
    bool m_swapPending = false;
    // The press of a gesture still undecided between tap, swap drag and back-face scroll.
    bool m_pressed = false;
    bool m_scrolling = false;
    QPointF m_pressAt;
    double m_lastY = 0;
    FlippableRoleCard* m_cards[2] = { nullptr, nullptr };
    Subscription m_swingTick;
    Subscription m_swingStatus;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// One role card: the front face shows the role's picture (or a gradient with the role icon)
// under its label and tagline, the back face what the role offers. A tap on the front card
// flips it in 600 ms; a tap on the back card asks for a swap. The stack handles the pointer;
// the card is one accessible button.
class FlippableRoleCard : public QAbstractButton {
public:
    static constexpr Scheduler::Milliseconds flipDuration { 600 };
    // Room around the card for its shadow.
    static constexpr int shadowMargin = 28;

    FlippableRoleCard(UserRole role, std::function<void()> onSwap, QWidget* parent);
    ~FlippableRoleCard() override;

    // The glyphs of the back face's three feature rows of `role`.
    static std::array<char32_t, 3> featureIcons(UserRole role);

    UserRole role() const { return m_role; }
    bool isFront() const { return m_isFront; }
    bool isFlipped() const { return m_isFlipped; }
    bool isFlipping() const { return m_flip.isAnimating(); }
    // The flip's eased progress: 0 front face, 1 back face.
    double flipValue() const;
    double elevation() const { return m_elevation; }
    double backScroll() const { return m_backScroll; }

    // Places the card (its face, without the shadow room) in the parent's coordinates.
    void place(const QRectF& card, double elevation, bool isFront);
    // A tap: flips the front card, asks the back card's stack for a swap.
    void tap();
    // Turns a flipped card back to its front face; completes when the turn has finished.
    Task<void> flipToFront();
    // Scrolls the back face by `dy` within what overflows; false when nothing overflows.
    bool scrollBack(double dy);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF face() const;
    double backContentHeight() const;
    void paintFront(QPainter& painter, const QRectF& face);
    void paintBack(QPainter& painter, const QRectF& face);
    // Lays the back face out from `top`, painting it when `painter` is given; its height.
    double layoutBack(QPainter* painter, const QRectF& face, double top) const;
    void updateAccessibleName();

    UserRole m_role;
    std::function<void()> m_onSwap;
    bool m_isFront = false;
    bool m_isFlipped = false;
    double m_elevation = 4;
    double m_backScroll = 0;
    AnimationController m_flip { flipDuration };
    Subscription m_flipTick;
    Subscription m_flipStatus;
    // Completed when a turn back to the front face ends (or another run replaces it).
    std::optional<Completer<void>> m_flipBack;
    QImage m_picture;
    int m_pictureWidth = -1;
};

} // namespace velmora
