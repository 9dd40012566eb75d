/*
 * Exercises the filter pills, the menu they open and the activity dropdowns built on the same
 * choices, from plain selection rules up to clicks on shown widgets. The selection and placement
 * tests check pure results without a window, while the pill tests measure labels, sizes and
 * rendered pixels on single widgets. The route tests put a pill on a navigator page, send it mouse
 * events, and read the outcome from the route names, the callback's reports and the panel's
 * geometry. Time there and in the highlight test comes from a virtual scheduler, so an animation
 * or route change moves on when a test advances the clock. Theme, text scale and activity registry
 * are shared by the whole process, so a test that changes one has to leave it usable for the next.
 */
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/common/filter_pill/filter_pill.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace velmora {

using namespace std::chrono_literals;

namespace {

enum class Kind { plays, templates, folders };

// The order matters to the tests below: plays is entry 0, templates 1 and folders 2, and both the
// anchor and the panel's rowRect are checked against these positions.
std::vector<FilterChoice<Kind>> kinds()
{
    return {
        { Kind::plays, QStringLiteral("Plays"), glyphFilterIcon(0xE88A), QStringLiteral("12") },
        { Kind::templates, QStringLiteral("Templates"), glyphFilterIcon(0xE02F), {} },
        { Kind::folders, QStringLiteral("Folders"), glyphFilterIcon(0xE2C7), {} },
    };
}

// In multiple choice an empty set stands for no restriction. Choosing every entry therefore
// reports the same empty set as clearing the last one or tapping the all row, and the menu stays
// open after each tap.
TEST(FilterMenuSelectionTest, MultiChoiceTogglesAndEveryEntryIsAll)
{
    using Values = std::vector<std::optional<Kind>>;
    struct Row {
        const char* name;
        Values start;
        std::optional<Kind> tapped; // none: the all row
        Values reported;
    };
    // Reported values keep the order in which they were chosen, not list order: starting from
    // folders and tapping plays gives folders, plays. With plays and folders chosen, tapping
    // templates would complete the set of three, so the report is empty instead.
    const Row rows[] = {
        { "add one", {}, Kind::plays, { Kind::plays } },
        { "add to the end", { Kind::folders }, Kind::plays, { Kind::folders, Kind::plays } },
        { "the last unselected empties", { Kind::plays, Kind::folders }, Kind::templates, {} },
        { "the only selected empties", { Kind::templates }, Kind::templates, {} },
        { "remove one", { Kind::plays, Kind::folders }, Kind::plays, { Kind::folders } },
        { "all row", { Kind::plays, Kind::folders }, std::nullopt, {} },
    };
    for (const Row& row : rows) {
        FilterMenuSelection<Kind> selection(kinds(), row.start, true);
        // The all row has no value of its own, so a row without a tapped kind goes through
        // selectAll rather than tap.
        const auto outcome = row.tapped ? selection.tap(row.tapped) : selection.selectAll();
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(outcome.changed) << row.name;
        EXPECT_EQ(*outcome.changed, row.reported) << row.name;
        EXPECT_EQ(selection.current(), row.reported) << row.name;
        EXPECT_FALSE(outcome.close) << row.name;
    }
}

// Closing and reporting are separate results in single choice: tapping the entry that is already
// selected closes the menu with no change to report, and tapping another one does both.
TEST(FilterMenuSelectionTest, SingleChoiceReportsANewPickAndAlwaysCloses)
{
    FilterMenuSelection<Kind> selection(kinds(), { Kind::templates }, false);
    const auto same = selection.tap(Kind::templates);
    EXPECT_FALSE(same.changed);
    EXPECT_TRUE(same.close);
    const auto other = selection.tap(Kind::folders);
    ASSERT_TRUE(other.changed);
    EXPECT_EQ(*other.changed, std::vector<std::optional<Kind>> { Kind::folders });
    EXPECT_TRUE(other.close);
    // The anchor is the first entry in list order among those selected at opening.
    FilterMenuSelection<Kind> multi(kinds(), { Kind::folders, Kind::templates }, true);
    // Folders was selected first but stands at index 2, templates at index 1, so the anchor is 1.
    EXPECT_EQ(multi.anchor(), 1);
    // With nothing selected there is no anchor at all, which is distinct from index 0.
    EXPECT_FALSE(FilterMenuSelection<Kind>(kinds(), {}, true).anchor().has_value());
}

TEST(FilterPillTest, ShownEntryAndEmptyChoices)
{
    FilterPill<Kind> pill(kinds(), Kind::folders, {}, true);
    EXPECT_EQ(pill.label(), QStringLiteral("Folders"));
    EXPECT_TRUE(pill.isActive());
    // The value 7 matches neither entry, so the pill falls back to showing the first one.
    FilterPill<int> unmatched(
        { { 1, QStringLiteral("One"), {}, {} }, { 2, QStringLiteral("Two"), {}, {} } }, 7, {},
        false);
    EXPECT_EQ(unmatched.label(), QStringLiteral("One"));

    QWidget window;
    window.resize(400, 300);
    // A pill without entries takes up no room even inside a shown window, and a release on it must
    // not open a menu.
    auto* empty = new FilterPill<Kind>({}, std::nullopt, {}, false, &window);
    window.show();
    EXPECT_EQ(empty->size(), QSize(0, 0));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(empty, &release);
    EXPECT_EQ(empty->menu(), nullptr);
}

// The label depends on how many values are selected: none gives the all text and an inactive pill,
// one gives that entry's own label, and more give a plus sign with the count.
TEST(FilterPillTest, MultiChoiceLabels)
{
    MultiFilterPill<Kind> pill(kinds(), {}, {}, QStringLiteral("Everything"), {});
    EXPECT_EQ(pill.label(), QStringLiteral("Everything"));
    EXPECT_FALSE(pill.isActive());
    pill.setSelected({ Kind::templates });
    EXPECT_EQ(pill.label(), QStringLiteral("Templates"));
    EXPECT_TRUE(pill.isActive());
    pill.setSelected({ Kind::folders, Kind::plays });
    EXPECT_EQ(pill.label(), QStringLiteral("+2"));
    // The pill shows the set it is given. Turning a complete set into an empty one is done by the
    // menu's selection, so all three values set directly read as "+3" and not as "Everything".
    pill.setSelected({ Kind::folders, Kind::plays, Kind::templates });
    EXPECT_EQ(pill.label(), QStringLiteral("+3"));

    // A value no entry carries reads as its text form.
    MultiFilterPill<QString> ids({ { QStringLiteral("a"), QStringLiteral("Alpha"), {}, {} } },
        { QStringLiteral("zeta") }, {}, QStringLiteral("All"), {});
    EXPECT_EQ(ids.label(), QStringLiteral("zeta"));
}

TEST(FilterPillTest, LabelFitsTheAvailableWidthOrBecomesTheTooltip)
{
    const QFont font;
    const double label = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Templates"));
    // An infinite or NaN width counts as no limit, so the label fits.
    EXPECT_TRUE(PillTrigger::labelFits(
        QStringLiteral("Templates"), font, std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(PillTrigger::labelFits(
        QStringLiteral("Templates"), font, std::numeric_limits<double>::quiet_NaN()));
    // A labelled pill needs 58 px besides the text, and the limit is inclusive: exactly 58 plus
    // the text width fits, half a pixel less does not. Without the label the pill is 10 + 16 + 22
    // + 4 = 52 px wide, so showing it costs 6 px more than the text itself.
    EXPECT_TRUE(PillTrigger::labelFits(QStringLiteral("Templates"), font, 58 + label));
    EXPECT_FALSE(PillTrigger::labelFits(QStringLiteral("Templates"), font, 57.5 + label));

    FilterPill<Kind> pill(kinds(), Kind::templates, {}, false);
    EXPECT_TRUE(pill.labelShown());
    EXPECT_TRUE(pill.toolTip().isEmpty());
    // 60 px would leave 2 px for the text once the 58 are taken off, so the label gives way and
    // the tooltip carries it.
    pill.setAvailableWidth(60);
    EXPECT_FALSE(pill.labelShown());
    EXPECT_EQ(pill.toolTip(), QStringLiteral("Templates"));
    EXPECT_EQ(pill.sizeHint().width(), 10 + 16 + 22 + 4);
}

// In a row short of room the pill narrows to its icon and arrow and its label becomes its
// tooltip; given the room again it shows the label.
TEST(FilterPillTest, ARowShortOfRoomLeavesTheLabelOut)
{
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* pill = new FilterPill<Kind>(kinds(), Kind::templates, {}, false, &row);
    line->addWidget(pill);
    line->addStretch(1);
    // Measured while the label is still shown, so this is the full width that the three row widths
    // below are set against.
    const int wanted = pill->sizeHint().width();
    // The order is part of the check: the label is shown, then dropped, then has to come back at
    // exactly the wanted width. A pill that took its narrowed width as its new wish would fail the
    // last step.
    for (const auto& [width, shown] :
        { std::pair { wanted + 40, true }, { wanted - 10, false }, { wanted, true } }) {
        row.resize(width, 40);
        row.show();
        // Layout requests are posted events, so they have to be delivered before the pill's width
        // reflects the new row width.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(pill->labelShown(), shown) << width;
        EXPECT_EQ(pill->toolTip(), shown ? QString() : QStringLiteral("Templates")) << width;
    }
    // The minimum stays at the bare 52 px even while the label is shown. This is what lets the
    // layout squeeze the pill below its size hint.
    EXPECT_EQ(pill->minimumSizeHint().width(), 10 + 16 + 22 + 4);
}

// The label is measured as it is drawn, at the desktop's text size: room for it at the design's
// size is not room for it at twice that.
TEST(FilterPillTest, LargerTextNeedsARoomierPill)
{
    FilterPill<Kind> pill(kinds(), Kind::templates, {}, false);
    // Taken before any override is set. The same pixel width is then offered at each factor, so
    // only the measured text changes.
    const int snug = pill.sizeHint().width();
    for (const auto& [factor, shown] :
        { std::pair { 1.0, true }, { 1.5, false }, { 2.0, false } }) {
        TextScaler::setOverride(factor);
        // Set again in each round, after the factor has changed, so that the label is judged
        // against the width at the new text size.
        pill.setAvailableWidth(snug);
        EXPECT_EQ(pill.labelShown(), shown) << factor;
        EXPECT_EQ(pill.toolTip(), shown ? QString() : QStringLiteral("Templates")) << factor;
    }
    // The override is static and would otherwise carry over into the text measurements of later
    // tests.
    TextScaler::setOverride(std::nullopt);
}

TEST(FilterPillTest, TheHighlightFollowsTheFilterOver200Milliseconds)
{
    VirtualScheduler scheduler;
    // Makes the virtual scheduler the current one for this test. It is declared before the pill,
    // so the pill is destroyed while the scheduler still exists.
    const ScopedCurrentScheduler scope(scheduler);
    PillTrigger pill;
    pill.setEntry(glyphFilterIcon(0xE88A), QStringLiteral("Plays"), false);
    EXPECT_EQ(pill.highlightAmount(), 0.0) << "the first state stands at once";
    // Only a later change is animated. Right after it the amount is still 0, and halfway through
    // the 200 ms it is accepted anywhere between 0.3 and 0.7, which leaves the easing curve free.
    pill.setEntry(glyphFilterIcon(0xE88A), QStringLiteral("Plays"), true);
    EXPECT_EQ(pill.highlightAmount(), 0.0);
    scheduler.advance(100ms);
    EXPECT_GT(pill.highlightAmount(), 0.3);
    EXPECT_LT(pill.highlightAmount(), 0.7);
    scheduler.advance(120ms); // a frame past the end
    EXPECT_EQ(pill.highlightAmount(), 1.0);
    pill.setEntry(glyphFilterIcon(0xE88A), QStringLiteral("Plays"), false);
    // The result is dropped on purpose: the way back follows the same order as the way in, which
    // is set the entry, read the amount, then advance.
    pill.highlightAmount();
    scheduler.advance(220ms);
    EXPECT_EQ(pill.highlightAmount(), 0.0);
}

// How far a drawn square is from `glyph` painted in `color` over the square's own ground, at
// `place` (in the square) and `size`.
int distanceToGlyph(
    const QImage& drawn, char32_t glyph, const QColor& color, QRectF place = {}, int size = 0)
{
    // Without a place the glyph fills the whole image, and without a size it is drawn at the
    // image's width.
    if (place.isEmpty())
        place = QRectF(QPointF(), drawn.size());
    QImage expected(drawn.size(), QImage::Format_ARGB32);
    // The top left pixel is taken as the ground, so a caller must crop the square so that this
    // corner is free of the glyph.
    expected.fill(drawn.pixelColor(0, 0));
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(painter, place, glyph, color, size > 0 ? size : drawn.width());
    painter.end();
    // The sum of grey differences over all pixels, 0 for an identical picture. Text rendering
    // varies between platforms, so callers compare the distances of two glyphs instead of testing
    // one against a fixed limit.
    int distance = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            distance += std::abs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y)));
    return distance;
}

TEST(FilterPillTest, TheDropDownArrowIsTheRoundedGlyph)
{
    PillTrigger pill;
    pill.setEntry(glyphFilterIcon(0xE88A), QStringLiteral("Plays"), true);
    pill.resize(pill.sizeHint());
    QImage image(pill.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    pill.render(&image, {}, {}, QWidget::DrawChildren);
    // The arrow's 22 px square ends 4 px before the right edge and is centred vertically, the same
    // 22 and 4 that appear in the pill's width.
    const QImage arrow = image.copy(pill.width() - 4 - 22, (pill.height() - 22) / 2, 22, 22);
    const QColor ink = currentTheme().scheme.onSurface;
    const int round = distanceToGlyph(arrow, rounded(ShellIcons::arrowDropDown), ink);
    const int sharp = distanceToGlyph(arrow, ShellIcons::arrowDropDown, ink);
    EXPECT_LT(round, sharp) << round << " against " << sharp;
}

// Placement is a pure function of the screen size, the pill's rectangle and the content height, so
// it can be checked without showing a menu.
TEST(FilterMenuPanelTest, PlacementUnderThePill)
{
    struct Row {
        QSize screen;
        QRect anchor;
        int content;
        QRect expected;
    };
    // The top lies 4 px below the pill: 100 + 34 + 4 = 138. The width is what remains to the right
    // edge less 16, held between 220 and 300: from x 1000 that is 1280 - 1000 - 16 = 264, while
    // from x 1200 the 64 left is raised to 220. With the pill at y 740 the menu starts at 778 and
    // the 22 px below it give a height of 0, not a negative one.
    const Row rows[] = {
        { { 1280, 800 }, { 100, 100, 120, 34 }, 200, { 100, 138, 300, 200 } },
        // Near the right edge: never narrower than 220.
        { { 1280, 800 }, { 1200, 100, 60, 34 }, 200, { 1200, 138, 220, 200 } },
        { { 1280, 800 }, { 1000, 100, 60, 34 }, 200, { 1000, 138, 264, 200 } },
        // Tall content: at most 420; near the bottom the room drops to nothing.
        { { 1280, 800 }, { 100, 100, 120, 34 }, 900, { 100, 138, 300, 420 } },
        { { 1280, 800 }, { 100, 740, 120, 34 }, 200, { 100, 778, 300, 0 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(FilterMenuPanel::placement(row.screen, row.anchor, row.content), row.expected)
            << row.anchor.x() << "," << row.anchor.y();
}

// Shows a navigator with one home page in a window of 800 by 600. Tests parent their pills to that
// page through host, so that a pill can open its menu as a route of the navigator.
class FilterMenuRouteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator = new routing::Navigator();
        navigator->resize(800, 600);
        auto* page = new QWidget();
        navigator->go(QStringLiteral("/"), QStringLiteral("home"), page);
        window.setCentralWidget(navigator);
        window.resize(800, 600);
        window.show();
        settle();
        host = page;
    }
    // Brings pending work to rest: queued microtasks first, then a frame, then 300 ms of virtual
    // time for transitions, and finally the microtasks queued in the meantime. Anything that opens
    // or closes a menu must be followed by this before its result is read.
    void settle()
    {
        drainMicrotasks();
        scheduler.runFrame();
        scheduler.advance(300ms);
        drainMicrotasks();
    }
    // Sends a press and a release straight to the widget, with the position in that widget's own
    // coordinates, so no hit testing takes place and the caller picks the receiver. The release
    // carries no held buttons, as Qt reports the state after the event.
    void clickAt(QWidget* widget, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        settle();
    }
    // The rectangles from rowRect are in the coordinates of the scrolled content, so clicks on
    // rows go to this widget and not to the panel.
    QWidget* rowsOf(FilterMenuPanel* panel) { return panel->scrollArea()->widget(); }

    // Declaration order matters here. Members are destroyed in reverse, so the window and its
    // widgets go first, while the scheduler they used is still alive and current.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    QWidget* host = nullptr;
};

TEST_F(FilterMenuRouteTest, MultiChoiceMenuStaysOpenAndReportsEveryChange)
{
    std::vector<std::vector<Kind>> reports;
    auto* pill = new MultiFilterPill<Kind>(
        kinds(), { Kind::plays }, [&reports](const auto& set) { reports.push_back(set); },
        QStringLiteral("All kinds"), {}, host);
    pill->move(40, 40);
    pill->resize(pill->sizeHint());
    pill->show();
    clickAt(pill, QPoint(5, 5));
    FilterMenuPanel* panel = pill->menu();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->hasAllRow());
    EXPECT_EQ(navigator->routeNames().last(), QStringLiteral("filter-menu"));
    // Under the pill, left-aligned with it.
    const QPoint panelAt = panel->mapTo(navigator, QPoint(12, 8));
    // The panel widget is larger than its visible surface by the room for the shadow, 12 px to the
    // left and 8 above. The point (12, 8) is therefore the surface's corner, 4 px under the pill
    // as in the placement test.
    EXPECT_EQ(panelAt, pill->mapTo(navigator, QPoint(0, pill->height() + 4)));

    // Row indexes count the entries and leave out the all row, so 2 is folders and 1 is templates.
    // Starting from plays, the first click reports plays and folders; the second completes the set
    // and reports it as empty.
    clickAt(rowsOf(panel), panel->rowRect(2).center());
    clickAt(rowsOf(panel), panel->rowRect(1).center());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], (std::vector<Kind> { Kind::plays, Kind::folders }));
    EXPECT_TRUE(reports[1].empty()) << "every entry chosen is all";
    EXPECT_EQ(navigator->routeNames().last(), QStringLiteral("filter-menu"));

    // A tap outside the panel closes the menu and reports nothing more.
    clickAt(panel->parentWidget(), QPoint(700, 500));
    EXPECT_NE(navigator->routeNames().last(), QStringLiteral("filter-menu"));
    EXPECT_EQ(reports.size(), 2u);
}

