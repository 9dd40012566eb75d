/*
 * Draws a month calendar of training plans with the selected day's plans listed below it. The
 * calendar owns the shown month, the selected day and the slide direction; the grid only paints a
 * snapshot of cells handed to it and turns mouse input into a day tap or a swipe. Each such input
 * changes that state first, then refreshes the grid, then the detail list, and last tells the
 * owner of the new selection. New entries take the same refresh path but report nothing. The
 * header, the chips and the small helpers serve only the layout and the colours.
 */
#include "presentation/widgets/planner/plan_calendar.h"

#include "i18n/date_skeleton.h"
#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/planner/planner_parts.h"

#include "core/animation/curves.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace velmora {

namespace {

constexpr int kCalendarMaxWidth = 480;
// A drag shorter than this is a tap.
constexpr double kTapSlop = 10.0;

// The day is taken in the local time zone, so one instant can fall on different days on different
// machines. Entries, today and the initial day all pass through here, which keeps their comparison
// consistent.
QDate calendarDate(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

// The inverse of calendarDate for whole days. It asks for the start of the day rather than for
// 00:00, since a clock change can skip midnight in some zones.
DateTime calendarDayStart(const QDate& date)
{
    return DateTime::fromMillisecondsSinceEpoch(date.startOfDay().toMSecsSinceEpoch());
}

QColor calendarFaded(QColor colour, double opacity)
{
    // Multiplies the alpha already there instead of replacing it: a colour at 0.5 faded by 0.5
    // ends at 0.25.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QToolButton* calendarGlyphButton(char32_t glyph, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setFont(iconFont(20));
    button->setText(QString::fromUcs4(&glyph, 1));
    button->setToolTip(name);
    // The button's text is only an icon font's code point, so a screen reader needs the name given
    // apart.
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* plainText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A label otherwise guesses whether its text is rich text; a plan title holding markup has to
    // show as it was typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The calendar's header: the leading group at the start and the month navigation at the end of
// one line, or the navigation on a second line, 4 px below, when both do not fit side by side.
class CalendarHeader final : public QWidget {
public:
    // The header has no layout of its own: it takes both groups as children and sets their
    // geometry in place(), so their size hints are the single source of its wrapping and its
    // height.
    CalendarHeader(QWidget* leading, QWidget* navigation, QWidget* parent)
        : QWidget(parent)
        , m_leading(leading)
        , m_navigation(navigation)
    {
        leading->setParent(this);
        navigation->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override
    {
        const QSize a = m_leading->sizeHint(), b = m_navigation->sizeHint();
        return { a.width() + kGap + b.width(), std::max(a.height(), b.height()) };
    }
    QSize minimumSizeHint() const override
    {
        // Width 0 never fits one line, as the gap alone is 4, so the minimum height is the height
        // of two lines.
        return { std::max(m_leading->minimumSizeHint().width(), m_navigation->sizeHint().width()),
            heightForWidth(0) };
    }
    bool hasHeightForWidth() const override { return true; }
    // Must choose between one line and two exactly as place() does, or the layout reserves the
    // wrong height. With groups 24 and 32 high, one line takes 32 and two lines take 24 + 4 + 32 =
    // 60.
    int heightForWidth(int width) const override
    {
        const QSize a = m_leading->sizeHint(), b = m_navigation->sizeHint();
        if (oneLine(width))
            return std::max(a.height(), b.height());
        return a.height() + kLineGap + b.height();
    }
    bool wraps() const { return !oneLine(width()); }

protected:
    bool event(QEvent* event) override
    {
        // A new month's name changes the navigation's width.
        if (event->type() == QEvent::LayoutRequest) {
            // The parent layout has to ask for the height again, as the wrapping may have changed.
            // The groups are also placed here, because no resize event comes when the header's own
            // size stays the same.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        const QSize a = m_leading->sizeHint(), b = m_navigation->sizeHint();
        if (oneLine(width())) {
            const int line = std::max(a.height(), b.height());
            // The leading group gets all the width the navigation leaves, which keeps the
            // navigation at the far end. The lower group is centred in the line: 24 in a line of
            // 32 starts at 4.
            m_leading->setGeometry(
                0, (line - a.height()) / 2, width() - b.width() - kGap, a.height());
            m_navigation->setGeometry(
                width() - b.width(), (line - b.height()) / 2, b.width(), b.height());
            return;
        }
        m_leading->setGeometry(0, 0, width(), a.height());
        // On a line of its own the navigation starts at the left and is cut to the header's width
        // when it is wider.
        m_navigation->setGeometry(
            0, a.height() + kLineGap, std::min(b.width(), width()), b.height());
    }
    static constexpr int kGap = 4;
    static constexpr int kLineGap = 4;
    bool oneLine(int width) const
    {
        // An exact fit counts as one line: groups 120 and 180 wide need 304, so 304 stays on one
        // line and 303 wraps.
        return m_leading->sizeHint().width() + kGap + m_navigation->sizeHint().width() <= width;
    }
    QWidget* m_leading;
    QWidget* m_navigation;
};

// A row of the selected day's list: a plain tap card.
PlanTapCard* dayTapRow(const QString& name, std::function<void()> onTap, QWidget* parent)
{
    return new PlanTapCard(name, std::move(onTap), parent, PlanTapCard::Look::plain);
}

} // namespace

PlanChip::PlanChip(const QString& text, const ContainerColours& colours, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel { %1 border-radius: 4px;"
                                 " padding: 2px 6px; font-size: 11px; font-weight: 600; }")
                      .arg(Tones::containerRules(colours)));
    // The chip never grows past its text, so spare width in a row goes to the texts beside it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The colours are derived from the ground, so a chip has to be given the ground it really stands
// on.
ContainerColours PlanChip::plainOn(const QColor& ground)
{
    return Tones::containerOn(currentTheme().scheme.onSurfaceVariant, ground);
}

// Only a match stands out, and only when the theme carries semantic colours; without them a match
// gets the same plain chip as the other types.
PlanChip* planCalendarTypeBadge(TrainingPlanType type, const QColor& ground, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    // The warning's container as every chip's: derived from the colour and its real ground.
    if (type == TrainingPlanType::match && theme.semantic)
        return new PlanChip(
            planTypeName(type), Tones::containerOn(theme.semantic->warning, ground), parent);
    return new PlanChip(planTypeName(type), PlanChip::plainOn(ground), parent);
}

// Builds the fixed parts once; the month's name, the cells and the detail's rows are filled by
// showMonth and showDetail, which need the widgets made here and so run last.
PlanCalendar::PlanCalendar(Settings settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("plan-calendar"));
    const AppTheme& theme = currentTheme();
    // Without an initial day, today is used, so a day is selected and its detail is open from the
    // start.
    const QDate start = calendarDate(m_settings.initialDay.value_or(m_settings.today));
    // The month is kept as its first day. Stepping by months then never meets a missing day such
    // as the 31st, and months can be compared as plain dates.
    m_month = QDate(start.year(), start.month(), 1);
    m_selected = start;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QFrame(this);
    body->setObjectName(QStringLiteral("plan-calendar-body"));
    body->setMaximumWidth(kCalendarMaxWidth);
    if (m_settings.asCard) {
        // The rule names the body by its object name so that the border and background do not
        // spread to frames inside it, such as the detail's divider.
        body->setStyleSheet(
            QStringLiteral("#plan-calendar-body { background: %1; border: 1px solid %2;"
                           " border-radius: 12px; }")
                .arg(theme.scheme.surfaceContainer.name(), theme.scheme.outlineVariant.name()));
    }
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);

    // The leading group (icon, title, add button), then the month navigation at the end.
    auto* leading = new QWidget(body);
    auto* lead = new QHBoxLayout(leading);
    lead->setContentsMargins(0, 0, 0, 0);
    lead->setSpacing(4);
    if (m_settings.showTitle) {
        auto* icon = new IconLabel(ShellIcons::calendarToday, 20, leading);
        lead->addWidget(icon);
        auto* title = new ElidedTitle(m_settings.title, leading);
        title->setObjectName(QStringLiteral("plan-calendar-title"));
        title->setFont(theme.texts.titleMedium.font());
        lead->addWidget(title, 1);
    }
    if (m_settings.onAddPlan) {
        auto* add = calendarGlyphButton(ShellIcons::add, plannerText("training.newPlan"), leading);
        // The header's button asks for a plan without a day, unlike the row under the selected
        // day, which passes that day's start. The callback runs from a local copy, which lives on
        // even if the call ends up destroying the calendar.
        QObject::connect(add, &QToolButton::clicked, this, [this] {
            const auto run = m_settings.onAddPlan;
            run(std::nullopt);
        });
        lead->addWidget(add);
    }
    // With a title, the title takes the spare width; without one, this stretch keeps the add
    // button at the start.
    if (!m_settings.showTitle)
        lead->addStretch(1);
    auto* navigation = new QWidget(body);
    navigation->setObjectName(QStringLiteral("plan-calendar-navigation"));
    auto* nav = new QHBoxLayout(navigation);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);
    auto* back
        = calendarGlyphButton(ShellIcons::chevronLeft, plannerText("general.previous"), navigation);
    QObject::connect(back, &QToolButton::clicked, this, [this] { changeMonth(-1); });
    nav->addWidget(back);
    m_monthLabel = plainText({}, navigation);
    QFont semi = theme.texts.titleSmall.font();
    semi.setWeight(QFont::DemiBold);
    m_monthLabel->setFont(semi);
    nav->addWidget(m_monthLabel);
    auto* forward
        = calendarGlyphButton(ShellIcons::chevronRight, plannerText("general.next"), navigation);
    QObject::connect(forward, &QToolButton::clicked, this, [this] { changeMonth(1); });
    nav->addWidget(forward);
    column->addWidget(new CalendarHeader(leading, navigation, body));
    column->addSpacing(8);

    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(0);
    QFont small = theme.texts.labelSmall.font();
    small.setWeight(QFont::DemiBold);
    for (const QString& name : weekdayTexts()) {
        auto* label = plainText(name, body);
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        label->setFont(small);
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        weekdays->addWidget(label, 1);
    }
    column->addLayout(weekdays);
    column->addSpacing(4);

    m_grid = new PlanCalendarGrid(this, body);
    column->addWidget(m_grid);

    // The selected day's detail opens and closes by its height.
    m_detailClip = new QWidget(body);
    m_detailClip->setObjectName(QStringLiteral("plan-calendar-detail"));
    auto* clipLayout = new QVBoxLayout(m_detailClip);
    clipLayout->setContentsMargins(0, 0, 0, 0);
    clipLayout->setAlignment(Qt::AlignTop);
    m_detail = new QWidget(m_detailClip);
    m_detailRows = new QVBoxLayout(m_detail);
    m_detailRows->setContentsMargins(0, 4, 0, 4);
    m_detailRows->setSpacing(6);
    clipLayout->addWidget(m_detail);
    column->addWidget(m_detailClip);
    // Room the calendar is given beyond its own height stays below it, never between its rows.
    column->addStretch(1);
    // The clip's height follows the eased value times the height the rows ask for: at an eased
    // 0.5, rows 120 high show 60. The hint is read at each tick, so rows rebuilt during the
    // animation are followed.
    m_revealTick = m_reveal.addListener([this] {
        const double t = Curves::easeInOut.transform(m_reveal.value());
        m_detailClip->setFixedHeight(int(std::round(t * m_detail->sizeHint().height())));
    });
    // The rows are hidden only once the closing has ended; hidden earlier, they would vanish
    // before the clip has shrunk over them.
    m_revealStatus = m_reveal.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::dismissed)
            m_detail->hide();
    });
    // A day is already selected, so the detail starts at its open end instead of sliding open on
    // first sight.
    m_reveal.setValue(1.0);
    showMonth();
    showDetail();
}

