#include "presentation/widgets/team/team_agenda_section.h"

#include "domain/planning/plan_outlines.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/team/team_parts.h"

#include "i18n/app_locale.h"
#include "i18n/date_skeleton.h"
#include "i18n/locale_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The device's local time of `at` in the screen's language, by a locale skeleton.
QString agendaTime(const DateTime& at, QStringView skeleton)
{
    return i18n::formatDateSkeleton(at.toLocal(), skeleton,
        i18n::languageCode(i18n::LocaleSettings::instance().currentLocale()));
}

// The type's chip: training primary, match tertiary, review secondary, on a tint of the ink.
QWidget* typeBadge(TrainingPlanType type, QWidget* parent)
{
    // Every agenda card and row is drawn in the surface container.
    auto* badge = new PlanTypeBadge(
        type, planTypeColours(type, currentTheme().scheme.surfaceContainer), parent);
    badge->setObjectName(QStringLiteral("agendaTypeBadge"));
    return badge;
}

// The badge with, when given, a text after it on one line.
QHBoxLayout* badgeLine(const TrainingPlan& plan, QWidget* parent, QLabel* after = nullptr)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(typeBadge(plan.type(), parent), 0, Qt::AlignVCenter);
    if (after)
        line->addWidget(after, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return line;
}

QString titleOf(const TrainingPlan& plan)
{
    return plan.name().trimmed().isEmpty() ? teamText("training.untitledPlan") : plan.name();
}

QFrame* named(QFrame* frame, const QString& name)
{
    frame->setObjectName(name);
    return frame;
}

// The looks of the agenda's cards, rows and dividers, set once on the agenda: a style sheet of
// each card's own made every card parse and polish its own.
QString agendaStyleSheet(const AppTheme& theme)
{
    QColor border = theme.scheme.primary;
    border.setAlphaF(0.5);
    QColor drafts
        = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    drafts.setAlphaF(0.14);
    const QString card = theme.scheme.surfaceContainer.name(QColor::HexArgb);
    return QStringLiteral("QFrame#agendaCard, QFrame#laterCard { background: %1; border-radius: "
                          "16px; border: none;%5 }"
                          "QFrame#agendaCard[lead=\"true\"] { border: 1px solid %2; }"
                          "QFrame#draftsRow { background: %3; border-radius: 16px; border: none; }"
                          "QFrame#agendaDivider { color: %4; }")
        .arg(card, border.name(QColor::HexArgb), drafts.name(QColor::HexArgb),
            theme.scheme.outlineVariant.name(), cardBorderRule());
}

// A section of the agenda made in place: its children are made under it, never moved in.
struct AgendaSection {
    QWidget* section;
    QVBoxLayout* column;
    QHBoxLayout* head;
};
AgendaSection agendaSection(const QString& title, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(hubSectionHeading(title, section), 1);
    column->addLayout(head);
    return { section, column, head };
}

// A rounded bar 6 high filled to a fraction in the primary colour.
class FillBar : public QWidget {
public:
    FillBar(double fraction, QWidget* parent)
        : QWidget(parent)
        , m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setObjectName(QStringLiteral("agendaFillBar"));
        setFixedHeight(6);
        setMinimumWidth(40);
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        if (m_fraction > 0.0) {
            painter.setBrush(scheme.primary);
            painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
        }
    }

private:
    double m_fraction;
};

