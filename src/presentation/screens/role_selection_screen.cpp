/*
 * Lets the user choose between two roles shown as cards and stores the choice. Drags, wheel turns
 * and taps reach CardStackWithGestures, and arrow keys reach it through the screen's event filter;
 * swapCards() turns a flipped front card back and then runs the swing. While it runs,
 * layoutCards() places both cards on a ring and reports the one on top, which becomes the role
 * named on the Continue button. Each card paints its own two faces and its flip. Continue runs
 * selectRole(), which saves the role, asks for analytics consent if not asked before, and opens
 * the role's page.
 */
#include "presentation/screens/role_selection_screen.h"

#include "presentation/widgets/wheel_delta.h"

#include "core/network/error_text.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/widgets/foundation/ui_text.h"

#include "core/analytics/analytics_service.h"
#include "core/animation/curves.h"
#include "core/numbers.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/user_role_provider.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/user_role_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/language_follower.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Glyphs of the icon font.
constexpr char32_t peopleIcon = 0xE7FB;
constexpr char32_t animationIcon = 0xE71C;
constexpr char32_t playCircleOutlineIcon = 0xE039;

// A press that moves less than this is a tap.
constexpr double dragSlop = 4.0;
constexpr double roleCardRadius = 20.0;

QString roleErrorText(const std::exception_ptr& error)
{
    return userErrorText(error);
}

QColor roleAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// One centred, wrapping line of text at the end of `column`.
void addCentredText(QVBoxLayout& column, const QString& name, const char* textKey,
    const QFont& font, const QColor& color)
{
    auto* label = followedText(new QLabel(column.parentWidget()), textKey);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4);")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alphaF()));
    column.addWidget(label);
}

// For tasks started from event handlers, where nobody waits for the end. An error the task carries
// is read and dropped here, so what the user should be told has to be handled inside the task.
void discard(Task<void> task)
{
    task.then([](const Task<void>& done) { (void)done.error(); });
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

char32_t roleIcon(UserRole role)
{
    return role == UserRole::coach ? ShellIcons::sports : peopleIcon;
}

// The colour of a role's card: the coach's is the accent, the player's the accent turned to a
// pitch green, so that the two cards never look alike in any palette.
QColor roleColor(UserRole role, const AppTheme& theme)
{
    const QColor accent = theme.scheme.primary;
    if (role == UserRole::coach)
        return accent;
    // Eighty degrees are taken from the accent's hue. The added full turn keeps the sum above zero
    // for small hues: from 40 degrees it gives 320, and from 220 it gives 140. Saturation is held
    // to 0.5 and the lightness is fixed, so a vivid or dark accent does not carry over.
    return QColor::fromHslF(std::fmod(double(accent.hslHueF()) + 1.0 - 80.0 / 360.0, 1.0),
        std::min(double(accent.hslSaturationF()), 0.5), 0.42);
}

QString picturePath(UserRole role)
{
    return role == UserRole::coach ? QStringLiteral(":/assets/images/coach_pic.png")
                                   : QStringLiteral(":/assets/images/player_pic.png");
}

struct Feature {
    char32_t icon;
    // Looked up with uiText() when the back is laid out, so the rows follow a change of language.
    const char* key;
};

std::array<Feature, 3> featuresOf(UserRole role)
{
    if (role == UserRole::coach) {
        return { { { ShellIcons::editNote, "welcome.createAndEdit" },
            { animationIcon, "welcome.animatePlays" },
            { ShellIcons::share, "welcome.shareWithTeam" } } };
    }
    return { { { outlined(ShellIcons::visibility), "welcome.viewStrategies" },
        { playCircleOutlineIcon, "welcome.watchAnimations" },
        { outlined(ShellIcons::school), "welcome.learnTactics" } } };
}

// The height `text` takes in `width` with the painter's font, in at most `lines` lines.
double wrappedHeight(const QFontMetricsF& metrics, double width, const QString& text, int lines)
{
    // The box is a million high so that the height sets no limit. Text that needs three lines of
    // 20 but may have two yields 40, and drawWrapped() cuts at the same height.
    const QRectF needed
        = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignTop, text);
    return std::min(needed.height(), metrics.height() * lines);
}

// Draws `text` wrapped in at most `lines` lines from the top of `box`; the height it took.
double drawWrapped(
    QPainter& painter, const QRectF& box, const QString& text, int lines, Qt::Alignment align)
{
    const QFontMetricsF metrics(painter.font());
    const double height = wrappedHeight(metrics, box.width(), text, lines);
    QString shown = text;
    // One line is shortened with an ellipsis; longer texts are cut by the clip below after the
    // last full line, without one.
    if (lines == 1)
        shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    painter.save();
    painter.setClipRect(QRectF(box.left(), box.top(), box.width(), height), Qt::IntersectClip);
    painter.drawText(QRectF(box.left(), box.top(), box.width(), height),
        align | Qt::AlignTop | Qt::TextWordWrap, shown);
    painter.restore();
    return height;
}

