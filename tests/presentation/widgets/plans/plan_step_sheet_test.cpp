/*
 * Opens the step sheet with different settings and checks its fields, the step it hands back, and
 * how it focuses, highlights and scrolls to the field asked for. Most tests set a control directly
 * and then read the result, which must keep values the user did not touch, even where a control
 * cannot show them. Tests that depend on widths, focus or scrolling show the sheet first, since
 * layout and focus need that. The fade and the glide run on a virtual scheduler, so the test
 * decides how much time has passed.
 */
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/plans/plan_notes_field.h"
#include "presentation/widgets/plans/plan_step_sheet.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Field = PlanStepField;

TEST(PlanStepSheet, TheDurationRangeGrowsOnlyWithALongerStep)
{
    struct Case {
        int64_t minutes;
        int maximum;
        int thumb;
        const char* value;
    };
    // Up to 30 minutes the range ends at 30. A longer step raises the end to a multiple of five
    // that holds it: 33 gives 35, with the thumb still at 33, and 45 is its own end.
    const Case cases[] = {
        { 10, 30, 10, "10 min" },
        { 3, 30, 5, "3 min" }, // the thumb clamps, the value text keeps the minutes
        { 33, 35, 33, "33 min" },
        { 45, 45, 45, "45 min" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        PlanStepSheet sheet({ .heading = "Drill", .step = { .minutes = c.minutes } });
        EXPECT_EQ(sheet.durationSlider()->minimum(), 5);
        EXPECT_EQ(sheet.durationSlider()->maximum(), c.maximum);
        EXPECT_EQ(sheet.durationSlider()->value(), c.thumb);
        EXPECT_EQ(sheet.durationValue()->text(), QString::fromLatin1(c.value));
        // For the 3-minute step the thumb stands at 5, so the result cannot simply be read from
        // the slider; opening the sheet and closing it would change the plan.
        EXPECT_EQ(sheet.result().minutes, c.minutes) << "untouched, the minutes stay";
    }
    // Dragging a 45-minute step down to 40 narrows the range with it.
    PlanStepSheet sheet({ .heading = "Drill", .step = { .minutes = 45 } });
    // setValue() emits the same valueChanged signal as a drag, so the sheet reacts as it would to
    // the user.
    sheet.durationSlider()->setValue(40);
    EXPECT_EQ(sheet.result().minutes, 40);
    EXPECT_EQ(sheet.durationSlider()->maximum(), 40);
    sheet.durationSlider()->setValue(20);
    // The end follows the value down only as far as 30; at 20 it stays there.
    EXPECT_EQ(sheet.durationSlider()->maximum(), 30);
}

// Compares the whole text and ignores visibility, so it also works on a sheet that was never
// shown. Returns null when no button matches.
QPushButton* buttonNamed(const QWidget& root, const QString& text)
{
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A play that may be duplicated offers an outlined "Duplicate stage" with a copy icon beside an
// equally wide "Done"; without that, "Done" stands alone.
TEST(PlanStepSheet, DuplicateIsAnOutlinedButtonWithAnIconBesideDone)
{
    PlanStepSheet sheet({ .heading = "Drill", .step = { .minutes = 10 }, .canDuplicate = true });
    // The widths compared below come from the layout, so the sheet needs a size and must be shown
    // first.
    sheet.resize(500, 700);
    sheet.show();
    QPushButton* duplicate = buttonNamed(sheet, QStringLiteral("Duplicate stage"));
    QPushButton* done = buttonNamed(sheet, QStringLiteral("Done"));
    ASSERT_TRUE(duplicate && done);
    EXPECT_EQ(duplicate->property("buttonKind").toString(), QStringLiteral("outlined"));
    EXPECT_FALSE(duplicate->icon().isNull());
    EXPECT_NE(done->property("buttonKind").toString(), QStringLiteral("outlined"));
    EXPECT_EQ(duplicate->width(), done->width());

    // The same step without canDuplicate, which is off unless it is set. This sheet need not be
    // shown, as only the presence of the buttons counts.
    PlanStepSheet alone({ .heading = "Drill", .step = { .minutes = 10 } });
    EXPECT_EQ(buttonNamed(alone, QStringLiteral("Duplicate stage")), nullptr);
    EXPECT_NE(buttonNamed(alone, QStringLiteral("Done")), nullptr);
}

TEST(PlanStepSheet, FreeStepsHaveATitleAndNoDifficultyAndFieldsComeBackTrimmed)
{
    // The step carries a difficulty of 3 all the same, so it is the kind of step that leaves the
    // slider out, not a missing value.
    PlanStepSheet free({ .heading = "Free step",
        .step = { .title = "", .notes = "", .difficulty = 3, .minutes = 10 },
        .forFreeStep = true });
    ASSERT_NE(free.titleField(), nullptr);
    EXPECT_EQ(free.difficultySlider(), nullptr);
    EXPECT_EQ(free.viewField(), nullptr);
    free.titleField()->setText(QStringLiteral("   "));
    free.notesField()->setPlainText(QStringLiteral("  Keep it short \n"));
    // A title of spaces alone comes back empty. Qt compares a null and an empty string as equal,
    // so either would pass.
    EXPECT_EQ(free.result().title, QString());
    EXPECT_EQ(free.result().notes, QStringLiteral("Keep it short"));

    // A play has no title field, yet its title still comes back trimmed: the trimming does not
    // depend on an edit.
    PlanStepSheet play({ .heading = "Drill", .step = { .title = " x ", .difficulty = 4 } });
    EXPECT_EQ(play.titleField(), nullptr);
    ASSERT_NE(play.difficultySlider(), nullptr);
    EXPECT_EQ(play.difficultyValue()->text(), QStringLiteral("Hard"));
    // The label must follow the slider at once: 4 reads "Hard" and 1 reads "Very easy".
    play.difficultySlider()->setValue(1);
    EXPECT_EQ(play.result().difficulty, 1);
    EXPECT_EQ(play.difficultyValue()->text(), QStringLiteral("Very easy"));
    EXPECT_EQ(play.result().title, QStringLiteral("x"));
}

// Each sheet lives in its own block, so it is destroyed before the next one becomes the active
// window and takes the focus.
TEST(PlanStepSheet, FocusGoesToTheTitleOrNotesAndTheAskedFieldIsHighlighted)
{
    {
        PlanStepSheet sheet({ .heading = "Free step", .step = {}, .forFreeStep = true });
        sheet.show();
        // hasFocus() is true only inside the active window, so showing the sheet would not be
        // enough.
        QApplication::setActiveWindow(&sheet);
        EXPECT_TRUE(sheet.titleField()->hasFocus()) << "an empty title and no focus";
        EXPECT_EQ(sheet.spotlight(), nullptr);
    }
    {
        PlanStepSheet sheet(
            { .heading = "Free step", .step = { .title = "Warm-up" }, .forFreeStep = true });
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        // A title that is already filled in does not draw the focus; only the empty one above
        // does.
        EXPECT_FALSE(sheet.titleField()->hasFocus());
    }
    {
        PlanStepSheet sheet({ .heading = "Drill", .step = {}, .focus = Field::notes });
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        EXPECT_TRUE(sheet.notesField()->hasFocus());
        ASSERT_NE(sheet.spotlight(), nullptr);
        EXPECT_TRUE(sheet.spotlight()->isAncestorOf(sheet.notesField()));
    }
    {
        PlanStepSheet sheet({ .heading = "Drill", .step = {}, .focus = Field::difficulty });
        // This sheet is never shown: the highlight is set up on construction and only its fade
        // waits for the show.
        ASSERT_NE(sheet.spotlight(), nullptr);
        EXPECT_TRUE(sheet.spotlight()->isAncestorOf(sheet.difficultySlider()));
    }
}

// The highlight fades over 1.2 s once shown, and the asked field glides into the middle.
TEST(PlanStepSheet, TheHighlightFadesAndTheAskedFieldScrollsIntoViewOverTime)
{
    // Declared before the sheet, so the sheet and its animations are destroyed while the scheduler
    // still exists.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    PlanStepSheet sheet({ .heading = "Drill",
        .step = { .notes = "Press", .difficulty = 2, .minutes = 10 },
        .views = PlanStepViews { {}, true },
        .focus = Field::difficulty });
    // Made low on purpose: with the whole form in view there would be nothing to scroll.
    sheet.resize(360, 160);
    EXPECT_DOUBLE_EQ(sheet.spotlightOpacity(), 0.12);
    sheet.show();
    QApplication::processEvents();
    auto* bar = sheet.findChild<QScrollArea*>("plan-step-scroll")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "a sheet lower than its form";
    EXPECT_EQ(bar->value(), 0) << "nothing moves before the first frame";
    // Runs the first frame, from which the animations start; the advances after it then measure
    // their time.
    scheduler.runFrame();
    scheduler.advance(std::chrono::milliseconds(150));
    const int midway = bar->value();
    EXPECT_GT(midway, 0);
    scheduler.advance(std::chrono::milliseconds(200));
    EXPECT_GT(bar->value(), midway) << "glides, no jump";
    // About 350 ms into the fade of 1.2 s, so the opacity must lie strictly between its start and
    // zero.
    const double half = sheet.spotlightOpacity();
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 0.12);
    // Brings the total to 1350 ms, past the end of the fade, so the value must be exactly zero and
    // not merely close.
    scheduler.advance(std::chrono::milliseconds(1000));
    EXPECT_DOUBLE_EQ(sheet.spotlightOpacity(), 0.0);
}

