/*
 * Shows the registered activities as painted cards, stores the one the user picks and goes on to
 * "/". The screen builds the title, the scrolling grid or a "no activities" notice, and the skip
 * button, then lays a veil over them that fades away. The grid does its own geometry, painting and
 * hit testing, and hands a pressed card's id back to the screen. Card presses and the skip button
 * both run through one shared guard, whose busy callback enables the button and clears the
 * highlight. Work that resumes after a wait checks a shared alive flag before it uses the router,
 * because the screen may be gone by then.
 */
#include "presentation/screens/activity_selection_screen.h"

#include "core/network/error_text.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/widgets/foundation/ui_text.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/analytics/analytics_service.h"
#include "core/animation/curves.h"
#include "core/async/scheduler.h"
#include "data/providers/activity_preference_provider.h"
#include "i18n/error_texts.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/language_follower.h"

#include <QLabel>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int kSpacing = 16;
// Width over height: a tile 238 wide is 238 / 0.85 = 280 high.
constexpr double kTileRatio = 0.85;
// In a wide window a grid at this cap has ceil(1416 / 296) = 5 columns of tiles 267.2 wide.
constexpr int kMaxGridWidth = 1400;

// Rethrows the stored exception to sort it by type: those derived from std::exception get a user
// text, anything else an empty string. The pointer must hold an exception, as rethrowing a null
// one is undefined.
QString activityErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception&) {
        return userErrorText(error);
    } catch (...) {
        return QString();
    }
}