// A soft shadow under `shape` for an elevation in logical pixels.
void paintShadow(QPainter& painter, const QRectF& shape, double elevation, bool dark)
{
    // Ten faint layers lie on one another, widest first, so the dark builds up towards the card.
    // At an elevation of 24 the outermost reaches 12 past the sides and 14.4 below; the
    // shadowMargin around a card has to hold that.
    const int steps = 10;
    for (int i = steps; i >= 1; --i) {
        const double spread = elevation * i / steps;
        QPainterPath shadow;
        shadow.addRoundedRect(shape.adjusted(-spread / 2, spread / 4, spread / 2, spread * 0.6),
            roleCardRadius + spread / 2, roleCardRadius + spread / 2);
        painter.fillPath(shadow, QColor(0, 0, 0, dark ? 18 : 7));
    }
}

QIcon roleGlyphIcon(char32_t codePoint, const QColor& color, int size)
{
    // Twice as many pixels as asked, with the ratio set to 2, so the painter still works in the
    // units of `size` and the glyph stays sharp on dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, size, size), codePoint, color, size);
    painter.end();
    QIcon icon(pixmap);
    // The same picture for the disabled state: otherwise Qt would make a greyed one of its own.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

// ---- CardGeometry

double CardGeometry::peekX()
{
    // How far a resting card stands out sideways from the centre, as a share of its width. The
    // 0.25 is the sideways radius in placementOf(), as the 0.09 below is the vertical one; they
    // have to change together.
    return std::abs(std::sin(radians(restingAngle))) * 0.25;
}

double CardGeometry::peekY()
{
    return std::abs(std::cos(radians(restingAngle))) * 0.09;
}

double CardGeometry::stackAspectRatio()
{
    return (2 * peekX() + 1) / (2 * peekY() + 1.5);
}

double CardGeometry::cardWidthFor(double maxWidth, double maxHeight)
{
    // The greatest width with which the whole stack fits both limits. Supposing peeks of 0.1 and
    // 0.05, a box of 360 by 400 gives min(300, 250) = 250.
    return std::min(maxWidth / (2 * peekX() + 1), maxHeight / (2 * peekY() + 1.5));
}

// ---- FlippableRoleCard

FlippableRoleCard::FlippableRoleCard(UserRole role, std::function<void()> onSwap, QWidget* parent)
    : QAbstractButton(parent)
    , m_role(role)
    , m_onSwap(std::move(onSwap))
{
    setObjectName(RoleSelectionScreen::cardKey(role));
    // The stack owns the pointer: it tells taps from drags and wheel notches.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { tap(); });
    // One button by its name: the faces are painted, nothing below is read on its own.
    markAsOneButton(
        this, [this] { tap(); }, true);
    m_flipTick = m_flip.addListener([this] { update(); });
    m_flipStatus = m_flip.addStatusListener([this](AnimationStatus status) {
        // Ends the wait in flipToFront(). A tap that sends the card forward again halfway ends it
        // too, so the waiter is not left hanging. The completer is copied out and cleared first,
        // so that code resumed by complete() finds no turn pending.
        if (status != AnimationStatus::reverse && m_flipBack) {
            const Completer<void> done = *m_flipBack;
            m_flipBack.reset();
            done.complete();
        }
    });
    updateAccessibleName();
}

FlippableRoleCard::~FlippableRoleCard() = default;

std::array<char32_t, 3> FlippableRoleCard::featureIcons(UserRole role)
{
    const std::array<Feature, 3> features = featuresOf(role);
    return { features[0].icon, features[1].icon, features[2].icon };
}

double FlippableRoleCard::flipValue() const
{
    return Curves::easeInOut.transform(m_flip.value());
}

QRectF FlippableRoleCard::face() const
{
    // The inverse of place(): the widget is larger than the card by shadowMargin on each side,
    // which leaves room to paint the shadow.
    return QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

void FlippableRoleCard::place(const QRectF& card, double elevation, bool isFront)
{
    const QRect outer
        = card.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin).toAlignedRect();
    const bool changed = isFront != m_isFront || elevation != m_elevation;
    m_elevation = elevation;
    if (isFront != m_isFront) {
        m_isFront = isFront;
        updateAccessibleName();
    }
    if (outer != geometry())
        setGeometry(outer);
    else if (changed)
        update();
}

void FlippableRoleCard::updateAccessibleName()
{
    // The card behind is named by its role alone; the one in front adds the tagline, so a screen
    // reader tells the two apart.
    setAccessibleName(m_isFront
            ? UserRoleLabels::label(m_role) + QStringLiteral(". ") + UserRoleLabels::tagline(m_role)
            : UserRoleLabels::label(m_role));
}

void FlippableRoleCard::tap()
{
    if (!m_isFront) {
        if (m_onSwap)
            m_onSwap();
        return;
    }
    if (m_isFlipped)
        m_flip.reverse();
    else
        m_flip.forward();
    // Holds where the flip is heading, not where it stands: it changes as soon as the animation
    // starts, so a second tap halfway turns the card back.
    m_isFlipped = !m_isFlipped;
    if (m_isFlipped)
        m_backScroll = 0;
}

Task<void> FlippableRoleCard::flipToFront()
{
    if (!m_isFlipped)
        co_return;
    m_isFlipped = false;
    const Completer<void> done;
    // Stored before reverse(), so the status listener finds it even if the animation ends at once.
    m_flipBack = done;
    m_flip.reverse();
    co_await done.task();
}

double FlippableRoleCard::backContentHeight() const
{
    return layoutBack(nullptr, face(), 0);
}

// True when the back is taller than the card, whether or not it moved. mouseMoveEvent() calls it
// with 0 to ask just that. With an overflow of 60, a position of 50 and a dy of 20, it stops at
// 60.
bool FlippableRoleCard::scrollBack(double dy)
{
    const double overflow = std::max(0.0, backContentHeight() - face().height());
    if (overflow <= 0)
        return false;
    m_backScroll = std::clamp(m_backScroll + dy, 0.0, overflow);
    update();
    return true;
}

void FlippableRoleCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = face();
    const double angle = flipValue() * 180.0;
    // At 90 degrees the card stands edge on, which is where the faces change over. At 120 the back
    // is drawn turned by -60, so its text is not mirrored.
    const bool back = angle > 90.0;
    // Turned about the card's vertical centre axis; the back face a further half turn, so that
    // it reads the right way round.
    QTransform turn;
    turn.translate(card.center().x(), card.center().y());
    turn.rotate(back ? angle - 180.0 : angle, Qt::YAxis);
    turn.translate(-card.center().x(), -card.center().y());
    painter.setTransform(turn);
    // Before the clip is set, because the shadow lies outside the card's shape.
    paintShadow(painter, card, m_elevation, currentTheme().isDark());
    QPainterPath shape;
    shape.addRoundedRect(card, roleCardRadius, roleCardRadius);
    painter.setClipPath(shape);
    if (back)
        paintBack(painter, card);
    else
        paintFront(painter, card);
}