PlanCalendar::~PlanCalendar() = default;

// Returns 42 days, six whole weeks from a Monday, so the grid keeps its size from month to month.
// A month beginning on a Monday steps back 0 days; one beginning on a Sunday steps back 6, and if
// it has 30 days the grid ends on the 6th of the next month.
std::vector<QDate> PlanCalendar::gridDays(const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    std::vector<QDate> days;
    days.reserve(42);
    for (QDate day = first.addDays(-(first.dayOfWeek() - 1)); days.size() < 42;
         day = day.addDays(1))
        days.push_back(day);
    return days;
}

// Gives a mark for each distinct pair of source and type, in the entries' order and three at most.
// Two personal entries of different types give two personal marks; a second entry with the same
// source and type adds none.
std::vector<PlanSource> PlanCalendar::marksOf(const std::vector<PlanCalendarEntry>& day)
{
    std::vector<std::pair<PlanSource, TrainingPlanType>> pairs;
    for (const PlanCalendarEntry& entry : day) {
        const std::pair pair { entry.source, entry.type };
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
        if (pairs.size() == 3)
            break;
    }
    std::vector<PlanSource> marks;
    for (const auto& pair : pairs)
        marks.push_back(pair.first);
    return marks;
}

// The shown month and the selected day stay as they are, so nothing slides and onDaySelected is
// not called.
void PlanCalendar::setEntries(std::vector<PlanCalendarEntry> entries)
{
    m_settings.entries = std::move(entries);
    showMonth();
    showDetail();
}