QWidget* leadFooterView(
    const AgendaLeadFooter& footer, std::function<void()> onStudy, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("agendaLeadFooter"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* progress = new QHBoxLayout;
    progress->setSpacing(10);
    progress->addWidget(new FillBar(footer.fraction, holder), 1, Qt::AlignVCenter);
    progress->addWidget(teamLabel(
        footer.line, theme.texts.bodySmall, holder, theme.scheme.onSurfaceVariant, false));
    column->addLayout(progress);
    if (footer.action) {
        QPushButton* study = teamButton(*footer.action, "filled", holder);
        study->setObjectName(QStringLiteral("agendaStudyButton"));
        study->setIcon(iconOfGlyph(ShellIcons::playArrow, currentTheme().scheme.onPrimary, 20));
        QObject::connect(study, &QPushButton::clicked, holder, std::move(onStudy));
        column->addWidget(study, 0, Qt::AlignLeft);
    }
    return holder;
}

QWidget* sessionCard(const TrainingPlan& plan, const DateTime& now, bool lead,
    std::function<void()> onPressed, QWidget* parent,
    const std::optional<AgendaLeadFooter>& footer = std::nullopt,
    std::function<void()> onStudy = {})
{
    const AppTheme& theme = currentTheme();
    // The next session's weekday and how soon it is, in the accent's shade that reads on the card.
    const QColor accent = theme.readableInk(
        theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary);
    QFrame* card
        = named(new PressFrame(std::move(onPressed), parent), QStringLiteral("agendaCard"));
    card->setProperty("lead", lead);
    raiseContrastCard(card, 16);
    const DateTime& when = *plan.scheduledAt();
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(12);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    outer->addLayout(line);
    auto* date = new QVBoxLayout;
    // The column is only 44 wide: the style's own margins would clip the weekday.
    date->setContentsMargins(0, 0, 0, 0);
    date->setSpacing(0);
    ThemeTextStyle weekday = theme.texts.labelSmall;
    weekday.weight = 700;
    QLabel* day = teamLabel(agendaTime(when, u"E").toUpper(), weekday, card,
        lead ? accent : theme.scheme.onSurfaceVariant, false);
    ThemeTextStyle big = theme.texts.headlineSmall;
    big.weight = 700;
    QLabel* number = teamLabel(agendaTime(when, u"d"), big, card, {}, false);
    QLabel* month = teamLabel(agendaTime(when, u"MMM"), theme.texts.labelSmall, card,
        theme.scheme.onSurfaceVariant, false);
    for (QLabel* label : { day, number, month }) {
        label->setAlignment(Qt::AlignHCenter);
        date->addWidget(label);
    }
    auto* dateBox = new QWidget(card);
    dateBox->setFixedWidth(44);
    dateBox->setLayout(date);
    line->addWidget(dateBox, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addLayout(badgeLine(plan, card,
        lead ? teamLabel(agendaHowSoon(when, now), theme.texts.labelMedium, card, accent, false)
             : nullptr));
    ThemeTextStyle title = lead ? theme.texts.titleMedium : theme.texts.titleSmall;
    title.weight = 600;
    LinesLabel* titleLines = linesLabelLike(teamLabel(titleOf(plan), title, card), 2);
    titleLines->setObjectName(QStringLiteral("agendaTitle"));
    texts->addWidget(titleLines);
    QStringList meta { agendaTime(when, u"Hm") };
    if (!plan.items().empty())
        meta.append(teamText(
            "training.nStrategies", { { QStringLiteral("n"), int64_t(plan.items().size()) } }));
    if (const int64_t minutes = TrainingPlanOutline::totalMinutes(plan); minutes > 0)
        meta.append(teamText("home.coach.nMinutes", { { QStringLiteral("n"), minutes } }));
    texts->addWidget(teamLabel(meta.join(QStringLiteral(" · ")), theme.texts.bodySmall, card,
        theme.scheme.onSurfaceVariant, false));
    line->addLayout(texts, 1);
    if (footer)
        outer->addWidget(leadFooterView(*footer, std::move(onStudy), card));
    QStringList spoken;
    if (lead)
        spoken.append(agendaHowSoon(when, now));
    spoken << planTypeName(plan.type()) << titleOf(plan) << agendaTime(when, u"MMMMEEEEd")
           << meta.join(QStringLiteral(" · "));
    card->setAccessibleName(spoken.join(QStringLiteral(", ")));
    return card;
}

QWidget* laterRow(const TrainingPlan& plan, std::function<void()> onPressed, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* row = new PressFrame(std::move(onPressed), parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);
    ThemeTextStyle dateStyle = theme.texts.bodyMedium;
    dateStyle.weight = 600;
    const QString date = agendaTime(*plan.scheduledAt(), u"MMMEd");
    QLabel* dateLabel = teamLabel(date, dateStyle, row, {}, false);
    // 88 wide, or as wide as a longer date needs: a date is never cut.
    dateLabel->setMinimumWidth(std::max(88, dateLabel->sizeHint().width()));
    line->addWidget(dateLabel);
    line->addWidget(typeBadge(plan.type(), row), 0, Qt::AlignVCenter);
    line->addWidget(teamLabel(titleOf(plan), theme.texts.bodyMedium, row, {}, false), 1);
    row->setAccessibleName(date + QStringLiteral(", ") + planTypeName(plan.type())
        + QStringLiteral(", ") + titleOf(plan));
    return row;
}

} // namespace

std::optional<AgendaLeadFooter> agendaLeadFooter(const TrainingPlan& plan, bool coach,
    const std::optional<TeamPlanTally>& tally, const std::optional<StudyStanding>& standing)
{
    if (plan.items().empty())
        return std::nullopt;
    const auto share = [](int64_t part, int64_t whole) {
        return whole > 0 ? double(part) / double(whole) : 0.0;
    };
    if (coach) {
        if (!tally)
            return std::nullopt;
        const QString line = tally->studied > 0 ? teamText("home.coach.tallyLine",
                                 { { QStringLiteral("n"), tally->studied },
                                     { QStringLiteral("studied"), tally->studied },
                                     { QStringLiteral("total"), tally->total } })
                                                : teamText("home.coach.tallyNone");
        return AgendaLeadFooter { share(tally->studied, tally->total), line, std::nullopt };
    }
    const StudyStanding known = standing.value_or(StudyStanding {
        .done = 0, .stage = StudyStage::toStudy, .total = int64_t(plan.items().size()) });
    return AgendaLeadFooter { share(known.done, known.total),
        teamText("study.itemsCompleted",
            { { QStringLiteral("done"), known.done }, { QStringLiteral("total"), known.total } }),
        StudyStageCopy::action(known.stage) };
}

QWidget* hubSectionHeading(const QString& title, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    ThemeTextStyle style = theme.texts.labelMedium;
    style.weight = 700;
    style.letterSpacing = 1.2;
    QLabel* heading
        = teamLabel(title.toUpper(), style, parent, theme.scheme.onSurfaceVariant, false);
    heading->setMinimumHeight(40);
    markAsHeading(heading);
    return heading;
}

QWidget* teamAgendaSection(const std::optional<TeamAgenda>& agenda, bool coach, const DateTime& now,
    const TeamAgendaActions& actions, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("teamAgenda"));
    holder->setStyleSheet(agendaStyleSheet(theme));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const AgendaSection soon = agendaSection(teamText("team.hub.soon"), holder);
    if (actions.openCalendar) {
        QPushButton* calendar
            = teamButton(teamText("training.calendarTitle"), "text", soon.section);
        calendar->setIcon(iconOfGlyph(team_icons::calendarMonth, theme.accentText(), 18));
        QObject::connect(calendar, &QPushButton::clicked, holder, actions.openCalendar);
        soon.head->addWidget(calendar);
    }
    column->addWidget(soon.section);
    if (!agenda) {
        soon.column->addWidget(new Skeleton({ .height = 132, .radius = 16 }, soon.section));
        return holder;
    }
    for (size_t i = 0; i < agenda->soon.size(); ++i) {
        const TrainingPlan plan = agenda->soon[i];
        std::optional<AgendaLeadFooter> footer;
        if (i == 0 && actions.leadFooter)
            footer = actions.leadFooter(plan);
        soon.column->addWidget(sessionCard(
            plan, now, i == 0, [actions, plan] { actions.openPlan(plan); }, soon.section, footer,
            [actions, plan] {
                if (actions.studyPlan)
                    actions.studyPlan(plan);
            }));
    }
    if (agenda->soon.empty()) {
        const char* key = agenda->upcomingCount > 0 ? "team.hub.nothingSoon"
            : coach                                 ? "team.hub.nothingPlannedCoach"
                                                    : "team.hub.nothingPlannedPlayer";
        soon.column->addWidget(teamLabel(
            teamText(key), theme.texts.bodyMedium, soon.section, theme.scheme.onSurfaceVariant));
    }
    if (agenda->draftCount > 0) {
        QFrame* drafts
            = named(new PressFrame(actions.openDrafts, soon.section), QStringLiteral("draftsRow"));
        auto* line = new QHBoxLayout(drafts);
        line->setContentsMargins(14, 10, 14, 10);
        auto* glyph = new IconLabel(ShellIcons::editNote, 20, drafts);
        line->addWidget(glyph);
        const QString text
            = teamText("team.draftsToPublish", { { QStringLiteral("n"), agenda->draftCount } });
        line->addWidget(teamLabel(text, theme.texts.bodyMedium, drafts, {}, false), 1);
        line->addWidget(new IconLabel(team_icons::chevronRight, 20, drafts));
        drafts->setAccessibleName(text);
        soon.column->addWidget(drafts);
    }
    if (!agenda->later.empty()) {
        const AgendaSection later = agendaSection(teamText("team.hub.later"), holder);
        QFrame* card = named(new QFrame(later.section), QStringLiteral("laterCard"));
        raiseContrastCard(card, 16);
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 4, 0, 4);
        rows->setSpacing(0);
        for (size_t i = 0; i < agenda->later.size(); ++i) {
            if (i > 0) {
                auto* divider = named(new QFrame(card), QStringLiteral("agendaDivider"));
                divider->setFrameShape(QFrame::HLine);
                divider->setLineWidth(dividerThickness());
                rows->addWidget(divider);
            }
            const TrainingPlan plan = agenda->later[i];
            rows->addWidget(laterRow(
                plan, [actions, plan] { actions.openPlan(plan); }, card));
        }
        later.column->addWidget(card);
        column->addWidget(later.section);
    }
    if (coach) {
        QPushButton* plan = teamButton(teamText("team.hub.planSession"), "tonal", holder);
        plan->setIcon(iconOfGlyph(team_icons::add, theme.scheme.onSurface, 18));
        QObject::connect(plan, &QPushButton::clicked, holder, actions.planSession);
        column->addSpacing(4);
        column->addWidget(plan, 0, Qt::AlignLeft);
    }
    return holder;
}

} // namespace velmora