void FlippableRoleCard::paintFront(QPainter& painter, const QRectF& card)
{
    const AppTheme& theme = currentTheme();
    const int pictureWidth = int(std::round(card.width() * devicePixelRatioF()));
    if (pictureWidth != m_pictureWidth) {
        // Remembered even when the picture cannot be read, so that a failed read is not repeated
        // at each paint but after a change of size.
        m_pictureWidth = pictureWidth;
        QImageReader reader(picturePath(m_role));
        const QSize full = reader.size();
        // Decoded at the width needed in device pixels: a file of 1000 by 1500 is read as 400 by
        // 600 for a card 400 pixels wide.
        if (full.isValid() && full.width() > 0)
            reader.setScaledSize(QSize(pictureWidth, full.height() * pictureWidth / full.width()));
        m_picture = reader.read();
    }
    // The caption panel; its right inset leaves room for the card peeking out behind.
    const double pad = std::max(12.0, card.width() * 0.06);
    QFont label = theme.texts.headlineSmall.font();
    label.setWeight(QFont::Bold);
    label.setPixelSize(std::max(14, int(std::round(card.width() * 0.09))));
    QFont tagline = theme.texts.bodyMedium.font();
    tagline.setPixelSize(std::max(11, int(std::round(card.width() * 0.05))));
    const double textWidth = card.width() - 2 * pad - CardGeometry::peekX() * card.width();
    const double taglineHeight
        = wrappedHeight(QFontMetricsF(tagline), textWidth, UserRoleLabels::tagline(m_role), 2);
    // Measured from the texts and set against the lower edge, so a tagline of two lines makes the
    // panel grow upwards. The 4 is the gap between label and tagline and is added again when they
    // are drawn. A card 300 wide has a pad of 18 and a label of 27 pixels.
    const double panelHeight = pad + QFontMetricsF(label).height() + 4 + taglineHeight + pad;
    const QRectF panel(card.left(), card.bottom() - panelHeight, card.width(), panelHeight);
    if (!m_picture.isNull()) {
        // The picture stands on the caption panel, which lies on the role's colour darkened:
        // covering the whole card, its lower part (the player's ball) lay under the caption.
        const QRectF above(card.left(), card.top(), card.width(), panel.top() - card.top());
        painter.fillRect(card, roleColor(m_role, theme).darker(300));
        const QSizeF fitted
            = QSizeF(m_picture.size()).scaled(above.size(), Qt::KeepAspectRatioByExpanding);
        // Standing on the panel's upper edge, centred; what the picture has too much is cut by the
        // card's clip at the top and sides. At 300 by 450 over an area of 300 by 350, the upper
        // 100 are lost.
        const QRectF target(above.center().x() - fitted.width() / 2,
            above.bottom() - fitted.height(), fitted.width(), fitted.height());
        painter.drawImage(target, m_picture);
    } else {
        // No picture: the role's colours with its icon large in the upper part.
        const QColor base = roleColor(m_role, theme);
        QLinearGradient ground(card.topLeft(), card.bottomRight());
        ground.setColorAt(0, base.lighter(115));
        ground.setColorAt(1, base.darker(150));
        painter.fillRect(card, ground);
        const double iconSize = card.width() * 0.5;
        const QRectF iconBox(card.center().x() - iconSize / 2,
            card.top() + (card.height() * 0.72 - iconSize) / 2, iconSize, iconSize);
        paintIcon(painter, iconBox, roleIcon(m_role), roleAlpha(Qt::white, 0.85),
            int(std::round(iconSize)));
    }
    QLinearGradient shade(panel.topLeft(), panel.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 60));
    shade.setColorAt(1, QColor(0, 0, 0, 170));
    painter.fillRect(panel, shade);
    painter.setPen(Qt::white);
    painter.setFont(label);
    double y = panel.top() + pad;
    y += drawWrapped(painter, QRectF(panel.left() + pad, y, textWidth, 1e4),
        UserRoleLabels::label(m_role), 1, Qt::AlignLeft);
    y += 4;
    painter.setFont(tagline);
    painter.setPen(roleAlpha(Qt::white, 0.9));
    drawWrapped(painter, QRectF(panel.left() + pad, y, textWidth, 1e4),
        UserRoleLabels::tagline(m_role), 2, Qt::AlignLeft);
}