// The screen's ground over its content, lifted as the fade-in runs: an opacity effect over the
// scrolling grid leaves it unpainted on a display without a compositor.
class SelectionVeil final : public QWidget {
public:
    explicit SelectionVeil(QWidget* parent)
        : QWidget(parent)
    {
        // Presses fall through to the cards and the skip button, so the screen can be used while
        // the fade still runs.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double cover() const { return m_cover; }
    void setCover(double cover)
    {
        m_cover = cover;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor ground = currentTheme().scaffoldBackground;
        // The cover is stored as given and limited only here, because setAlphaF takes values from
        // 0 to 1.
        ground.setAlphaF(float(std::clamp(m_cover, 0.0, 1.0)));
        painter.fillRect(rect(), ground);
    }

private:
    double m_cover = 1.0;
};

// Works on its own copy and replaces the alpha instead of multiplying it, so a colour that was
// already translucent loses its old value.
QColor activityAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QString colourAt(const QColor& color, double alpha)
{
    return QStringLiteral("color: rgba(%1,%2,%3,%4);")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

// `text` broken into at most `lines` lines of `width` in `font`, the last one elided.
QStringList wrappedLines(const QFont& font, const QString& text, double width, int lines)
{
    // The same font must measure, wrap and later draw the text, or lines would overrun the width
    // worked out here.
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    for (int i = 0; i < lines; ++i) {
        // An invalid line means the text has run out, so short texts return fewer than `lines`
        // entries.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, since it decides
        // how much text the line takes.
        line.setLineWidth(width);
        // If text is left over after the last allowed line, that line is rebuilt from its start to
        // the end of the text and then elided. With two lines allowed and text for three, the
        // second ends in an ellipsis. Trimming drops the space left at a wrap, which would shift
        // the centred text.
        QString part = text.mid(line.textStart(), line.textLength());
        if (i == lines - 1 && line.textStart() + line.textLength() < text.size())
            part = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        shown << part.trimmed();
    }
    layout.endLayout();
    return shown;
}

// Steps down by the height of the painter's current font, so the caller must set the font first.
// An empty list draws nothing.
void drawLines(QPainter& painter, double left, double top, double width, const QStringList& lines)
{
    const double height = QFontMetricsF(painter.font()).height();
    for (const QString& part : lines) {
        painter.drawText(QRectF(left, top, width, height), Qt::AlignHCenter | Qt::AlignTop, part);
        top += height;
    }
}

} // namespace

// Takes the list of ids once, at construction; card indexes everywhere refer to positions in it.
ActivityGrid::ActivityGrid(ActivitySelectionScreen* screen)
    : QWidget(screen)
    , m_screen(screen)
    , m_ids(ActivityRegistry::instance().ids())
{
    setObjectName(QStringLiteral("ActivityGrid"));
    // Without tracking, Qt sends move events only while a button is held, and the pointer shape
    // would not follow the cards.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, as the grid's height depends on how many columns fit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const bool animate
        = ThemeContext::motion(currentTheme()).apply(Scheduler::Milliseconds { 300 }).count() > 0;
    for (int i = 0; i < count(); ++i) {
        auto entrance = std::make_unique<Entrance>();
        const int index = i;
        // Each tick repaints only its own card. The rectangle is worked out at the tick, so it
        // stays right after a resize during the animation.
        entrance->tick
            = entrance->controller.addListener([this, index] { update(cardRect(index)); });
        if (!animate) {
            // With motion reduced to nothing the card begins fully shown, and marking it as
            // started keeps startShownEntrances from running it again.
            entrance->controller.setValue(1.0);
            entrance->started = true;
        }
        // Held by pointer, so the controller and its subscription keep their address when the
        // vector grows.
        m_entrances.push_back(std::move(entrance));
    }
    installPaintedParts();
}

double ActivityGrid::entrance(int index) const
{
    if (index < 0 || index >= int(m_entrances.size()))
        return 0.0;
    return m_entrances[size_t(index)]->controller.value();
}

// visibleRegion leaves out what the scroll area clips, so a card below the fold waits until
// scrolling brings some part of it into view. The started flag is never reset: a card that scrolls
// away and returns does not animate twice.
void ActivityGrid::startShownEntrances()
{
    const QRegion shown = visibleRegion();
    for (int i = 0; i < int(m_entrances.size()); ++i) {
        Entrance& entrance = *m_entrances[size_t(i)];
        if (!entrance.started && shown.intersects(cardRect(i))) {
            entrance.started = true;
            entrance.controller.forward();
        }
    }
}

QString ActivityGrid::paintedPartName(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // An id the registry does not resolve gives an empty name, the same as an index out of range.
    const auto activity = ActivityRegistry::instance().tryGet(m_ids[index]);
    return activity ? activity->displayName() : QString();
}

int ActivityGrid::columns() const
{
    // The window's width picks the narrow one and two column layouts; the grid's own width decides
    // the count beyond those.
    return ActivitySelectionScreen::columnsFor(window()->width(), width());
}

// The one source of card geometry for painting, hit testing and animation repaints. In a wide
// window a grid 1000 wide has 4 columns, so a tile is (1000 - 48) / 4 = 238 wide and 280 high;
// card 5 is in row 1, column 1, at x 254 and y 296.
QRect ActivityGrid::cardRect(int index) const
{
    const int cols = std::max(1, columns());
    const double tile = (width() - kSpacing * (cols - 1)) / double(cols);
    const double height = tile / kTileRatio;
    const int row = index / cols;
    const int col = index % cols;
    return QRectF(col * (tile + kSpacing), row * (height + kSpacing), tile, height).toRect();
}

// Must follow the same arithmetic as cardRect, but for the width the layout proposes, not the
// current one. Six cards at 1000 wide make (6 + 3) / 4 = 2 rows, so 2 * 280 + 16 = 576. With no
// cards the height is 0, as the gap count is kept from going negative.
int ActivityGrid::heightForWidth(int width) const
{
    const int cols = std::max(1, ActivitySelectionScreen::columnsFor(window()->width(), width));
    const double tile = (width - kSpacing * (cols - 1)) / double(cols);
    const int rows = (count() + cols - 1) / cols;
    return int(std::ceil(rows * tile / kTileRatio + std::max(0, rows - 1) * kSpacing));
}

QSize ActivityGrid::sizeHint() const
{
    return QSize(800, heightForWidth(800));
}

void ActivityGrid::paintEvent(QPaintEvent* event)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting is when a card first comes into view, so entrances start here; their ticks then ask
    // for the repaints that follow.
    startShownEntrances();
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    for (int i = 0; i < count(); ++i) {
        const QRect card = cardRect(i);
        // Skipping cards outside the dirty area keeps one card's animation tick from redrawing the
        // whole grid.
        if (!card.intersects(event->rect()))
            continue;
        const auto activity = ActivityRegistry::instance().tryGet(m_ids[i]);
        // An unresolved id leaves its slot empty; the other cards keep their places.
        if (!activity)
            continue;
        const QColor icon
            = QColor::fromRgba(QRgb(ActivityIconColor::iconColor(*activity, brightness)));
        const bool selected = m_screen->selectedActivity() == m_ids[i];
        const double t = entrance(i);
        painter.save();
        painter.setOpacity(t);
        const QPointF centre = QRectF(card).center();
        // Moving the origin to the centre and back makes the card grow around its middle. Halfway
        // through, t = 0.5 gives a scale of 0.95 at half opacity.
        painter.translate(centre);
        painter.scale(0.9 + 0.1 * t, 0.9 + 0.1 * t);
        painter.translate(-centre);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(card), 16, 16);
        // Elevation as a soft shadow below.
        const int lift = selected ? 8 : 2;
        // Translucent layers overlap and so darken towards the card. A selected card steps by 2
        // and gets layers 8, 6, 4 and 2; the others would step by 2 / 4 = 0, so the step is held
        // at 1 and they get 2 and 1.
        for (int s = lift; s >= 1; s -= std::max(1, lift / 4)) {
            QPainterPath shadow;
            shadow.addRoundedRect(QRectF(card).adjusted(-s / 2.0, s / 2.0, s / 2.0, s), 16, 16);
            painter.fillPath(shadow, QColor(0, 0, 0, theme.isDark() ? 30 : 10));
        }
        // Goes under the tint because a gradient of 10 to 5 percent opacity would let the shadow
        // layers show through.
        painter.fillPath(shape, theme.baseSurface);
        QLinearGradient ground(card.topLeft(), card.bottomRight());
        ground.setColorAt(0, activityAlpha(icon, 0.10));
        ground.setColorAt(1, activityAlpha(icon, 0.05));
        painter.fillPath(shape, ground);
        if (selected) {
            painter.setPen(QPen(icon, 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
        }
        // A centred column; the description gives up lines first when the card is short.
        const QRectF inner = QRectF(card).adjusted(12, 12, -12, -12);
        QFont nameFont = theme.texts.titleMedium.font();
        nameFont.setWeight(QFont::DemiBold);
        const QFont descriptionFont = theme.texts.bodySmall.font();
        const QStringList name = wrappedLines(nameFont, activity->displayName(), inner.width(), 2);
        const double nameHeight = name.size() * QFontMetricsF(nameFont).height();
        const double descriptionLine = QFontMetricsF(descriptionFont).height();
        const double room = inner.height() - (64 + 10 + nameHeight + 4);
        const int descriptionLines = std::clamp(int(std::floor(room / descriptionLine)), 0, 3);
        const QStringList description = descriptionLines > 0
            ? wrappedLines(
                descriptionFont, activity->description(), inner.width(), descriptionLines)
            : QStringList();
        // Counts the lines really produced, not those allowed, so a short description still leaves
        // the column centred.
        const double contentHeight
            = 64 + 10 + nameHeight + 4 + description.size() * descriptionLine;
        // Content taller than the card starts at the top edge of the inner area instead of above
        // it.
        double y = inner.top() + std::max(0.0, (inner.height() - contentHeight) / 2);
        const QRectF circle(inner.center().x() - 32, y, 64, 64);
        painter.setPen(Qt::NoPen);
        painter.setBrush(activityAlpha(icon, 0.2));
        painter.drawEllipse(circle);
        // A sport with an icon of its own (badminton's shuttlecock, table tennis's bat, Rocket
        // League's car) draws it; the others their glyph.
        if (const IconViewPtr own = activity->buildIconWidget(int64_t(icon.rgba()), 40)) {
            painter.save();
            // Shifting by half of the requested 40 centres the icon on the circle; the inner save
            // and restore keep this shift from the texts below.
            painter.translate(circle.center() - QPointF(20, 20));
            own->paint(painter, IconContext { theme.scheme.brightness });
            painter.restore();
        } else {
            paintIcon(painter, circle, activity->icon().codePoint, icon, 40);
        }
        y += 64 + 10;
        painter.setFont(nameFont);
        painter.setPen(theme.scheme.onSurface);
        drawLines(painter, inner.left(), y, inner.width(), name);
        y += nameHeight + 4;
        painter.setFont(descriptionFont);
        painter.setPen(activityAlpha(theme.scheme.onSurface, 0.6));
        drawLines(painter, inner.left(), y, inner.width(), description);
        // Drops this card's opacity and scale, which would otherwise build up on the next one.
        painter.restore();
    }
}

void ActivityGrid::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (cardRect(i).contains(event->position().toPoint())) {
            event->accept();
            // This handler cannot await the task, so a continuation takes its error and drops it;
            // the message for the user is made by the guard's failure callback.
            m_screen->selectActivity(m_ids[i]).then(
                [](const Task<void>& done) { (void)done.error(); });
            return;
        }
    }
}

