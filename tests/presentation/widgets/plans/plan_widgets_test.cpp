/*
 * Exercises the training plan widgets by building them from small hand-made plans and reading back
 * their labels, geometry, painted pixels and callbacks. Three fixtures put a virtual scheduler in
 * place, so tasks, microtasks and frames run when a test says so. The list and the sides editor
 * report changes through callbacks: a test records a move and applies it itself with
 * PlanRowsX::moved, or passes new sides back with setSides. A section is written as rows, a
 * header, its steps and an end, and describe and rowsFrom turn such rows into short text and back.
 */
#include "data/models/training_plan_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "domain/planning/plan_outlines.h"
#include "domain/planning/plan_test_support.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/planner/plan_item_row.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "presentation/widgets/plans/plan_block_sheet.h"
#include "presentation/widgets/plans/plan_outline_editing.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/plans/plan_section_frame.h"
#include "presentation/widgets/plans/plan_sides_editor.h"
#include "support/drawn_contrast.h"
#include "support/high_contrast_look.h"
#include "support/mouse_input.h"
#include "support/symbol_texts.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace velmora {
namespace {

using Item = TrainingPlanItem;

Item teamItem(const char* uid, int64_t order = 0, int64_t minutes = 10)
{
    // The play id is derived from the uid, so uid p1 gives ts-p1; the two stay distinct, and
    // mixing them up would show in a test.
    return Item({ .teamStrategyId = QStringLiteral("ts-") + uid,
        .order = order,
        .estimatedMinutes = minutes,
        .uid = QString::fromLatin1(uid) });
}

QStringList labelTexts(const QWidget* root)
{
    // findChildren searches the whole tree below root but leaves out root itself, so a label
    // passed in directly would not add its own text.
    QStringList out;
    // A one-line label's whole text, not what its width lets it show.
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        const auto* line = dynamic_cast<const OneLineLabel*>(label);
        out.push_back(line ? line->fullText() : label->text());
    }
    return out;
}

TEST(PlanSectionFrame, StackedPartsReadAsOneCardWithoutLinesBetweenRows)
{
    const QColor fill(250, 250, 250), line(40, 40, 200);
    const int w = 200, h = 40;
    QImage image(w, 3 * h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter has a block of its own because it must be finished before the image's pixels
        // are read.
        QPainter painter(&image);
        paintSectionFrame(painter, QRectF(0, 0, w, h), FramePart::top, fill, line);
        paintSectionFrame(painter, QRectF(0, h, w, h), FramePart::middle, fill, line);
        paintSectionFrame(painter, QRectF(0, 2 * h, w, h), FramePart::bottom, fill, line);
    }
    // Low red is what sets a line pixel apart: the line is (40, 40, 200), while white and the fill
    // also have blue above 150 but red at 255 and 250. The wide margins let a softened edge pixel
    // still count.
    auto isLine = [&](int x, int y) {
        return image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 150;
    };
    // The card's top and bottom edges, and the side lines through every row.
    EXPECT_TRUE(isLine(w / 2, 0));
    EXPECT_TRUE(isLine(w / 2, 3 * h - 1));
    // With rows of 40 these are 20, 40, 60, 80 and 100: the middle of each row and the first pixel
    // of the second and third, where a break in the side lines would show.
    for (int y : { h / 2, h, h + h / 2, 2 * h, 2 * h + h / 2 }) {
        EXPECT_TRUE(isLine(0, y)) << y;
        EXPECT_TRUE(isLine(w - 1, y)) << y;
    }
    // No line where the rows meet.
    for (int y : { h - 1, h, 2 * h - 1, 2 * h })
        EXPECT_EQ(image.pixelColor(w / 2, y), fill) << y;
    // Rounded corners leave the very corners unpainted.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 3 * h - 1), QColor(Qt::white));
    // A whole part closes on all four edges.
    QImage whole(w, h, QImage::Format_ARGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        paintSectionFrame(painter, QRectF(0, 0, w, h), FramePart::whole, fill, line);
    }
    EXPECT_TRUE(whole.pixelColor(w / 2, 0).blue() > 150);
    EXPECT_TRUE(whole.pixelColor(w / 2, h - 1).blue() > 150);

    // QMargins lists left, top, right, bottom. A top part has a gap of 10 above and none below,
    // where the next row of the same card follows at once; a whole part has 10 at both ends.
    EXPECT_EQ(frameGaps(FramePart::top), QMargins(0, 10, 0, 0));
    EXPECT_EQ(frameGaps(FramePart::whole), QMargins(0, 10, 0, 10));
    EXPECT_EQ(frameInsets(FramePart::whole), QMargins(12, 4, 12, 8));
}

TEST(PlanSectionFrame, AChangedPartIsMeasuredAnewByTheColumnAroundIt)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget;
    // A fixed child height leaves the part's gaps and insets as the one cause of a change in the
    // column's height.
    child->setFixedHeight(30);
    auto* frame = new PlanSectionFrame(FramePart::top, child, &host);
    column->addWidget(frame);
    host.show();
    column->activate();
    const int top = column->sizeHint().height();
    // A whole card adds its bottom gap and inset; asked at once, before any event is handled.
    frame->setPart(FramePart::whole);
    // The top gap of 10 is in both parts and cancels out, while the whole part's bottom gap of 10
    // and bottom inset of 8 count against what the top part has there. A box layout caches its
    // size hint, so setPart has to invalidate it for the new height to show at once.
    const QMargins added = frameGaps(FramePart::whole) + frameInsets(FramePart::whole)
        - frameGaps(FramePart::top) - frameInsets(FramePart::top);
    EXPECT_EQ(column->sizeHint().height(), top + added.top() + added.bottom());
    frame->setPart(FramePart::top);
    EXPECT_EQ(column->sizeHint().height(), top);
}

// A middle part covers the pixels a card drawn as antialiased paths covers: its fill and the
// side lines through the whole row, in translucent colours too.
TEST(PlanSectionFrame, AMiddlePartDrawsWhatItsOutlineAndFillCover)
{
    for (const QColor& line : { QColor(40, 40, 200), QColor(40, 40, 200, 90) }) {
        // A row one pixel high and one a pixel wide are the edge cases. At width 1 both side lines
        // fall on the same column, so with alpha 90 the colour must build up twice, just as two
        // drawn lines do.
        for (const QSize size : { QSize(200, 40), QSize(37, 1), QSize(1, 9) }) {
            SCOPED_TRACE(QStringLiteral("%1x%2 alpha %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(line.alpha())
                             .toStdString());
            const QColor fill(250, 250, 240, 200);
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::white);
            // The copy is taken after the white fill and before any painting, so both images start
            // equal; QImage detaches as soon as one of them is painted on.
            QImage traced = drawn;
            {
                QPainter painter(&drawn);
                paintSectionFrame(
                    painter, QRectF(QPointF(0, 0), size), FramePart::middle, fill, line);
            }
            {
                QPainter painter(&traced);
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath card;
                card.addRect(QRectF(QPointF(0, 0), size));
                painter.fillPath(card, fill);
                // The lines run 2 beyond the top and bottom and the clip cuts them at the row, so
                // no softened line end shows inside it. An x of 0.5 centres a pen of width 1 on
                // the first pixel column and covers it whole without spreading into the second.
                painter.setClipRect(QRectF(QPointF(-1, 0), size + QSizeF(2, 0)));
                painter.setPen(QPen(line, 1));
                painter.drawLine(QPointF(0.5, -2), QPointF(0.5, size.height() + 2));
                painter.drawLine(QPointF(size.width() - 0.5, -2),
                    QPointF(size.width() - 0.5, size.height() + 2));
            }
            EXPECT_EQ(drawn, traced);
        }
    }
}

// A play row's name is cut with an ellipsis to the room the row leaves it, and follows that room:
// a row resized in height alone (a list folding its blocks) keeps its cut name, a narrower or
// wider row cuts it anew, down to none where it fits.
TEST(PlanItemRowTitle, IsCutToTheRoomTheRowLeavesIt)
{
    const QString name = QStringLiteral("Lineout drive to the far post with a late switch");
    std::vector<state::Override> overrides;
    // The row gets the play's name from this provider, so the override supplies one with no team
    // data behind it.
    overrides.push_back(teamStrategyBriefProvider.overrideWith([name](state::Ref&, const QString&) {
        return TeamStrategyBrief { name, {} };
    }));
    state::ProviderContainer container(std::move(overrides));
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* row = new PlanItemRow(container,
        TrainingPlanItem(TrainingPlanItem::Fields {
            .teamStrategyId = QStringLiteral("p1"), .estimatedMinutes = 5, .uid = "u1" }),
        1, nullptr, {}, &window);
    column->addWidget(row);
    column->addStretch(1);
    // The label is recognised by its tool tip, which holds the whole name even when the text is
    // cut. An empty answer means that no label has it, and the check for the ellipsis would then
    // fail.
    const auto shown = [row, &name] {
        for (const QLabel* label : row->findChildren<QLabel*>()) {
            if (label->toolTip() == name)
                return label->text();
        }
        return QString();
    };
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    const QString cut = shown();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LT(cut.size(), name.size());

    // Folding to no height and back changes no width, so the cut must come out the same; a label
    // that measured itself anew while folded could end up with a different one.
    row->setMaximumHeight(0);
    QApplication::processEvents();
    row->setMaximumHeight(QWIDGETSIZE_MAX);
    QApplication::processEvents();
    EXPECT_EQ(shown(), cut);

    // Narrowing from 300 to 220 has to shorten the cut, and 1200 brings the whole name back, so
    // each cut must be made from the full name and not from what was shown before.
    window.resize(220, 200);
    QApplication::processEvents();
    EXPECT_LT(shown().size(), cut.size());
    window.resize(1200, 200);
    QApplication::processEvents();
    EXPECT_EQ(shown(), name);
    EXPECT_EQ(row->title(), name);
}

TEST(DifficultyChip, NamesTheBandInItsSchemeColours)
{
    const AppTheme& theme = currentTheme();
    // The values reach from 0 to 9 and the ends still find a name: 0 reads Very easy and 9 reads
    // Very hard, with 2, 3 and 4 as Easy, Medium and Hard between them. The two easy names share
    // the secondary accent and the two hard ones the tertiary, so the text is what tells them
    // apart.
    struct Case {
        int64_t difficulty;
        const char* text;
        QColor accent;
    };
    // Each band on its accent's container colour on the chip's ground, the name in the ink
    // readable on it.
    const Case cases[] = { { 0, "Very easy", theme.scheme.secondary },
        { 2, "Easy", theme.scheme.secondary }, { 3, "Medium", theme.scheme.primary },
        { 4, "Hard", theme.scheme.tertiary }, { 9, "Very hard", theme.scheme.tertiary } };
    for (const auto& c : cases) {
        DifficultyChip chip(c.difficulty, theme.scheme.surfaceContainer);
        EXPECT_EQ(chip.text(), QString::fromLatin1(c.text));
        chip.resize(chip.sizeHint());
        const QImage image = chip.grab().toImage();
        const ContainerColours colours
            = Tones::containerOn(c.accent, theme.scheme.surfaceContainer);
        const QColor ground = colours.fill;
        // Near the top edge, at y 2, the pixel lies above the letters and so shows the bare
        // ground.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 2).name(), ground.name()) << c.text;
        // Small smoothed text: its darkest heart comes within a step of the ink.
        const QColor ink = velmora::testing::inkOn(image, image.rect(), ground);
        const QColor expected = colours.ink;
        // The worst of the three colour channels decides: red off by 2 and blue by 7 fails, since
        // 7 is above 6.
        EXPECT_LE(
            std::max({ std::abs(ink.red() - expected.red()),
                std::abs(ink.green() - expected.green()), std::abs(ink.blue() - expected.blue()) }),
            6)
            << c.text << " " << ink.name().toStdString();
    }
}