void FlippableRoleCard::paintBack(QPainter& painter, const QRectF& card)
{
    const AppTheme& theme = currentTheme();
    painter.fillRect(card, theme.baseSurface);
    painter.fillRect(card, roleAlpha(roleColor(m_role, theme), 0.06));
    // Measured first, because the start depends on the height: 400 of content in a card of 500
    // begins 50 below its top; 560 begins at the top and moves up by m_backScroll.
    const double content = layoutBack(nullptr, card, 0);
    // Centred when it fits, else scrolled.
    const double top = content < card.height() ? card.top() + (card.height() - content) / 2
                                               : card.top() - m_backScroll;
    layoutBack(&painter, card, top);
}

// Both measures and paints, so the two cannot come apart: with a null painter it walks through the
// same steps and draws nothing. `top` is where the content starts; the height returned is counted
// from there.
double FlippableRoleCard::layoutBack(QPainter* painter, const QRectF& card, double top) const
{
    const AppTheme& theme = currentTheme();
    const QColor accent = roleColor(m_role, theme);
    // The tighter direction decides: a card of 300 by 450 gives 0.75 both ways, one of 300 by 360
    // gives 0.6. Below 0.5 the content shrinks no further, and what does not fit is scrolled.
    const double s = std::min(
        std::clamp(card.height() / 600.0, 0.5, 1.5), std::clamp(card.width() / 400.0, 0.5, 1.5));
    const auto font = [s](const ThemeTextStyle& style, double size, QFont::Weight weight) {
        QFont made = style.font();
        made.setPixelSize(std::max(1, int(std::round(size * s))));
        made.setWeight(weight);
        return made;
    };
    const double pad = 28 * s;
    const double inner = card.width() - 2 * pad;
    double y = top + pad;
    // A block of wrapped text at `left`, `width` wide; painted when there is a painter.
    const auto block = [&](const QFont& blockFont, const QColor& color, const QString& text,
                           int lines, Qt::Alignment align, double left, double width) {
        // Both ways return the same height, and drawing takes place at the current y; the caller
        // adds the result to y afterwards.
        if (!painter)
            return wrappedHeight(QFontMetricsF(blockFont), width, text, lines);
        painter->setFont(blockFont);
        painter->setPen(color);
        return drawWrapped(*painter, QRectF(left, y, width, 1e4), text, lines, align);
    };
    const double circle = 112 * s;
    if (painter) {
        const QRectF circleBox(card.center().x() - circle / 2, y, circle, circle);
        painter->setPen(Qt::NoPen);
        painter->setBrush(roleAlpha(accent, 0.15));
        painter->drawEllipse(circleBox);
        paintIcon(*painter, circleBox, roleIcon(m_role), accent, int(std::round(64 * s)));
    }
    y += circle + 20 * s;
    y += block(font(theme.texts.headlineSmall, 34, QFont::Bold), theme.scheme.onSurface,
        UserRoleLabels::label(m_role), 1, Qt::AlignHCenter, card.left() + pad, inner);
    y += 10 * s;
    y += block(font(theme.texts.bodyMedium, 20, QFont::Normal),
        roleAlpha(theme.scheme.onSurface, 0.7), UserRoleLabels::description(m_role), 3,
        Qt::AlignHCenter, card.left() + pad, inner);
    y += 28 * s;
    const QFont rowFont = font(theme.texts.bodyMedium, 19, QFont::Medium);
    const double iconBox = 32 * s;
    const double textLeft = card.left() + pad + iconBox + 14 * s;
    const double textWidth = inner - iconBox - 14 * s;
    for (const Feature& feature : featuresOf(m_role)) {
        const QString line = uiText(feature.key);
        const double textHeight = wrappedHeight(QFontMetricsF(rowFont), textWidth, line, 2);
        // The taller of icon and text sets the row. With an icon box of 32 and text of 23, the
        // text is started 4.5 lower so that the two are centred on each other.
        const double height = std::max(iconBox, textHeight);
        if (painter) {
            paintIcon(*painter,
                QRectF(card.left() + pad, y + (height - iconBox) / 2, iconBox, iconBox),
                feature.icon, accent, int(std::round(28 * s)));
            const double rowTop = y;
            y += (height - textHeight) / 2;
            block(rowFont, theme.scheme.onSurface, line, 2, Qt::AlignLeft, textLeft, textWidth);
            y = rowTop;
        }
        y += height + 14 * s;
    }
    // The last row has added a gap that nothing follows, so it is taken off again, and the lower
    // pad is added.
    return y + pad - 14 * s - top;
}

