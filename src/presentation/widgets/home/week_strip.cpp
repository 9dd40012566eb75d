#include "presentation/widgets/home/week_strip.h"

#include "domain/home/coach_home_focus.h"
#include "domain/home/home_texts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/home/home_style.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

using namespace card_style;

namespace {

constexpr char32_t chevronGlyph = 0xE5CC;

QDate localDate(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

DateTime startOf(const QDate& date)
{
    return DateTime::fromMillisecondsSinceEpoch(date.startOfDay().toMSecsSinceEpoch());
}

// One day of the week: its narrow name, its number and the marks of its sessions.
class DayChip : public QWidget {
public:
    DayChip(const DateTime& day, std::vector<PlanSource> sources, bool today, bool selected,
        std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_day(localDate(day))
        , m_sources(std::move(sources))
        , m_today(today)
        , m_selected(selected)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(64);
        const QString date = QLocale().toString(m_day, QStringLiteral("ddd, MMM d"));
        setAccessibleName(today ? homeText("training.today") + QStringLiteral(", ") + date : date);
        setObjectName(selected ? QStringLiteral("day-chip-selected") : QStringLiteral("day-chip"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, m_selected ? 0 : -1);
        const double bottom = m_selected ? 0 : 12;
        QPainterPath shape;
        shape.moveTo(box.left(), box.top() + 12);
        shape.arcTo(QRectF(box.left(), box.top(), 24, 24), 180, -90);
        shape.lineTo(box.right() - 12, box.top());
        shape.arcTo(QRectF(box.right() - 24, box.top(), 24, 24), 90, -90);
        shape.lineTo(box.right(), box.bottom() - bottom);
        if (bottom > 0)
            shape.arcTo(QRectF(box.right() - 24, box.bottom() - 24, 24, 24), 0, -90);
        shape.lineTo(box.left() + bottom, box.bottom());
        if (bottom > 0)
            shape.arcTo(QRectF(box.left(), box.bottom() - 24, 24, 24), 270, -90);
        shape.closeSubpath();
        const QColor fill = m_selected ? theme.accent()
            : m_sources.empty()        ? QColor(Qt::transparent)
                                       : theme.scheme.surfaceContainerHighest;
        painter.fillPath(shape, fill);
        if (m_today) {
            painter.setPen(QPen(theme.scheme.onSurface, 2));
            painter.drawPath(shape);
        }
        const QColor number = m_selected ? theme.scheme.onPrimary : theme.scheme.onSurface;
        const QColor letter
            = m_selected ? faded(theme.scheme.onPrimary, 0.8) : theme.scheme.onSurfaceVariant;
        QFont small = theme.texts.labelSmall.font();
        painter.setFont(small);
        painter.setPen(letter);
        const QString narrow
            = QLocale().dayName(m_day.dayOfWeek(), QLocale::NarrowFormat).toUpper();
        painter.drawText(QRectF(0, 8, width(), 16), Qt::AlignCenter, narrow);
        QFont big = theme.texts.titleMedium.font();
        big.setWeight(m_today ? QFont::ExtraBold : QFont::DemiBold);
        painter.setFont(big);
        painter.setPen(number);
        painter.drawText(QRectF(0, 24, width(), 22), Qt::AlignCenter, QString::number(m_day.day()));
        // One mark per source, team first, 1 px apart.
        double total = 0;
        for (const PlanSource source : m_sources)
            total += PlanSourceMark::shapeRect(source, 5).width() + (total > 0 ? 1 : 0);
        double x = (width() - total) / 2;
        for (const PlanSource source : m_sources) {
            const QRectF mark = PlanSourceMark::shapeRect(source, 5).translated(x, 50);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_selected ? number : PlanSourceMark::colorFor(source, {}, 1.0));
            painter.drawRoundedRect(mark, 2.5, 2.5);
            x += mark.width() + 1;
        }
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
    QDate m_day;
    std::vector<PlanSource> m_sources;
    bool m_today;
    bool m_selected;
    std::function<void()> m_onTap;
    bool m_pressed = false;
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

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, m_width));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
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
    bool m_pressed = false;
};

QPushButton* smallLink(QWidget* parent, const QString& key, const QString& label)
{
    QPushButton* link = keyedButton(parent, key, label);
    link->setStyleSheet(textButtonSheet(currentTheme().accent()));
    return link;
}

bool sameDay(const DateTime& a, const DateTime& b)
{
    return localDate(a) == localDate(b);
}

} // namespace

