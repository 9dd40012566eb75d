/*
 * Builds a week as seven day chips over a slot that holds either a count line or a callout, plus a
 * separate row of session cards that scrolls itself to one card. A selected day enters through the
 * strip's constructor or setSelectedDay, and showSelection passes it on to the chips, the slot and
 * the tab that joins them. Taps go out through callbacks given at construction. Days are compared
 * as local calendar dates, not as spans of milliseconds. The tab and the scroll position depend on
 * finished geometry, so both activate their layout before reading it.
 */
#include "presentation/widgets/home/week_strip.h"

#include "core/animation/curves.h"
#include "domain/home/coach_home_focus.h"
#include "domain/home/home_texts.h"
#include "i18n/date_skeleton.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/home/home_style.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Goes through the epoch so the date is the one in the system's time zone, whatever zone `at`
// carries. The day comparisons here rest on this, so a session shortly before local midnight stays
// on its own day.
QDate localDate(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

// startOfDay gives the first moment that exists on that date, which is not 00:00 where a clock
// change skips midnight.
DateTime startOf(const QDate& date)
{
    return DateTime::fromMillisecondsSinceEpoch(date.startOfDay().toMSecsSinceEpoch());
}

// Read from the current theme at each use, so a change of motion setting counts from the next
// selection. It can be zero, which setSelectedDay treats as no animation.
Scheduler::Milliseconds quickDuration()
{
    return ThemeContext::motion(currentTheme()).quick();
}

// One day of the week: its narrow name, its number and the marks of its sessions. Selection
// eases it into the accent with a square bottom that joins the tab under it.
class DayChip : public QWidget {
public:
    DayChip(const DateTime& day, std::vector<PlanSource> sources, bool today, bool selected,
        std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_day(localDate(day))
        , m_at(day.toLocal())
        , m_sources(std::move(sources))
        , m_today(today)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(64);
        const QString date = i18n::formatDateSkeleton(m_at, u"MMMEd");
        setAccessibleName(today ? homeText("training.today") + QStringLiteral(", ") + date : date);
        markAsOneButton(
            this, [this] { tap(); }, true);
        // m_tick is declared after m_selection and so is destroyed before it: the subscription
        // ends while its controller still exists.
        m_tick = m_selection.addListener([this] { update(); });
        // The first call sets the object name and the selected mark even for an unselected chip,
        // since both are written before setSelected's early return.
        setSelected(selected, false);
    }
    const QDate& day() const { return m_day; }
    void setSelected(bool selected, bool animate)
    {
        setObjectName(selected ? QStringLiteral("day-chip-selected") : QStringLiteral("day-chip"));
        markAsSelected(this, selected);
        // Nothing to do if the state is unchanged and the caller accepts a running animation, or
        // the value already stands at its end. With the value at 0.4 on the way to selected,
        // setSelected(true, true) lets it run on, while setSelected(true, false) jumps to 1.
        if (selected == m_selected && (animate || m_selection.value() == (selected ? 1.0 : 0.0)))
            return;
        m_selected = selected;
        m_selection.setDuration(quickDuration());
        if (animate)
            selected ? m_selection.forward() : m_selection.reverse();
        else
            m_selection.setValue(selected ? 1.0 : 0.0);
        update();
    }
    // The eased value that paintEvent draws with; m_selection itself runs linearly between 0 and
    // 1, and it is that raw value setSelected compares with its ends.
    double selection() const { return Curves::easeOutCubic.transform(m_selection.value()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        const double t = selection();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Top corners 12; the bottom ones square off, and the bottom edge reaches down onto the
        // tab, as the chip comes into its selected look.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -(1 - t));
        // Halfway, at t = 0.5, the bottom corners have radius 6 and the box ends half a pixel
        // above the widget's lower edge; at t = 1 the radius is 0 and the box touches that edge.
        const double bottom = 12 * (1 - t);
        QPainterPath shape;
        // Traced clockwise from the left edge. Qt counts arc angles counterclockwise from three
        // o'clock, so each corner sweeps -90: the top left one runs from 180 (left) to 90 (top).
        shape.moveTo(box.left(), box.top() + 12);
        shape.arcTo(QRectF(box.left(), box.top(), 24, 24), 180, -90);
        shape.lineTo(box.right() - 12, box.top());
        shape.arcTo(QRectF(box.right() - 24, box.top(), 24, 24), 90, -90);
        shape.lineTo(box.right(), box.bottom() - bottom);
        // With a radius of 0 the straight lines already meet in the corner, so the arc is left
        // out, here and at the bottom left.
        if (bottom > 0)
            shape.arcTo(
                QRectF(box.right() - 2 * bottom, box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom),
                0, -90);
        shape.lineTo(box.left() + bottom, box.bottom());
        if (bottom > 0)
            shape.arcTo(
                QRectF(box.left(), box.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
        shape.closeSubpath();
        QColor resting = theme.scheme.surfaceContainerHighest;
        // A day without sessions rests on the accent at zero alpha instead of on a grey, so it
        // looks empty and its way to selected is a change of opacity within one hue.
        if (m_sources.empty()) {
            resting = theme.accent();
            resting.setAlpha(0);
        }
        painter.fillPath(shape, lerpColor(resting, theme.accent(), t));
        // The 2 px pen is centred on the path, so the 1 px inset of the box keeps it whole at the
        // top and sides. On a selected today the stroke also crosses the chip's foot; the tab
        // starts 2 px higher there and covers it.
        if (m_today) {
            painter.setPen(QPen(theme.scheme.onSurface, 2));
            painter.drawPath(shape);
        }
        const QColor number = lerpColor(theme.scheme.onSurface, card_style::onAccent(), t);
        const QColor letter = lerpColor(
            theme.scheme.onSurfaceVariant, card_style::faded(card_style::onAccent(), 0.8), t);
        QFont small = theme.texts.labelSmall.font();
        painter.setFont(small);
        painter.setPen(letter);
        const QString narrow = i18n::formatDateSkeleton(m_at, u"EEEEE").toUpper();
        painter.drawText(QRectF(0, 8, width(), 16), Qt::AlignCenter, narrow);
        QFont big = theme.texts.titleMedium.font();
        big.setWeight(m_today ? QFont::ExtraBold : QFont::DemiBold);
        painter.setFont(big);
        painter.setPen(number);
        painter.drawText(QRectF(0, 24, width(), 22), Qt::AlignCenter, QString::number(m_day.day()));
        // One mark per source, team first, 1 px apart; past halfway they take the number's colour.
        double total = 0;
        // The gap is added only before a mark that has another in front of it, so marks of widths
        // a and b take a + 1 + b and a single mark stays exactly centred.
        for (const PlanSource source : m_sources)
            total += PlanSourceMark::shapeRect(source, 5).width() + (total > 0 ? 1 : 0);
        double x = (width() - total) / 2;
        for (const PlanSource source : m_sources) {
            const QRectF mark = PlanSourceMark::shapeRect(source, 5).translated(x, 50);
            painter.setPen(Qt::NoPen);
            painter.setBrush(t > 0.5 ? number : PlanSourceMark::colorFor(source, {}, 1.0));
            painter.drawRoundedRect(mark, 2.5, 2.5);
            x += mark.width() + 1;
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting the press makes this widget receive the matching release and keeps the press
        // from going on to the parent.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the chip and let go outside is dropped. m_pressed is cleared
        // before tap() runs, because no member may be touched once the callback has possibly
        // deleted this chip.
        const bool tapped = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (tapped)
            tap();
    }

private:
    void tap()
    {
        if (!m_onTap)
            return;
        // The local copy keeps the closure and its captures alive until it returns, even if the
        // chip that owns m_onTap is gone by then.
        const auto run = m_onTap; // the tap may rebuild the strip
        run();
    }

    QDate m_day;
    DateTime m_at;
    std::vector<PlanSource> m_sources;
    bool m_today;
    bool m_selected = false;
    std::function<void()> m_onTap;
    bool m_pressed = false;
    AnimationController m_selection;
    Subscription m_tick;
};

// A card that runs `onTap` when clicked.
class TapCard : public QWidget {
public:
    TapCard(std::function<void()> onTap, QColor fill, QColor border, double borderWidth,
        QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_fill(fill)
        , m_border(border)
        , m_width(borderWidth)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // Square top corners where a day's tab meets the card at its edge.
    void setSquareTop(bool left, bool right)
    {
        // Both sides are set on every call, so a corner squared for an earlier day turns round
        // again when the tab moves away.
        m_squareLeft = left;
        m_squareRight = right;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, m_width));
        painter.setBrush(m_fill);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (!m_squareLeft && !m_squareRight) {
            painter.drawRoundedRect(box, 12, 12);
            return;
        }
        QPainterPath shape;
        // The squares overlap the rounded box. Winding fill counts the overlap as inside, where
        // the default odd-even rule would cut it out as a hole.
        shape.setFillRule(Qt::WindingFill);
        shape.addRoundedRect(box, 12, 12);
        if (m_squareLeft)
            shape.addRect(QRectF(box.left(), box.top(), 12, 12));
        if (m_squareRight)
            shape.addRect(QRectF(box.right() - 12, box.top(), 12, 12));
        // simplified() merges the pieces into one outline; without it the border pen would also
        // draw the squares' inner edges across the panel.
        painter.drawPath(shape.simplified());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool tap = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (tap && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QColor m_fill;
    QColor m_border;
    double m_width;
    bool m_squareLeft = false;
    bool m_squareRight = false;
    bool m_pressed = false;
};

// The connector between the selected day chip and the callout under the days.
class DayTab : public QWidget {
public:
    DayTab(DayTabPainter painter, QWidget* parent)
        : QWidget(parent)
        , m_painter(std::move(painter))
    {
        setObjectName(QStringLiteral("day-callout-tail"));
        // The tab is raised over the chip's foot and the callout's top edge, so presses must fall
        // through to the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const DayTabPainter& painter() const { return m_painter; }
    void setPainter(const DayTabPainter& painter)
    {
        // showSelection hands over a freshly built painter each time; an equal one costs no
        // repaint.
        if (painter == m_painter)
            return;
        m_painter = painter;
        update();
    }
    // Painted at this opacity (the tab's fade), 0 to 1.
    void setOpacity(double opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The opacity is set on the painter, and DayTabPainter::paint leaves it in force because
        // it only saves and restores around its own changes.
        painter.setOpacity(m_opacity);
        m_painter.paint(painter, QSizeF(size()));
    }

private:
    DayTabPainter m_painter;
    double m_opacity = 1.0;
};

QPushButton* smallLink(QWidget* parent, const QString& key, const QString& label)
{
    QPushButton* link = card_style::keyedButton(parent, key, label);
    // The links stand on the home card.
    link->setStyleSheet(
        card_style::textButtonSheet(card_style::accentOn(currentTheme().baseSurface)));
    return link;
}

bool sameDay(const DateTime& a, const DateTime& b)
{
    return localDate(a) == localDate(b);
}

} // namespace

// Gives a column between x = a and x = b whose foot spreads outward on each flared side. With w =
// 60, r = 8 and both flares the column runs from 8 to 52 and the foot from 0 to 60; without a left
// flare the left side is straight at 0.
QPainterPath DayTabPainter::outline(QSizeF size) const
{
    const double w = size.width();
    const double h = size.height();
    const double r = flareRadius;
    const double a = leftFlare ? r : 0;
    const double b = rightFlare ? w - r : w;
    QPainterPath path(QPointF(0, h));
    // The circle is centred at (0, h - r), outside the tab. The arc goes from its lowest point (0,
    // h) to its rightmost point (r, h - r), which makes the curve concave and lands it on the
    // column's side.
    if (leftFlare)
        path.arcTo(QRectF(-r, h - 2 * r, 2 * r, 2 * r), 270, 90);
    else
        path.lineTo(0, h - r);
    path.lineTo(a, 0);
    path.lineTo(b, 0);
    path.lineTo(b, h - r);
    // The mirror image: the circle is centred at (w, h - r), and the arc leaves the column at (b,
    // h - r) and ends at (w, h).
    if (rightFlare)
        path.arcTo(QRectF(b, h - 2 * r, 2 * r, 2 * r), 180, 90);
    else
        path.lineTo(b, h);
    path.closeSubpath();
    return path;
}

void DayTabPainter::paint(QPainter& painter, QSizeF size) const
{
    const double w = size.width();
    const double h = size.height();
    const double r = flareRadius;
    const double a = leftFlare ? r : 0;
    const double b = rightFlare ? w - r : w;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's curves end 1 px below the tab, at y = h + 1, and the pen has width of its own;
    // the clip cuts off what passes the edge.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    // The gradient ends one pixel above the foot, so the last row has the full bottom colour and
    // blends into the panel. The minimum of 1 keeps it from having no length when the tab is 1 px
    // high or less.
    QLinearGradient fill(0, 0, 0, std::max(1.0, h - 1));
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillPath(outline(size), fill);
    // Two open paths, so no line is drawn across the top, where the chip joins, or across the
    // foot, where the panel does.
    if (ring) {
        // Today's outline goes on down the tab's sides, 1 px inside them.
        QPainterPath left(QPointF(a + 1, 0));
        left.lineTo(a + 1, h - r);
        // The same centre as the flare in outline() but a radius of r + 1, which keeps the line a
        // constant 1 px inside the tab's edge all along the curve. It starts at (r + 1, h - r),
        // where the straight part ended.
        if (leftFlare)
            left.arcTo(QRectF(-(r + 1), h - r - (r + 1), 2 * (r + 1), 2 * (r + 1)), 0, -90);
        else
            left.lineTo(1, h);
        QPainterPath right(QPointF(b - 1, 0));
        right.lineTo(b - 1, h - r);
        if (rightFlare)
            right.arcTo(
                QRectF(b + r - (r + 1), h - r - (r + 1), 2 * (r + 1), 2 * (r + 1)), 180, 90);
        else
            right.lineTo(b - 1, h);
        painter.setPen(QPen(*ring, ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(left);
        painter.drawPath(right);
    }
    painter.restore();
}

// The callout under a selected day: "New session on <day>" on a panel whose top corner is square
// where the tab meets it at its edge. A new day's text cross-fades in over the old one.
class WeekStrip::Callout : public QWidget {
public:
    Callout(std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        const AppTheme& theme = currentTheme();
        auto* column = new QVBoxLayout(this);
        // The panel starts 10 px below the callout's top; the tab spans this gap. placeTab counts
        // on the same 10 px, so the two must change together.
        column->setContentsMargins(0, 10, 0, 0);
        m_panel = new TapCard(
            std::move(onTap), theme.baseSurface, theme.scheme.outlineVariant, 1, this);
        m_panel->setObjectName(QStringLiteral("day-callout"));
        auto* row = new QHBoxLayout(m_panel);
        row->setContentsMargins(12, 10, 12, 10);
        auto* add = new IconLabel(ShellIcons::add, 18, m_panel);
        add->setColor(theme.accent());
        row->addWidget(add);
        m_text = new CrossFadeHost(m_panel, { .staggered = true, .followHeight = true });
        row->addWidget(m_text, 1);
        auto* chevron = new IconLabel(ShellIcons::chevronRight, 18, m_panel);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        row->addWidget(chevron);
        // The panel takes every press: a tap anywhere on it plans the day.
        for (QWidget* child : m_panel->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(m_panel);
    }
    // The day named and where its tab stands (0 to 6).
    void setDay(const DateTime& day, int index, bool animate)
    {
        // Set before the early return, so the corners follow the index even when the text need not
        // change. The first and last tabs stand flush with the panel's edge, where a rounded
        // corner would leave a notch.
        m_panel->setSquareTop(index == 0, index == 6);
        const int key = WeekStrip::dayKey(day);
        // The test for content lets the first call through whatever m_key holds; after that, the
        // same calendar day keeps its label and starts no new cross-fade.
        if (m_text->content() && key == m_key)
            return;
        m_key = key;
        QLabel* plain = card_style::plainLabel(nullptr, QStringLiteral("day-callout-text"));
        plain->setText(homeText("home.coach.addOnDay",
            { { "day", i18n::formatDateSkeleton(day.toLocal(), u"EEEE") } }));
        LinesLabel* text = linesLabelLike(plain, 2);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The panel's accessible name doubles as the store for text(), which therefore gives the
        // new day at once while the old label is still fading out.
        m_panel->setAccessibleName(text->text());
        m_text->setContent(text, animate);
    }
    QString text() const { return m_panel->accessibleName(); }
    QWidget* panel() const { return m_panel; }

private:
    TapCard* m_panel;
    CrossFadeHost* m_text;
    int m_key = 0;
};

// Has two forms. With a month section the strip holds just the label row and that section, and the
// constructor returns before it makes chips, slot or tab; the other methods test for these before
// use. Otherwise it builds the seven days and shows the initial selection without animation.
WeekStrip::WeekStrip(PlannerWeek week, std::vector<ScheduledSession> sessions, DateTime now,
    std::optional<DateTime> selectedDay, Actions actions, QWidget* parent, QWidget* monthSection)
    : QWidget(parent)
    , m_week(week)
    , m_sessions(std::move(sessions))
    , m_now(now)
    , m_actions(std::move(actions))
    , m_selected(selectedDay)
    , m_remembered(selectedDay)
{
    setObjectName(QStringLiteral("coach-week-strip"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    auto* labels = new QHBoxLayout;
    QLabel* label = card_style::plainLabel(this, QStringLiteral("week-label"), false);
    label->setText(
        homeText(monthSection ? "home.coach.calendarLabel" : "home.coach.thisWeekLabel"));
    QFont labelFont = theme.texts.labelSmall.font();
    labelFont.setWeight(QFont::Bold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    label->setFont(labelFont);
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    labels->addWidget(label, 1);
    QPushButton* planner
        = smallLink(this, QStringLiteral("week-planner"), homeText("planner.title"));
    // The handler holds its own copy of the callback, and the connection ends with the strip
    // because `this` is its context object.
    QObject::connect(planner, &QPushButton::clicked, this, [open = m_actions.openPlanner] {
        if (open)
            open();
    });
    labels->addWidget(planner);
    if (m_actions.toggleMonth) {
        QPushButton* month = smallLink(this, QStringLiteral("week-calendar"),
            homeText(monthSection ? "home.coach.calendarLinkWeek" : "home.coach.calendarLink"));
        QObject::connect(month, &QPushButton::clicked, this, [toggle = m_actions.toggleMonth] {
            const auto run = toggle; // the toggle rebuilds the strip
            run();
        });
        labels->addWidget(month);
    }
    column->addLayout(labels);
    if (monthSection) {
        monthSection->setParent(this);
        column->addWidget(monthSection);
        return;
    }

    // The days, and straight under them the place of the count line or the callout, which the
    // selected day's tab joins.
    auto* body = new QVBoxLayout;
    body->setSpacing(0);
    auto* days = new QHBoxLayout;
    days->setSpacing(4);
    // The days are counted on from the date, not by adding 24 hours: in a week with a clock
    // change, steps of 24 hours would drift an hour and could name a wrong day.
    const QDate first = localDate(m_week.start);
    for (int i = 0; i < 7; ++i) {
        const DateTime day = startOf(first.addDays(i));
        bool team = false;
        bool personal = false;
        for (const ScheduledSession& s : m_sessions) {
            // Any source other than team counts as personal. Three team sessions and one personal
            // one on a day give two marks, since only the presence of each kind is kept.
            if (dayKey(s.start) == dayKey(day))
                (s.source == PlanSource::team ? team : personal) = true;
        }
        std::vector<PlanSource> sources;
        if (team)
            sources.push_back(PlanSource::team);
        if (personal)
            sources.push_back(PlanSource::personal);
        const bool selected = m_selected && sameDay(*m_selected, day);
        auto* chip = new DayChip(
            day, std::move(sources), sameDay(day, m_now), selected,
            [select = m_actions.selectDay, day] {
                if (select)
                    select(day);
            },
            this);
        days->addWidget(chip, 1);
        // The order of m_chips is the day index: dayIndex, chipSelection and placeTab all rely on
        // entry 0 being the first day of the week.
        m_chips.push_back(chip);
    }
    body->addLayout(days);
    m_slot = new CrossFadeHost(this, { .staggered = true, .followHeight = true });
    m_slot->setObjectName(QStringLiteral("day-callout-slot"));
    body->addWidget(m_slot);
    column->addLayout(body);

    // The tab paints its own fade: an opacity effect on it is left out of the strip's renders.
    auto* tab = new DayTab({}, this);
    m_tab = tab;
    m_tab->hide();
    m_tabTick = m_tabFade.addListener(
        [this, tab] { tab->setOpacity(Curves::easeOutCubic.transform(m_tabFade.value())); });
    // When a fade-out has run to its end the tab is really hidden, so dayTab() and the accessors
    // built on it stop reporting it.
    m_tabDone = m_tabFade.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::dismissed)
            m_tab->hide();
    });
    // Comes last because it uses the chips, the slot and the tab.
    showSelection(false);
}

WeekStrip::~WeekStrip() = default;

// Returns a widget without a parent, which showSelection hands straight to the slot. The label's
// object name matters: footerText finds the label by it.
QWidget* WeekStrip::makeCountLine() const
{
    const AppTheme& theme = currentTheme();
    auto* line = new QWidget;
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 8, 0, 0);
    QLabel* count = card_style::plainLabel(line, QStringLiteral("week-count"), false);
    count->setText(countLine(m_sessions));
    count->setFont(theme.texts.bodySmall.font());
    count->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    column->addWidget(count);
    return line;
}

void WeekStrip::setSelectedDay(std::optional<DateTime> day)
{
    // Same means both empty, or both on one calendar day: Tuesday 09:00 and Tuesday 18:00 are the
    // same. The new value is stored all the same, but nothing is redrawn.
    const bool same = day.has_value() == m_selected.has_value()
        && (!day || dayKey(*day) == dayKey(*m_selected));
    m_selected = day;
    if (same || !m_slot)
        return;
    // A strip that is not on screen, or a theme with no motion, goes straight to the end state.
    showSelection(isVisible() && quickDuration().count() > 0);
}

int WeekStrip::dayIndex(const DateTime& day) const
{
    // Counted in calendar days: a day that lost an hour to a clock change still counts whole.
    const qint64 days = localDate(m_week.start).daysTo(localDate(day));
    // Days outside the week are held to its ends. With a week that starts on Monday, Thursday
    // gives 3, the Sunday before gives 0 and the Monday after gives 6, so the result can always
    // index the seven chips.
    return int(std::clamp<qint64>(days, 0, 6));
}

// Brings chips, slot and tab in line with m_selected. The callout widget is kept while the
// selection moves from day to day, so only its text cross-fades; it is exchanged for the count
// line only when the selection is cleared.
void WeekStrip::showSelection(bool animate)
{
    for (QWidget* each : m_chips) {
        auto* chip = static_cast<DayChip*>(each);
        chip->setSelected(m_selected && localDate(*m_selected) == chip->day(), animate);
    }
    m_tabFade.setDuration(quickDuration());
    if (!m_selected) {
        // The callout cross-fades back to the count line still naming its day; the tab fades.
        if (m_callout || !m_slot->content()) {
            m_callout = nullptr;
            m_slot->setContent(makeCountLine(), animate);
        }
        // isVisibleTo asks whether the tab itself is hidden, not whether the strip is on screen. A
        // fading tab is hidden by the status listener; without a fade it is hidden here.
        if (animate && m_tab->isVisibleTo(this))
            m_tabFade.reverse();
        else {
            m_tabFade.setValue(0.0);
            m_tab->hide();
        }
        return;
    }
    // Not cleared on deselection, so the callout's callback still has its day when m_selected is
    // already empty.
    m_remembered = m_selected;
    m_tabIndex = dayIndex(*m_selected);
    m_tabToday = dayKey(*m_selected) == dayKey(m_now);
    if (!m_callout) {
        m_callout = new Callout([this] {
            const auto add = m_actions.newSessionOn;
            if (add && m_remembered)
                add(*m_remembered);
        });
        // Filled before it goes into the slot and without its own fade, because the slot fades the
        // whole callout in.
        m_callout->setDay(*m_selected, m_tabIndex, false);
        m_slot->setContent(m_callout, animate);
    } else {
        m_callout->setDay(*m_selected, m_tabIndex, animate);
    }
    const AppTheme& theme = currentTheme();
    DayTabPainter tab;
    // The tab runs from the selected chip's colour down to the callout panel's fill, so the three
    // read as one shape.
    tab.top = theme.accent();
    tab.bottom = theme.baseSurface;
    if (m_tabToday)
        tab.ring = theme.scheme.onSurface;
    // No flare on the outer side of the first and last day: there is no panel beyond the edge to
    // spread onto, and setDay squares that corner instead.
    tab.leftFlare = m_tabIndex != 0;
    tab.rightFlare = m_tabIndex != 6;
    static_cast<DayTab*>(m_tab)->setPainter(tab);
    // A new tab fades in; the one before it goes at once.
    placeTab();
    m_tab->show();
    m_tab->raise();
    if (animate)
        m_tabFade.forward(0.0);
    else
        m_tabFade.setValue(1.0);
}

QString WeekStrip::countLine(const std::vector<ScheduledSession>& sessions)
{
    // The pair comes with personal first, while the line names team first. Two team sessions and
    // one personal one give the squad part, " · ", the private part, then a comma and the suffix;
    // a kind with none is left out.
    const auto [personal, team] = countWeekSources(sessions);
    if (personal == 0 && team == 0)
        return homeText("home.coach.weekEmpty");
    QStringList parts;
    if (team > 0)
        parts << homeText("home.coach.weekForSquad", { { "n", team } });
    if (personal > 0)
        parts << homeText("home.coach.weekPrivate", { { "n", personal } });
    return parts.join(QStringLiteral(" · ")) + QStringLiteral(", ")
        + homeText("home.coach.weekCountSuffix");
}

int WeekStrip::dayKey(const DateTime& at)
{
    const QDate date = localDate(at);
    // Packs the local date into one number, so 7 March 2025 becomes 20250307. Month and day each
    // have two digits to themselves, so two different dates never share a key.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

double WeekStrip::chipSelection(int index) const
{
    // Also covers the form with a month section, which has no chips.
    if (index < 0 || index >= int(m_chips.size()))
        return 0.0;
    return static_cast<const DayChip*>(m_chips[size_t(index)])->selection();
}

QString WeekStrip::footerText() const
{
    // The callout wins while there is one; otherwise the count line is read from the slot. With a
    // month section there is no slot and the text is empty.
    if (m_callout)
        return m_callout->text();
    if (!m_slot || !m_slot->content())
        return {};
    const auto* count = m_slot->content()->findChild<QLabel*>(QStringLiteral("week-count"));
    return count ? count->text() : QString();
}

QWidget* WeekStrip::dayTab() const
{
    return m_tab && m_tab->isVisibleTo(this) ? m_tab : nullptr;
}

double WeekStrip::tabOpacity() const
{
    return dayTab() ? Curves::easeOutCubic.transform(m_tabFade.value()) : 0.0;
}

QWidget* WeekStrip::callout() const
{
    return m_callout ? m_callout->panel() : nullptr;
}

const DayTabPainter* WeekStrip::tabPainter() const
{
    // Points into the tab's own member, so what it refers to changes with the next selection; null
    // while the tab is hidden.
    return dayTab() ? &static_cast<const DayTab*>(m_tab)->painter() : nullptr;
}

void WeekStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the tab, so it has to be set again whenever the chips change their width.
    placeTab();
}

void WeekStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeTab();
}

void WeekStrip::placeTab()
{
    // A call can come before the strip is fully built, or in the form with a month section; there
    // is then nothing to place.
    if (!m_tab || !m_slot || m_chips.size() != 7)
        return;
    // Without this the chip and slot geometry could still be that of an earlier or not yet run
    // layout pass, and the tab would land in the wrong place.
    if (QLayout* own = layout())
        own->activate();
    const QRect chip = m_chips[size_t(m_tabIndex)]->geometry();
    const bool left = m_tabIndex != 0;
    const bool right = m_tabIndex != 6;
    // From the chip's bottom down onto the callout's top edge (10 px into the slot); today's
    // ring starts 2 px higher.
    const int slotTop = m_slot->geometry().top();
    const int top = m_tabToday ? slotTop - 2 : slotTop;
    // For a middle chip at x = 100, 44 wide, with the slot at 110, the tab gets x = 92, width 60,
    // top 110 and height 11. On today it gets top 108 and height 13. Either way it ends at 121, 1
    // px over the panel, which hides the seam.
    m_tab->setGeometry(chip.left() - (left ? 8 : 0), top,
        chip.width() + (left ? 8 : 0) + (right ? 8 : 0), slotTop + 11 - top);
    m_tab->raise();
}

void WeekStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(card_style::faded(currentTheme().scheme.outlineVariant, 0.7), 1));
    // At y = 0.5 the 1 px pen covers exactly the first row of pixels instead of smearing over two.
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

ComingUpRow::ComingUpRow(std::vector<ScheduledSession> sessions, DateTime now,
    std::optional<DateTime> selectedDay, std::function<void(const ScheduledSession&)> open,
    QWidget* parent)
    : QWidget(parent)
    , m_sessions(std::move(sessions))
    , m_now(now)
    , m_selectedDay(selectedDay)
{
    setObjectName(QStringLiteral("coach-coming-up"));
    // An empty row takes no height and gets no label or scroll area; both pointers stay null, and
    // the accessors and showEvent test for that.
    if (m_sessions.empty()) {
        setFixedHeight(0);
        return;
    }
    const AppTheme& theme = currentTheme();
    // The text scale is taken from the parent, the widget this row is being built into, and not
    // from the half-built row itself.
    const double ratio = textRatioOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_label = card_style::plainLabel(this, QStringLiteral("coming-up-label"), false);
    m_label->setText(m_selectedDay
            ? i18n::formatDateSkeleton(m_selectedDay->toLocal(), u"MMMEd").toUpper()
            : homeText("home.coach.comingUp"));
    QFont labelFont = TextScaler::scaled(theme.texts.labelSmall.font(), ratio);
    labelFont.setWeight(QFont::Bold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    m_label->setFont(labelFont);
    column->addWidget(m_label);

    m_scroll = cardRowScrollArea(rowHeightOf(parent));
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(4, 0, 4, 0);
    cards->setSpacing(kGap);
    for (const ScheduledSession& session : m_sessions) {
        const bool onDay = m_selectedDay && sameDay(session.start, *m_selectedDay);
        auto* card = new TapCard(
            [open, session] {
                if (open)
                    open(session);
            },
            onDay ? card_style::accentContainer() : theme.baseSurface,
            onDay ? theme.accent() : theme.scheme.outlineVariant, onDay ? 1.5 : 1, row);
        card->setObjectName(QStringLiteral("coming-up-card"));
        card->setAccessibleName(session.name);
        card->setFixedSize(kCardWidth, rowHeightOf(parent) - 4);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(new PlanSourceMark(session.source, 5, {}, 1.0, card), 0, Qt::AlignVCenter);
        const DateTime start = session.start.toLocal();
        QLabel* when = card_style::plainLabel(card, QStringLiteral("coming-up-when"), false);
        when->setText(i18n::formatDateSkeleton(start, u"E").toUpper() + u' '
            + i18n::formatDateSkeleton(start, u"Hm"));
        when->setFont(labelFont);
        top->addWidget(when, 1);
        if (session.isDraft) {
            QLabel* draft = card_style::plainLabel(card, QStringLiteral("coming-up-draft"), false);
            draft->setText(homeText("home.coach.chipDraft"));
            draft->setFont(labelFont);
            // Read on the card it stands on: the accent container on the selected day.
            const QColor ground = onDay ? card_style::accentContainer() : theme.baseSurface;
            draft->setStyleSheet(QStringLiteral("color: %1;")
                                     .arg(SchemeAccentX::accentOn(theme.scheme, ground).name()));
            top->addWidget(draft);
        }
        inner->addLayout(top);
        QLabel* name = card_style::plainLabel(card, QStringLiteral("coming-up-name"));
        QFont nameFont = theme.texts.bodyMedium.font();
        nameFont.setPixelSize(int(std::lround(14 * ratio)));
        nameFont.setWeight(QFont::DemiBold);
        name->setFont(nameFont);
        name->setText(session.name);
        // Two lines' room on every card, whether the name takes one or two.
        LinesLabel* nameLines = linesLabelLike(name, 2);
        // At a text ratio of 1 this is 36 + 2 = 38 px. The fixed height keeps the type line below
        // at the same level on every card.
        nameLines->setFixedHeight(titleBoxOf(parent) + 2);
        inner->addWidget(nameLines);
        // The plan's type, then how many plays it holds, on one line.
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(0);
        auto* badge = new PlanTypeBadge(session.type,
            planTypeColours(
                session.type, onDay ? card_style::accentContainer() : theme.baseSurface),
            card);
        badge->setObjectName(QStringLiteral("coming-up-type"));
        badge->setMaximumWidth(196);
        bottom->addWidget(badge, 0, Qt::AlignVCenter);
        auto* items = new OneLineLabel(QStringLiteral(" \u00B7 ")
                + homeText("training.nStrategies", { { "n", session.itemCount } }),
            card);
        items->setObjectName(QStringLiteral("coming-up-items"));
        items->setFont(TextScaler::scaled(theme.texts.bodySmall.font(), ratio));
        items->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
        bottom->addWidget(items, 1, Qt::AlignVCenter);
        inner->addLayout(bottom);
        // Lets the card itself get every press. It has to come after the last child is added, or
        // that child would swallow taps.
        for (QWidget* child : card->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        cards->addWidget(card);
    }
    cards->addStretch(1);
    m_scroll->setWidget(row);
    // The ends fade while more cards lie beyond them: the first twentieth and the last tenth.
    column->addWidget(fadedCardRow(m_scroll, theme.scaffoldBackground, 0, this, { { 0.05, 0.1 } }));
    // The theme may shorten this to zero; showEvent then jumps to the target instead of animating.
    m_scrollAnimation.setDuration(ThemeContext::motion(theme).apply(kScrollDuration));
    m_scrollTick = m_scrollAnimation.addListener([this] {
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        const double t = Curves::easeOutCubic.transform(m_scrollAnimation.value());
        // Worked out again on each tick, so a range that changes during the run still ends on a
        // valid offset. From 300 to a target of 1000, an eased t of 0.5 gives 650.
        const int target = std::clamp(scrollTarget(), 0, bar->maximum());
        bar->setValue(int(std::lround(m_scrollFrom + (target - m_scrollFrom) * t)));
    });
}

ComingUpRow::~ComingUpRow() = default;

double ComingUpRow::textRatioOf(const QWidget* context)
{
    // How far 14 px text grows under the current text scale: a scaled size of 18.2 gives 1.3, and
    // unscaled text gives 1.
    return TextScaler::scale(context, 14) / 14;
}

int ComingUpRow::rowHeightOf(const QWidget* context)
{
    // 112 px at a ratio of 1; at 1.3 it is 145.6, rounded to 146.
    return int(std::lround(112 * textRatioOf(context)));
}

int ComingUpRow::titleBoxOf(const QWidget* context)
{
    // Room for two lines of 14 px text at a line height of 1.3: 36.4, rounded to 36, at a ratio of
    // 1, and 47 at a ratio of 1.3.
    return int(std::lround(textRatioOf(context) * 14 * 1.3 * 2));
}

// Picks the card to scroll to: the first session on the selected day, else the first one that
// starts after `now`, else 0. A selected day without sessions falls through to the second rule.
// First means first in list order, so the result is the nearest session only if the list is sorted
// by start.
int ComingUpRow::focusIndex(const std::vector<ScheduledSession>& sessions, const DateTime& now,
    const std::optional<DateTime>& selectedDay)
{
    if (selectedDay) {
        for (size_t i = 0; i < sessions.size(); ++i) {
            if (sameDay(sessions[i].start, *selectedDay))
                return int(i);
        }
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i].start.isAfter(now))
            return int(i);
    }
    return 0;
}

QString ComingUpRow::labelText() const
{
    return m_label ? m_label->text() : QString();
}

int ComingUpRow::scrollOffset() const
{
    return m_scroll ? m_scroll->horizontalScrollBar()->value() : 0;
}

int ComingUpRow::scrollTarget() const
{
    // Card i starts at 4 + i * (kCardWidth + kGap) in the row, so this offset leaves it 4 px in
    // from the left edge, as the first card stands at rest. The value can exceed the bar's range,
    // so callers clamp it.
    return focusIndex(m_sessions, m_now, m_selectedDay) * (kCardWidth + kGap);
}

bool ComingUpRow::isScrolling() const
{
    return m_scrollAnimation.isAnimating();
}

void ComingUpRow::scrollFrom(int offset)
{
    // Only stores the offset. It has an effect if called before the first show, since showEvent
    // reads it once.
    m_from = offset;
}

void ComingUpRow::showEvent(QShowEvent*)
{
    // Runs on the first show only, so a row that is hidden and shown again keeps the place the
    // user scrolled to.
    if (!m_scroll || m_shown)
        return;
    m_shown = true;
    if (QLayout* own = layout())
        own->activate();
    // The row must have its full width before the bar is read: with a maximum still at 0 the clamp
    // below would pin the target to the start.
    if (QWidget* row = m_scroll->widget())
        row->adjustSize();
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int target = std::clamp(scrollTarget(), 0, bar->maximum());
    if (!m_from || m_scrollAnimation.duration().count() == 0) {
        bar->setValue(target);
        return;
    }
    // A row that replaced one scrolled elsewhere runs on from where that one stood.
    m_scrollFrom = std::clamp(*m_from, 0, bar->maximum());
    // Set before the animation starts, so the row does not show its beginning for a moment before
    // the first tick.
    bar->setValue(m_scrollFrom);
    m_scrollAnimation.forward(0.0);
}

} // namespace velmora