// The notes field is one line high when empty and grows with its text to three lines, then
// scrolls; the heading scrolls away with the fields it heads.
TEST(PlanStepSheet, NotesGrowToThreeLinesAndTheHeadingScrollsWithTheForm)
{
    PlanStepSheet sheet({ .heading = "Drill", .step = { .minutes = 10 } });
    sheet.resize(360, 220);
    sheet.show();
    QApplication::processEvents();
    // The cast is unchecked, so it holds only as long as the sheet builds its notes field from
    // this class.
    auto* notes = static_cast<PlanNotesField*>(sheet.notesField());
    // Taken while the field is empty, as the measure for the last check.
    const int one = notes->height();
    EXPECT_EQ(notes->shownLines(), 1);
    // The rows run in order on one field, so the last one tests shrinking: from six lines of text,
    // shown as three, back to one.
    const struct {
        QString text;
        int lines;
    } cases[] = {
        { QStringLiteral("Early ball"), 1 },
        { QStringLiteral("Early ball\nThen wide"), 2 },
        { QStringLiteral("1\n2\n3"), 3 },
        { QStringLiteral("1\n2\n3\n4\n5\n6"), 3 },
        { QString(), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        notes->setPlainText(c.text);
        QApplication::processEvents();
        EXPECT_EQ(notes->shownLines(), c.lines);
    }
    // The last row emptied the text, so the field must be back at its first height, not just
    // report one line.
    EXPECT_EQ(notes->height(), one);
    auto* scroll = sheet.findChild<QScrollArea*>("plan-step-scroll");
    ASSERT_TRUE(scroll);
    QLabel* heading = nullptr;
    for (QLabel* label : sheet.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Drill"))
            heading = label;
    ASSERT_TRUE(heading);
    // Being inside the scrolled widget is what makes the heading move with the fields.
    EXPECT_TRUE(scroll->widget()->isAncestorOf(heading));
}

TEST(PlanStepSheet, TheViewFieldTellsMissingUnreadAndAbsentViews)
{
    // A single preset is enough: "p1" is found in it and "gone" is not.
    const std::vector<VisibilityPreset> presets { VisibilityPreset(
        { .id = "p1", .name = "Attack" }) };
    // The flag beside the preset list tells an empty list that is final from one that is still to
    // come. Empty and true means that there are no presets; empty and false shows "Decrypting..."
    // with no view name. The field is disabled in both cases, as there is nothing to choose.
    struct Case {
        const char* name;
        std::optional<QString> chosen;
        PlanStepViews views;
        QString shown;
        bool enabled;
        QString support;
    };
    const Case cases[] = {
        { "found", QString("p1"), { presets, true }, "Attack", true, "" },
        { "default", std::nullopt, { presets, true }, "Default view", true, "" },
        { "removed", QString("gone"), { presets, true }, "Default view", true,
            "That view no longer exists in the shared strategy — showing the default." },
        { "decrypting", QString("p1"), { {}, false }, "", false, "Decrypting..." },
        { "no presets", std::nullopt, { {}, true }, "Default view", false,
            "This strategy has no visibility presets." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanStepSheet sheet(
            { .heading = "Drill", .step = PlanStep {}.withPreset(c.chosen), .views = c.views });
        ASSERT_NE(sheet.viewField(), nullptr);
        EXPECT_EQ(sheet.viewField()->currentText(), c.shown);
        EXPECT_EQ(sheet.viewField()->isEnabled(), c.enabled);
        EXPECT_EQ(sheet.viewSupport()->text(), c.support);
        // For "gone" the field shows the default, but the result keeps the old id until the user
        // picks something, so a look at the sheet does not change the step.
        EXPECT_EQ(sheet.result().presetId, c.chosen) << "untouched, a stale view stays";
    }
    // On a narrow sheet the long one keeps two whole lines, the second ending in "…".
    PlanStepSheet narrow({ .heading = "Drill",
        .step = PlanStep {}.withPreset(QString("gone")),
        .views = PlanStepViews { presets, true } });
    narrow.resize(220, 600);
    narrow.show();
    QApplication::processEvents();
    // Gives null if the support text is another kind of label, and the assertion then ends the
    // test before the lines are read.
    const auto* support = qobject_cast<const LinesLabel*>(narrow.viewSupport());
    ASSERT_NE(support, nullptr);
    const QStringList lines = support->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    // The height must hold both lines in full; the right text alone would not show that the second
    // one is cut off by the layout.
    EXPECT_GE(support->height(), 2 * QFontMetrics(support->font()).lineSpacing());
}

} // namespace
} // namespace velmora
