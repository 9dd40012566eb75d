#include "presentation/widgets/team/study/flow/study_flow_pages.h"

#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include "domain/planning/plan_step.h"

#include "i18n/date_skeleton.h"

#include "core/text.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace velmora {

namespace {

bool blankAnswer(const QString& text)
{
    return trimText(text).isEmpty();
}

QString studyStepOf(int64_t number, int64_t total)
{
    return studyText("study.flow.stepOf",
        { { QStringLiteral("n"), number }, { QStringLiteral("total"), total } });
}

QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!blankAnswer(part))
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

QWidget* coachWord(const QString& text, QWidget* parent)
{
    return studyPlate(
        studyText("study.flow.coachWord"), studyLabel(text, 15, 400, nullptr), parent);
}

} // namespace

StudySectionPage::StudySectionPage(state::ProviderContainer& container, QString planId,
    std::shared_ptr<const SectionStop> stop, int64_t stepCount, QWidget* parent)
    : StudyFlowPage(container, std::move(planId), parent)
    , m_stop(std::move(stop))
    , m_stepCount(stepCount)
{
    setObjectName(QStringLiteral("study-section-page"));
    rebuildNow();
}

void StudySectionPage::build(QVBoxLayout* column)
{
    const PlanBlock& block = *m_stop->block();
    column->addWidget(studyEyebrow(studyText("study.flow.newPart"), {}, this));
    column->addWidget(studyLabel(
        blankAnswer(block.title()) ? studyText("training.outline.untitledSection") : block.title(),
        26, 700, this));
    QStringList line;
    if (m_stop->minutes() > 0)
        line << planMinutesText(m_stop->minutes());
    line << studyStepsLabel(m_stop->steps(), m_stepCount);
    if (block.simultaneous())
        line << studyText("training.outline.atTheSameTime");
    column->addWidget(studyLabel(joined(line), 14, 400, this, 0xB3FFFFFF));
    if (!blankAnswer(block.note()))
        column->addWidget(coachWord(block.note(), this));
    if (block.simultaneous()) {
        for (const auto& step : m_stop->steps())
            column->addWidget(
                studyPlate(std::nullopt, studyLabel(stepTitle(*step), 16, 600, nullptr), this));
        column->addWidget(
            studyLabel(studyText("study.flow.stationsTogether"), 14, 400, this, 0xB3FFFFFF));
    }
    if (!block.sides().empty())
        column->addWidget(new PlanSidesView(container(), block.sides(), this));
}

StudyFreeStepPage::StudyFreeStepPage(state::ProviderContainer& container, QString planId,
    std::shared_ptr<const FreeStepStop> stop, int64_t stepCount, QWidget* parent)
    : StudyFlowPage(container, std::move(planId), parent)
    , m_stop(std::move(stop))
    , m_stepCount(stepCount)
{
    setObjectName(QStringLiteral("study-free-step-page"));
    rebuildNow();
}

void StudyFreeStepPage::build(QVBoxLayout* column)
{
    const PlanFreeStep& step = m_stop->step();
    const QString blockTitle = m_stop->block() ? m_stop->block()->title() : QString();
    column->addWidget(
        studyEyebrow(joined({ blockTitle, studyStepOf(m_stop->number(), m_stepCount) }), {}, this));
    column->addWidget(studyLabel(PlanFreeStepX::label(step), 26, 700, this));
    column->addWidget(studyLabel(planMinutesText(step.minutes()), 14, 400, this, 0xB3FFFFFF));
    if (!blankAnswer(step.notes()))
        column->addWidget(coachWord(step.notes(), this));
    column->addWidget(studyLabel(studyText("study.flow.noStrategy"), 14, 400, this, 0xB3FFFFFF));
}

StudyGatePage::StudyGatePage(state::ProviderContainer& container, QString planId, StudyRoute route,
    std::optional<PlanStudyProgress> progress, StudyStage stage, StudyFlowActions actions,
    QWidget* parent)
    : StudyFlowPage(container, std::move(planId), parent)
    , m_route(std::move(route))
    , m_progress(std::move(progress))
    , m_stage(stage)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("study-gate-page"));
    rebuildNow();
}

std::vector<const PlayStop*> StudyGatePage::leftOf(
    const StudyRoute& route, const PlanStudyProgress* progress)
{
    std::vector<const PlayStop*> left;
    for (const auto& step : route.steps())
        if (step->kind() == StudyStop::Kind::play && !step->doneIn(progress))
            left.push_back(static_cast<const PlayStop*>(step.get()));
    return left;
}