// The menu opens over a barrier read as "Dismiss", as a raised surface: the surface colour inside
// its 16 px corners, its shadow below it, the selected row marked with the rounded check circle;
// a press in the shadow's room closes it like the barrier.
TEST_F(FilterMenuRouteTest, TheMenuIsARaisedSurfaceOverADismissBarrier)
{
    auto* pill = new FilterPill<Kind>(
        kinds(), Kind::plays, [](const std::optional<Kind>&) {}, false, host);
    pill->move(40, 40);
    pill->resize(pill->sizeHint());
    pill->show();
    clickAt(pill, QPoint(5, 5));
    FilterMenuPanel* panel = pill->menu();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget()->accessibleName(), QStringLiteral("Dismiss"));
    const ColorScheme& scheme = currentTheme().scheme;
    // A ground colour unlike the theme's surface, so that the surface, the shadow and bare ground
    // can be told apart in the picture.
    const QColor ground(120, 60, 160);
    QImage image(panel->size(), QImage::Format_ARGB32);
    image.fill(ground);
    // Without the DrawChildren flag the panel paints only itself, and the rows do not cover the
    // sampled pixels.
    panel->render(&image, {}, {}, QWidget::DrawWindowBackground);
    // Takes off the shadow's room, which is deeper below (20) than above (8), leaving the visible
    // surface.
    const QRect box = panel->rect().marginsRemoved(QMargins(12, 8, 12, 20));
    const auto near = [](QColor a, QColor b) {
        return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue()) })
            <= 6;
    };
    // At 16 px from the left the top edge is already straight, so this pixel belongs to the
    // surface. The pixel at (1, 1) is about 21 px from the corner's centre at (16, 16), beyond the
    // radius of 16, and must not have the surface colour.
    EXPECT_TRUE(near(image.pixelColor(box.left() + 16, box.top() + 2), scheme.surface));
    EXPECT_FALSE(near(image.pixelColor(box.topLeft() + QPoint(1, 1)), scheme.surface))
        << "the corner is rounded";
    const int below = qGray(image.pixel(box.center().x(), box.bottom() + 6));
    const int above = qGray(image.pixel(box.center().x(), box.top() - 6));
    EXPECT_LT(below, qGray(ground.rgb())) << "a shadow below";
    EXPECT_LT(below, above) << "deeper below than above";
    // The selected row's mark is the rounded check circle.
    QWidget* rows = rowsOf(panel);
    // On a scaled display the grabbed image has more pixels than the widget has units, so it is
    // brought back to the widget's size for the row coordinates to apply.
    const QImage drawnRows = rows->grab().toImage().scaled(rows->size());
    const QRect selected = panel->rowRect(0);
    // The mark stands at (14, the row's middle − 11), 22 square; the square around it has room
    // of 2 on every side.
    const double top = selected.center().y() + 0.5 - 11;
    const QImage mark = drawnRows.copy(selected.left() + 12, int(top) - 2, 26, 26);
    // The crop starts on a whole pixel, so the fraction of the top is added back here. With a top
    // of 13.5 the crop begins at 11 and the mark is expected at 2.5 inside it. The margin of 2
    // also keeps the corner pixel, which distanceToGlyph reads as the ground, clear of the mark.
    const QRectF place(2, 2 + top - int(top), 22, 22);
    const int round
        = distanceToGlyph(mark, rounded(ShellIcons::checkCircle), scheme.onSurface, place, 22);
    const int sharp = distanceToGlyph(mark, ShellIcons::checkCircle, scheme.onSurface, place, 22);
    EXPECT_LT(round, sharp) << round << " against " << sharp;
    clickAt(panel, QPoint(box.center().x(), box.bottom() + 10));
    EXPECT_NE(navigator->routeNames().last(), QStringLiteral("filter-menu"));
}