QString PlanCalendar::monthText() const
{
    return i18n::formatDateSkeleton(calendarDayStart(m_month), u"yMMMM");
}

// The headings run from Monday because gridDays starts its weeks there; changing one without the
// other would put the wrong heading over each column.
QStringList PlanCalendar::weekdayTexts() const
{
    // 1 to 7 January 2024 run from Monday to Sunday.
    QStringList names;
    for (int day = 1; day <= 7; ++day)
        names << i18n::formatDateSkeleton(calendarDayStart(QDate(2024, 1, day)), u"EEEEE");
    return names;
}

// Keeps the order of the entries as they were given. It converts every entry's date on each call,
// which suits one day's list; showMonth groups the entries instead of calling this for 42 cells.
std::vector<PlanCalendarEntry> PlanCalendar::entriesOn(const QDate& day) const
{
    std::vector<PlanCalendarEntry> out;
    for (const PlanCalendarEntry& entry : m_settings.entries) {
        if (calendarDate(entry.date) == day)
            out.push_back(entry);
    }
    return out;
}

std::vector<PlanCalendarEntry> PlanCalendar::selectedEntries() const
{
    return m_selected ? entriesOn(*m_selected) : std::vector<PlanCalendarEntry> {};
}

// Hands the grid a fresh set of cells, needed after any change of month, selection or entries. The
// direction matters to the grid only when the month differs from the one it shows.
void PlanCalendar::showMonth()
{
    m_monthLabel->setText(monthText());
    // Each entry's local day once: a local conversion per cell and entry read the time zone
    // files again each time.
    std::map<QDate, std::vector<PlanCalendarEntry>> byDay;
    for (const PlanCalendarEntry& entry : m_settings.entries)
        byDay[calendarDate(entry.date)].push_back(entry);
    m_grid->show(PlanCalendarGrid::cellsOf(m_month, calendarDate(m_settings.today), m_selected,
                     [&byDay](const QDate& day) {
                         // The grouped days are captured by reference, which holds because cellsOf
                         // calls this while it runs and does not keep it. A day without entries
                         // gets no marks.
                         const auto found = byDay.find(day);
                         return marksOf(found == byDay.end() ? std::vector<PlanCalendarEntry> {}
                                                             : found->second);
                     }),
        m_month, m_direction);
}