void StudyGatePage::build(QVBoxLayout* column)
{
    const int64_t total = static_cast<int64_t>(m_route.steps().size());
    const auto left = leftOf(m_route, m_progress ? &*m_progress : nullptr);
    if (!left.empty()) {
        column->addWidget(studyEyebrow(studyText("study.flow.statusInProgress"), {}, this));
        column->addWidget(studyLabel(studyText("study.flow.gateLeftTitle"), 26, 700, this));
        for (const PlayStop* play : left) {
            const int page = m_route.stopOf(play);
            column->addWidget(studyTile(
                stepTitle(*play), studyStepOf(play->number(), total), studyText("study.flow.watch"),
                [jump = m_actions.jumpTo, page] {
                    if (jump)
                        jump(page);
                },
                this));
        }
        column->addWidget(
            studyLabel(studyText("study.flow.gateLeftHint"), 14, 400, this, 0xB3FFFFFF));
        return;
    }
    const bool finished = m_stage == StudyStage::finished;
    column->addWidget(studyEyebrow(studyText("study.flow.gateReady"), {}, this));
    if (finished) {
        column->addWidget(studyLabel(studyText("study.flow.summaryEyebrow"), 26, 700, this));
        column->addWidget(
            studyButton(studyText("study.flow.seeSummary"), true, 52, m_actions.toSummary, this));
        return;
    }
    column->addWidget(studyLabel(studyText("study.flow.gateTitle"), 26, 700, this));
    column->addWidget(studyLabel(studyText("study.flow.gateBody"), 15, 400, this, 0xDDFFFFFF));
    column->addWidget(
        studyButton(studyText("study.flow.startCheck"), true, 52, m_actions.startCheck, this));
    if (m_actions.skipCheck) {
        auto* skip = static_cast<QPushButton*>(
            studyButton(studyText("study.flow.skipCheck"), false, 40, m_actions.skipCheck, this));
        skip->setProperty("buttonKind", QStringLiteral("text"));
        skip->setFlat(true);
        skip->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: "
                                           "transparent; font-size: 14px; }"));
        column->addWidget(skip);
    }
}

StudySummaryPage::StudySummaryPage(state::ProviderContainer& container, QString planId,
    TrainingPlan plan, StudyRoute route, ExerciseSessionState check, StudyFlowActions actions,
    QWidget* parent)
    : StudyFlowPage(container, std::move(planId), parent)
    , m_plan(std::move(plan))
    , m_route(std::move(route))
    , m_check(std::move(check))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("study-summary-page"));
    rebuildNow();
}

namespace {

bool checkTaken(const ExerciseSessionState& check)
{
    return check.source == ExerciseSessionSource::studyCheck && !check.results.empty();
}

} // namespace

std::vector<const PlayStop*> StudySummaryPage::toRevisit(
    const StudyRoute& route, const ExerciseSessionState& check)
{
    std::vector<const PlayStop*> plays;
    if (!checkTaken(check))
        return plays;
    QSet<const PlayStop*> seen;
    for (std::size_t i = 0; i < check.results.size() && i < check.steps.size(); ++i) {
        if (check.results[i].outcome == exercises::ExerciseOutcome::right)
            continue;
        const QString key = check.steps[i].exercise.seed.itemKey;
        for (const auto& step : route.steps()) {
            if (step->kind() != StudyStop::Kind::play)
                continue;
            const auto* play = static_cast<const PlayStop*>(step.get());
            if (play->playKey() == key) {
                if (!seen.contains(play)) {
                    seen.insert(play);
                    plays.push_back(play);
                }
                break;
            }
        }
    }
    return plays;
}

void StudySummaryPage::build(QVBoxLayout* column)
{
    column->addWidget(
        studyIcon(StudyIcons::trophy, 48, this, StudyFlowTheme::accent), 0, Qt::AlignLeft);
    column->addWidget(studyEyebrow(studyText("study.flow.summaryEyebrow"), {}, this));
    column->addWidget(studyLabel(studyText("study.flow.summaryTitle"), 26, 700, this));
    if (checkTaken(m_check)) {
        const auto right = std::count_if(
            m_check.results.begin(), m_check.results.end(), [](const exercises::ExerciseResult& r) {
                return r.outcome == exercises::ExerciseOutcome::right;
            });
        column->addWidget(
            studyLabel(studyText("study.flow.score",
                           { { QStringLiteral("right"), int64_t(right) },
                               { QStringLiteral("total"), int64_t(m_check.results.size()) } }),
                16, 400, this));
    } else {
        column->addWidget(studyLabel(studyText("study.flow.allSeen"), 16, 400, this));
    }
    if (!m_plan.objectives().isEmpty()) {
        QStringList lines;
        for (const QString& objective : m_plan.objectives())
            lines << QStringLiteral("•  ") + objective;
        column->addWidget(studyPlate(studyText("study.flow.workOn"),
            studyLabel(lines.join(QLatin1Char('\n')), 15, 400, nullptr), this));
    }
    const auto revisit = toRevisit(m_route, m_check);
    if (!revisit.empty()) {
        column->addWidget(studyEyebrow(studyText("study.flow.toRevisit"), 0xFFFFFFFF, this));
        for (const PlayStop* play : revisit) {
            const int page = m_route.stopOf(play);
            column->addWidget(studyTile(
                stepTitle(*play), play->block() ? play->block()->title() : QString(),
                studyText("study.flow.revisit"),
                [jump = m_actions.jumpTo, page] {
                    if (jump)
                        jump(page);
                },
                this));
        }
    }
    if (m_check.nextDue) {
        const QString day = i18n::formatDateSkeleton(m_check.nextDue->toLocal(), u"MMMEd");
        column->addWidget(
            studyLabel(studyText("study.flow.nextReviews", { { QStringLiteral("date"), day } }), 14,
                400, this, 0xB3FFFFFF));
    }
    column->addWidget(studyButton(
        studyText("study.flow.backToSession"), true, 52, m_actions.backToSession, this));
    column->addWidget(studyButton(
        studyText("study.flow.askAboutSession"), false, 48, m_actions.askAboutSession, this));
}

} // namespace velmora