// A plan's type badge codes the type in container colours: training primary, match tertiary,
// review secondary, each name in the ink readable on its ground.
TEST(PlanTypeBadge, EachTypeStandsOnItsAccentsContainer)
{
    const AppTheme& theme = currentTheme();
    const std::pair<TrainingPlanType, QColor> cases[] = {
        { TrainingPlanType::training, theme.scheme.primary },
        { TrainingPlanType::match, theme.scheme.tertiary },
        { TrainingPlanType::review, theme.scheme.secondary },
    };
    for (const auto& [type, accent] : cases) {
        // The badge is handed its colours, so two things are checked in one: planTypeColours must
        // choose the right accent for the type, and the badge must draw its ground and its ink
        // from what it was given.
        const ContainerColours colours = planTypeColours(type, theme.scheme.surfaceContainer);
        PlanTypeBadge badge(type, colours);
        badge.resize(badge.sizeHint());
        const QImage image = velmora::testing::drawn(badge);
        const ContainerColours expected = Tones::containerOn(accent, theme.scheme.surfaceContainer);
        EXPECT_EQ(image.pixelColor(image.width() / 2, 1).name(), expected.fill.name())
            << badge.text().toStdString();
        EXPECT_EQ(
            velmora::testing::inkOn(image, image.rect(), expected.fill).name(), expected.ink.name())
            << badge.text().toStdString();
    }
}