// ---- CardStackWithGestures

CardStackWithGestures::CardStackWithGestures(
    UserRole selectedRole, std::function<void(UserRole)> onRoleChanged, QWidget* parent)
    : QWidget(parent)
    , m_onRoleChanged(std::move(onRoleChanged))
    , m_frontCardIndex(selectedRole == UserRole::coach ? 0 : 1)
    , m_lastScrollSwap(Scheduler::current().now())
{
    setObjectName(QStringLiteral("CardStackWithGestures"));
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        m_cards[int(role)] = new FlippableRoleCard(
            role, [this] { discard(swapCards(true)); }, this);
    }
    m_swingTick = m_swing.addListener([this] { layoutCards(); });
    m_swingStatus = m_swing.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::completed)
            finishSwing();
    });
    layoutCards();
}

// Swaps still waiting in swapCards() hold the same flag and see by it that the stack is gone.
CardStackWithGestures::~CardStackWithGestures()
{
    *m_alive = false;
}

UserRole CardStackWithGestures::frontRole() const
{
    return m_frontCardIndex == 0 ? UserRole::coach : UserRole::player;
}

FlippableRoleCard* CardStackWithGestures::card(UserRole role) const
{
    return m_cards[int(role)];
}

// Puts the role on a ring seen from slightly above, with the player 180 degrees on from the coach.
// At an angle of 0 a card is at its lowest and nearest, with elevation 24; at 180 it is at its
// highest and farthest, with 4.
CardStackWithGestures::Placement CardStackWithGestures::placementOf(UserRole role) const
{
    const QRectF area = box();
    const double w = CardGeometry::cardWidthFor(area.width(), area.height());
    const double h = 1.5 * w;
    const double originX = area.left() + (area.width() - w) / 2;
    const double originY = area.top() + (area.height() - h) / 2;
    const double t = Curves::easeInOutCubic.transform(m_swing.value());
    const double base = role == UserRole::coach ? 0.0 : 180.0;
    const double theta = radians(base + m_orbitFrom + (m_orbitTo - m_orbitFrom) * t);
    // A drag moves both cards by at most 3 pixels sideways and 1.5 up or down, reached at
    // swapDistance; the swap itself starts on release.
    const double d = m_isDragging ? std::clamp(m_dragDx / swapDistance, -1.0, 1.0) : 0.0;
    Placement placement;
    placement.rect = QRectF(0.25 * w * std::sin(theta) + 3 * d + originX,
        0.09 * w * std::cos(theta) + 1.5 * d + originY, w, h);
    placement.depth = -0.1 * w * std::cos(theta);
    placement.elevation = (std::clamp(std::cos(theta), -1.0, 1.0) + 1) * 10 + 4;
    return placement;
}

QRectF CardStackWithGestures::box() const
{
    if (m_box)
        return *m_box;
    const int margin = FlippableRoleCard::shadowMargin;
    return QRectF(rect().adjusted(margin, margin, -margin, -margin));
}

void CardStackWithGestures::setBox(const QRectF& box)
{
    if (m_box == box)
        return;
    m_box = box;
    layoutCards();
}