void ActivityGrid::mouseMoveEvent(QMouseEvent* event)
{
    bool over = false;
    for (int i = 0; i < count() && !over; ++i)
        over = cardRect(i).contains(event->position().toPoint());
    // The hand shows only when a press would be acted on: over a card, with no choice in progress.
    setCursor(over && !m_screen->isBusy() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

ActivitySelectionScreen::ActivitySelectionScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("ActivitySelectionScreen"));
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 32, 0, 0);
    column->setSpacing(0);
    auto* title = followedText(new QLabel(this), "activities.chooseActivity");
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = theme.texts.headlineSmall.font();
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setContentsMargins(24, 0, 24, 0);
    title->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,0.9);")
                             .arg(theme.scheme.onSurface.red())
                             .arg(theme.scheme.onSurface.green())
                             .arg(theme.scheme.onSurface.blue()));
    column->addWidget(title);
    column->addSpacing(8);
    auto* subtitle = followedText(new QLabel(this), "activities.selectActivityDesc");
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(theme.texts.bodyMedium.font());
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(24, 0, 24, 0);
    subtitle->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,0.6);")
                                .arg(theme.scheme.onSurface.red())
                                .arg(theme.scheme.onSurface.green())
                                .arg(theme.scheme.onSurface.blue()));
    column->addWidget(subtitle);
    column->addSpacing(40);
    // With an empty registry m_grid and m_scroll stay null, so code outside this branch must check
    // them before use.
    if (ActivityRegistry::instance().isNotEmpty()) {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("activityScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Lets the holder follow the viewport's width, from which the grid's columns and height
        // are then worked out.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        // Needs no parent here: setWidget below hands it to the scroll area, which then owns it.
        auto* holder = new QWidget;
        auto* centred = new QHBoxLayout(holder);
        centred->setContentsMargins(24, 0, 24, 0);
        // The grid keeps the screen pointer for selection and busy state, while adding it to the
        // holder's layout makes the holder its parent widget.
        m_grid = new ActivityGrid(this);
        // The cards paint their names and descriptions as they read them.
        followLanguage(m_grid, [grid = m_grid] { grid->update(); });
        m_grid->setMaximumWidth(kMaxGridWidth);
        centred->addWidget(m_grid);
        m_scroll->setWidget(holder);
        column->addWidget(new EdgeFadeScrollHint(
                              m_scroll, { theme.scaffoldBackground, Qt::Vertical, 24, 0 }, this),
            1);
    } else {
        auto* empty = new QWidget(this);
        auto* lines = new QVBoxLayout(empty);
        lines->setContentsMargins(24, 24, 24, 24);
        lines->addStretch(1);
        auto* icon = new IconLabel(ShellIcons::sports, 64, empty);
        icon->setColor(activityAlpha(theme.scheme.onSurface, 0.3));
        lines->addWidget(icon, 0, Qt::AlignHCenter);
        lines->addSpacing(16);
        auto* none = followedText(new QLabel(empty), "activities.noActivitiesAvailable");
        none->setFont(theme.texts.titleMedium.font());
        none->setAlignment(Qt::AlignCenter);
        none->setObjectName(QStringLiteral("noActivities"));
        none->setStyleSheet(colourAt(theme.scheme.onSurface, 0.6));
        lines->addWidget(none);
        lines->addSpacing(8);
        auto* support = followedText(new QLabel(empty), "activities.contactSupport");
        support->setFont(theme.texts.bodySmall.font());
        support->setAlignment(Qt::AlignCenter);
        support->setObjectName(QStringLiteral("contactSupport"));
        support->setStyleSheet(colourAt(theme.scheme.onSurface, 0.5));
        lines->addWidget(support);
        lines->addStretch(1);
        column->addWidget(empty, 1);
    }
    // Created whether or not there are activities, so showBusy can use it without a null check.
    m_skip = followedText(new QPushButton(this), "activities.skipForNow");
    m_skip->setObjectName(QStringLiteral("skip"));
    m_skip->setProperty("buttonKind", QStringLiteral("text"));
    m_skip->setFont(theme.texts.bodyMedium.font());
    m_skip->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,1);")
                              .arg(theme.scheme.onSurface.red())
                              .arg(theme.scheme.onSurface.green())
                              .arg(theme.scheme.onSurface.blue()));
    connect(m_skip, &QPushButton::clicked, this,
        [this] { skipSelection().then([](const Task<void>& done) { (void)done.error(); }); });
    auto* skipRow = new QHBoxLayout;
    skipRow->setContentsMargins(24, 24, 24, 24);
    skipRow->addStretch(1);
    skipRow->addWidget(m_skip);
    skipRow->addStretch(1);
    column->addLayout(skipRow);

    // Made after the other children and raised, so that it covers them. It belongs to no layout,
    // so its geometry is set by hand here and in resizeEvent.
    auto* veil = new SelectionVeil(this);
    veil->setGeometry(rect());
    veil->raise();
    m_veil = veil;
    // The veil is held by a QPointer, which turns null once the finished fade deletes it; later
    // ticks then return at once.
    m_fadeTick = m_fade.addListener([this] {
        auto* shown = static_cast<SelectionVeil*>(m_veil.data());
        if (!shown)
            return;
        if (m_fade.isCompleted()) {
            delete shown;
            return;
        }
        shown->setCover(1.0 - Curves::easeOut.transform(m_fade.value()));
    });
    // The listener must already be attached, as it is what lifts the veil. With no motion the
    // value jumps straight to the end instead of running.
    if (ThemeContext::motion(currentTheme()).apply(m_fade.duration()).count() == 0)
        m_fade.setValue(1.0);
    else
        m_fade.forward();
}