// A free step's notes sit in a box of their own shade across the card: the themes give every
// surface container one colour, so a container-coloured box did not show.
TEST(PlanFreeStepCard, ItsNotesShowInABoxAcrossTheCard)
{
    PlanFreeStepCard card(
        PlanFreeStep({ .id = "f", .title = "Talk", .minutes = 5, .notes = "Keep it short" }), 1);
    card.resize(420, card.sizeHint().height());
    card.show();
    QApplication::processEvents();
    // The box is looked up by its object name, so that name has to stay as it is when the card is
    // changed.
    auto* notes = card.findChild<QLabel*>(QStringLiteral("plan-free-step-notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->width(), card.layout()->contentsRect().width()) << "across the card";
    const QImage drawn = card.grab().toImage();
    // The two samples share one x, 6 from the box's right end, where the short note leaves no
    // letters: one at half height inside the box, one 3 above its top on the bare card. Equal
    // colours would mean that the box cannot be seen.
    const QPoint inBox = notes->mapTo(&card, QPoint(notes->width() - 6, notes->height() / 2));
    const QPoint onCard = notes->mapTo(&card, QPoint(notes->width() - 6, -3));
    EXPECT_NE(drawn.pixel(inBox), drawn.pixel(onCard));
}

class PlanOutlineViewTest : public ::testing::Test {
protected:
    PlanOutlineViewTest()
        : m_scope(m_scheduler)
    {
    }
    // No user id stands for nobody signed in. Members are labelled from their id, so a test can
    // expect Name of u1 without any member data, and an absent id gives the prefix alone.
    state::ProviderContainer makeContainer(std::optional<QString> userId)
    {
        std::vector<state::Override> overrides;
        overrides.push_back(currentUserIdProvider.overrideWithValue(userId));
        overrides.push_back(memberDisplayLabelProvider.overrideWith(
            [](state::Ref&, const std::optional<QString>& id) {
                return QStringLiteral("Name of ") + id.value_or(QString());
            }));
        return state::ProviderContainer(std::move(overrides));
    }
    // Declared before the scope that makes it current, so the scheduler is built first and
    // destroyed last, and the scope does not outlive it.
    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope;
};

TEST_F(PlanOutlineViewTest, NumbersStepsAcrossBlocksAndFramesEveryBlockButPlainOnes)
{
    auto container = makeContainer(std::nullopt);
    TrainingOutline outline;
    // The block with the id lead holds the steps that stand before any section; it is the one of
    // the three blocks that comes back without a frame.
    outline.blocks.push_back(
        { PlanBlock({ .id = "lead" }), { OutlineStep<Item>::strategy(teamItem("p1"), "p1") } });
    outline.blocks.push_back({ PlanBlock({ .id = "A", .title = "Warm-up", .simultaneous = true }),
        { OutlineStep<Item>::free(PlanFreeStep({ .id = "f1", .title = "  ", .minutes = 0 })),
            OutlineStep<Item>::strategy(teamItem("p2", 1, 15), "p2") } });
    outline.blocks.push_back({ PlanBlock({ .id = "B", .note = "Bring <b>cones</b>" }), {} });

    // The builder is called for plays and is given the step's position in the whole plan. The free
    // step f1 takes position 2 without a call, which is why the record goes from p1 at 1 to p2 at
    // 3.
    std::vector<std::pair<QString, int>> built;
    const auto views = planOutlineWidgets<Item>(container, outline, &TrainingItemFunctions::minutes,
        {}, [&](const Item& i, int position) -> QWidget* {
            built.emplace_back(i.uid(), position);
            return new QLabel(QStringLiteral("card %1").arg(position));
        });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(built, (std::vector<std::pair<QString, int>> { { "p1", 1 }, { "p2", 3 } }));
    EXPECT_EQ(dynamic_cast<PlanSectionFrame*>(views[0]), nullptr);
    auto* a = dynamic_cast<PlanSectionFrame*>(views[1]);
    auto* b = dynamic_cast<PlanSectionFrame*>(views[2]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->part(), FramePart::whole);
    const QStringList aTexts = labelTexts(a);
    // A title of two blanks counts as none, so the free step reads Free step, and its own 0 min is
    // shown. Block A runs its steps together and so lasts as long as the longest of them, 15 out
    // of 0 and 15.
    for (const char* text : { "Warm-up", "15 min", "At the same time", "Free step", "0 min" })
        EXPECT_TRUE(aTexts.contains(QString::fromLatin1(text))) << text;
    const QStringList bTexts = labelTexts(b);
    EXPECT_TRUE(bTexts.contains(QStringLiteral("Untitled section")));
    // Typed notes show as they were typed, never as markup.
    EXPECT_TRUE(bTexts.contains(QStringLiteral("Bring <b>cones</b>")));
    for (const QLabel* label : b->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // A block without steps leaves its minutes out instead of showing a zero.
    EXPECT_FALSE(bTexts.contains(QStringLiteral("0 min")));
    // The views were built without a parent to delete them, so the test does it.
    qDeleteAll(views);
}

TEST_F(PlanOutlineViewTest, MarksTheViewersSideAndOffersAdjustOnlyForBlocksWithSides)
{
    // The three sides cover the ways a side gets its name: the bib colour when it has no name, its
    // own name when it has one, so the second reads Reds and not Blue, and Orange as the fallback
    // for the bib value purple.
    const std::vector<PlanSide> sides { PlanSide(
                                            { .id = "s1", .bib = "green", .memberIds = { "u1" } }),
        PlanSide({ .id = "s2",
            .bib = "blue",
            .name = "Reds",
            .memberIds = { "u2" },
            .guests = { "Guest Gil" } }),
        PlanSide({ .id = "s3", .bib = "purple" }) };
    struct Case {
        std::optional<QString> viewer;
        int yours;
    };
    // u2 is on the second side, so its index is 1. An id that is on no side and no user at all
    // both give -1, and then no side carries the You mark.
    for (const Case& c :
        { Case { QString("u2"), 1 }, Case { QString("u9"), -1 }, Case { std::nullopt, -1 } }) {
        auto container = makeContainer(c.viewer);
        PlanSidesView view(container, sides);
        EXPECT_EQ(view.yoursIndex(), c.yours);
        const QStringList texts = labelTexts(&view);
        EXPECT_EQ(texts.contains(QStringLiteral("You")), c.yours >= 0);
        for (const char* text :
            { "Green", "Reds", "Orange", "Name of u1", "Name of u2, Guest Gil" })
            EXPECT_TRUE(texts.contains(QString::fromLatin1(text))) << text;
    }

    auto container = makeContainer(std::nullopt);
    int adjusted = 0;
    const PlanBlock withSides({ .id = "A", .title = "Game", .sides = sides });
    PlanSectionHeading heading(container, withSides, 0, [&] { ++adjusted; });
    ASSERT_TRUE(heading.adjustButton());
    EXPECT_EQ(heading.adjustButton()->text(), QStringLiteral("Adjust sides"));
    heading.adjustButton()->click();
    EXPECT_EQ(adjusted, 1);
    // Its groups icon is inside the button: a press on the icon adjusts too.
    QPushButton* adjust = heading.adjustButton();
    EXPECT_FALSE(adjust->icon().isNull());
    for (QWidget* child : heading.findChildren<QWidget*>()) {
        if (auto* icon = dynamic_cast<IconLabel*>(child)) {
            EXPECT_NE(icon->codePoint(), ShellIcons::groups) << "no icon beside the button";
        }
    }
    heading.resize(400, heading.sizeHint().height());
    heading.show();
    QApplication::processEvents();
    // Half the button's width less half the text's width is about where the letters begin, and 10
    // further left falls on the icon.
    const QPointF onIcon(
        adjust->width() / 2.0 - adjust->fontMetrics().horizontalAdvance(adjust->text()) / 2.0 - 10,
        adjust->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, onIcon, adjust->mapToGlobal(onIcon), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(adjust, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, onIcon, adjust->mapToGlobal(onIcon),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(adjust, &release);
    EXPECT_EQ(adjusted, 2);
    // The button needs both a callback and sides: here the callback is empty, below the block has
    // no sides, and either one leaves adjustButton null.
    PlanSectionHeading noAction(container, withSides, 0, {});
    EXPECT_FALSE(noAction.adjustButton());
    PlanSectionHeading noSides(container, PlanBlock({ .id = "B", .title = "T" }), 0, [] {});
    EXPECT_FALSE(noSides.adjustButton());
}

// The heading's line wraps: in a narrow column the same-time mark goes below the title, the
// title is cut with an ellipsis rather than widening the column, and nothing runs out sideways.
TEST_F(PlanOutlineViewTest, AHeadingsLineWrapsWhereItsRoomRunsOut)
{
    auto container = makeContainer(std::nullopt);
    const PlanBlock block(
        { .id = "A", .title = "Passing drills across the pitch", .simultaneous = true });
    PlanSectionHeading heading(container, block, 45, {});
    struct Case {
        int width;
        bool markBelowTitle;
        bool titleCut;
    };
    // At 1000 everything fits on one line, at 330 the mark drops below a title that is still
    // whole, and at 160 even a line of its own is too short for the title. One heading goes
    // through all three widths, so the layout must follow from the present width alone.
    for (const Case& c :
        { Case { 1000, false, false }, Case { 330, true, false }, Case { 160, true, true } }) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(heading.hasHeightForWidth());
        // The height is asked for the very width being set, as a layout would do; a height kept
        // from a wider case would leave no room for a second line.
        heading.resize(c.width, heading.heightForWidth(c.width));
        heading.show();
        QApplication::processEvents();
        auto* title = heading.findChild<ElidedLabel*>(QStringLiteral("plan-heading-title"));
        auto* mark = heading.findChild<QWidget*>(QStringLiteral("plan-heading-same-time"));
        ASSERT_TRUE(title && mark);
        // Title and mark may sit in different parents, so both are mapped into the heading's
        // coordinates before they are compared.
        const auto at
            = [&](const QWidget* w) { return QRect(w->mapTo(&heading, QPoint(0, 0)), w->size()); };
        EXPECT_EQ(at(mark).top() > at(title).bottom(), c.markBelowTitle);
        EXPECT_EQ(title->text() != title->fullText(), c.titleCut) << title->text().toStdString();
        EXPECT_EQ(title->fullText(), QStringLiteral("Passing drills across the pitch"));
        EXPECT_LE(heading.minimumSizeHint().width(), c.width);
        for (const QRect& r : { at(title), at(mark) }) {
            EXPECT_LE(r.right(), c.width - 1);
            EXPECT_LE(r.bottom(), heading.height() - 1);
        }
    }
}

using plan_testing::describe;

// Plays the page around PlanOutlineEditing. Opening a sheet records what was passed and returns a
// pending task; a test then acts as the user by closing the sheet with a value, or with none for a
// dismissal. Requests for plays and change calls are merely recorded, and stillOpen answers from a
// flag that a test can clear.
class PlanOutlineEditingTest : public ::testing::Test {
protected:
    PlanOutlineEditingTest()
        : m_scope(m_scheduler)
        , m_editing({ .openBlockSheet =
                          [this](std::optional<PlanBlock> block) {
                              opened.push_back(block);
                              // A fresh completer for each opening lets a test open one sheet
                              // after another. Closing answers the sheet opened last, so an
                              // earlier one that is still pending would be left without an answer.
                              m_blockSheet = Completer<std::optional<PlanBlock>>();
                              return m_blockSheet.task();
                          },
              .openStepSheet =
                  [this](QString heading, PlanStep step, std::optional<PlanStepField> focus) {
                      stepHeadings.push_back(heading);
                      stepShown = step;
                      stepFocus = focus;
                      m_stepSheet = Completer<std::optional<PlanStep>>();
                      return m_stepSheet.task();
                  },
              .pickPlays = [this](std::optional<QString> into) { picked.push_back(into); },
              .stillOpen = [this] { return open; },
              .changed = [this] { ++changes; } })
    {
    }
    void rows(PlanRows<Item> r) { m_editing.setRows(std::move(r)); }
    // The id serves as the title too, and the end row carries the same id, which ties it to its
    // header. Section a with the step s1 is three rows: header, step, end.
    static PlanRows<Item> section(const char* id, std::vector<const char*> steps)
    {
        PlanRows<Item> out { PlanRow<Item>::header(PlanBlock({ .id = id, .title = id })) };
        for (const char* s : steps)
            out.push_back(PlanOutlineEditing<Item>::stepRowOf(teamItem(s)));
        out.push_back(PlanRow<Item>::end(QString::fromLatin1(id)));
        return out;
    }
    static PlanRows<Item> join(std::vector<PlanRows<Item>> parts)
    {
        PlanRows<Item> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    void closeBlockSheet(std::optional<PlanBlock> block)
    {
        // The drain after completing runs what waits on the task, so the rows are up to date when
        // this returns. Without it a test would read them before the edit took place.
        m_blockSheet.complete(std::move(block));
        drainMicrotasks();
    }
    void closeStepSheet(std::optional<PlanStep> step)
    {
        m_stepSheet.complete(std::move(step));
        drainMicrotasks();
    }

    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope;
    Completer<std::optional<PlanBlock>> m_blockSheet;
    Completer<std::optional<PlanStep>> m_stepSheet;
    std::vector<std::optional<PlanBlock>> opened;
    QStringList stepHeadings;
    PlanStep stepShown;
    std::optional<PlanStepField> stepFocus;
    std::vector<std::optional<QString>> picked;
    // False plays an editor that went away while a sheet was open; the result of the sheet must
    // then be dropped.
    bool open = true;
    int changes = 0;
    // Declared after the records its callbacks write to, so those are built before it and are
    // still there while it is destroyed.
    PlanOutlineEditing<Item> m_editing;
};

TEST_F(PlanOutlineEditingTest, NewStepsJoinTheirBlockOrTheLastOne)
{
    struct Case {
        PlanRows<Item> rows;
        std::optional<QString> into;
        const char* expected;
    };
    // A step with no header and end around it is a loose one that belongs to no section.
    const PlanRows<Item> loose { PlanOutlineEditing<Item>::stepRowOf(teamItem("s2")) };
    // describe writes a header as h and its id, an end as e and its id, and a step as its uid.
    // With no target the new steps go before the end of the last section, or after a loose step
    // that follows it. A target picks its section, be it empty or not the last. In a plan without
    // rows, a target that is not there still gets both steps in, as loose ones, so no picked play
    // is lost.
    const Case cases[] = {
        { section("a", { "s1" }), std::nullopt, "ha s1 n1 n2 ea" },
        { join({ section("a", { "s1" }), loose }), std::nullopt, "ha s1 ea s2 n1 n2" },
        { join({ section("a", { "s1" }), section("b", {}) }), QString("b"),
            "ha s1 ea hb n1 n2 eb" },
        { join({ section("a", { "s1" }), section("b", {}) }), QString("a"),
            "ha s1 n1 n2 ea hb eb" },
        { {}, QString("gone"), "n1 n2" },
    };
    for (const auto& c : cases) {
        rows(c.rows);
        m_editing.insertItems({ teamItem("n1"), teamItem("n2") }, c.into);
        EXPECT_EQ(describe(m_editing.rows()), QString::fromLatin1(c.expected));
    }
}

TEST_F(PlanOutlineEditingTest, FreeStepsAreMadeAndEditedThroughTheStepSheet)
{
    rows(section("a", { "s1" }));
    // The call stops at the open sheet and goes on once the sheet is closed, so the task is kept
    // to check below that it came to its end.
    auto adding = m_editing.addFreeStep();
    EXPECT_EQ(stepHeadings.back(), QStringLiteral("Free step"));
    EXPECT_EQ(stepShown.minutes, 10);
    closeStepSheet(PlanStep { .title = "Jog", .notes = "", .difficulty = 3, .minutes = 5 });
    ASSERT_TRUE(adding.isReady());
    // Three rows became four: the free step went in before the section's end row, at index 2.
    ASSERT_EQ(m_editing.rows().size(), 4u);
    // A copy, because the edit below replaces the step in the row it is read from.
    const PlanFreeStep made = *m_editing.rows()[2].asStep()->step.freeStep();
    EXPECT_EQ(made.title(), QStringLiteral("Jog"));
    EXPECT_EQ(made.minutes(), 5);
    // Both steps count, but one of them is a play: strategyItems and itemOf leave free steps out,
    // so a caller must be ready for no item when it asks with a free step's id.
    EXPECT_EQ(m_editing.stepCount(), 2);
    EXPECT_EQ(m_editing.strategyItems().size(), 1u);
    EXPECT_FALSE(m_editing.itemOf(made.id()));
    EXPECT_TRUE(m_editing.itemOf("s1"));

    // Edited: the same id keeps its row; the focus reaches the sheet.
    auto editing = m_editing.editFreeStepRow(made, PlanStepField::notes);
    EXPECT_EQ(stepFocus, PlanStepField::notes);
    closeStepSheet(PlanStep { .title = "Jog", .notes = "easy", .difficulty = 5, .minutes = 20 });
    EXPECT_EQ(m_editing.stepIndexOf(made.id()), 2);
    EXPECT_EQ(m_editing.rows()[2].asStep()->step.freeStep()->notes(), QStringLiteral("easy"));

    // Dismissed, or closed after the editor went: nothing changes.
    const auto before = m_editing.rows();
    auto dismissed = m_editing.addFreeStep();
    closeStepSheet(std::nullopt);
    // The dismissed sheet gave no value, while the next one gives a step; with stillOpen answering
    // false, that step is dropped all the same.
    open = false;
    auto late = m_editing.addFreeStep();
    closeStepSheet(PlanStep {});
    EXPECT_EQ(m_editing.rows(), before);

    // A uid that no row has gives -1 and leaves the rows alone, so an edit does not add what it
    // cannot find.
    EXPECT_EQ(m_editing.replaceItem("nobody", teamItem("x")), -1);
    EXPECT_EQ(m_editing.rows(), before);
}

TEST_F(PlanOutlineEditingTest, SectionsAreAddedEditedAndRemovedKeepingTheirSteps)
{
    // These are seven rows, index 0 to 6, so the section added at the end has its header at index
    // 7.
    rows(join({ section("a", { "s1", "s2" }), section("b", { "s3" }) }));
    auto adding = m_editing.addSection();
    ASSERT_EQ(opened.size(), 1u);
    // No block passed to the sheet means a new section, as against editing one that is there.
    EXPECT_FALSE(opened[0]);
    closeBlockSheet(PlanBlock({ .id = "n" }));
    EXPECT_EQ(describe(m_editing.rows()), QStringLiteral("ha s1 s2 ea hb s3 eb hn en"));
    EXPECT_EQ(m_editing.rows()[7].asHeader()->block.title(), QStringLiteral("Untitled section"));

    // A note alone keeps the blank title; clearing everything gives the default title again.
    auto noting = m_editing.editBlock(m_editing.rows()[7].asHeader()->block);
    closeBlockSheet(PlanBlock({ .id = "n", .note = "bring water" }));
    EXPECT_TRUE(m_editing.rows()[7].asHeader()->block.title().isEmpty());
    auto clearing = m_editing.editBlock(m_editing.rows()[7].asHeader()->block);
    closeBlockSheet(PlanBlock({ .id = "n", .title = " " }));
    EXPECT_EQ(m_editing.rows()[7].asHeader()->block.title(), QStringLiteral("Untitled section"));

    // Removing a section drops its header and end and keeps s1 and s2 as loose steps at the top;
    // the outline then puts them in the block with the id lead. The second removal of the same id
    // finds no section and changes nothing.
    m_editing.onBlockAction(PlanBlock({ .id = "a" }), PlanHeaderAction::remove);
    EXPECT_EQ(describe(m_editing.rows()), QStringLiteral("s1 s2 hb s3 eb hn en"));
    EXPECT_EQ(m_editing.outline().blocks[0].block.id(), QStringLiteral("lead"));
    m_editing.onBlockAction(PlanBlock({ .id = "a" }), PlanHeaderAction::remove);
    EXPECT_EQ(describe(m_editing.rows()), QStringLiteral("s1 s2 hb s3 eb hn en"));

    m_editing.onBlockAction(PlanBlock({ .id = "b" }), PlanHeaderAction::addStrategies);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], QString("b"));
    // The new step goes in before b's end: s1, s2, b's header and s3 are rows 0 to 3, so it stands
    // at index 4.
    m_editing.onBlockAction(PlanBlock({ .id = "b" }), PlanHeaderAction::addFreeStep);
    closeStepSheet(PlanStep { .title = "Talk" });
    EXPECT_EQ(m_editing.rows()[4].asStep()->step.freeStep()->title(), QStringLiteral("Talk"));

    // A block removed while its sheet was open is dropped silently.
    auto stale = m_editing.editBlock(PlanBlock({ .id = "n", .title = "T" }));
    // The section goes while its sheet still waits. The rows are copied after the removal, so the
    // late answer must neither bring the section back nor touch another one.
    m_editing.removeSectionKeepingSteps("n");
    const auto before = m_editing.rows();
    closeBlockSheet(PlanBlock({ .id = "n", .title = "Changed" }));
    EXPECT_EQ(m_editing.rows(), before);
    EXPECT_GT(changes, 0);
}

// Rows "hA a eA ...": titled blocks, plays by uid.
PlanRows<Item> rowsFrom(const QString& text)
{
    PlanRows<Item> rows;
    int64_t order = 0;
    // The first letter decides the kind of row, so a play's uid here must not begin with h or e.
    // Empty parts are skipped, which makes word[0] valid for each word. The order counts plays
    // alone: in "hA a eA b", a gets 0 and b gets 1.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (word[0] == u'h')
            rows.push_back(
                PlanRow<Item>::header(PlanBlock({ .id = word.mid(1), .title = word.mid(1) })));
        else if (word[0] == u'e')
            rows.push_back(PlanRow<Item>::end(word.mid(1)));
        else
            rows.push_back(PlanOutlineEditing<Item>::stepRowOf(
                teamItem(word.toLatin1().constData(), order++)));
    }
    return rows;
}

// Shows a list of 600 by 900 in a real window and records what it reports. A drop is just noted,
// as the two indexes onReorder gets; a test works out the new rows from them and shows those
// itself.
class PlanOutlineListTest : public ::testing::Test {
protected:
    PlanOutlineListTest()
        : m_scope(m_scheduler)
    {
        m_window.resize(600, 900);
        m_list = new PlanOutlineList(
            { .onReorder = [this](int from, int to) { moves.emplace_back(from, to); } }, &m_window);
        m_list->setGeometry(0, 0, 600, 900);
        m_window.show();
    }
    void show(const PlanRows<Item>& rows)
    {
        m_rows = rows;
        // The builder runs for a row that needs a new view, so positions grows with each build and
        // a test can tell kept rows from new ones. Each play's row is 40 high, which makes
        // distances in the drag tests easy to work out.
        showPlanRows<Item>(*m_list, rows, &TrainingItemFunctions::minutes,
            [this](const Item& i, int position) -> QWidget* {
                positions.emplace_back(i.uid(), position);
                auto* row = new QWidget();
                auto* layout = new QHBoxLayout(row);
                if (numbered)
                    layout->addWidget(planRowNumber(position, 24, row));
                layout->addWidget(new QLabel(i.uid()));
                layout->addWidget(new PlanDragHandle(m_list));
                row->setFixedHeight(40);
                return row;
            });
        settle();
    }
    void settle()
    {
        // There are several rounds because one piece of work can cause the next: a microtask may
        // change the rows, the layout then resizes them, and handling those events may queue more.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            m_list->layout()->activate();
            QApplication::processEvents();
        }
    }
    int bottomOf(const char* key) { return m_list->rowWidget(key)->geometry().bottom(); }

    // Declared ahead of the window: members are destroyed in reverse order, so the scheduler and
    // its scope are still there while the window takes the list down.
    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope;
    QWidget m_window;
    PlanOutlineList* m_list;
    PlanRows<Item> m_rows;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<QString, int>> positions;
    bool numbered = false; // rows show their number the way the list renumbers it
};

TEST_F(PlanOutlineListTest, FramesBlocksNumbersStepsAndMarksEmptySections)
{
    // Two loose plays stand around a section of two, with an empty section at the end. Numbers run
    // on across all of them, so y is 4. A row's key is h:, s: or e: with the id, for a header, a
    // step and an end.
    show(rowsFrom("x hA a b eA y hE eE"));
    EXPECT_EQ(positions,
        (std::vector<std::pair<QString, int>> { { "x", 1 }, { "a", 2 }, { "b", 3 }, { "y", 4 } }));
    EXPECT_EQ(dynamic_cast<PlanSectionFrame*>(m_list->rowWidget("s:x")), nullptr);
    EXPECT_EQ(dynamic_cast<PlanSectionFrame*>(m_list->rowWidget("s:y")), nullptr);
    struct Case {
        const char* key;
        FramePart part;
    };
    for (const Case& c : { Case { "h:A", FramePart::top }, Case { "s:a", FramePart::middle },
             Case { "e:A", FramePart::bottom }, Case { "h:E", FramePart::top },
             Case { "e:E", FramePart::bottom } }) {
        auto* frame = dynamic_cast<PlanSectionFrame*>(m_list->rowWidget(c.key));
        ASSERT_TRUE(frame) << c.key;
        EXPECT_EQ(frame->part(), c.part) << c.key;
    }
    // The hint stands in the end row of an empty section, which is where its first step would
    // land; a section with steps goes without it.
    EXPECT_TRUE(labelTexts(m_list->rowWidget("e:E")).contains("Drag steps here"));
    EXPECT_FALSE(labelTexts(m_list->rowWidget("e:A")).contains("Drag steps here"));
    // The first frame of a card draws its top with no line between it and the next row.
    const QImage image = m_window.grab().toImage();
    // The seam is the header's last line of pixels, compared with the first one of step a. At x
    // 300, the middle of the list, the side lines cannot disturb the comparison.
    const int seam = m_list->rowWidget("h:A")->geometry().bottom();
    EXPECT_EQ(image.pixelColor(300, seam), image.pixelColor(300, seam + 1));
}

// Whether some pixel of `image` is within a small distance of `colour` (anti-aliased text).
bool drawsColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels that are not opaque are left out, since their colour would still blend with
            // what lies behind. Each channel may be off by at most 11.
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) < 12
                && std::abs(c.green() - colour.green()) < 12
                && std::abs(c.blue() - colour.blue()) < 12)
                return true;
        }
    }
    return false;
}

