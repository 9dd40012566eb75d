/*
 * Builds a coach's view of how far each player got with one plan, from the providers of the
 * current team, its members, the plan's study rows and, with exercises, readiness and positions.
 * The constructor sets up the watches and builds once; rebuild() then discards the old content,
 * reads the providers again, merges them through playerLines and lays out fresh rows. Team and
 * members are required, and the section hides without them, while the other sources may still be
 * absent. Each row follows its player's display name by itself, so a changed name needs no rebuild
 * of the section.
 */
#include "presentation/widgets/team/study/plan_readiness_section.h"

#include "presentation/widgets/team/member_position_sheet.h"

#include "presentation/providers/team/study/plan_readiness_providers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/models/team/team_models.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_members.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t timelapse = 0xE422;

// One player's line in the card. Icon, subtitle and chip are fixed from the copied PlayerLine when
// the row is made; only the name is refreshed later, by rebuild(). A changed standing therefore
// shows once the section makes new rows.
class PlayerRow : public HolderWidget {
public:
    PlayerRow(
        state::ProviderContainer& container, PlayerLine line, bool exercisesApply, QWidget* parent)
        : HolderWidget(container, parent)
        , m_line(std::move(line))
    {
        const AppTheme& theme = currentTheme();
        setObjectName(QStringLiteral("readiness-row"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 16, 6);
        row->setSpacing(16);
        const StudyStage stage = m_line.standing.stage;
        // The accent colour marks players who have nothing left to watch, whether or not their
        // check is still open.
        const bool primary = stage == StudyStage::toCheck || stage == StudyStage::finished;
        auto* icon = new IconLabel(stage == StudyStage::toStudy ? ShellIcons::radioButtonUnchecked
                : stage == StudyStage::inProgress               ? timelapse
                : stage == StudyStage::toCheck                  ? outlined(ShellIcons::pending)
                                                                : ShellIcons::checkCircleOutline,
            24, this);
        icon->setColor(primary ? theme.accentText() : theme.scheme.outline);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_title = teamLabel(QString(), theme.texts.bodyLarge, this, {}, false);
        m_title->setObjectName(QStringLiteral("readiness-name"));
        texts->addWidget(m_title);
        QLabel* subtitle = teamLabel(PlanReadinessSection::subtitleOf(m_line, exercisesApply),
            theme.texts.bodyMedium, this, theme.scheme.onSurfaceVariant, false);
        subtitle->setObjectName(QStringLiteral("readiness-subtitle"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        if (m_line.readiness && m_line.readiness->ready) {
            // The primary-container colours on the team card the rows stand on.
            const ContainerColours colours
                = Tones::containerOn(theme.scheme.primary, theme.scheme.surfaceContainer);
            QLabel* chip = teamLabel(teamText("training.readinessReady"), theme.texts.labelMedium,
                this, colours.ink, false);
            chip->setObjectName(QStringLiteral("readiness-ready"));
            // setStyleSheet replaces the whole sheet, so the rules teamLabel gave the chip are put
            // in front of the new ones to keep its ink and font.
            chip->setStyleSheet(chip->styleSheet()
                + QStringLiteral("%1 border-radius: 8px; padding: 2px 10px;")
                      .arg(Tones::containerRules(colours)));
            row->addWidget(chip, 0, Qt::AlignVCenter);
        }
        // The title was created empty; this first run sets up the watch and fills in the name.
        rebuildNow();
    }

protected:
    void rebuild() override
    {
        // rebuild() also runs on each resize, so the flag keeps it from adding another watch every
        // time.
        if (!m_watching) {
            m_watching = true;
            watch(memberDisplayLabelProvider(m_line.userId));
        }
        const QString label = container().read(memberDisplayLabelProvider(m_line.userId));
        // Cuts the name to the width the title has now, but never below 80 pixels: a 50 pixel
        // title is cut as if it had 80, a 200 pixel one at 200. The tooltip and the accessible
        // name keep the full label.
        m_title->setText(m_title->fontMetrics().elidedText(
            label, Qt::ElideRight, std::max(80, m_title->width())));
        m_title->setToolTip(label);
        m_title->setAccessibleName(label);
    }
    // The cut depends on the title's width, so a resize cuts the full label afresh; widening the
    // row brings back letters that were dropped before.
    void resizeEvent(QResizeEvent* event) override
    {
        HolderWidget::resizeEvent(event);
        rebuild();
    }

private:
    PlayerLine m_line;
    QLabel* m_title = nullptr;
    bool m_watching = false;
};

} // namespace

PlanReadinessSection::PlanReadinessSection(state::ProviderContainer& container, QString planId,
    bool exercisesApply, std::function<void(const QString&)> onNavigate, QWidget* parent)
    : HolderWidget(container, parent)
    , m_planId(std::move(planId))
    , m_exercisesApply(exercisesApply)
    , m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("plan-readiness"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The coach's home keeps these holders while it shows the session: what players did since
    // is fetched again when the section opens.
    container.invalidate(teamPlanStudyRowsProvider(m_planId));
    // Without exercises the readiness provider is neither invalidated, watched nor read.
    if (m_exercisesApply)
        container.invalidate(teamPlanReadinessProvider(m_planId));
    // Watched once for the section's life: a holder dropped and watched afresh on each rebuild
    // would fetch again and rebuild again.
    watch(currentTeamProvider);
    watch(teamPlanStudyRowsProvider(m_planId));
    if (m_exercisesApply) {
        watch(teamPlanReadinessProvider(m_planId));
        watch(memberPositionsProvider);
    }
    rebuildNow();
}

// Picks the text by stage; only a finished player can get a score. With 7 right of 10 answered the
// score text is used, while a finished player with no answers, no readiness or a plan without
// exercises gets the plain finished text.
QString PlanReadinessSection::subtitleOf(const PlayerLine& line, bool exercisesApply)
{
    const StudyStanding& s = line.standing;
    switch (s.stage) {
    case StudyStage::toStudy:
        return teamText("training.readinessNotStudied");
    case StudyStage::inProgress:
        return teamText("training.readinessWatching",
            { { QStringLiteral("done"), s.done }, { QStringLiteral("total"), s.total } });
    case StudyStage::toCheck:
        return teamText("training.readinessToCheck");
    case StudyStage::finished:
        break;
    }
    if (exercisesApply && line.readiness && line.readiness->answered > 0)
        return teamText("training.readinessAnswered",
            { { QStringLiteral("right"), line.readiness->right },
                { QStringLiteral("answered"), line.readiness->answered } });
    return teamText("training.readinessFinished");
}

// Returns the section to its empty state, so that a rebuild which ends early by hiding leaves
// lines() empty and nudgeCount() at 0.
void PlanReadinessSection::clear()
{
    if (m_content) {
        // deleteLater waits for the event loop, so the old content is hidden first; a hidden
        // widget takes no room in the layout beside its replacement.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_lines.clear();
    m_nudge = 0;
}

void PlanReadinessSection::rebuild()
{
    clear();
    const auto team = container().read(currentTeamProvider);
    // Two cases hide the section: the team has not loaded or failed, and it loaded but there is no
    // current team.
    if (!team.hasValue() || !*team.value()) {
        hide();
        return;
    }
    const QString teamId = (*team.value())->id();
    // The members provider is keyed by team id, which is known only here, so it can't be watched
    // in the constructor. The set keeps it to one watch per team: going from team A to B and back
    // to A adds none the third time.
    if (!m_watchedTeams.contains(teamId)) {
        m_watchedTeams.insert(teamId);
        watch(teamMembersProvider(teamId));
    }
    const auto members = container().read(teamMembersProvider(teamId));
    if (!members.hasValue()) {
        hide();
        return;
    }
    const auto rows = container().read(teamPlanStudyRowsProvider(m_planId));
    // Missing study rows don't hide the section: playerLines gets an empty optional and the
    // players are still listed.
    std::optional<Json> studyRows;
    if (rows.hasValue())
        studyRows = *rows.value();
    std::optional<ReadinessMap> readiness;
    if (m_exercisesApply) {
        const auto ready = container().read(teamPlanReadinessProvider(m_planId));
        if (ready.hasValue())
            readiness = *ready.value();
    }
    m_lines = playerLines(*members.value(), readiness, studyRows);
    if (m_lines.empty()) {
        hide();
        return;
    }
    // The nudge leads to the members page, which assigns positions only from the sport's
    // catalogue: a sport without one gets no nudge.
    if (m_exercisesApply && !selectedPositionCatalog(container()).empty()) {
        // Until positions have loaded the count stays 0, so no nudge flashes up. With 12 lines of
        // which 9 have an entry in the map, m_nudge becomes 3.
        const auto positions = container().read(memberPositionsProvider);
        if (positions.hasValue())
            for (const PlayerLine& line : m_lines)
                if (!positions.value()->contains(line.userId))
                    ++m_nudge;
    }

    const AppTheme& theme = currentTheme();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        teamLabel(teamText("training.readinessTitle"), theme.texts.titleMedium, m_content));
    column->addSpacing(2);
    column->addWidget(teamLabel(teamText("training.readinessAsReported"), theme.texts.bodySmall,
        m_content, theme.scheme.onSurfaceVariant));
    column->addSpacing(8);
    QFrame* card = teamCard(m_content, QStringLiteral("readiness-card"));
    auto* rowsColumn = new QVBoxLayout(card);
    rowsColumn->setContentsMargins(0, 6, 0, 6);
    rowsColumn->setSpacing(0);
    for (const PlayerLine& line : m_lines)
        rowsColumn->addWidget(new PlayerRow(container(), line, m_exercisesApply, card));
    column->addWidget(card);
    if (m_nudge > 0) {
        column->addSpacing(8);
        auto* nudge = new QFrame(m_content);
        nudge->setObjectName(QStringLiteral("positions-nudge"));
        nudge->setStyleSheet(QStringLiteral("QFrame#positions-nudge { background: %1; "
                                            "border-radius: 12px; }")
                                 .arg(theme.scheme.surfaceContainerHighest.name(QColor::HexArgb)));
        auto* inside = new QVBoxLayout(nudge);
        inside->setContentsMargins(16, 12, 8, 4);
        inside->addWidget(teamLabel(
            teamText("training.assignPositionsNudge", { { QStringLiteral("n"), m_nudge } }),
            theme.texts.bodyMedium, nudge));
        QPushButton* assign = teamButton(teamText("training.assignPositionsCta"), "text", nudge);
        // The handler is tied to the section and reads m_onNavigate on the click; an empty
        // callback makes the button do nothing.
        connect(assign, &QPushButton::clicked, this, [this] {
            if (m_onNavigate)
                m_onNavigate(QStringLiteral("/team/manage"));
        });
        inside->addWidget(assign, 0, Qt::AlignRight);
        column->addWidget(nudge);
    }
    column->addSpacing(24);
    m_column->addWidget(m_content);
    // Undoes the hide() of an earlier rebuild that had no team, members or lines.
    show();
}

} // namespace velmora