// A deleted veil counts as no cover, so the result stays 0 after the fade.
double ActivitySelectionScreen::fadeCover() const
{
    const auto* shown = static_cast<const SelectionVeil*>(m_veil.data());
    return shown ? shown->cover() : 0.0;
}

void ActivitySelectionScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    if (m_veil)
        m_veil->setGeometry(rect());
}

// Running choices hold their own copy of the shared flag, so they can still read it after the
// screen is destroyed and skip the navigation.
ActivitySelectionScreen::~ActivitySelectionScreen()
{
    *m_alive = false;
}

// Both limits are inclusive: a screen 400 wide gets one column, 600 gets two. Beyond that a grid
// 872 wide gives 888 / 296 = 3 columns of exactly 280, and 873 already needs 4. The small
// subtraction keeps rounding noise on an exact quotient from adding a column.
int ActivitySelectionScreen::columnsFor(double screenWidth, double gridWidth)
{
    if (screenWidth <= 400)
        return 1;
    if (screenWidth <= 600)
        return 2;
    // The fewest columns whose tiles, 16 apart, are at most 280 wide.
    return std::max(1, int(std::ceil((gridWidth + kSpacing) / (280.0 + kSpacing) - 1e-9)));
}

// Called by the guard as its busy state changes. Becoming free clears the highlight, so a failed
// choice leaves no card marked; the repaint is what makes either change visible.
void ActivitySelectionScreen::showBusy(bool busy)
{
    if (!busy)
        m_selected.reset();
    m_skip->setEnabled(!busy);
    if (m_grid)
        m_grid->update();
}

