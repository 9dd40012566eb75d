/*
 * Builds the closing page of a quiz in one pass: the constructor turns the finished results into a
 * centred column of icon, title, three outcome counts, the next review line and the buttons. Two
 * local helpers make the white centred labels and the dotted count rows, with texts taken from
 * ExerciseCopy. Nothing is refreshed afterwards, so other results need a new page. Control leaves
 * only through the two callbacks; the page does not close itself.
 */
#include "presentation/widgets/team/exercises/exercise_summary_page.h"

#include "i18n/date_skeleton.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "i18n/locale_settings.h"
#include "i18n/text_value.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

QLabel* line(const QString& text, int px, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Set explicitly because QLabel otherwise guesses the format, and a text that looks like
    // markup would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: white; font-size: %1px; font-weight: %2;").arg(px).arg(weight));
    return label;
}

// One outcome's count behind a dot of its colour, centred.
QWidget* band(const QString& text, const char* colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addStretch(1);
    auto* dot = new QWidget(row);
    dot->setFixedSize(10, 10);
    // The radius is half the fixed 10 pixel side, which makes the square a circle; change the two
    // together.
    dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px;").arg(QString::fromLatin1(colour)));
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(line(text, 16, 400, row));
    layout->addStretch(1);
    return row;
}

} // namespace

QString ExerciseSummaryPage::nextDueLine(const std::optional<DateTime>& nextDue)
{
    if (!nextDue)
        return ExerciseCopy::text("exercises.nothingDue");
    // The day is picked after conversion to local time: a review due Monday 23:30 UTC reads as
    // Tuesday for a user two hours ahead.
    const QString day = i18n::formatDateSkeleton(nextDue->toLocal(), u"MMMEd");
    return ExerciseCopy::text("exercises.nextDue", { { QStringLiteral("day"), day } });
}

ExerciseSummaryPage::ExerciseSummaryPage(const std::vector<exercises::ExerciseResult>& results,
    std::optional<DateTime> nextDue, std::function<void()> onDone, std::function<void()> onAgain,
    QWidget* parent)
    : QWidget(parent)
{
    // Scans the whole list once per outcome. An outcome that never occurred, or an empty list,
    // gives 0, and its row is still shown.
    const auto count = [&](exercises::ExerciseOutcome outcome) {
        return static_cast<int64_t>(std::count_if(results.begin(), results.end(),
            [outcome](const exercises::ExerciseResult& r) { return r.outcome == outcome; }));
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    // This stretch and the one that ends the column share the spare height equally, which keeps
    // the content vertically centred.
    column->addStretch(1);
    auto* icon = new IconLabel(0xEA30, 72, this); // "sports"
    icon->setColor(QColor::fromRgb(0xFFB300));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(line(ExerciseCopy::text("exercises.summaryTitle"), 24, 700, this));
    column->addSpacing(20);
    column->addWidget(
        band(ExerciseCopy::text("exercises.summaryRight",
                 { { QStringLiteral("n"), count(exercises::ExerciseOutcome::right) } }),
            "#4CD37B", this));
    column->addWidget(
        band(ExerciseCopy::text("exercises.summaryClose",
                 { { QStringLiteral("n"), count(exercises::ExerciseOutcome::close) } }),
            "#FFB300", this));
    column->addWidget(band(ExerciseCopy::text("exercises.summaryOff",
                               { { QStringLiteral("n"), count(exercises::ExerciseOutcome::off) } }),
        "#FF6B5B", this));
    column->addSpacing(20);
    QLabel* due = line(nextDueLine(nextDue), 16, 400, this);
    // line() sets bare declarations ending in a semicolon, so this text can simply be appended,
    // and the later `color` wins over the white. An alpha of 191 out of 255 is about 75% opacity.
    due->setStyleSheet(due->styleSheet() + QStringLiteral(" color: rgba(255,255,255,191);"));
    column->addWidget(due);
    column->addSpacing(32);
    auto* done = new QPushButton(ExerciseCopy::text("study.backToHome"), this);
    done->setProperty("buttonKind", QStringLiteral("filled"));
    // The button is there even without a callback, so emptiness is tested on the press; calling an
    // empty std::function would throw.
    connect(done, &QPushButton::clicked, this, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    column->addWidget(done, 0, Qt::AlignHCenter);
    if (onAgain) {
        column->addSpacing(8);
        auto* again = new QPushButton(ExerciseCopy::text("exercises.again"), this);
        // A text button, not a second filled one beside "Back to home".
        again->setProperty("buttonKind", QStringLiteral("text"));
        again->setFlat(true);
        again->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,204); "
                                            "background: transparent; border: none; padding: 8px "
                                            "16px; }"));
        // No test is needed inside the lambda: the button exists only when `onAgain` was set, and
        // it is moved from only after that test.
        connect(again, &QPushButton::clicked, this, [onAgain = std::move(onAgain)] { onAgain(); });
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

} // namespace velmora