// Rebuilds the list for the selected day, or starts closing it when no day is selected. The steps
// depend on their order: old rows out, new rows in and shown, and only then the height measured.
void PlanCalendar::showDetail()
{
    const AppTheme& theme = currentTheme();
    // The accent of the links, readable on the card or the page they stand on.
    const QColor ground
        = m_settings.asCard ? theme.scheme.surfaceContainer : theme.scaffoldBackground;
    const QColor link = SchemeAccentX::accentOn(theme.scheme, ground);
    if (!m_selected) {
        // The rows of the day just deselected are left in place, so the closing animation has
        // something to cover; the status listener hides them at its end.
        if (m_detail->isVisible() && !m_reveal.isDismissed())
            m_reveal.reverse();
        return;
    }
    // The old rows go at once: left visible until their deletion they would overlap the new.
    const QList<QWidget*> old = m_detail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* widget : old) {
        widget->hide();
        widget->deleteLater();
    }
    // Deleting a layout item does not delete the widget it places; the widgets are already queued
    // for deletion above. The nested date row is a layout and goes with its item.
    while (QLayoutItem* item = m_detailRows->takeAt(0))
        delete item;
    auto* divider = new QFrame(m_detail);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    m_detailRows->addWidget(divider);
    auto* dateRow = new QHBoxLayout;
    auto* date
        = plainText(i18n::formatDateSkeleton(calendarDayStart(*m_selected), u"yMMMEd"), m_detail);
    date->setFont(theme.texts.titleSmall.font());
    dateRow->addWidget(date, 1);
    if (m_settings.onViewAll) {
        auto* all = new QPushButton(plannerText("training.viewAll"), m_detail);
        all->setProperty("buttonKind", QStringLiteral("text"));
        all->setStyleSheet(QStringLiteral("color: %1;").arg(link.name()));
        all->setCursor(Qt::PointingHandCursor);
        QObject::connect(all, &QPushButton::clicked, this, [this] {
            const auto run = m_settings.onViewAll;
            run();
        });
        dateRow->addWidget(all);
    }
    m_detailRows->addLayout(dateRow);
    const std::vector<PlanCalendarEntry> day = entriesOn(*m_selected);
    for (const PlanCalendarEntry& entry : day) {
        // The row's callback outlives this local list of entries, so it holds its own copy of the
        // id.
        const QString id = entry.id;
        auto* row = dayTapRow(
            entry.title,
            [this, id] {
                const auto run = m_settings.onEntryTap;
                // Entry rows are built even without a callback; a tap then does nothing.
                if (run)
                    run(id);
            },
            m_detail);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->addWidget(planCalendarTypeBadge(entry.type, ground, row), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = plainText(entry.title, row);
        title->setFont(theme.texts.bodyMedium.font());
        texts->addWidget(title);
        auto* subtitle = plainText(entry.subtitle, row);
        subtitle->setFont(theme.texts.bodySmall.font());
        subtitle->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        // One chip at most: a personal draft shows as a draft, not as private.
        if (entry.isDraft)
            line->addWidget(
                new PlanChip(plannerText("training.draft"), PlanChip::plainOn(ground), row));
        else if (entry.source == PlanSource::personal)
            line->addWidget(
                new PlanChip(plannerText("training.private"), PlanChip::plainOn(ground), row));
        auto* chevron = new IconLabel(ShellIcons::chevronRight, 18, row);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        line->addWidget(chevron);
        m_detailRows->addWidget(row);
    }
    if (day.empty()) {
        auto* none = plainText(plannerText("training.noPlansOnDay"), m_detail);
        none->setFont(theme.texts.bodySmall.font());
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        m_detailRows->addWidget(none);
    }
    if (m_settings.onAddPlan) {
        // The day is copied so that the row keeps the one it was built for. m_selected may already
        // be empty while the detail is closing with the row still in view.
        const QDate selected = *m_selected;
        auto* add = dayTapRow(
            plannerText("training.newPlan"),
            [this, selected] {
                const auto run = m_settings.onAddPlan;
                run(calendarDayStart(selected));
            },
            m_detail);
        auto* line = new QHBoxLayout(add);
        line->setContentsMargins(0, 4, 0, 4);
        auto* icon = new IconLabel(ShellIcons::add, 18, add);
        icon->setColor(link);
        line->addWidget(icon);
        auto* label = plainText(plannerText("training.newPlan"), add);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(link.name()));
        line->addWidget(label, 1);
        m_detailRows->addWidget(add);
    }
    // A child added to a shown widget stays hidden until the layout's queued show: the rows
    // would be missing now, and the detail's height below measured without them.
    for (QWidget* widget : m_detail->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Rows awaiting deletion are still children here, so they are told apart by the list taken
        // before the rebuild and stay hidden.
        if (!old.contains(widget))
            widget->show();
    }
    // Drops the layout's cached sizes, so the height read next is that of the new rows.
    m_detailRows->invalidate();
    m_detail->show();
    // An open detail takes the new day's height at once; otherwise the opening animation runs and
    // the tick listener sets the height.
    if (m_reveal.isCompleted()) {
        m_detailClip->setFixedHeight(m_detail->sizeHint().height());
    } else {
        m_reveal.forward();
    }
}