// Under the application's style sheet the header's title keeps its accent (as text, its readable
// shade) and weight, and the actions menu is headed by an agenda icon in that shade too.
TEST_F(PlanOutlineListTest, AHeadersTitleAndMenuIconAreInTheAccentUnderTheAppSheet)
{
    // The style sheet belongs to the whole application and would leak into later tests, so a guard
    // puts it back, also when an assertion leaves this test early.
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(currentTheme().styleSheet());
    const auto restore = qScopeGuard([previous] { qApp->setStyleSheet(previous); });
    show(rowsFrom("hWarmup a eWarmup"));
    QWidget* header = m_list->rowWidget("h:Warmup");
    ASSERT_TRUE(header);
    QLabel* title = nullptr;
    for (QLabel* label : header->findChildren<QLabel*>())
        title = label->text() == QStringLiteral("Warmup") ? label : title;
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(drawsColour(title->grab().toImage(), currentTheme().accentText()));

    // The button has no meta-object of its own: found by its type.
    ItemActionsButton* actions = nullptr;
    for (QWidget* child : header->findChildren<QWidget*>())
        actions = actions ? actions : dynamic_cast<ItemActionsButton*>(child);
    ASSERT_TRUE(actions);
    QMenu* menu = actions->open();
    ASSERT_TRUE(menu);
    // Guards run in reverse order, so the menu is closed before the style sheet is put back.
    const auto restoreMenu = qScopeGuard([menu] { menu->close(); });
    IconLabel* icon = nullptr;
    for (QWidget* child : menu->findChildren<QWidget*>())
        icon = icon ? icon : dynamic_cast<IconLabel*>(child);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->codePoint(), char32_t(0xE8E9));
    icon->resize(icon->sizeHint());
    EXPECT_TRUE(drawsColour(icon->grab().toImage(), currentTheme().accentText()));
}

// The header's line runs on while it has room and goes on below where it runs out: the row grows
// in height, never in width, and its frame holds the lines it wraps to.
TEST_F(PlanOutlineListTest, AHeadersLineWrapsWhereItsRoomRunsOut)
{
    const std::vector<PlanSide> sides { PlanSide({ .id = "s1", .bib = "green" }),
        PlanSide({ .id = "s2", .bib = "blue" }) };
    PlanRows<Item> rows;
    rows.push_back(PlanRow<Item>::header(
        PlanBlock({ .id = "A", .title = "Passing drills", .simultaneous = true, .sides = sides })));
    rows.push_back(PlanOutlineEditing<Item>::stepRowOf(teamItem("a", 0)));
    rows.push_back(PlanRow<Item>::end("A"));
    show(rows);
    struct Case {
        int width;
        bool tagBelowTitle;
        bool sidesBelowTag;
    };
    // The three widths give one, two and three lines: all in a row at 1000, tag and sides together
    // below the title at 320, and the sides below the tag at 240.
    for (const Case& c :
        { Case { 1000, false, false }, Case { 320, true, false }, Case { 240, true, true } }) {
        SCOPED_TRACE(c.width);
        // As tall as the list asks to be at that width, as on the editor's page.
        ASSERT_TRUE(m_list->hasHeightForWidth());
        m_list->setGeometry(0, 0, c.width, m_list->heightForWidth(c.width));
        settle();
        QWidget* header = m_list->rowWidget("h:A");
        ASSERT_TRUE(header);
        const ElidedLabel* title = nullptr;
        for (QLabel* label : header->findChildren<QLabel*>())
            title = title ? title : dynamic_cast<const ElidedLabel*>(label);
        const auto* tag = header->findChild<QWidget*>(QStringLiteral("plan-same-time-tag"));
        QWidget* mark = nullptr;
        for (QWidget* child : header->findChildren<QWidget*>())
            mark = child->accessibleName() == QStringLiteral("Sides") ? child : mark;
        ASSERT_TRUE(title && tag && mark);
        const auto inList
            = [this](const QWidget* w) { return QRect(w->mapTo(m_list, QPoint(0, 0)), w->size()); };
        const QRect titleAt = inList(title);
        const QRect tagAt = inList(tag);
        const QRect markAt = inList(mark);
        EXPECT_EQ(tagAt.top() > titleAt.bottom(), c.tagBelowTitle);
        EXPECT_EQ(markAt.top() > tagAt.bottom(), c.sidesBelowTag);
        // The sides mark leaves the title's line at the same width as the tag, because a part that
        // comes after a wrapped one does not go back up.
        EXPECT_EQ(markAt.top() > titleAt.bottom(), c.tagBelowTitle);
        EXPECT_EQ(title->fullText(), QStringLiteral("Passing drills"));
        // Nothing runs out sideways, and the header's frame holds all its lines above the next
        // row.
        EXPECT_LE(m_list->minimumSizeHint().width(), c.width);
        for (const QRect& at : { titleAt, tagAt, markAt }) {
            EXPECT_LE(at.right(), c.width - 1);
            EXPECT_LE(at.bottom(), header->geometry().bottom());
        }
        // The row below starts no higher than the header's bottom edge, so a header that grew has
        // to push it down rather than cover it.
        EXPECT_LE(header->geometry().bottom(), m_list->rowWidget("s:a")->geometry().top());
    }
}