QRectF CardStackWithGestures::cardRect(UserRole role) const
{
    return placementOf(role).rect;
}

// Runs at each step of the swing and the drag. frontRole() changes at the end of the swing, while
// the card on top changes when the two pass each other, so for a while they differ.
void CardStackWithGestures::layoutCards()
{
    const Placement coach = placementOf(UserRole::coach);
    const Placement player = placementOf(UserRole::player);
    card(UserRole::coach)->place(coach.rect, coach.elevation, frontRole() == UserRole::coach);
    card(UserRole::player)->place(player.rect, player.elevation, frontRole() == UserRole::player);
    // The nearer card (smaller depth) is drawn on top; the button names it from the moment it
    // comes to the top, not only once the swing has ended.
    const UserRole onTop = coach.depth < player.depth ? UserRole::coach : UserRole::player;
    card(onTop)->raise();
    if (m_toldOnTop != onTop) {
        // The first call comes from the constructor, where the owner cannot take the report yet:
        // RoleSelectionScreen makes the button that names the role after the stack.
        const bool first = !m_toldOnTop;
        m_toldOnTop = onTop;
        if (!first && m_onRoleChanged)
            m_onRoleChanged(onTop);
    }
}

FlippableRoleCard* CardStackWithGestures::cardAt(QPointF point) const
{
    // The rectangles overlap, so the nearer card is asked first; a point beside both gives null.
    const Placement coach = placementOf(UserRole::coach);
    const Placement player = placementOf(UserRole::player);
    const bool coachOnTop = coach.depth < player.depth;
    const Placement& top = coachOnTop ? coach : player;
    const Placement& under = coachOnTop ? player : coach;
    if (top.rect.contains(point))
        return card(coachOnTop ? UserRole::coach : UserRole::player);
    if (under.rect.contains(point))
        return card(coachOnTop ? UserRole::player : UserRole::coach);
    return nullptr;
}

void CardStackWithGestures::resizeEvent(QResizeEvent*)
{
    layoutCards();
}

Task<void> CardStackWithGestures::swapCards(bool forward)
{
    // m_swapPending covers the turn back and the pause after it, when isSwinging() is still false
    // and a second swap could get in.
    if (isSwinging() || m_swapPending)
        co_return;
    const auto alive = m_alive;
    FlippableRoleCard* front = frontCard();
    if (front->isFlipped()) {
        m_swapPending = true;
        co_await front->flipToFront();
        // The stack may have been deleted while this waited, and then no member may be touched
        // from here on. The same holds after the pause.
        if (!*alive)
            co_return;
        co_await Scheduler::current().delay(pauseAfterFlip);
        if (!*alive)
            co_return;
        m_swapPending = false;
    }
    // Ends the drag that led here, so its offset does not stay on during the swing.
    m_isDragging = false;
    m_dragDx = 0;
    // A half turn either way brings the other card to the front; the sign decides on which side it
    // comes round. The task ends once the swing has started, not when it is over.
    m_orbitTo = m_orbitFrom + (forward ? 180.0 : -180.0);
    m_swing.forward(0.0);
}

void CardStackWithGestures::finishSwing()
{
    // From 30, a turn backward ends at -150, which is stored as 210: the same place, without the
    // angle growing over many swaps. With both ends equal, the reset() below moves nothing,
    // whatever the progress is.
    m_orbitFrom = m_orbitTo = euclideanMod(m_orbitTo, 360.0);
    m_frontCardIndex = m_frontCardIndex == 0 ? 1 : 0;
    m_swing.reset();
    layoutCards();
    if (m_onRoleChanged)
        m_onRoleChanged(frontRole());
}

void CardStackWithGestures::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = true;
    m_scrolling = false;
    m_pressAt = event->globalPosition();
    m_lastY = m_pressAt.y();
}

void CardStackWithGestures::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    event->accept();
    const QPointF at = event->globalPosition();
    const QPointF moved = at - m_pressAt;
    if (!m_isDragging && !m_scrolling) {
        // Sideways wins a tie: 6 across and 6 down is a drag, while 3 and 3 is still undecided and
        // may become a tap.
        if (std::abs(moved.x()) > dragSlop && std::abs(moved.x()) >= std::abs(moved.y())) {
            // Drag start: a swing under way takes the whole gesture.
            if (isSwinging()) {
                // Clearing m_pressed gives up the gesture: later moves and the release are
                // ignored, so it does not end as a tap.
                m_pressed = false;
                return;
            }
            m_isDragging = true;
            m_dragStartX = m_pressAt.x();
            m_dragDx = 0;
        } else if (std::abs(moved.y()) > dragSlop) {
            // Up and down on a flipped front card scrolls its back face when it overflows.
            FlippableRoleCard* under = cardAt(mapFromGlobal(m_pressAt));
            if (under && under->isFront() && under->isFlipped() && under->scrollBack(0)) {
                m_scrolling = true;
            } else {
                m_pressed = false;
                return;
            }
        } else {
            return;
        }
    }
    if (m_scrolling) {
        frontCard()->scrollBack(m_lastY - at.y());
        m_lastY = at.y();
        return;
    }
    if (m_isDragging && !isSwinging()) {
        m_dragDx = at.x() - m_dragStartX;
        layoutCards();
    }
}