// An empty value reports that the selection was cleared. Callers run this last, when the month,
// the grid and the detail already agree with the new selection.
void PlanCalendar::tellSelection()
{
    if (m_settings.onDaySelected) {
        const auto run = m_settings.onDaySelected;
        run(m_selected ? std::optional<DateTime>(calendarDayStart(*m_selected)) : std::nullopt);
    }
}

// Tapping the selected day clears it. A day of a neighbouring month turns to that month and is
// selected there, even if it was selected before. The argument refers into the grid's cells, which
// showMonth replaces, so it must not be read after that call.
void PlanCalendar::tapDay(const QDate& day)
{
    const bool inMonth = day.year() == m_month.year() && day.month() == m_month.month();
    if (inMonth) {
        if (m_selected == day)
            m_selected.reset();
        else
            m_selected = day;
    } else {
        // The shown month is stored as its first day, so a later day here lies in the next month
        // and an earlier one in the previous month.
        m_direction = day > m_month ? 1 : -1;
        m_month = QDate(day.year(), day.month(), 1);
        m_selected = day;
    }
    showMonth();
    showDetail();
    tellSelection();
}

// Turning the month clears the selection, so the detail closes and the owner is told that no day
// is selected.
void PlanCalendar::changeMonth(int step)
{
    m_direction = step > 0 ? 1 : -1;
    m_month = m_month.addMonths(step);
    m_selected.reset();
    showMonth();
    showDetail();
    tellSelection();
}