// What a header's line shows lets a press through to its title area: pressed on the title, the
// minutes, the same-time tag or the sides mark, as the window delivers it, the section opens.
TEST_F(PlanOutlineListTest, APressOnAnyPartOfAHeadersLineOpensItsSection)
{
    std::vector<QString> opened;
    // This second list is created after the fixture's own and covers the same area, so it lies on
    // top and gets the presses. Its window is visible already, which is why it needs a show of its
    // own.
    auto* list = new PlanOutlineList(
        { .onEditBlock = [&](const PlanBlock& block) { opened.push_back(block.id()); } },
        &m_window);
    list->setGeometry(0, 0, 600, 900);
    list->show();
    PlanRows<Item> rows;
    rows.push_back(PlanRow<Item>::header(PlanBlock({ .id = "A",
        .title = "Passing drills",
        .simultaneous = true,
        .sides = { PlanSide({ .id = "s1", .bib = "green" }) } })));
    rows.push_back(PlanOutlineEditing<Item>::stepRowOf(teamItem("a", 0, 15)));
    rows.push_back(PlanRow<Item>::end("A"));
    showPlanRows<Item>(*list, rows, &TrainingItemFunctions::minutes,
        [](const Item& i, int) -> QWidget* { return new QLabel(i.uid()); });
    for (int i = 0; i < 4; ++i) {
        list->layout()->activate();
        QApplication::processEvents();
    }
    QWidget* header = list->rowWidget("h:A");
    ASSERT_TRUE(header);
    std::vector<QWidget*> parts;
    for (QLabel* label : header->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Passing drills")
            || label->text() == QStringLiteral("15 min"))
            parts.push_back(label);
    }
    parts.push_back(header->findChild<QWidget*>(QStringLiteral("plan-same-time-tag")));
    for (QWidget* child : header->findChildren<QWidget*>()) {
        if (child->accessibleName() == QStringLiteral("Sides"))
            parts.push_back(child);
    }
    // Title, minutes, same-time tag and sides mark make four; with another count, some part was
    // not found or was found twice, and the presses below would prove less than they seem to.
    ASSERT_EQ(parts.size(), 4u);
    for (QWidget* part : parts) {
        ASSERT_TRUE(part);
        const QPoint at = part->mapTo(&m_window, part->rect().center());
        // childAt gives the widget that a real press at this point would reach, which can be the
        // one beneath the part. A click sent straight to a label would not show whether the label
        // lets presses through.
        QWidget* under = m_window.childAt(at);
        ASSERT_TRUE(under);
        test::click(under, under->mapFrom(&m_window, at));
    }
    EXPECT_EQ(opened, std::vector<QString>(4, QStringLiteral("A")));
}

TEST_F(PlanOutlineListTest, LiftingAHeaderFoldsEveryBlockAndDropsBesideFoldedBlocks)
{
    // The row indexes used below: header A is 0, header B is 3, header C is 6 and header D, of an
    // empty section, is 9.
    const auto rows = rowsFrom("hA a eA hB b eB hC c eC hD eD");
    show(rows);
    const int height = m_list->sizeHint().height();
    // Measured before the drag to compare with the folded row: folding must take the frame's
    // height away but leave both the view's height and the width the frame asks for as they are.
    const auto* row = dynamic_cast<PlanSectionFrame*>(m_list->rowWidget("s:a"));
    ASSERT_TRUE(row);
    const int viewHeight = row->child()->height();
    const QSize widths(row->sizeHint().width(), row->minimumSizeHint().width());
    m_list->startDrag(6);
    settle();
    EXPECT_TRUE(m_list->folding());
    EXPECT_GT(m_list->foldSpacer(), 0);
    // The folded rows give up their height and the spacer takes it over, so the list stays as tall
    // as it was; a scroll area around it could otherwise jump when a drag begins.
    EXPECT_EQ(m_list->sizeHint().height(), height);
    EXPECT_FALSE(m_list->liftedRow()) << "the card is built once the pointer moves";
    // A folded row's frame closes around its view, which keeps its size.
    auto* folded = dynamic_cast<PlanSectionFrame*>(m_list->rowWidget("s:a"));
    ASSERT_TRUE(folded);
    EXPECT_TRUE(folded->isFolded());
    EXPECT_FALSE(folded->hasHeightForWidth());
    EXPECT_EQ(folded->child()->height(), viewHeight);
    EXPECT_EQ(QSize(folded->sizeHint().width(), folded->minimumSizeHint().width()), widths)
        << "a folded row leaves the list's width as it was";
    EXPECT_TRUE(labelTexts(m_list->rowWidget("h:A")).contains("1 step"));
    EXPECT_TRUE(labelTexts(m_list->rowWidget("h:D")).contains("0 steps"));
    // With its steps folded away a header stands as a card by itself, so its part changes from top
    // to whole and all four edges are closed.
    EXPECT_EQ(dynamic_cast<PlanSectionFrame*>(m_list->rowWidget("h:A"))->part(), FramePart::whole);
    EXPECT_TRUE(m_list->rowFoldedAway("s:a"));
    EXPECT_EQ(m_list->rowWidget("s:a")->height(), 0);
    EXPECT_FALSE(m_list->rowFoldedAway("h:A")) << "headers stay";
    // The lifted header floats inside the list, under the pointer.
    m_list->dragTo(QPoint(300, 120));
    ASSERT_TRUE(m_list->liftedRow());
    EXPECT_EQ(m_list->liftedRow()->parentWidget(), m_list);
    EXPECT_TRUE(m_list->liftedRow()->isVisible());
    EXPECT_TRUE(m_list->liftedRow()->geometry().contains(QPoint(300, 120)));

    // Header C dropped just below header A, inside folded block A: it goes after A.
    m_list->dropAt(QPoint(300, bottomOf("h:A") + 2));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FALSE(m_list->folding());
    EXPECT_EQ(m_list->foldSpacer(), 0);
    EXPECT_FALSE(m_list->rowFoldedAway("s:a"));
    settle();
    EXPECT_GT(m_list->rowWidget("s:a")->height(), 0);
    // The pointer taken during the drag is still good: unfolding opens the same frames again
    // rather than building new ones.
    EXPECT_FALSE(folded->isFolded());
    auto moved = PlanRowsX::moved(rows, moves[0].first, moves[0].second);
    EXPECT_EQ(describe(moved), QStringLiteral("hA a eA hC c eC hB b eB hD eD"));

    // Header A dropped just below header B.
    show(rows);
    // The first move was only recorded and the same rows are shown again, so this drag starts from
    // the first order, with header A at index 0.
    m_list->startDrag(0);
    settle();
    m_list->dropAt(QPoint(300, bottomOf("h:B") + 2));
    ASSERT_EQ(moves.size(), 2u);
    moved = PlanRowsX::moved(rows, moves[1].first, moves[1].second);
    EXPECT_EQ(describe(moved), QStringLiteral("hB b eB hA a eA hC c eC hD eD"));

    // Dropped where it was: no move, and the blocks unfold.
    m_list->startDrag(3);
    settle();
    // This is just above the middle of B's own header, so B would land where it came from and no
    // move is reported: the count stays at 2.
    m_list->dropAt(QPoint(300, m_list->rowWidget("h:B")->geometry().center().y() - 2));
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_FALSE(m_list->folding());
}

// A play row's number is a disc in the accent with the figure in the colour on it, drawn by the
// label itself: no style sheet of its own is matched for each of a long plan's rows.
TEST(PlanRowNumber, IsADiscInTheAccentDrawnWithoutAStyleSheet)
{
    const ColorScheme& scheme = currentTheme().scheme;
    for (const int diameter : { 24, 28 }) {
        SCOPED_TRACE(diameter);
        // The label gets no parent that would delete it, so the test holds it in a unique_ptr.
        std::unique_ptr<QLabel> number(planRowNumber(7, diameter, nullptr));
        EXPECT_EQ(number->objectName(), QStringLiteral("plan-row-number"));
        EXPECT_EQ(number->text(), QStringLiteral("7"));
        EXPECT_EQ(number->size(), QSize(diameter, diameter));
        EXPECT_TRUE(number->styleSheet().isEmpty());
        // The text is changed after the label was built, as happens when a kept row gets a new
        // number; the drawing must follow the label's present text.
        number->setText(QStringLiteral("12"));
        QImage drawn(number->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // The flags leave out the window background, so pixels outside the disc keep the
        // transparent fill and can be told from painted ones.
        number->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        // Outside the disc nothing, inside its left edge the accent, and the figure in the
        // colour on the accent somewhere in the middle.
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
        // At 3 from the left and half height the pixel is inside the disc but still beside the
        // figure.
        EXPECT_EQ(QColor(drawn.pixel(3, diameter / 2)).rgb(), scheme.primary.rgb());
        bool inked = false;
        // The middle half is searched, 6 to 17 for a diameter of 24 and 7 to 20 for 28, because
        // the exact place of the strokes depends on the font.
        for (int x = diameter / 4; x < diameter * 3 / 4; ++x) {
            for (int y = diameter / 4; y < diameter * 3 / 4; ++y)
                inked = inked || QColor(drawn.pixel(x, y)).rgb() == scheme.onPrimary.rgb();
        }
        EXPECT_TRUE(inked);
    }
}

TEST_F(PlanOutlineListTest, MovedRowsKeepTheirViewsRenumberedAndChangedRowsAreBuiltAgain)
{
    numbered = true;
    const auto rows = rowsFrom("hA a b eA hB c eB x");
    show(rows);
    const auto numberOf = [this](const char* key) {
        const auto* number = m_list->rowWidget(key)->findChild<QLabel*>("plan-row-number");
        return number ? number->text() : QStringLiteral("(none)");
    };
    // The key is a std::string because a const char* would be compared by address and not by its
    // letters.
    std::map<std::string, QWidget*> before;
    for (const char* key : { "h:A", "s:a", "s:b", "e:A", "h:B", "s:c", "e:B", "s:x" })
        before[key] = m_list->rowWidget(key);
    // The number of views built so far; if it is the same after the move, the builder was not
    // called again.
    const std::size_t built = positions.size();

    // Block B lifted above block A: every view moves along, none is built, numbers follow.
    const auto moved = PlanRowsX::moved(rows, 4, 0);
    // Row 4 is header B, and moving a header takes its whole block along: rows 4 to 6 become rows
    // 0 to 2, which makes c the first step of the plan.
    ASSERT_EQ(describe(moved), QStringLiteral("hB c eB hA a b eA x"));
    show(moved);
    for (const auto& [key, widget] : before)
        EXPECT_EQ(m_list->rowWidget(key.c_str()), widget) << key;
    EXPECT_EQ(positions.size(), built);
    EXPECT_EQ(numberOf("s:c"), "1");
    EXPECT_EQ(numberOf("s:a"), "2");
    EXPECT_EQ(numberOf("s:x"), "4");
    EXPECT_LT(m_list->rowWidget("s:c")->geometry().y(), m_list->rowWidget("s:a")->geometry().y());

    // The kept row's handle drags the row where it is now, not where it was built.
    auto* handle = m_list->rowWidget("s:c")->findChild<PlanDragHandle*>();
    ASSERT_TRUE(handle);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), handle->mapToGlobal(QPointF(4, 4)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // c was built as row 5 and is now row 1. The reported move starts at 1, so the handle has to
    // find its row at the time of the press and cannot keep the index it was built with.
    m_list->dropAt(QPoint(300, m_list->rowWidget("s:x")->geometry().bottom() + 10));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, 1);

    // A play whose step changed, a section whose title changed, and a row that moved out of its
    // section are built again; the rest stay.
    auto changed = moved;
    // In moved, header B is row 0, header A is 3, a is 4, b is 5, A's end is 6 and x is 7. The
    // play keeps its uid, so its key stays and its changed notes alone must cause the new view.
    changed[4] = PlanOutlineEditing<Item>::stepRowOf(teamItem("a").copyWith({ .notes = "wide" }));
    changed[0] = PlanRow<Item>::header(PlanBlock({ .id = "B", .title = "Renamed" }));
    // The target index counts the rows without the one being moved: once b has left index 5, A's
    // end slips down to 5, and index 6 is the place after it and before x.
    changed = PlanRowsX::moved(changed, 5, 6);
    ASSERT_EQ(describe(changed), QStringLiteral("hB c eB hA a eA b x"));
    show(changed);
    EXPECT_NE(m_list->rowWidget("s:a"), before["s:a"]);
    EXPECT_NE(m_list->rowWidget("h:B"), before["h:B"]);
    // b left its card, so it needs a bare view instead of the framed one. c and x changed neither
    // their content nor their place in a section and keep their views.
    EXPECT_NE(m_list->rowWidget("s:b"), before["s:b"]);
    EXPECT_EQ(dynamic_cast<PlanSectionFrame*>(m_list->rowWidget("s:b")), nullptr);
    EXPECT_EQ(m_list->rowWidget("s:c"), before["s:c"]);
    EXPECT_EQ(m_list->rowWidget("s:x"), before["s:x"]);
    EXPECT_EQ(numberOf("s:b"), "3");
    // A kept free step or header shows no stale content: the label texts follow the rows.
    EXPECT_TRUE(labelTexts(m_list->rowWidget("h:B")).contains("Renamed"));
}