void CardStackWithGestures::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        m_pressed = false;
        return;
    }
    event->accept();
    m_pressed = false;
    if (m_scrolling) {
        m_scrolling = false;
        return;
    }
    if (m_isDragging) {
        if (isSwinging())
            return;
        // A drag as long as swapDistance or shorter puts the cards back; a longer one to the right
        // swaps forward, to the left backward.
        if (std::abs(m_dragDx) > swapDistance) {
            discard(swapCards(m_dragDx > 0));
        } else {
            m_isDragging = false;
            m_dragDx = 0;
            layoutCards();
        }
        return;
    }
    // The card under the press counts, not the one under the release.
    if (FlippableRoleCard* tapped = cardAt(mapFromGlobal(m_pressAt)))
        tapped->tap();
}

void CardStackWithGestures::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const QPointF delta = wheelDelta(*event);
    // Trackpads send empty begin and end events: no direction, no swap.
    if (delta.isNull() || isSwinging())
        return;
    const Scheduler::Microseconds now = Scheduler::current().now();
    // The time is noted only for a notch that asks for a swap, so a steady run of wheel events
    // asks again once the interval has passed.
    if (now - m_lastScrollSwap < scrollSwapInterval)
        return;
    m_lastScrollSwap = now;
    discard(swapCards(delta.y() > 0));
}

// ---- CardStack