WeekStrip::WeekStrip(PlannerWeek week, std::vector<ScheduledSession> sessions, DateTime now,
    std::optional<DateTime> selectedDay, Actions actions, QWidget* parent, QWidget* monthSection)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coach-week-strip"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    auto* labels = new QHBoxLayout;
    QLabel* label = plainLabel(this, QStringLiteral("week-label"), false);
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
    QObject::connect(planner, &QPushButton::clicked, this, [open = actions.openPlanner] {
        if (open)
            open();
    });
    labels->addWidget(planner);
    if (actions.toggleMonth) {
        QPushButton* month = smallLink(this, QStringLiteral("week-calendar"),
            homeText(monthSection ? "home.coach.calendarLinkWeek" : "home.coach.calendarLink"));
        QObject::connect(month, &QPushButton::clicked, this, [toggle = actions.toggleMonth] {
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

    auto* days = new QHBoxLayout;
    days->setSpacing(4);
    const QDate first = localDate(week.start);
    for (int i = 0; i < 7; ++i) {
        const DateTime day = startOf(first.addDays(i));
        bool team = false;
        bool personal = false;
        for (const ScheduledSession& s : sessions) {
            if (dayKey(s.startsAt) == dayKey(day))
                (s.source == PlanSource::team ? team : personal) = true;
        }
        std::vector<PlanSource> sources;
        if (team)
            sources.push_back(PlanSource::team);
        if (personal)
            sources.push_back(PlanSource::personal);
        const bool selected = selectedDay && sameDay(*selectedDay, day);
        auto* chip = new DayChip(
            day, std::move(sources), sameDay(day, now), selected,
            [select = actions.selectDay, day] {
                if (select)
                    select(day);
            },
            this);
        days->addWidget(chip, 1);
        m_chips.push_back(chip);
    }
    column->addLayout(days);

    if (selectedDay) {
        const DateTime day = *selectedDay;
        auto* callout = new TapCard(
            [add = actions.newSessionOn, day] {
                if (add)
                    add(day);
            },
            theme.baseSurface, theme.scheme.outlineVariant, 1, this);
        callout->setObjectName(QStringLiteral("day-callout"));
        auto* row = new QHBoxLayout(callout);
        row->setContentsMargins(12, 10, 12, 10);
        auto* add = new IconLabel(ShellIcons::add, 18, callout);
        add->setColor(theme.accent());
        row->addWidget(add);
        m_footer = plainLabel(callout, QStringLiteral("day-callout-text"));
        m_footer->setText(homeText("home.coach.addOnDay",
            { { "day", QLocale().dayName(localDate(day).dayOfWeek(), QLocale::LongFormat) } }));
        row->addWidget(m_footer, 1);
        auto* chevron = new IconLabel(chevronGlyph, 18, callout);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        row->addWidget(chevron);
        callout->setAccessibleName(m_footer->text());
        for (QWidget* child : callout->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(callout);
    } else {
        m_footer = plainLabel(this, QStringLiteral("week-count"), false);
        m_footer->setText(countLine(sessions));
        m_footer->setFont(theme.texts.bodySmall.font());
        m_footer->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
        column->addWidget(m_footer);
    }
}

QString WeekStrip::countLine(const std::vector<ScheduledSession>& sessions)
{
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
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QString WeekStrip::footerText() const
{
    return m_footer ? m_footer->text() : QString();
}

void WeekStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(faded(currentTheme().scheme.outlineVariant, 0.7), 1));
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
    if (m_sessions.empty()) {
        setFixedHeight(0);
        return;
    }
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_label = plainLabel(this, QStringLiteral("coming-up-label"), false);
    m_label->setText(m_selectedDay
            ? QLocale().toString(localDate(*m_selectedDay), QStringLiteral("ddd, MMM d")).toUpper()
            : homeText("home.coach.comingUp"));
    QFont labelFont = theme.texts.labelSmall.font();
    labelFont.setWeight(QFont::Bold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    m_label->setFont(labelFont);
    column->addWidget(m_label);

    m_scroll = cardRowScrollArea(112);
    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(4, 0, 4, 0);
    cards->setSpacing(kGap);
    for (const ScheduledSession& session : m_sessions) {
        const bool onDay = m_selectedDay && sameDay(session.startsAt, *m_selectedDay);
        auto* card = new TapCard(
            [open, session] {
                if (open)
                    open(session);
            },
            onDay ? accentContainer() : theme.baseSurface,
            onDay ? theme.accent() : theme.scheme.outlineVariant, onDay ? 1.5 : 1, row);
        card->setObjectName(QStringLiteral("coming-up-card"));
        card->setAccessibleName(session.name);
        card->setFixedSize(kCardWidth, 108);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(new PlanSourceMark(session.source, 5, {}, 1.0, card), 0, Qt::AlignVCenter);
        const QDateTime start
            = QDateTime::fromMSecsSinceEpoch(session.startsAt.millisecondsSinceEpoch());
        QLabel* when = plainLabel(card, QStringLiteral("coming-up-when"), false);
        when->setText(QLocale().dayName(start.date().dayOfWeek(), QLocale::ShortFormat).toUpper()
            + u' ' + start.time().toString(QStringLiteral("HH:mm")));
        when->setFont(labelFont);
        top->addWidget(when, 1);
        if (session.draft) {
            QLabel* draft = plainLabel(card, QStringLiteral("coming-up-draft"), false);
            draft->setText(homeText("home.coach.chipDraft"));
            draft->setFont(labelFont);
            draft->setStyleSheet(QStringLiteral("color: %1;").arg(theme.accent().name()));
            top->addWidget(draft);
        }
        inner->addLayout(top);
        QLabel* name = plainLabel(card, QStringLiteral("coming-up-name"));
        QFont nameFont = theme.texts.bodyMedium.font();
        nameFont.setPixelSize(14);
        nameFont.setWeight(QFont::DemiBold);
        name->setFont(nameFont);
        name->setText(session.name);
        name->setFixedHeight(int(14 * 1.3 * 2) + 2);
        inner->addWidget(name);
        QLabel* items = plainLabel(card, QStringLiteral("coming-up-items"), false);
        items->setText(homeText("training.nStrategies", { { "n", session.items } }));
        items->setFont(theme.texts.bodySmall.font());
        items->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
        inner->addWidget(items);
        for (QWidget* child : card->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        cards->addWidget(card);
    }
    cards->addStretch(1);
    m_scroll->setWidget(row);
    column->addWidget(m_scroll);
}

int ComingUpRow::focusIndex(const std::vector<ScheduledSession>& sessions, const DateTime& now,
    const std::optional<DateTime>& selectedDay)
{
    if (selectedDay) {
        for (size_t i = 0; i < sessions.size(); ++i) {
            if (sameDay(sessions[i].startsAt, *selectedDay))
                return int(i);
        }
    }
    for (size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i].startsAt.isAfter(now))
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

void ComingUpRow::showEvent(QShowEvent*)
{
    if (!m_scroll)
        return;
    const int target = focusIndex(m_sessions, m_now, m_selectedDay) * (kCardWidth + kGap);
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    bar->setValue(std::clamp(target, 0, bar->maximum()));
}

} // namespace velmora
