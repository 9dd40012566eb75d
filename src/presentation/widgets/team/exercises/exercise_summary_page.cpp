#include "presentation/widgets/team/exercises/exercise_summary_page.h"

#include "i18n/date_skeleton.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "i18n/locale_settings.h"
#include "i18n/text_value.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace exercises;

namespace {

QLabel* line(const QString& text, int px, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: white; font-size: %1px; font-weight: %2;").arg(px).arg(weight));
    return label;
}

} // namespace

QString ExerciseSummaryPage::nextDueLine(const std::optional<DateTime>& nextDue)
{
    if (!nextDue)
        return ExerciseCopy::text("exercises.nothingDue");
    const QString day = i18n::formatDateSkeleton(nextDue->toLocal(), u"MMMEd");
    return ExerciseCopy::text("exercises.nextDue", { { QStringLiteral("day"), day } });
}

ExerciseSummaryPage::ExerciseSummaryPage(const std::vector<ExerciseResult>& results,
    std::optional<DateTime> nextDue, std::function<void()> onDone, std::function<void()> onAgain,
    QWidget* parent)
    : QWidget(parent)
{
    const auto count = [&](ExerciseOutcome outcome) {
        return static_cast<int64_t>(std::count_if(results.begin(), results.end(),
            [outcome](const ExerciseResult& r) { return r.outcome == outcome; }));
    };
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(line(ExerciseCopy::text("exercises.summaryTitle"), 24, 700, this));
    column->addSpacing(20);
    column->addWidget(line(ExerciseCopy::text("exercises.summaryRight",
                               { { QStringLiteral("n"), count(ExerciseOutcome::right) } }),
        16, 400, this));
    column->addWidget(line(ExerciseCopy::text("exercises.summaryClose",
                               { { QStringLiteral("n"), count(ExerciseOutcome::close) } }),
        16, 400, this));
    column->addWidget(line(ExerciseCopy::text("exercises.summaryOff",
                               { { QStringLiteral("n"), count(ExerciseOutcome::off) } }),
        16, 400, this));
    column->addSpacing(20);
    column->addWidget(line(nextDueLine(nextDue), 16, 400, this));
    column->addSpacing(32);
    auto* done = new QPushButton(ExerciseCopy::text("study.backToHome"), this);
    connect(done, &QPushButton::clicked, this, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    column->addWidget(done, 0, Qt::AlignHCenter);
    if (onAgain) {
        column->addSpacing(8);
        auto* again = new QPushButton(ExerciseCopy::text("exercises.again"), this);
        again->setFlat(true);
        connect(again, &QPushButton::clicked, this, [onAgain = std::move(onAgain)] { onAgain(); });
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

} // namespace velmora