// Not coroutines themselves: the guard's task is handed back as it is, so that no temporary of
// a co_await expression holds the screen's alive flag.
Task<void> ActivitySelectionScreen::selectActivity(QString activityId)
{
    // Set before the guard runs, so the repaint on becoming busy already shows the highlight. A
    // press during a running choice must not move it to another card.
    if (!m_guard.isBusy())
        m_selected = activityId;
    // A success keeps the screen busy, so no second choice can start while the router moves on; a
    // failure frees it.
    return m_guard.run(
        [this, activityId, alive = m_alive]() -> Task<void> {
            // Storing comes first: if it throws, the event, the pause and the navigation are all
            // skipped and the failure text is shown.
            co_await container()
                .notifier(activityPreferenceProvider)
                ->setSelectedActivity(activityId);
            track(analytics::ActivitySelected(activityId));
            co_await Scheduler::current().delay(Scheduler::Milliseconds(300));
            // The screen may have been destroyed during the waits, so the flag is read before
            // m_router, which is a member of it.
            if (*alive)
                m_router->go(QStringLiteral("/"));
        },
        [](std::exception_ptr failure) {
            return uiText("errors.failedSelectActivity", activityErrorText(failure));
        },
        ChoiceGuard::AfterSuccess::stayBusy);
}

// Shares the guard with selectActivity, so the two cannot overlap. It sets no selection, so no
// card is highlighted, and it goes on without the 300 ms pause.
Task<void> ActivitySelectionScreen::skipSelection()
{
    return m_guard.run(
        [this, alive = m_alive]() -> Task<void> {
            co_await container()
                .notifier(activityPreferenceProvider)
                ->setSelectedActivity(QStringLiteral("rugby"));
            track(analytics::ActivitySkipped());
            // Same rule as for a chosen card: the flag is checked after the wait and before the
            // router is used.
            if (*alive)
                m_router->go(QStringLiteral("/"));
        },
        [](std::exception_ptr failure) {
            return uiText("errors.failedSetDefault", activityErrorText(failure));
        },
        ChoiceGuard::AfterSuccess::stayBusy);
}

// Has to run before the router is asked for this screen. The factory ignores the route's arguments
// and takes the state container from the router; a given parent owns the new widget.
void ActivitySelectionScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("activity-selection"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new ActivitySelectionScreen(router.container(), router, parent);
        });
}

} // namespace velmora