TEST_F(PlanOutlineListTest, AStepDroppedIntoAnEmptySectionBecomesItsStep)
{
    const auto rows = rowsFrom("x hE eE");
    show(rows);
    // The handle's own press, drag and release, through the real mouse events.
    auto* handle = m_list->rowWidget("s:x")->findChild<PlanDragHandle*>();
    ASSERT_TRUE(handle);
    const QPoint middle = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, handle->mapToGlobal(middle), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // A pressed widget goes on receiving the mouse until the release, so the release is sent to
    // the handle with a point far outside it. 4 below header E's bottom edge lies in the end row
    // of that empty section.
    const QPoint target
        = handle->mapFrom(m_list, QPoint(300, m_list->rowWidget("h:E")->geometry().bottom() + 4));
    QMouseEvent release(QEvent::MouseButtonRelease, target, handle->mapToGlobal(target),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    ASSERT_EQ(moves.size(), 1u);
    const auto moved = PlanRowsX::moved(rows, moves[0].first, moves[0].second);
    EXPECT_EQ(describe(moved), QStringLiteral("hE x eE"));
    show(moved);
    // The end row keeps its key but not its content: now that the section has a step, the hint has
    // to go.
    EXPECT_FALSE(labelTexts(m_list->rowWidget("e:E")).contains("Drag steps here"));
}

// Every lifted row is seen while it is carried, with a line where it would land.
TEST_F(PlanOutlineListTest, ALiftedRowFollowsThePointerWithAMarkerWhereItWouldLand)
{
    auto rows = rowsFrom("hA a b eA hB eB");
    // rowsFrom makes nothing but plays, so the free step is put in by hand at index 2, between a
    // and b.
    rows.insert(rows.begin() + 2,
        PlanRow<Item>::step(
            OutlineStep<Item>::free(PlanFreeStep({ .id = "f", .title = "Water", .minutes = 2 }))));
    show(rows);
    ASSERT_EQ(describe(rows), QStringLiteral("hA a f b eA hB eB"));

    // A play: its own view, pictured on a transparent layer, under the pointer.
    m_list->startDrag(1);
    EXPECT_FALSE(m_list->dropMarkerY()) << "nothing to show before the pointer moves";
    // 4 below header B lies over the end row of the empty section, so a drop there goes into B.
    const int intoB = m_list->rowWidget("h:B")->geometry().bottom() + 4;
    m_list->dragTo(QPoint(300, intoB));
    QWidget* lifted = m_list->liftedRow();
    ASSERT_TRUE(lifted);
    EXPECT_TRUE(lifted->isVisible());
    EXPECT_TRUE(lifted->geometry().contains(QPoint(300, intoB)));
    EXPECT_EQ(lifted->height(), 40) << "the row's own height, no card around it";
    EXPECT_TRUE(lifted->testAttribute(Qt::WA_TranslucentBackground));
    ASSERT_TRUE(m_list->dropMarkerY());
    EXPECT_EQ(*m_list->dropMarkerY(), m_list->rowWidget("e:B")->geometry().top())
        << "between B's header and its placeholder";
    // Near the top of the list the marker stands above header A, where the play would land as a
    // loose step before the section.
    m_list->dragTo(QPoint(300, 2));
    EXPECT_EQ(*m_list->dropMarkerY(), m_list->rowWidget("h:A")->geometry().top());
    m_list->dropAt(QPoint(300, intoB));
    // A finished drop takes away both the lifted picture and the marker, so nothing of it is left
    // when the next drag starts.
    EXPECT_FALSE(m_list->liftedRow());
    EXPECT_FALSE(m_list->dropMarkerY());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(describe(PlanRowsX::moved(rows, moves[0].first, moves[0].second)),
        QStringLiteral("hA f b eA hB a eB"));

    // A free step is carried the same way.
    m_list->startDrag(2);
    // The list still has the rows it was shown, since the drop was only recorded, so the lifted
    // row at index 2 is the free step.
    m_list->dragTo(QPoint(300, 20));
    ASSERT_TRUE(m_list->liftedRow());
    EXPECT_TRUE(m_list->liftedRow()->isVisible());
    m_list->cancelDrag();
    EXPECT_FALSE(m_list->liftedRow());

    // A header rises on its card, showing its number of steps.
    m_list->startDrag(0);
    m_list->dragTo(QPoint(300, 200));
    ASSERT_TRUE(m_list->liftedRow());
    // Plays and free steps both count: a, f and b make three.
    EXPECT_TRUE(labelTexts(m_list->liftedRow()).contains("3 steps"));
    m_list->cancelDrag();
}

TEST_F(PlanOutlineListTest, AFreeStepsRemoveButtonIsAnIconAndTheHandleSaysItsText)
{
    PlanRows<Item> rows { PlanRow<Item>::step(
        OutlineStep<Item>::free(PlanFreeStep({ .id = "f", .title = "Water" }))) };
    show(rows);
    // The button is found by its tool tip, as it shows no text that could be searched for.
    QToolButton* remove = nullptr;
    for (auto* button : m_list->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Remove"))
            remove = button;
    ASSERT_TRUE(remove);
    EXPECT_TRUE(remove->text().isEmpty());
    EXPECT_FALSE(remove->icon().isNull());
    auto* handle = m_list->findChild<PlanDragHandle*>();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Drag")) << "from the texts";
    // The same text is asked for by its key, so a tool tip that does not come from the
    // translations would fail here once the translated text changes.
    EXPECT_EQ(i18n::translationOrNull(u"training.outline.dragHandle"), QStringLiteral("Drag"));
}

// A free step is a card in the list and in the read-only view: outlined and raised like every
// card with high contrast, its own flat ground otherwise.
TEST_F(PlanOutlineListTest, FreeStepCardsAreOutlinedInHighContrastOnly)
{
    show({ PlanRow<Item>::step(
        OutlineStep<Item>::free(PlanFreeStep({ .id = "f", .title = "Water", .minutes = 2 }))) });
    QWidget* row = nullptr;
    // The card of the free step's row is the direct parent of its Remove button, which is how the
    // test gets to it; putting another widget between the two would break this search.
    for (auto* button : m_list->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Remove"))
            row = button->parentWidget();
    ASSERT_NE(row, nullptr);
    PlanFreeStepCard card(PlanFreeStep({ .id = "g", .title = "Talk", .minutes = 5 }), 1);
    card.resize(420, card.sizeHint().height());
    card.show();
    QApplication::processEvents();
    EXPECT_FALSE(outlinedAsCard(row)) << "normal theme";
    EXPECT_FALSE(outlinedAsCard(&card)) << "normal theme";
    const ScopedContrast scoped(true);
    // Both are marked for repainting and the events are handled, so any painting due is done with
    // high contrast on before they are looked at. The setting goes back when scoped leaves the
    // test.
    row->update();
    card.update();
    QApplication::processEvents();
    EXPECT_TRUE(outlinedAsCard(row));
    EXPECT_TRUE(outlinedAsCard(&card));
}

// A free step's title is one line cut with an ellipsis: however long, it never asks the list for
// more width than it has.
TEST_F(PlanOutlineListTest, AFreeStepsTitleIsOneLineCutToTheList)
{
    // The phrase has 24 characters, so seven of them make 168, which left cuts to 150.
    const QString long150
        = QString(QStringLiteral("Warm-up rondo in pairs, ")).repeated(7).left(150);
    struct Case {
        int width;
        QString title;
        bool cut;
    };
    // A line break is no reason for an ellipsis: Cool and down fit on one line at 400 and are
    // shown without the break, while the full text and the tool tip keep it. The long title is cut
    // at both widths it is tried at.
    const Case cases[] = {
        { 400, long150, true },
        { 250, long150, true },
        { 1000, QStringLiteral("Water"), false },
        { 400, QStringLiteral("Cool\ndown"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " at " + std::to_string(c.width));
        m_list->setGeometry(0, 0, c.width, 900);
        show(PlanRows<Item> { PlanRow<Item>::step(OutlineStep<Item>::free(
            PlanFreeStep({ .id = "f", .title = c.title, .minutes = 5 }))) });
        const OneLineLabel* title = nullptr;
        for (const OneLineLabel* label : m_list->findChildren<OneLineLabel*>())
            if (label->fullText() == c.title)
                title = label;
        ASSERT_TRUE(title);
        EXPECT_LE(m_list->minimumSizeHint().width(), c.width) << "no sideways scrolling";
        EXPECT_LE(title->geometry().right(), c.width);
        // Less than two font heights proves a single line and still leaves some room for margins.
        EXPECT_LT(title->height(), 2 * title->fontMetrics().height()) << "one line high";
        EXPECT_FALSE(title->text().contains(u'\n'));
        EXPECT_EQ(title->text().endsWith(QChar(0x2026)), c.cut) << title->text().toStdString();
        EXPECT_EQ(title->toolTip(), c.title) << "the whole title on hover";
    }
}

TEST(PlanOutlineListEdge, TheStepGrowsTowardsEitherEdgeOfTheViewport)
{
    struct Case {
        int y;
        int height;
        int step;
    };
    // Each edge has a band of 48 in which the step grows up to 20. The figures fit the depth into
    // the band, over its height, times 20, rounded up: y 47 is 1 deep and 0.42 becomes 1, y 0 is
    // 48 deep and gives 20. In a viewport of 60 the band is 30, so y 10 is 20 deep and 13.3
    // becomes 14. A height of 0 has no band, and the answer has to be 0 without dividing by it.
    const Case cases[] = {
        { 200, 400, 0 }, // the middle
        { 48, 400, 0 }, // just below the top band
        { 47, 400, -1 },
        { 0, 400, -20 },
        { -30, 400, -20 }, // above the viewport: the fastest
        { 351, 400, 0 },
        { 352, 400, 1 },
        { 399, 400, 20 },
        { 500, 400, 20 },
        { 10, 60, -14 }, // a low viewport: bands of half its height
        { 0, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanOutlineList::edgeScrollStep(c.y, c.height), c.step)
            << c.y << " of " << c.height;
}

TEST_F(PlanOutlineListTest, ARowHeldAtTheViewportsEdgeScrollsTheListUntilDropped)
{
    // The list in a scroll area 300 high: 30 rows of 40 run well past it.
    QString names;
    for (int i = 0; i < 30; ++i)
        names += QStringLiteral("r%1 ").arg(i);
    QScrollArea area;
    area.resize(600, 300);
    // The list leaves the fixture's window first; setWidget then makes the scroll area its owner
    // until the end of the test.
    m_list->setParent(nullptr);
    area.setWidget(m_list);
    area.setWidgetResizable(true);
    area.show();
    show(rowsFrom(names.trimmed()));
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    m_list->startDrag(0);
    m_list->dragTo(QPoint(300, 150)); // the middle: no scrolling
    // A frame is run here so that a scroll started by mistake would already have moved the bar.
    m_scheduler.runFrame();
    EXPECT_FALSE(m_list->edgeScrolling());
    EXPECT_EQ(bar->value(), 0);
    m_list->dragTo(QPoint(300, 299)); // the lowest pixel shown
    EXPECT_TRUE(m_list->edgeScrolling());
    // Five frames at the full step of 20 would make 100; asking for 60 leaves room for a frame or
    // two that only start the movement.
    for (int i = 0; i < 5; ++i)
        m_scheduler.advance(std::chrono::milliseconds(16));
    // The drop takes list coordinates. The pointer rests at 299 in the viewport while the list has
    // moved up beneath it by this much, so their sum is the point of the list now under the
    // pointer.
    const int scrolled = bar->value();
    EXPECT_GE(scrolled, 60) << "about 20 px a frame";
    // Dropped: the scrolling stops, and the drop lands where the pointer now is on the list.
    m_list->dropAt(QPoint(300, 299 + scrolled));
    EXPECT_FALSE(m_list->edgeScrolling());
    // Five more frames show that no scroll step was still waiting after the drop.
    for (int i = 0; i < 5; ++i)
        m_scheduler.advance(std::chrono::milliseconds(16));
    EXPECT_EQ(bar->value(), scrolled);
    ASSERT_EQ(moves.size(), 1u);
    // With rows of 40, a y of 299 lies no further down than the row with index 7, so a target
    // above 7 is reached only if the distance scrolled was counted.
    EXPECT_GT(moves[0].second, 7);
    // The area is a local and would delete the list along with itself, so the list is taken out of
    // it first and then handed back to the window, which owns it from here on.
    area.takeWidget();
    m_list->setParent(&m_window);
}

TEST(PlanSidesEdits, SplitAddRemovePlaceAndDeal)
{
    const auto split = PlanSidesEdits::split();
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].bib(), QStringLiteral("orange"));
    EXPECT_EQ(split[1].bib(), QStringLiteral("yellow"));
    EXPECT_NE(split[0].id(), split[1].id());
    // Two sides and seven added make nine. The colours start over after eight, so index 7 is black
    // and index 8 is orange, like the first.
    auto sides = split;
    for (int i = 0; i < 7; ++i)
        sides = PlanSidesEdits::addSide(sides);
    EXPECT_EQ(sides[7].bib(), QStringLiteral("black"));
    EXPECT_EQ(sides[8].bib(), QStringLiteral("orange")); // the ninth side
    // When the last of three sides is selected and removed, the one before it is selected; index 0
    // has none before it and stays.
    EXPECT_EQ(PlanSidesEdits::activeAfterRemoving(2, 2), 1);
    EXPECT_EQ(PlanSidesEdits::activeAfterRemoving(0, 0), 0);

    // Placing moves a player instead of listing them twice: u1 goes to side 1, then to side 0, and
    // side 1 is left empty.
    auto placed = PlanSidesEdits::place(split, 1, "u1");
    placed = PlanSidesEdits::place(placed, 0, "u1");
    EXPECT_EQ(placed[0].memberIds(), QStringList({ "u1" }));
    EXPECT_TRUE(placed[1].memberIds().isEmpty());
    EXPECT_TRUE(PlanSidesEdits::unplace(placed, "u1")[0].memberIds().isEmpty());

    // Dealing replaces a side's members, so the id left is gone afterwards, but the guests are not
    // part of the deal and stay with their side, as does the side's id.
    auto withGuest = split;
    withGuest[0] = withGuest[0].copyWith(
        { .memberIds = QStringList { "left" }, .guests = QStringList { "Gil" } });
    const auto dealt = PlanSidesEdits::deal(withGuest, { { "u1", "u2" }, { "u3" } });
    EXPECT_EQ(dealt[0].memberIds(), QStringList({ "u1", "u2" }));
    EXPECT_EQ(dealt[0].guests(), QStringList({ "Gil" }));
    EXPECT_EQ(dealt[0].id(), split[0].id());
}

TEST(PlanSidesEditor, OffersDealsByRosterAndPlacesTappedPlayers)
{
    std::vector<PlanSide> current;
    // The callback needs the editor and the editor needs the callback, so the pointer starts as
    // null and is set once the widget exists. It is followed without a check, so the constructor
    // must not report any sides.
    PlanSidesEditor* editor = nullptr;
    auto host = [&](std::vector<PlanSide> sides) {
        // The host keeps the sides: it stores what the editor reports and passes it back through
        // setSides, so both hold the same state after each change.
        current = std::move(sides);
        editor->setSides(current);
    };
    const std::vector<PlanRosterPlayer> roster { { "u1", "Ana", 1 }, { "u2", "Ben", std::nullopt },
        { "u3", "Caro", 2 }, { "u4", "Dev", 3 }, { "u5", "Eli", std::nullopt }, { "u6", "Fay", 4 },
        { "u7", "Gus", 5 } };
    PlanSidesEditor widget({}, roster, host);
    editor = &widget;
    // The widget is not shown in this test, so isVisible would be false for each button; isHidden
    // tells the ones that are hidden themselves.
    auto buttons = [&] {
        QStringList out;
        for (auto* b : widget.findChildren<QPushButton*>())
            if (!b->isHidden())
                out.push_back(b->text());
        return out;
    };
    EXPECT_EQ(buttons(), QStringList({ "Split into sides" }));
    EXPECT_FALSE(widget.findChild<QPushButton*>()->icon().isNull()) << "the groups icon";
    // The icons the sides' commands draw are in the icon font.
    for (const char32_t glyph : { char32_t(0xE043), char32_t(0xEAF6), char32_t(0xE7FD),
             char32_t(0xE7FE), ShellIcons::groups }) {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintIcon(painter, QRectF(0, 0, 24, 24), glyph, Qt::black, 24);
        painter.end();
        // Pixels darker than middle grey are counted, and a glyph must leave more than 20 of the
        // 576, so a blank drawing fails.
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(ink, 20) << std::hex << uint(glyph);
    }
    widget.splitIntoSides();
    // Controls that were replaced and wait for a deferred deletion would still be found by
    // findChildren, so their deletion is carried out now, as no event loop is running to do it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(current.size(), 2u);
    EXPECT_TRUE(buttons().contains("Random"));
    EXPECT_TRUE(buttons().contains("Balance by position"));
    EXPECT_TRUE(buttons().contains("Ana"));
    EXPECT_EQ(test::symbolTextsUnder(widget), QStringList()) << "remove is an icon";
    // Every command carries its icon: groups, shuffle, balance, add.
    for (auto* b : widget.findChildren<QPushButton*>()) {
        if (!b->isHidden()
            && QStringList({ "Random", "Balance by position", "Add a side" }).contains(b->text())) {
            EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
        }
    }
    // placePlayer puts the player on the active side, so the second side has to be selected first.
    widget.setActiveIndex(1);
    widget.placePlayer("u1");
    EXPECT_EQ(current[1].memberIds(), QStringList({ "u1" }));
    {
        // A member's chip ends in a delete mark drawn from the icon font; a guest's chip is led
        // by a person; the guest field by a person-add icon.
        PlanSide withGuest = current[1].copyWith({ .guests = QStringList({ "Gil" }) });
        std::vector<PlanSide> sides = current;
        sides[1] = withGuest;
        // The guest is set on the widget directly, and current does not have it until the editor's
        // next report, which the click on the delete mark brings.
        widget.setSides(sides);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(test::symbolTextsUnder(widget), QStringList()) << "no symbol stands in";
        QWidget* member = nullptr;
        QWidget* guest = nullptr;
        for (auto* c : widget.findChildren<QWidget*>(QStringLiteral("side_chip"))) {
            if (c->accessibleName() == QStringLiteral("Ana"))
                member = c;
            if (c->accessibleName() == QStringLiteral("Gil"))
                guest = c;
        }
        ASSERT_TRUE(member && guest);
        const auto ledByIcon = [](const QWidget* chip) {
            for (const QWidget* child : chip->findChildren<QWidget*>())
                if (dynamic_cast<const IconLabel*>(child))
                    return true;
            return false;
        };
        auto* memberMark = member->findChild<QToolButton*>(QStringLiteral("side_chip_delete"));
        ASSERT_TRUE(memberMark);
        EXPECT_FALSE(memberMark->icon().isNull());
        EXPECT_TRUE(guest->findChild<QWidget*>(QStringLiteral("side_chip_delete")));
        EXPECT_TRUE(ledByIcon(guest)) << "a guest is led by a person";
        EXPECT_FALSE(ledByIcon(member));
        bool guestFieldIcon = false;
        for (auto* field : widget.findChildren<QLineEdit*>())
            if (field->placeholderText() == QStringLiteral("A player not on the app"))
                guestFieldIcon = !field->actions().isEmpty();
        EXPECT_TRUE(guestFieldIcon);
        memberMark->click();
        EXPECT_TRUE(current[1].memberIds().isEmpty()) << "the delete mark unplaces";
        // Puts u1 back, so the deal below starts from a plan with a player already placed and must
        // not count that player twice.
        widget.placePlayer("u1");
    }
    // The new side becomes the active one, so the index goes from 1 to 2.
    widget.addSide();
    EXPECT_EQ(widget.activeIndex(), 2);
    // Seven players on three sides leave one over, and the first side takes it: 3 there and 4 on
    // the other two together.
    widget.dealRandom();
    ASSERT_EQ(current.size(), 3u);
    EXPECT_EQ(current[0].memberIds().size() + current[1].memberIds().size()
            + current[2].memberIds().size(),
        7);
    EXPECT_EQ(current[0].memberIds().size(), 3);
    // The active side 2 goes and side 1 takes over. Then index 0 is removed twice, because the
    // side that is left moves down to it, and with no sides at all the active index is still 0 and
    // not -1.
    widget.removeSide(2);
    EXPECT_EQ(widget.activeIndex(), 1);
    widget.removeSide(0);
    widget.removeSide(0);
    EXPECT_TRUE(current.empty());
    EXPECT_EQ(widget.activeIndex(), 0);

    // An empty roster: no deals and no unplaced players.
    std::vector<PlanSide> guestsOnly = PlanSidesEdits::split();
    PlanSidesEditor personal(guestsOnly, {}, {});
    QStringList texts;
    for (auto* b : personal.findChildren<QPushButton*>())
        texts.push_back(b->text());
    EXPECT_FALSE(texts.contains("Random"));
    EXPECT_FALSE(texts.contains("Balance by position"));
}

// A press on any control of a side card selects that side and still reaches the control: a
// guest typed on the second side, then a tapped player, lands on the second side.
TEST(PlanSidesEditor, APressOnACardsFieldMakesItsSideActive)
{
    std::vector<PlanSide> current = PlanSidesEdits::split();
    PlanSidesEditor* editor = nullptr;
    const std::vector<PlanRosterPlayer> roster { { "u1", "Ana", std::nullopt },
        { "u2", "Ben", std::nullopt } };
    PlanSidesEditor widget(current, roster, [&](std::vector<PlanSide> sides) {
        current = std::move(sides);
        editor->setSides(current);
    });
    editor = &widget;
    widget.resize(600, 700);
    widget.show();
    QApplication::processEvents();
    const auto press = [](QWidget* target) {
        // The events are handled after each click, so controls that the editor builds anew are in
        // place before the next search.
        test::click(target);
        QApplication::processEvents();
    };
    // The cards' fields in side order.
    const auto fields = [&](const QString& placeholder) {
        // A field matches by its placeholder or by its accessible name, so the one helper finds
        // both the guest fields and the name fields.
        std::vector<QLineEdit*> out;
        for (QLineEdit* field : widget.findChildren<QLineEdit*>())
            if (field->isVisibleTo(&widget)
                && (field->placeholderText() == placeholder
                    || field->accessibleName() == placeholder))
                out.push_back(field);
        // findChildren follows the object tree, which need not be the order on screen; sorted by
        // their y, index 0 belongs to the first side.
        std::sort(out.begin(), out.end(), [&](QLineEdit* a, QLineEdit* b) {
            return a->mapTo(&widget, QPoint()).y() < b->mapTo(&widget, QPoint()).y();
        });
        return out;
    };
    const auto chip = [&](const QString& text) -> QPushButton* {
        // The button is searched for again at each press, because a report makes the editor take
        // new sides and an older pointer may be gone by then.
        for (QPushButton* b : widget.findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(&widget))
                return b;
        return nullptr;
    };
    ASSERT_EQ(widget.activeIndex(), 0);
    auto guests = fields(QStringLiteral("A player not on the app"));
    ASSERT_EQ(guests.size(), 2u);
    press(guests[1]);
    EXPECT_EQ(widget.activeIndex(), 1) << "the guest field of side 2";
    // The field found before the press is used after it, so selecting a side has to keep that
    // card's field; building it anew would leave this pointer dangling and lose what was typed.
    guests[1]->setText(QStringLiteral("Gil"));
    // Return is what turns the typed text into a guest. The key goes straight to the field, so the
    // test does not depend on which widget has the keyboard focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(guests[1], &enter);
    QApplication::processEvents();
    ASSERT_EQ(current[1].guests(), QStringList({ "Gil" }));
    ASSERT_NE(chip("Ana"), nullptr);
    press(chip("Ana"));
    EXPECT_EQ(current[1].memberIds(), QStringList({ "u1" })) << "the player lands on side 2";
    EXPECT_TRUE(current[0].memberIds().isEmpty());

    // The name field of side 1 selects it and keeps its text.
    auto names = fields(QStringLiteral("Side name"));
    ASSERT_EQ(names.size(), 2u);
    press(names[0]);
    EXPECT_EQ(widget.activeIndex(), 0) << "the name field of side 1";
    press(chip("Ben"));
    EXPECT_EQ(current[0].memberIds(), QStringList({ "u2" }));
    // A press on a member chip's delete mark on the other side both selects that side and
    // still unplaces.
    QToolButton* anaMark = nullptr;
    for (auto* c : widget.findChildren<QWidget*>(QStringLiteral("side_chip")))
        if (c->accessibleName() == QStringLiteral("Ana"))
            anaMark = c->findChild<QToolButton*>(QStringLiteral("side_chip_delete"));
    ASSERT_NE(anaMark, nullptr);
    // Side 0 is still active from the presses before, so the change to 1 comes from this one. The
    // press must do two things: select the card's side and reach the mark, which takes the player
    // off.
    press(anaMark);
    EXPECT_EQ(widget.activeIndex(), 1);
    EXPECT_TRUE(current[1].memberIds().isEmpty()) << "the mark's own press still counts";
    EXPECT_EQ(current[1].guests(), QStringList({ "Gil" }));

    // The field's label is drawn, not only its accessible name.
    int shownLabels = 0;
    // The condition adds 1 for each visible label with this text, so two sides must give two.
    for (QLabel* label : widget.findChildren<QLabel*>())
        shownLabels += label->text() == QStringLiteral("Side name") && label->isVisibleTo(&widget);
    EXPECT_EQ(shownLabels, 2);
}

// Only a chip's delete mark takes a player or guest off a side: a press on the name selects the
// chip's side and leaves the side as it was.
TEST(PlanSidesEditor, APressOnAMemberChipSelectsItsSideAndKeepsThePlayer)
{
    std::vector<PlanSide> current = PlanSidesEdits::split();
    // Two guests share one name, so the name alone cannot say which of them a chip stands for.
    current[1] = current[1].copyWith(
        { .memberIds = QStringList({ "u1" }), .guests = QStringList({ "Gil", "Gil" }) });
    PlanSidesEditor* editor = nullptr;
    // Counts the editor's reports, which tells a press that just selects from one that changes the
    // sides.
    int reports = 0;
    PlanSidesEditor widget(
        current, { { "u1", "Ana", std::nullopt } }, [&](std::vector<PlanSide> sides) {
            ++reports;
            current = std::move(sides);
            editor->setSides(current);
        });
    editor = &widget;
    widget.resize(600, 700);
    widget.show();
    QApplication::processEvents();
    ASSERT_EQ(widget.activeIndex(), 0);
    const auto chips = [&](const QString& name) {
        std::vector<QWidget*> out;
        for (auto* c : widget.findChildren<QWidget*>(QStringLiteral("side_chip")))
            if (c->accessibleName() == name && c->isVisibleTo(&widget))
                out.push_back(c);
        return out;
    };
    for (const QString& name : { QStringLiteral("Ana"), QStringLiteral("Gil") }) {
        SCOPED_TRACE(name.toStdString());
        // Each round starts from side 0; otherwise the second name would find side 1 active
        // already and prove nothing.
        widget.setActiveIndex(0);
        ASSERT_FALSE(chips(name).empty());
        QWidget* chip = chips(name).front();
        // The name's middle, well clear of the mark at the end.
        test::click(chip, QPointF(14, chip->height() / 2.0));
        QApplication::processEvents();
        EXPECT_EQ(widget.activeIndex(), 1) << "the chip's side is selected";
        EXPECT_EQ(reports, 0) << "the side is not changed";
        EXPECT_EQ(current[1].memberIds(), QStringList({ "u1" }));
    }
    // The mark deletes only its own guest, by place.
    ASSERT_EQ(chips(QStringLiteral("Gil")).size(), 2u);
    // One of the two equal names is left afterwards, so the mark removes a single place in the
    // list and not each guest of that name.
    test::click(chips(QStringLiteral("Gil"))
                    .back()
                    ->findChild<QToolButton*>(QStringLiteral("side_chip_delete")));
    QApplication::processEvents();
    EXPECT_EQ(current[1].guests(), QStringList({ "Gil" }));
    EXPECT_EQ(current[1].memberIds(), QStringList({ "u1" }));

    // A member's mark takes the player off every side: a stored plan may hold them on two.
    current[0] = current[0].copyWith({ .memberIds = QStringList({ "u2", "u1" }) });
    // u1 is now on both sides and there are two chips for it; pressing the mark on one of them
    // clears both. u2 has no entry in the roster and still stays, so a delete must leave ids it
    // cannot name alone.
    widget.setSides(current);
    QApplication::processEvents();
    const std::vector<QWidget*> anas = chips(QStringLiteral("Ana"));
    ASSERT_EQ(anas.size(), 2u);
    test::click(anas.back()->findChild<QToolButton*>(QStringLiteral("side_chip_delete")));
    QApplication::processEvents();
    EXPECT_EQ(current[0].memberIds(), QStringList({ "u2" }));
    EXPECT_TRUE(current[1].memberIds().isEmpty());
    EXPECT_EQ(current[1].guests(), QStringList({ "Gil" }));
}

TEST(PlanBlockSheet, GivesTheTrimmedBlockAndKeepsItsEntries)
{
    // Nothing below edits the entries and the free steps, so result must carry them over from this
    // block; if it dropped them, saving a new title would empty the section.
    const PlanBlock block({ .id = "b",
        .title = "Old",
        .entries = { "u1" },
        .freeSteps = { PlanFreeStep({ .id = "f" }) } });
    PlanBlockSheet sheet(block, false, {});
    sheet.titleField()->setText("  Warm-up  ");
    // The note is taken as plain text: the blanks around it go, and the tags stay as the letters
    // that were typed.
    sheet.noteField()->setPlainText(" <b>bold</b> ");
    sheet.sameTimeSwitch()->setChecked(true);
    const PlanBlock result = sheet.result();
    EXPECT_EQ(result.id(), QStringLiteral("b"));
    EXPECT_EQ(result.title(), QStringLiteral("Warm-up"));
    EXPECT_EQ(result.note(), QStringLiteral("<b>bold</b>"));
    EXPECT_TRUE(result.simultaneous());
    EXPECT_EQ(result.entries(), block.entries());
    EXPECT_EQ(result.freeSteps(), block.freeSteps());
    // A title of blanks comes out empty here. The default name is not the sheet's task:
    // PlanOutlineEditing puts it in when the block comes back with neither title nor note.
    PlanBlockSheet blank(PlanBlock::create(), true, {});
    blank.titleField()->setText("   ");
    EXPECT_TRUE(blank.result().title().isEmpty());
}

// The same-time row is a switch beside its title and subtitle; a click on the texts toggles it.
TEST(PlanBlockSheet, TheSameTimeRowIsASwitchWithItsTitleAndSubtitle)
{
    PlanBlockSheet sheet(PlanBlock::create(), true, {});
    sheet.resize(480, 700);
    // The qualified call picks QWidget's show, whatever the sheet's class declares under that
    // name.
    sheet.QWidget::show();
    ToggleSwitch* toggle = sheet.sameTimeSwitch();
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isCheckable());
    QWidget* row = toggle->parentWidget();
    const QStringList texts = labelTexts(row);
    EXPECT_TRUE(texts.contains("At the same time"));
    EXPECT_TRUE(texts.contains("Stations run together and groups rotate: the section lasts as "
                               "long as its longest step."));
    // The clicks below go to this label and not to the switch, so the toggling has to come by way
    // of the text.
    QLabel* title = nullptr;
    for (QLabel* label : row->findChildren<QLabel*>())
        title = label->text() == QStringLiteral("At the same time") ? label : title;
    ASSERT_TRUE(title);
    const QPoint at = title->rect().center();
    // Two clicks, on and off again: the second one shows that the text toggles the switch and does
    // not merely turn it on.
    for (const bool expected : { true, false }) {
        QMouseEvent press(QEvent::MouseButtonPress, at, title->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, title->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(title, &press);
        QApplication::sendEvent(title, &release);
        EXPECT_EQ(toggle->isChecked(), expected);
        // The sheet's result follows the switch at each click, with nothing to confirm in between.
        EXPECT_EQ(sheet.result().simultaneous(), expected);
    }
}

} // namespace
} // namespace velmora
