/*
 * Builds a strip of pills from one plan step and checks which pills stand there, in which tone,
 * what a click on each reports, and how the strip lays itself out. The first tests read the pills
 * through describe, which turns them into comparable text. The layout tests put the strip in a
 * shown row of a chosen width and activate the column by hand before reading any geometry. The
 * last test counts text drawings through a proxy style, which shows whether an unchanged pill is
 * painted from what was kept.
 */
#include "presentation/widgets/plans/plan_step_staging.h"

#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Tone = PlanStepStaging::Tone;
using Field = PlanStepField;

// "field=value/tone" per pill, in the strip's order.
QStringList describe(const PlanStepStaging& strip)
{
    QStringList out;
    for (const auto& pill : strip.pills()) {
        // The tone's integer value is the index, so these four names must stand in the order in
        // which Tone declares its values; a fifth tone would read past the end of the array until
        // it has a name here.
        const char* tones[] = { "plain", "accent", "error", "invite" };
        out.push_back(
            pill.button->accessibleName() + u'/' + QString::fromLatin1(tones[int(pill.tone)]));
    }
    return out;
}

TEST(PlanStepStaging, ShowsEachPillInItsToneAndReadsAsFieldAndValue)
{
    const std::vector<VisibilityPreset> presets { VisibilityPreset(
        { .id = "p1", .name = "Attack" }) };
    struct Case {
        const char* name;
        PlanStep step;
        bool showDifficulty;
        // No value means a step without team views and so no View pill; with a value, its flag
        // tells whether the presets can be looked up yet.
        std::optional<PlanStepViews> views;
        QStringList expected;
    };
    // Difficulty 1 reads Very easy, 4 reads Hard, and a step that sets none reads Medium. A preset
    // id that is not among the loaded presets gives an error pill, but before the presets are
    // ready there is no View pill at all, so a slow load does not look like a removed view.
    const Case cases[] = {
        { "free step, no notes", { .minutes = 15 }, false, std::nullopt,
            { "Duration: 15 min/plain", "Coach notes: Note/invite" } },
        { "notes of blanks are notes", { .notes = "  ", .minutes = 5 }, false, std::nullopt,
            { "Duration: 5 min/plain", "Coach notes:   /plain" } },
        { "team play, view removed",
            { .notes = "Press", .difficulty = 4, .minutes = 10, .presetId = QString("gone") }, true,
            PlanStepViews { presets, true },
            { "View: View removed/error", "Duration: 10 min/plain", "Difficulty: Hard/plain",
                "Coach notes: Press/plain" } },
        { "team play, preset found", { .difficulty = 1, .minutes = 10, .presetId = QString("p1") },
            true, PlanStepViews { presets, true },
            { "View: Attack/accent", "Duration: 10 min/plain", "Difficulty: Very easy/plain",
                "Coach notes: Note/invite" } },
        { "team play, still decrypting", { .minutes = 10, .presetId = QString("p1") }, true,
            PlanStepViews { {}, false },
            { "Duration: 10 min/plain", "Difficulty: Medium/plain", "Coach notes: Note/invite" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanStepStaging strip(c.step, c.showDifficulty, c.views, {});
        EXPECT_EQ(describe(strip), c.expected);
    }
}

TEST(PlanStepStaging, TappingAPillOpensItsField)
{
    std::vector<Field> opened;
    const std::vector<VisibilityPreset> presets { VisibilityPreset({ .id = "p1", .name = "A" }) };
    // All four pills appear because the step has a preset, the difficulty is asked for and the
    // views are ready. The callback refers to opened, which is declared first and so outlives the
    // strip.
    PlanStepStaging strip({ .presetId = QString("p1") }, true, PlanStepViews { presets, true },
        [&](Field f) { opened.push_back(f); });
    for (const auto& pill : strip.pills())
        pill.button->click();
    EXPECT_EQ(opened,
        (std::vector<Field> { Field::view, Field::duration, Field::difficulty, Field::notes }));
}

// A long note neither stretches its row nor spills: the pills wrap, the note is cut to one line.
TEST(PlanStepStaging, PillsWrapAndALongValueIsCutToOneLine)
{
    const QString note
        = QStringLiteral("Keep the width early, then switch the play to the far side "
                         "when the second defender steps up and the wing is free");
    QWidget row;
    auto* column = new QVBoxLayout(&row);
    auto* strip = new PlanStepStaging(
        { .notes = note, .difficulty = 3, .minutes = 10 }, true, std::nullopt, {}, &row);
    column->addWidget(strip);
    row.resize(220, 200);
    row.show();
    // Activating the layout applies the sizes at once instead of waiting for the event loop, so
    // the geometry read below is up to date.
    column->activate();
    const auto& pills = strip->pills();
    ASSERT_EQ(pills.size(), 3u);
    QPushButton* notes = pills.back().button;
    QPushButton* duration = pills.front().button;
    EXPECT_LE(strip->width(), 220);
    EXPECT_LE(notes->geometry().right(), strip->width() - 1) << "inside the row";
    EXPECT_GT(notes->y(), duration->y()) << "on a line of its own";
    EXPECT_EQ(notes->height(), duration->height()) << "one line high";
    EXPECT_TRUE(notes->text().endsWith(u'…')) << notes->text().toStdString();
    EXPECT_EQ(notes->accessibleName(), QStringLiteral("Coach notes: ") + note) << "read whole";
    EXPECT_GE(strip->height(), notes->geometry().bottom() + 1) << "the strip grows to its lines";

    // With the room, everything stands on one line, uncut, 6 apart.
    row.resize(1200, 200);
    column->activate();
    EXPECT_EQ(notes->y(), duration->y());
    EXPECT_EQ(notes->text(), note);
    EXPECT_EQ(pills[1].button->x(), duration->geometry().right() + 1 + 6);
}

// A coach note with line breaks stays a one-line pill at every width: the breaks read as spaces
// and the rest is cut with an ellipsis.
TEST(PlanStepStaging, ANoteWithLineBreaksKeepsToOneLine)
{
    struct Case {
        int width;
        const char* note;
        const char* shownWhole; // what the pill shows when it has the room, or null when cut
    };
    // A carriage return with its line feed counts as one break, so Left and right are parted by a
    // single space. The same note is cut at 200 and whole at 1200, which shows that its breaks do
    // not cause the cut.
    const Case cases[] = {
        { 200, "Press high\nWin it back\nShoot early", nullptr },
        { 1200, "Press high\nWin it back\nShoot early", "Press high Win it back Shoot early" },
        { 1200, "Left\r\nright", "Left right" },
        { 1200, "One\u2028two\u2029three", "One two three" },
        { 300,
            "Keep the width early, then switch the play to the far side when the defender "
            "steps up",
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        QWidget row;
        auto* column = new QVBoxLayout(&row);
        auto* strip = new PlanStepStaging(
            { .notes = QString::fromUtf8(c.note), .minutes = 10 }, false, std::nullopt, {}, &row);
        column->addWidget(strip);
        row.resize(c.width, 300);
        row.show();
        column->activate();
        QPushButton* duration = strip->pills().front().button;
        QPushButton* notes = strip->pills().back().button;
        EXPECT_FALSE(notes->text().contains(u'\n') || notes->text().contains(u'\r')
            || notes->text().contains(QChar::LineSeparator)
            || notes->text().contains(QChar::ParagraphSeparator))
            << notes->text().toStdString();
        EXPECT_EQ(notes->height(), duration->height()) << "one line high";
        EXPECT_LE(notes->geometry().right(), strip->width() - 1) << "inside the row";
        if (c.shownWhole) {
            EXPECT_EQ(notes->text(), QString::fromUtf8(c.shownWhole));
        } else {
            EXPECT_TRUE(notes->text().endsWith(u'…')) << notes->text().toStdString();
        }
    }
}

// Counts the texts its widgets' style draws.
class StagingLabelCount final : public QProxyStyle {
public:
    int labels = 0;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
        bool enabled, const QString& text, QPalette::ColorRole role) const override
    {
        // The style method is const, so the counter is reached through a const_cast; this is
        // defined because the object itself is created non-const.
        ++const_cast<StagingLabelCount*>(this)->labels;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
};

// A strip shown again unchanged (the frames of a list around it) draws its pills from what it
// drew; a pill that changed (its state, its text) is drawn anew, and looks as drawn at first.
TEST(PlanStepStaging, APillIsDrawnAgainOnlyWhenItChanged)
{
    PlanStepStaging strip({ .minutes = 15 }, false, std::nullopt, {});
    strip.resize(strip.sizeHint());
    QPushButton* pill = strip.pills().front().button;
    StagingLabelCount* count = new StagingLabelCount;
    // setStyle does not take ownership, so the test detaches the style from the pill before
    // deleting it at the end.
    pill->setStyle(count);
    strip.show();
    const QImage first = strip.grab().toImage();
    ASSERT_EQ(count->labels, 1);
    EXPECT_EQ(strip.grab().toImage(), first);
    EXPECT_EQ(count->labels, 1);

    pill->setEnabled(false);
    const QImage disabled = strip.grab().toImage();
    EXPECT_EQ(count->labels, 2);
    EXPECT_NE(disabled, first);
    // Going back to the enabled state costs a third drawing although the pill looked like this
    // before: what is kept is the latest look, not one for each state.
    pill->setEnabled(true);
    EXPECT_EQ(strip.grab().toImage(), first);
    EXPECT_EQ(count->labels, 3);

    pill->setText(QStringLiteral("20 min"));
    EXPECT_NE(strip.grab().toImage(), first);
    EXPECT_EQ(count->labels, 4);
    pill->setStyle(nullptr);
    delete count;
}

} // namespace
} // namespace velmora