// A drag to the right has a positive speed and brings the previous month, as if pulling it in from
// the left. A speed of exactly kSwipeSpeed turns nothing.
void PlanCalendar::swipe(double velocity)
{
    if (velocity > kSwipeSpeed)
        changeMonth(-1);
    else if (velocity < -kSwipeSpeed)
        changeMonth(1);
}

PlanCalendarGrid::PlanCalendarGrid(PlanCalendar* calendar, QWidget* parent)
    : QWidget(parent)
    , m_calendar(calendar)
{
    setObjectName(QStringLiteral("plan-calendar-grid"));
    setCursor(Qt::PointingHandCursor);
    // The height follows the width (see resizeEvent): a layout that does not ask each width's
    // height would otherwise keep the height of another width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The slide starts as finished, so the first month is painted in place and at full strength.
    m_fade.setValue(1.0);
    m_fadeTick = m_fade.addListener([this] { update(); });
    installPaintedParts();
}

QString PlanCalendarGrid::paintedPartName(int index) const
{
    if (index < 0 || index >= int(m_cells.size()))
        return {};
    return QLocale().toString(m_cells[size_t(index)].day, QStringLiteral("ddd, MMM d"));
}

// Builds the cells from its arguments alone and asks for the marks once per day. Today itself does
// not count as past.
std::vector<PlanCalendarGrid::Cell> PlanCalendarGrid::cellsOf(const QDate& month,
    const QDate& today, const std::optional<QDate>& selected,
    const std::function<std::vector<PlanSource>(const QDate&)>& marks)
{
    std::vector<Cell> cells;
    for (const QDate& day : PlanCalendar::gridDays(month)) {
        Cell cell;
        cell.day = day;
        cell.inMonth = day.year() == month.year() && day.month() == month.month();
        cell.today = day == today;
        cell.selected = selected && *selected == day;
        cell.past = day < today;
        cell.marks = marks(day);
        cells.push_back(std::move(cell));
    }
    return cells;
}

void PlanCalendarGrid::show(std::vector<Cell> cells, const QDate& month, int direction)
{
    // The first call has no valid month to leave, so it does not slide; a new selection or new
    // entries in the same month replace the cells without a slide either.
    const bool newMonth = m_month.isValid() && month != m_month;
    if (newMonth) {
        // The outgoing cells must be taken before m_cells is overwritten below, as the slide
        // paints both months.
        m_previous = std::move(m_cells);
        m_direction = direction;
        m_fade.forward(0.0);
    }
    m_cells = std::move(cells);
    m_month = month;
    update();
}

int PlanCalendarGrid::heightForWidth(int width) const
{
    // Six rows of cells 1.2 times as wide as they are high: a width of 420 gives cells of 60 by 50
    // and a height of 300.
    return int(std::round(6 * (width / 7.0) / 1.2));
}

void PlanCalendarGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int fitting = heightForWidth(width());
    // Fixing the height brings another resize event; the check ends that round, since the width
    // and thus the height are then unchanged.
    if (minimumHeight() != fitting || maximumHeight() != fitting)
        setFixedHeight(fitting);
}

QSize PlanCalendarGrid::sizeHint() const
{
    // Before the grid has been laid out wide enough, it asks for at least 280, which makes 40 wide
    // cells and a height of 200.
    const int width = std::max(280, this->width());
    return { width, heightForWidth(width) };
}

QRectF PlanCalendarGrid::cellRect(int index) const
{
    const double w = width() / 7.0;
    const double h = height() / 6.0;
    return { (index % 7) * w, (index / 7) * h, w, h };
}