CardStack::CardStack(UserRole selectedRole, std::function<void(UserRole)> onRoleChanged,
    QWidget* screen, QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_gestures(new CardStackWithGestures(selectedRole, std::move(onRoleChanged), this))
{
    setObjectName(QStringLiteral("CardStack"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CardStack::resizeEvent(QResizeEvent*)
{
    const QSizeF screen = m_screen->size();
    // Mid-swing a card stands out a quarter of its width past its resting place on either
    // side, and with its shadow it must still lie whole inside this widget: in a narrow or
    // short window the cards are made smaller rather than cut.
    // (A pixel more a side: a card's frame is rounded out to whole pixels.)
    const double margin = 2.0 * (FlippableRoleCard::shadowMargin + 1);
    // The widest card that fits in mid-swing: a quarter to each side makes 1.5 widths, so 600 of
    // free room allow 400. In height it is 1.5 and twice 0.09, so 840 allow 500.
    const double swingWidth = std::max(0.0, (width() - margin) / 1.5);
    const double swingHeight = std::max(0.0, (height() - margin) / (1.5 + 2 * 0.09));
    const double maxWidth = std::min({ screen.width() - 56.0, 700.0, double(width()),
        swingWidth * (2 * CardGeometry::peekX() + 1) });
    const double maxHeight = std::min({ 0.6 * screen.height(), double(height()),
        swingHeight * (2 * CardGeometry::peekY() + 1.5) });
    const double ratio = CardGeometry::stackAspectRatio();
    double boxWidth = std::max(0.0, maxWidth);
    double boxHeight = boxWidth / ratio;
    if (boxHeight > maxHeight) {
        boxHeight = std::max(0.0, maxHeight);
        boxWidth = boxHeight * ratio;
    }
    // The cards' shadows reach past the box, and mid-swing the cards themselves do: the stack
    // takes all of this widget, so that nothing of them is cut off.
    const QRect inner
        = QRectF((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight)
              .toRect();
    // Before setGeometry(), so that the layout caused by a resize uses the new box. The box can be
    // passed as it is, since the gesture widget covers this one from its corner.
    m_gestures->setBox(QRectF(inner));
    m_gestures->setGeometry(rect());
}

// ---- RoleSelectionScreen

RoleSelectionScreen::RoleSelectionScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    // A phone would lock to portrait here; a desktop window has no orientation to lock.
    setObjectName(QStringLiteral("RoleSelectionScreen"));
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(0);

    QFont titleFont = theme.texts.headlineSmall.font();
    titleFont.setWeight(QFont::DemiBold);
    addCentredText(*column, QStringLiteral("title"), "welcome.chooseRole", titleFont,
        roleAlpha(theme.scheme.onSurface, 0.9));
    column->addSpacing(8);
    addCentredText(*column, QStringLiteral("hint"), "welcome.swipeHint",
        theme.texts.bodyMedium.font(), roleAlpha(theme.scheme.onSurface, 0.6));
    column->addSpacing(16);

    auto* stack = new CardStack(
        m_selectedRole, [this](UserRole role) { setSelectedRole(role); }, this, this);
    m_stack = stack->gestures();
    column->addWidget(stack, 1);
    column->addSpacing(16);

    m_continue = new QPushButton(this);
    m_continue->setObjectName(QStringLiteral("role-selection-continue"));
    m_continue->setProperty("buttonKind", QStringLiteral("filled"));
    // Enter on the page presses it.
    m_continue->setDefault(true);
    m_continue->setIcon(roleGlyphIcon(ShellIcons::checkCircle, theme.scheme.onPrimary, 20));
    m_continue->setIconSize(QSize(20, 20));
    m_continue->setMaximumWidth(480);
    m_continue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_continue->setMinimumHeight(int(theme.controls.buttonMinHeight) + 8);
    QFont buttonFont = theme.texts.labelLarge.font();
    buttonFont.setPixelSize(16);
    m_continue->setFont(buttonFont);
    // The role is read when the button is pressed, so it is the one its text names.
    connect(
        m_continue, &QPushButton::clicked, this, [this] { discard(selectRole(m_selectedRole)); });
    // As wide as the column allows, up to 480 px, centred.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_continue, 100);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    column->addSpacing(12);

    addCentredText(*column, QStringLiteral("note"), "welcome.switchLater",
        theme.texts.bodySmall.font(), roleAlpha(theme.scheme.onSurface, 0.6));

    // Left and Right turn the cards as a swipe does, wherever the focus is in the window (a
    // button would take the arrows to move the focus): heard before the widgets.
    qApp->installEventFilter(this);
    // The stack does not report its first card, so the button gets its text here.
    setSelectedRole(m_selectedRole);
    // The cards paint their texts as they read them.
    followLanguage(this, [this] {
        setSelectedRole(m_selectedRole);
        update();
    });
}

RoleSelectionScreen::~RoleSelectionScreen()
{
    *m_alive = false;
}

QString RoleSelectionScreen::cardKey(UserRole role)
{
    return QStringLiteral("role-card-") + userRoleName(role);
}

void RoleSelectionScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("role-selection"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new RoleSelectionScreen(router.container(), router, parent);
        });
}

// Installed on the application, so it sees the events of other windows and dialogs too; the tests
// let through what is not a plain arrow press in this window.
bool RoleSelectionScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is left out of the test because macOS sets it on ordinary arrow keys.
    if ((key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A key press reaches the QWindow before the widget. The cast drops that first delivery, so
    // one press does not count twice; an open modal dialog keeps its arrows.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window() || QApplication::activeModalWidget())
        return false;
    discard(m_stack->swapCards(key->key() == Qt::Key_Right));
    return true;
}

void RoleSelectionScreen::setSelectedRole(UserRole role)
{
    m_selectedRole = role;
    m_continue->setText(uiText("welcome.continueAs", UserRoleLabels::label(role)));
}

void RoleSelectionScreen::showSaving(bool saving)
{
    m_continue->setEnabled(!saving);
}

Task<void> RoleSelectionScreen::selectRole(UserRole role)
{
    // The guard's task is handed back as it is: no temporary of a co_await expression.
    return m_guard.run(
        [this, role]() -> Task<void> {
            // Taken before the first wait. After a wait the screen may be gone, so the container
            // and the router are held as locals, and `shown` is tested before the window is used
            // or the page is changed.
            const StillShown shown = stillShown();
            state::ProviderContainer& held = container();
            routing::AppRouter* router = m_router;
            // After a reset the default activity is only published: going on with it is the
            // user's choice, stored so that the next start does not ask for it again.
            const state::AsyncValue<std::optional<QString>> activity
                = held.read(activityPreferenceProvider);
            if (activity.hasValue() && *activity.value())
                co_await held.notifier(activityPreferenceProvider)
                    ->setSelectedActivity(**activity.value());
            // A failure here goes to the handler below, so the choice is not tracked and no page
            // is opened. The call does not depend on `shown`: the role is stored even if the
            // screen is left meanwhile.
            co_await held.notifier(userRoleManagerProvider)->setRole(role);
            track(analytics::RoleChosen(userRoleName(role)));
            if (shown) {
                const bool asked
                    = co_await held.notifier(analyticsConsentManagerProvider)->wasConsentAsked();
                if (!asked && shown)
                    co_await AnalyticsConsentDialog::show(held, window());
            }
            if (shown) {
                router->go(
                    role == UserRole::coach ? QStringLiteral("/coach") : QStringLiteral("/player"));
            }
        },
        [](std::exception_ptr failure) {
            return uiText("welcome.failedToSetRole", roleErrorText(failure));
        },
        ChoiceGuard::AfterSuccess::free);
}

} // namespace velmora