TEST_F(FilterMenuRouteTest, SingleChoiceMenuClosesOnAPick)
{
    std::vector<std::optional<Kind>> picks;
    auto* pill = new FilterPill<Kind>(
        kinds(), Kind::plays,
        [&picks](const std::optional<Kind>& value) { picks.push_back(value); }, false, host);
    pill->move(40, 40);
    pill->resize(pill->sizeHint());
    pill->show();
    clickAt(pill, QPoint(5, 5));
    ASSERT_NE(pill->menu(), nullptr);
    EXPECT_FALSE(pill->menu()->hasAllRow());
    // Row 0 is plays, the current selection, so the menu closes without calling back. The menu is
    // then opened afresh, and menu() is read again instead of keeping the earlier panel.
    clickAt(rowsOf(pill->menu()), pill->menu()->rowRect(0).center());
    EXPECT_TRUE(picks.empty()) << "the selected entry again reports nothing";
    EXPECT_NE(navigator->routeNames().last(), QStringLiteral("filter-menu"));

    clickAt(pill, QPoint(5, 5));
    ASSERT_NE(pill->menu(), nullptr);
    clickAt(rowsOf(pill->menu()), pill->menu()->rowRect(2).center());
    EXPECT_EQ(picks, (std::vector<std::optional<Kind>> { Kind::folders }));
    EXPECT_NE(navigator->routeNames().last(), QStringLiteral("filter-menu"));
}