// Paints one month at presence t, where 1 is in place and opaque and 0 is a full width away and
// invisible. A positive direction puts the shift to the right, a negative one to the left.
void PlanCalendarGrid::paintCells(
    QPainter& painter, const std::vector<Cell>& cells, double t, int direction)
{
    const AppTheme& theme = currentTheme();
    painter.save();
    painter.translate((1.0 - t) * width() * direction, 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const QRectF box = cellRect(int(i));
        // Being outside the month outweighs being past: a past day of a neighbouring month gets
        // 0.3, not 0.55.
        const double opacity = (cell.inMonth ? (cell.past ? 0.55 : 1.0) : 0.3) * t;
        // The 34 covers the circle of 28 and 6 below it for the gap and the marks, so both are
        // centred together. In a cell 50 high the circle runs from 8 to 36.
        const QRectF circle(box.center().x() - 14, box.top() + (box.height() - 34) / 2, 28, 28);
        QFont font = theme.texts.bodySmall.font();
        font.setBold(cell.today || cell.selected);
        painter.setFont(font);
        QColor number = calendarFaded(theme.scheme.onSurface, opacity);
        if (cell.selected) {
            painter.setPen(Qt::NoPen);
            const QColor fill = SchemeAccentX::accent(theme.scheme);
            // The selected day fades only with the slide, not with opacity, so a past day stays
            // fully readable when selected.
            painter.setBrush(calendarFaded(fill, t));
            painter.drawEllipse(circle);
            number = calendarFaded(Tones::onColor(fill), t);
        }
        if (cell.today) {
            painter.setPen(QPen(calendarFaded(theme.scheme.onSurface, t), 2));
            painter.setBrush(Qt::NoBrush);
            // The 2 px pen is centred on its path; drawing 1 px further in keeps the ring inside
            // the circle. It comes after the fill, so a selected today shows both.
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        painter.setPen(number);
        painter.drawText(circle, Qt::AlignCenter, QString::number(cell.day.day()));
        // The row of marks is measured first so that it can be centred under the number. Three
        // marks 5 wide with gaps of 1 take 17 and start 8.5 left of the centre.
        double total = 0;
        for (const PlanSource source : cell.marks)
            total += PlanSourceMark::shapeRect(source, 5).width() + (total > 0 ? 1 : 0);
        double x = box.center().x() - total / 2;
        for (const PlanSource source : cell.marks) {
            const QRectF mark
                = PlanSourceMark::shapeRect(source, 5).translated(x, circle.bottom() + 1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(PlanSourceMark::colorFor(source, {}, opacity));
            painter.drawRoundedRect(mark, 2.5, 2.5);
            x += mark.width() + 1;
        }
    }
    painter.restore();
}

void PlanCalendarGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = Curves::easeInOut.transform(m_fade.value());
    // The two months stay exactly one width apart. At an eased 0.25, width 280 and direction 1,
    // the old month stands at -70 with strength 0.75 and the new one at 210 with strength 0.25.
    if (t < 1.0 && !m_previous.empty())
        paintCells(painter, m_previous, 1.0 - t, -m_direction);
    paintCells(painter, m_cells, t, m_direction);
}

void PlanCalendarGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Nothing happens on the press itself; the release compares its place and time with these to
    // tell a tap from a swipe.
    m_pressAt = event->position();
    m_pressTime = event->timestamp();
    event->accept();
}

void PlanCalendarGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF from = *m_pressAt;
    // Cleared before anything is acted on, so a release counts for one press only.
    m_pressAt.reset();
    event->accept();
    const QPointF moved = event->position() - from;
    if (std::abs(moved.x()) < kTapSlop && std::abs(moved.y()) < kTapSlop) {
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            // The rectangle includes its edges, so a point on a shared edge goes to the earlier
            // cell.
            if (cellRect(int(i)).contains(event->position())) {
                m_calendar->tapDay(m_cells[i].day);
                // The tap has replaced m_cells by now, so the loop must not go on.
                return;
            }
        }
        return;
    }
    // A mostly vertical drag does not turn the month; an exact diagonal still counts as
    // horizontal.
    if (std::abs(moved.x()) < std::abs(moved.y()))
        return;
    // The drag's speed over its whole run, from the events' own clocks.
    const double seconds = std::max<quint64>(1, event->timestamp() - m_pressTime) / 1000.0;
    m_calendar->swipe(moved.x() / seconds);
}

} // namespace velmora