TEST_F(FilterMenuRouteTest, SelectedRowBelowTheViewIsRevealedCentred)
{
    std::vector<FilterChoice<int>> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({ i, QStringLiteral("Entry %1").arg(i), {}, {} });
    auto* pill = new FilterPill<int>(many, 15, {}, true, host);
    pill->move(40, 40);
    pill->resize(pill->sizeHint());
    pill->show();
    clickAt(pill, QPoint(5, 5));
    FilterMenuPanel* panel = pill->menu();
    ASSERT_NE(panel, nullptr);
    QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
    const int viewport = panel->scrollArea()->viewport()->height();
    EXPECT_GT(bar->value(), 0);
    // The row's centre less the scroll offset is its place in the view, which should be half the
    // viewport's height; the 2 px allow for rounding.
    EXPECT_NEAR(panel->rowRect(15).center().y() - bar->value(), viewport / 2, 2);
    // The long list fades 66 deep into the menu's surface at both ends once it is scrolled.
    const auto* fades = findWidget<EdgeFadeScrollHint>(panel);
    ASSERT_NE(fades, nullptr);
    EXPECT_EQ(fades->scrollable(), panel->scrollArea());
    EXPECT_EQ(fades->options().depth, 66);
    EXPECT_EQ(fades->options().outset, 0);
    EXPECT_EQ(fades->options().color, currentTheme().scheme.surface);
    // Entry 15 of 30 sits mid-list, so there is content hidden at both ends and both fades show.
    EXPECT_TRUE(fades->showsStart());
    EXPECT_TRUE(fades->showsEnd());

    auto* near = new FilterPill<int>(many, 1, {}, true, host);
    near->move(300, 40);
    near->resize(near->sizeHint());
    near->show();
    // Closed directly rather than by a click, so settle has to be called here. The bar and fades
    // pointers belong to this panel and are not used after it.
    closeFilterMenu(panel);
    settle();
    clickAt(near, QPoint(5, 5));
    ASSERT_NE(near->menu(), nullptr);
    // Entry 1 is already visible at the top of the list, so opening the menu does not scroll.
    EXPECT_EQ(near->menu()->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST(ActivityDropdownTest, UnknownIdsAreLeftOut)
{
    // The registry is one instance for the whole process, so the activities are registered only if
    // nothing has filled it yet.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Ids missing from the registry are skipped and the others keep the order they were given in,
    // so rugby moves up from index 2 to 1.
    const auto entries = ActivitySingleSelectDropdown::choices(
        { QStringLiteral("soccer"), QStringLiteral("no-such-sport"), QStringLiteral("rugby") },
        [](const QString& id) {
            return std::optional<QString>(
                id == QStringLiteral("soccer") ? QStringLiteral("4") : QString());
        });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value, QStringLiteral("soccer"));
    EXPECT_EQ(entries[0].detail, QStringLiteral("4"));
    EXPECT_EQ(entries[1].value, QStringLiteral("rugby"));
    ActivityMultiSelectDropdown all({}, {});
    EXPECT_EQ(all.label(), QStringLiteral("All Activities"));
    // Other tests of this executable may register sports of their own.
    EXPECT_EQ(ActivityMultiSelectDropdown::choices().size(),
        ActivityRegistry::instance().getAllActivities().size());
}

} // namespace

} // namespace velmora
