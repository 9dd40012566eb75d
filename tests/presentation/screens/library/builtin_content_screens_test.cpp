/*
 * Checks how built-in content appears in the playbook browser and the drill library: first plain
 * rules and a painted card, then whole screens reached through the router, and last the entry
 * sheet on its own. The screen tests share the fixture's window, router and container; they act
 * through clicks, key events or providers, then settle before reading state back, since a change
 * reaches the widgets only after queued work has run. Where a route or layout change may replace
 * widgets, they are looked up again. The sheet tests build their own container, give it a prepared
 * content sheet and pump a virtual scheduler by hand.
 */
#include "library_fixture.h"

#include "data/providers/activity_preference_provider.h"
#include "data/providers/content/default_content_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/services/content/content_sheet_service.h"
#include "presentation/providers/library/library_providers.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/discover/discover_screen.h"
#include "presentation/screens/library/library_entry_sheet.h"
#include "presentation/screens/library/library_filter_bar.h"
#include "presentation/screens/library/library_tab.h"
#include "presentation/screens/library/sheet_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/parts/browser_activity_filter.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/defaults/default_entry_card.h"
#include "presentation/widgets/defaults/default_entry_grid.h"
#include "presentation/widgets/defaults/default_entry_row.h"
#include "presentation/widgets/defaults/default_folder_card.h"
#include "presentation/widgets/defaults/default_folder_scope.h"
#include "presentation/widgets/defaults/get_started_section.h"
#include "presentation/widgets/defaults/library_door.h"
#include "presentation/widgets/foundation/app_sheet.h"

#include "presentation/widgets/foundation/app_snack_bar.h"
#include "support/high_contrast_look.h"
#include "support/mouse_input.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QThreadPool>

#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Makes an entry in which the id also forms the asset and the name key: id "a" gives asset
// "a.json" and key "defaults.none.a". The fields are named in the order the struct declares them,
// which C++20 demands, so a new field has to go in at its declared place.
DefaultEntry entry(const char* id, const char* activity, DefaultEntryKind kind,
    bool placeholder = false, QStringList tags = {})
{
    return { .id = QString::fromLatin1(id),
        .activityId = QString::fromLatin1(activity),
        .asset = QString::fromLatin1(id) + QStringLiteral(".json"),
        .nameKey = QStringLiteral("defaults.none.") + QString::fromLatin1(id),
        .kind = kind,
        .tags = std::move(tags),
        .placeholder = placeholder };
}

TEST(GetStartedSectionRules, FoldersLeaveRulesOutAndTheDoorFollowsOneFilteredSport)
{
    // Two plays, one rule and one drill. Unfiltered, "a" and the placeholder "d" make a play
    // folder of 2, and "c" a drill folder of 1. Filtered to rugby, "a" alone is left, because "b"
    // is a rule.
    const std::vector<DefaultEntry> all { entry("a", "rugby", DefaultEntryKind::play),
        entry("b", "rugby", DefaultEntryKind::rule), entry("c", "soccer", DefaultEntryKind::drill),
        entry("d", "soccer", DefaultEntryKind::play, true) };
    // Cuts each folder down to its kind and size, in sequence, so comparing the results checks the
    // order of the folders as well: plays come before drills.
    const auto kinds = [](const std::vector<DefaultFolder>& folders) {
        std::vector<std::pair<DefaultEntryKind, std::size_t>> out;
        for (const DefaultFolder& folder : folders)
            out.emplace_back(folder.kind, folder.entries.size());
        return out;
    };
    using Kinds = std::vector<std::pair<DefaultEntryKind, std::size_t>>;
    // Placeholders count in their folder; rules never form one.
    EXPECT_EQ(kinds(GetStartedSection::foldersFor(all, {})),
        (Kinds { { DefaultEntryKind::play, 2 }, { DefaultEntryKind::drill, 1 } }));
    EXPECT_EQ(kinds(GetStartedSection::foldersFor(all, { QStringLiteral("rugby") })),
        (Kinds { { DefaultEntryKind::play, 1 } }));
    // A sport without entries gives an empty list, not folders of size 0.
    EXPECT_TRUE(GetStartedSection::foldersFor(all, { QStringLiteral("tennis") }).empty());

    // The user's own sport is soccer in each row. Exactly one filtered sport replaces it; with no
    // filter, or with two sports, no single one can be picked and the door falls back to soccer.
    const struct {
        QStringList filter;
        const char* door;
    } doors[] = { { {}, "soccer" }, { { "rugby" }, "rugby" }, { { "rugby", "tennis" }, "soccer" } };
    for (const auto& row : doors)
        EXPECT_EQ(GetStartedSection::doorSport(row.filter, QStringLiteral("soccer")),
            QString::fromLatin1(row.door))
            << row.filter.join(u',').toStdString();

    // A folder card previews only entries with a picture.
    const DefaultFolder plays { DefaultEntryKind::play,
        { entry("p1", "soccer", DefaultEntryKind::play, true),
            entry("p2", "soccer", DefaultEntryKind::play),
            entry("p3", "soccer", DefaultEntryKind::play) } };
    // Of three plays "p1" is a placeholder and drops out, which leaves two with "p2" first. The
    // size check is fatal because the next line indexes the result.
    const auto preview = DefaultFolderCard::previewEntries(plays);
    ASSERT_EQ(preview.size(), 2u);
    EXPECT_EQ(preview[0].id, QStringLiteral("p2"));
}

// A built-in folder or the library's door wears the browser's folder face: the pictures laid out
// as the browser lays out a folder's, "+N" for the entries not shown, the open-folder icon when
// nothing has a picture, all on the tint's container colour, the 16 px icon on the title's line.
TEST(DefaultPreviewCardFace, PicturesRestAndIconAsTheBrowsersFolderPreview)
{
    state::ProviderContainer container;
    const QColor tint(0x1E, 0x88, 0xE5);
    // Compares channel by channel within a tolerance, as blended and antialiased pixels rarely hit
    // a colour exactly.
    const auto near = [](QColor a, QColor b, int by) {
        return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by
            && std::abs(a.blue() - b.blue()) <= by;
    };
    struct Row {
        int pictures;
        int count;
    };
    // The entries not shown are count less pictures: 3, 0, 3 and 3 for the four rows. The second
    // row is the one case where the badge has to stay hidden, and the first the one case without a
    // picture.
    for (const Row row : { Row { 0, 3 }, Row { 1, 1 }, Row { 2, 5 }, Row { 4, 7 } }) {
        SCOPED_TRACE(row.pictures);
        std::vector<DefaultEntry> preview;
        for (int i = 0; i < row.pictures; ++i)
            preview.push_back(DefaultEntry {
                .id = QStringLiteral("e%1").arg(i), .activityId = QStringLiteral("soccer") });
        DefaultPreviewCard card(container,
            { .tint = tint,
                .icon = BrowserIcons::folder,
                .title = QStringLiteral("Plays"),
                .countLabel = QStringLiteral("%1 examples").arg(row.count),
                .count = row.count },
            preview, 200, [] {});
        card.resize(200, 236);
        QResizeEvent resized(card.size(), QSize()); // a hidden widget hears of its size at show
        QApplication::sendEvent(&card, &resized);
        const QRectF area = card.previewRect();
        // The expected cells come from the browser's own layout function and not from copied
        // numbers, so the card fails here as soon as it lays its pictures out differently from a
        // browser folder.
        const std::vector<QRectF> cells = browserFolderPreviewCells(area, preview.size());
        ASSERT_EQ(card.previews().size(), cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(card.previews()[i]->geometry(), cells[i].toRect());
        // One picture keeps a width of 1.6 times its height. Two pictures are squares on one line
        // with 8 px between them.
        if (row.pictures == 1) {
            EXPECT_NEAR(cells[0].width() / cells[0].height(), 1.6, 0.01);
        }
        if (row.pictures == 2) {
            EXPECT_DOUBLE_EQ(cells[0].width(), cells[0].height());
            EXPECT_DOUBLE_EQ(cells[1].left() - cells[0].right(), 8);
            EXPECT_DOUBLE_EQ(cells[0].top(), cells[1].top());
        }
        // The footer's texts are named where they are drawn, for whoever reads the card.
        ASSERT_EQ(card.paintedPartCount(), 2);
        EXPECT_EQ(card.paintedPartName(0), QStringLiteral("Plays"));
        EXPECT_EQ(card.paintedPartName(1), QStringLiteral("%1 examples").arg(row.count));
        // From top to bottom: preview, title, count label. The last has to end inside the card, so
        // a footer that grows too tall is caught here.
        EXPECT_GT(card.paintedPartRect(0).top(), area.bottom());
        EXPECT_GT(card.paintedPartRect(1).top(), card.paintedPartRect(0).bottom());
        EXPECT_TRUE(card.rect().contains(card.paintedPartRect(1)));
        const int rest = row.count - row.pictures;
        // The card is never shown in this test, so isVisible would be false for its children in
        // any case. isVisibleTo asks instead whether the badge would appear once the card does.
        EXPECT_EQ(card.restBadge()->isVisibleTo(&card), rest > 0);
        if (rest > 0) {
            EXPECT_EQ(card.restBadge()->accessibleName(), QStringLiteral("+%1").arg(rest));
        }

        // Painting the children without the window background leaves transparent whatever the card
        // doesn't paint itself, so the colours sampled below are the card's own.
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor ground = Tones::container(tint, currentTheme().scheme.surface);
        // The sample lies 5 px inside the left edge at half height. It reads the ground in each
        // row only as long as the pictures keep clear of that margin.
        EXPECT_TRUE(near(image.pixelColor(int(area.left()) + 5, int(area.center().y())), ground, 3))
            << "the preview stands on the tint's container colour";
        // Inside the border and its corners, left of the title.
        const QRect footerZone(
            8, int(area.bottom()) + 2, 22, card.height() - int(area.bottom()) - 16);
        // The scan runs from the top row down: firstTint is set once, lastTint is overwritten by
        // each later match, and -1 means that no tinted pixel was found. Their difference bounds
        // the icon's height, and firstTint alone tells whether it starts in the upper half of the
        // zone.
        int firstTint = -1;
        int lastTint = -1;
        for (int y = footerZone.top(); y <= footerZone.bottom(); ++y)
            for (int x = footerZone.left(); x <= footerZone.right(); ++x)
                if (near(image.pixelColor(x, y), tint, 24)) {
                    firstTint = firstTint < 0 ? y : firstTint;
                    lastTint = y;
                }
        ASSERT_GE(firstTint, 0) << "the footer's icon in the tint";
        EXPECT_LE(lastTint - firstTint, 16) << "a 16 px icon";
        EXPECT_LT(firstTint, footerZone.center().y()) << "on the title's line, not centred";
        if (row.pictures == 0) {
            // Counts tinted pixels over the whole preview. The threshold of 150 asks for a real
            // icon, so a few stray pixels near the tint are not enough.
            int tinted = 0;
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                for (int x = int(area.left()); x < int(area.right()); ++x)
                    tinted += near(image.pixelColor(x, y), tint, 24) ? 1 : 0;
            EXPECT_GT(tinted, 150) << "the open-folder icon in the tint";
        }
        if (rest > 0) {
            // Samples inside the pill, near the preview's lower right corner. On the scale of 0 to
            // 255 it has to be more than 60 darker than the ground, which a missing pill would not
            // be.
            const QColor pill = image.pixelColor(int(area.right()) - 12, int(area.bottom()) - 16);
            EXPECT_LT(pill.lightness(), ground.lightness() - 60) << "the pill on half black";
        }
    }
}

TEST(DefaultEntryGridLayout, TileWidthsBreakAbove840And1200)
{
    // Each limit still belongs to the smaller tile: 840 gives 200 and 841 gives 210, 1200 gives
    // 210 and 1201 gives 220.
    const struct {
        double width;
        double tile;
    } rows[] = { { 600, 200 }, { 840, 200 }, { 841, 210 }, { 1200, 210 }, { 1201, 220 } };
    for (const auto& row : rows)
        EXPECT_EQ(DefaultEntryGrid::maxTileWidth(row.width), row.tile) << row.width;
    // 1232 wide: 1200 inside the margins takes five tiles of at most 220 and four gaps.
    EXPECT_EQ(DefaultEntryGrid::columnsFor(1232), 6);
    // With margins of 32 in all, 232 leaves 200, which is one tile. A width of 10 is less than the
    // margins themselves and still gives one column, so the count doesn't fall to zero or below.
    EXPECT_EQ(DefaultEntryGrid::columnsFor(232), 1);
    EXPECT_EQ(DefaultEntryGrid::columnsFor(10), 1);
}

// Returns the first widget below root that has both the type and the object name, or nullptr when
// there is none. Callers assert on the result before they use it.
template<typename T> T* named(QWidget* root, const QString& name)
{
    for (T* widget : findWidgets<T>(root)) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

// The real library, drill library and shipped content, the user's sport soccer.
class BuiltInContentScreens : public LibraryScreenTest {
protected:
    // The base set-up comes first, since the later steps build on its container and window. Role
    // and sport are awaited so that both are in place before a test opens a screen: the role goes
    // with the coach's home that the back tests end on, the sport with the counts and the door.
    void SetUp() override
    {
        LibraryScreenTest::SetUp();
        StrategyBrowserScreen::registerRoute();
        DiscoverScreen::registerRoute();
        await(container().notifier(userRoleManagerProvider)->setRole(UserRole::coach));
        await(container()
                  .notifier(activityPreferenceProvider)
                  ->setSelectedActivity(QStringLiteral("soccer")));
        settle();
    }
    // The mouse's back button pressed and released over `widget`.
    static void pressBack(QWidget* widget)
    {
        // A fatal assertion in a helper returns from the helper alone. The calling test goes on,
        // and fails through the failure recorded here.
        ASSERT_TRUE(widget);
        // Both events use the same point near the widget's corner, as local and as scene position,
        // with the global one mapped from it. Sent through QApplication, they pass the
        // application's event filters first, and a press that the widget ignores goes on to its
        // parents.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, widget->mapToGlobal(at), Qt::BackButton,
            Qt::BackButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        // The second button argument is the state after the event: the press still holds the back
        // button, the release holds none.
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, widget->mapToGlobal(at),
            Qt::BackButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
    StrategyBrowserScreen* openLibrary()
    {
        // The pointer handed back belongs to the screen shown now. After a later route change call
        // this again, because the old screen may be gone; it can also be null, which the tests
        // assert on.
        router->go(QStringLiteral("/strategy-browser"));
        settle();
        settle();
        return findWidget<StrategyBrowserScreen>(&window);
    }
    LibraryTab* openDrillLibrary(const QString& location)
    {
        // The location carries the whole request in its query, such as the tab, the sport and an
        // entry to open, so a test can start the library just as a link would.
        router->go(location);
        settle();
        settle();
        return findWidget<LibraryTab>(&window);
    }
    DefaultEntry shipped(const QString& id)
    {
        // The id has to be in the shipped manifest, since the result of find is dereferenced
        // unchecked. The manifest is a temporary, so the entry is returned by value to outlive it.
        return *await(container().read(defaultContentServiceProvider)->loadManifest()).find(id);
    }
    // Searches from the window down, so it finds the sheet whether it is shown in a dialog or in a
    // bottom sheet.
    LibraryEntrySheet* shownSheet() { return findWidget<LibraryEntrySheet>(&window); }
};

TEST_F(BuiltInContentScreens, GetStartedSectionInBothLayoutsRemembersItsCollapse)
{
    StrategyBrowserScreen* screen = openLibrary();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->contentKind(), QStringLiteral("empty"));
    GetStartedSection* section = screen->getStartedSection();
    ASSERT_NE(section, nullptr);
    // Fatal, because the lines below index both folders. The folder at index 1 has to be the
    // drills, as the list part of this test relies on that position.
    ASSERT_EQ(section->folders().size(), 2u);
    EXPECT_EQ(section->folders()[0].kind, DefaultEntryKind::play);
    EXPECT_EQ(section->folders()[1].kind, DefaultEntryKind::drill);
    ASSERT_TRUE(section->door().has_value());
    EXPECT_EQ(section->door()->activityId, QStringLiteral("soccer"));
    // The door counts all 16 soccer situations but hands on only four for its pictures; the rest
    // are left to the "+N" pill.
    EXPECT_EQ(section->door()->count, 16);
    EXPECT_EQ(section->door()->preview.size(), 4u);
    EXPECT_FALSE(section->isCollapsed());

    // Grid: two folder cards and the door card in the strip.
    ASSERT_NE(section->body(), nullptr);
    EXPECT_EQ(findWidgets<DefaultFolderCard>(section->body()).size(), 2);
    auto* door = findWidget<LibraryDoorCard>(section->body());
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->accessibleDescription(), QStringLiteral("16 situations"));
    // An open section is taller than its bare header by the strip below it. With cards 200 wide,
    // that strip would be 236 high.
    EXPECT_GT(section->height(), GetStartedSection::headerHeight);
    // The strip is 1.18 cards wide in height.
    EXPECT_EQ(section->body()->height(),
        static_cast<int>(std::round(section->config().cardWidth * 1.18)));
    // The entries without a picture on the card are counted on a pill that stays readable over
    // the pictures: nothing is stacked above it.
    std::vector<DefaultPreviewCard*> cards { door };
    for (DefaultFolderCard* folder : findWidgets<DefaultFolderCard>(section->body()))
        cards.push_back(folder);
    for (DefaultPreviewCard* card : cards) {
        QWidget* badge = card->restBadge();
        ASSERT_NE(badge, nullptr);
        // With 16 entries and four pictures the pill would read "+12". The check above zero makes
        // sure that each card here really has something left to count.
        const int rest = card->look().count - static_cast<int>(card->previews().size());
        ASSERT_GT(rest, 0);
        EXPECT_TRUE(badge->isVisibleTo(card));
        EXPECT_EQ(badge->accessibleName(), QStringLiteral("+%1").arg(rest));
        // Qt paints sibling widgets in the order of the parent's child list, so a later index
        // means drawn on top. Comparing indexes checks the stacking without looking at pixels.
        const auto order = card->children();
        for (QWidget* picture : card->previews())
            EXPECT_LT(order.indexOf(picture), order.indexOf(badge)) << "drawn after the pictures";
    }

    // List: folder rows unfold into entry rows, and the door row follows them.
    screen->toggleViewMode();
    settle();
    // The switch from grid to list may build a new section, so the old pointer is not used again.
    section = screen->getStartedSection();
    ASSERT_NE(section, nullptr);
    // Folders start folded in the list: no entry row exists until a folder is toggled.
    EXPECT_EQ(findWidgets<DefaultEntryRow>(section->body()).size(), 0);
    section->toggleFolder(DefaultEntryKind::drill);
    settle();
    const auto rows = findWidgets<DefaultEntryRow>(section->body());
    EXPECT_EQ(rows.size(), static_cast<qsizetype>(section->folders()[1].entries.size()));
    EXPECT_NE(findWidget<LibraryDoorRow>(section->body()), nullptr);
    ASSERT_FALSE(rows.isEmpty());
    // Clicking a row opens the editor as a sandbox on that entry. Only the start of the location
    // is compared, since the id at its end depends on which entry comes first.
    click(rows.front());
    settle();
    EXPECT_TRUE(router->currentLocation().startsWith(
        QStringLiteral("/strategy-editor?sandbox=true&defaultId=")));
    router->go(QStringLiteral("/strategy-browser"));
    settle();
    screen = findWidget<StrategyBrowserScreen>(&window);
    section = screen->getStartedSection();

    // Collapsing is stored and shared: a new library opens collapsed.
    section->toggleCollapsed();
    settle();
    EXPECT_TRUE(screen->getStartedSection()->isCollapsed());
    EXPECT_EQ(screen->getStartedSection()->body(), nullptr);
    EXPECT_TRUE(await(container().read(defaultContentServiceProvider)->isSectionCollapsed()));
    // Going to another route and back makes the library open anew, so a collapse kept only in the
    // old widget would be lost here.
    router->go(QStringLiteral("/coach"));
    settle();
    screen = openLibrary();
    EXPECT_TRUE(screen->getStartedSection()->isCollapsed());
}

// The desktop's back: the mouse's back button and Alt+Left close the open built-in folder, then
// leave the library for the coach's home.
TEST_F(BuiltInContentScreens, TheMouseBackButtonAndAltLeftGoBackOneLevel)
{
    StrategyBrowserScreen* screen = openLibrary();
    // Two levels are now open, the folder and the library. The first way back may close only the
    // folder, with the location unchanged, and the second leaves the route.
    screen->openBuiltInFolder(DefaultEntryKind::drill);
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("scope"));
    // Pressed over a card inside the folder.
    QWidget* inside = screen->defaultFolderScope();
    ASSERT_TRUE(inside);
    QWidget* card = inside->findChild<DefaultEntryCard*>();
    ASSERT_TRUE(card) << "a card in the folder";
    pressBack(card);
    settle();
    EXPECT_EQ(screen->openDefaultFolder(), std::nullopt);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/strategy-browser"));
    // Alt+Left where the focus is, in the library's scrolling grid, which scrolls on any Left.
    auto* grid = screen->findChild<QAbstractScrollArea*>();
    ASSERT_TRUE(grid);
    grid->setFocus();
    // The key goes straight to the grid, whose own handling of Left would use it up. The location
    // changes only if the way back is heard before that handler.
    QKeyEvent altLeft(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    QApplication::sendEvent(grid, &altLeft);
    settle();
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/coach"));
}

// The play's and the folder's cards take every press of their own; the way back is heard
// before them, as before the grid that scrolls on any Left.
TEST_F(BuiltInContentScreens, TheWayBackIsHeardOverAPlayOrFolderCardAndFromTheFocusedGrid)
{
    // One play lies beside the folder and one inside it, so the top level shows both kinds of card
    // and the open folder still has a card to press on at the end.
    const QString folder = addFolder(QStringLiteral("Set pieces"));
    addPlay(QStringLiteral("Press high"));
    addPlay(QStringLiteral("Short corner"), folder);
    struct Way {
        const char* name;
        std::function<void(StrategyBrowserScreen&)> press;
    };
    // A real press lands on the innermost widget under the pointer, so the event is sent there.
    // childAt gives null where no child covers the centre, and then the card itself is used.
    const auto deepestIn = [](QWidget* card) {
        QWidget* under = card->childAt(card->rect().center());
        return under ? under : card;
    };
    const Way ways[] = {
        { "the back button over a play's card",
            [&](StrategyBrowserScreen& screen) {
                pressBack(deepestIn(screen.findChild<BrowserItemCard*>()));
            } },
        { "the back button over a folder's card",
            [&](StrategyBrowserScreen& screen) {
                pressBack(deepestIn(screen.findChild<BrowserFolderView*>()));
            } },
        { "Alt+Left from the focused grid",
            [](StrategyBrowserScreen& screen) {
                auto* grid = screen.findChild<QAbstractScrollArea*>();
                grid->setFocus();
                QKeyEvent altLeft(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
                QApplication::sendEvent(grid, &altLeft);
            } },
    };
    // A way that works ends at the coach's home, so each round opens the library again and finds
    // its cards afresh.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        StrategyBrowserScreen* screen = openLibrary();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->findChild<BrowserItemCard*>());
        ASSERT_TRUE(screen->findChild<BrowserFolderView*>());
        way.press(*screen);
        settle();
        EXPECT_EQ(router->currentLocation(), QStringLiteral("/coach"));
    }
    // Inside the folder, the card's back leaves the folder first.
    StrategyBrowserScreen* screen = openLibrary();
    // This is the user's own folder, opened by its id, not a built-in one. Back has to clear the
    // folder scope and keep the route; a second back would be needed to leave.
    screen->openFolder(folder);
    settle();
    pressBack(deepestIn(screen->findChild<BrowserItemCard*>()));
    settle();
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/strategy-browser"));
    EXPECT_FALSE(screen->scopeFolderId().has_value());
}

// The library's sport filter is the shared activity pill over the stored filter, on both tabs.
TEST_F(BuiltInContentScreens, TheSportFilterIsTheSharedActivityPill)
{
    StrategyBrowserScreen* screen = openLibrary();
    ASSERT_TRUE(screen);
    auto* chip = screen->findChild<BrowserActivityFilterChip*>(QStringLiteral("activityFilter"));
    ASSERT_TRUE(chip);
    ASSERT_TRUE(chip->pill());
    // No stored sport reads as all of them, one is shown by name, and from two on a count is
    // shown. The highlight follows whether anything is filtered.
    const struct {
        std::vector<QString> stored;
        const char* label;
        bool highlighted;
    } cases[] = {
        { {}, "All Activities", false },
        { { QStringLiteral("soccer") }, "Soccer", true },
        { { QStringLiteral("soccer"), QStringLiteral("rugby") }, "+2", true },
    };
    for (const auto& c : cases) {
        BrowserIdSet ids;
        for (const QString& id : c.stored)
            ids.insert(id);
        // The filter is written to the provider and not picked in the menu, which shows that the
        // pill follows the stored value whoever changes it.
        container().notifier(strategyBrowserActivityFilterProvider)->setFilter(ids);
        settle();
        EXPECT_EQ(chip->pill()->label(), QString::fromLatin1(c.label));
        EXPECT_EQ(chip->pill()->isActive(), c.highlighted) << c.label;
    }
    // Every sport ticked is all of them: the shared selection reports none.
    const std::vector<FilterChoice<QString>> sports = ActivityMultiSelectDropdown::choices();
    FilterMenuSelection<QString> every(sports, {}, true);
    // Starts with nothing ticked and taps each sport once. The full selection comes back as the
    // empty one, the same value that the first case above labels "All Activities", so "all" is
    // stored in one form only.
    for (const auto& choice : sports)
        every.tap(choice.value);
    EXPECT_TRUE(every.current().empty());
}

// The built-in folder, door and entry cards and rows keep the borders in their own colours and
// rise like every card with high contrast, and only then.
TEST_F(BuiltInContentScreens, TheBuiltInCardsRiseInHighContrastOnly)
{
    StrategyBrowserScreen* screen = openLibrary();
    ASSERT_NE(screen, nullptr);
    // The check for an empty list matters: without it, a lookup that finds no cards would let the
    // loop pass with nothing compared.
    const auto expectRaised = [](const std::vector<QWidget*>& cards, bool raised) {
        ASSERT_FALSE(cards.empty());
        for (QWidget* card : cards)
            EXPECT_EQ(raisedAsCard(card), raised) << card->objectName().toStdString();
    };
    // Looks the cards up on each call. The folder cards and the door card share the preview card
    // type, so one search finds both.
    const auto gridCards = [&] {
        std::vector<QWidget*> cards;
        for (DefaultPreviewCard* card :
            findWidgets<DefaultPreviewCard>(screen->getStartedSection()->body()))
            cards.push_back(card);
        return cards;
    };
    expectRaised(gridCards(), false);
    {
        const ScopedContrast scoped(true);
        // The cards already on the screen are checked with no settle in between: they have to
        // answer to the change of contrast without being rebuilt.
        expectRaised(gridCards(), true);
        screen->openBuiltInFolder(DefaultEntryKind::drill);
        settle();
        ASSERT_NE(screen->defaultFolderScope(), nullptr);
        std::vector<QWidget*> entries;
        for (DefaultEntryCard* card : screen->defaultFolderScope()->grid()->cards())
            entries.push_back(card);
        expectRaised(entries, true);
        // The open folder takes the section's place, so it has to be closed before the list layout
        // can be reached and its rows unfolded.
        screen->handleBack();
        settle();
        screen->toggleViewMode();
        settle();
        screen->getStartedSection()->toggleFolder(DefaultEntryKind::drill);
        settle();
        std::vector<QWidget*> rows;
        for (DefaultEntryRow* row :
            findWidgets<DefaultEntryRow>(screen->getStartedSection()->body()))
            rows.push_back(row);
        // The door row is of another type than the entry rows and is added by hand. It is put in
        // before the null check, which therefore looks at the last element.
        rows.push_back(findWidget<LibraryDoorRow>(screen->getStartedSection()->body()));
        ASSERT_NE(rows.back(), nullptr);
        expectRaised(rows, true);
    }
    // The scoped contrast ended with the block above, so the same unfolded list is now measured
    // with normal contrast.
    std::vector<QWidget*> rows;
    for (DefaultEntryRow* row : findWidgets<DefaultEntryRow>(screen->getStartedSection()->body()))
        rows.push_back(row);
    expectRaised(rows, false);
}

// The thin divider that closes the Get Started section is two thick with high contrast.
TEST_F(BuiltInContentScreens, TheSectionsDividerIsTwoThickInHighContrastOnly)
{
    StrategyBrowserScreen* screen = openLibrary();
    ASSERT_NE(screen, nullptr);
    GetStartedSection* section = screen->getStartedSection();
    ASSERT_NE(section, nullptr);
    // Looks at the last four pixel rows of the section only, so the divider has to stay at its
    // lower edge to be counted. Each call paints afresh, which lets the same lambda measure before
    // and after the contrast changes.
    const auto drawnThickness
        = [section] { return paintedRows(section, section->height() - 4, section->height()); };
    EXPECT_EQ(drawnThickness(), 1);
    const ScopedContrast scoped(true);
    EXPECT_EQ(drawnThickness(), 2);
}

TEST_F(BuiltInContentScreens, BuiltInFolderOpensOverTheGridAndBackClosesIt)
{
    StrategyBrowserScreen* screen = openLibrary();
    // A new user's empty library opens the folder too.
    ASSERT_EQ(screen->contentKind(), QStringLiteral("empty"));
    // The folder takes over the content area: the kind goes from "empty" to "scope", and back
    // returns it to "empty". Once a play exists, the same round trip runs from "grid" and back to
    // "grid".
    screen->openBuiltInFolder(DefaultEntryKind::drill);
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("scope"));
    EXPECT_NE(screen->defaultFolderScope(), nullptr);
    screen->handleBack();
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("empty"));
    addPlay(QStringLiteral("Kick-off"));
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("grid"));
    ASSERT_NE(screen->getStartedSection(), nullptr);
    auto* card = named<DefaultFolderCard>(
        screen->getStartedSection()->body(), QStringLiteral("defaultFolderCard:play"));
    ASSERT_NE(card, nullptr);
    click(card);
    settle();
    // The open folder is held as an optional kind: a value while a folder is shown, nullopt once
    // back has closed it. The route stays the same through both.
    EXPECT_EQ(screen->openDefaultFolder(), DefaultEntryKind::play);
    EXPECT_EQ(screen->contentKind(), QStringLiteral("scope"));
    DefaultFolderScope* scope = screen->defaultFolderScope();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->banner()->title(), QStringLiteral("Plays"));
    ASSERT_NE(scope->grid(), nullptr);
    ASSERT_FALSE(scope->grid()->cards().empty());
    // Every card carries the example tag.
    for (DefaultEntryCard* entryCard : scope->grid()->cards())
        EXPECT_NE(entryCard->tag(), nullptr);
    screen->handleBack();
    settle();
    EXPECT_EQ(screen->openDefaultFolder(), std::nullopt);
    EXPECT_EQ(screen->contentKind(), QStringLiteral("grid"));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/strategy-browser"));

    // The door opens the drill library on the library's sport.
    auto* door = findWidget<LibraryDoorCard>(screen->getStartedSection()->body());
    ASSERT_NE(door, nullptr);
    // No sport is filtered here, so the door falls back to the user's own sport, and soccer goes
    // into the link.
    click(door);
    settle();
    EXPECT_EQ(router->currentLocation(),
        QStringLiteral("/help?tab=library&activity=soccer&from=playbook"));
    EXPECT_NE(findWidget<LibraryTab>(&window), nullptr);
}

TEST_F(BuiltInContentScreens, DrillLibraryCountsFiltersAndClearsFromTheEmptyState)
{
    LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=soccer"));
    ASSERT_NE(tab, nullptr);
    LibraryFilterBar* bar = tab->filterBar();
    EXPECT_EQ(tab->contentKind(), QStringLiteral("grid"));
    EXPECT_EQ(bar->countText(), QStringLiteral("16 situations"));
    ASSERT_NE(tab->grid(), nullptr);
    EXPECT_EQ(tab->grid()->cards().size(), 16u);
    // The kind pill counts the whole catalogue whatever the filter.
    const QStringList counts = bar->kindCounts();
    // The pill has four counts: index 0 is the whole catalogue and index 2 the drills. The lines
    // below read both by position, so changing the order of the kinds breaks them.
    ASSERT_EQ(counts.size(), 4);
    EXPECT_EQ(counts[0], QStringLiteral("16"));
    container().notifier(libraryQueryProvider)->setKind(DefaultEntryKind::drill);
    settle();
    EXPECT_EQ(bar->kindCounts(), counts);
    // The left number is what the filter lets through and the right one the sport's total: 5
    // drills would read "5 of 16 situations". The grid has to hold just as many cards.
    EXPECT_EQ(bar->countText(), counts[2] + QStringLiteral(" of 16 situations"));
    EXPECT_EQ(tab->grid()->cards().size(), static_cast<std::size_t>(counts[2].toInt()));

    // A facet, then another sport: the facets go, the kind stays.
    const QStringList chips = bar->facetChipLabels();
    ASSERT_FALSE(chips.isEmpty());
    bar->facetChip(chips.front())->click();
    settle();
    // The clearing chip is put in front of the facets and shifts their positions, so from here on
    // chips are looked up by the labels taken before the click.
    EXPECT_EQ(bar->facetChipLabels().front(), QStringLiteral("Clear tags"));
    EXPECT_EQ(container().read(libraryQueryProvider).facets().size(), 1);
    // "Clear tags" carries its close icon, the selected chip its check mark, the others none.
    ASSERT_NE(bar->facetChip(QStringLiteral("Clear tags")), nullptr);
    EXPECT_FALSE(bar->facetChip(QStringLiteral("Clear tags"))->icon().isNull());
    EXPECT_FALSE(bar->facetChip(chips.front())->icon().isNull());
    // The shipped content decides how many facets there are; with a single one, no unselected chip
    // is left to compare.
    if (chips.size() > 1) {
        EXPECT_TRUE(bar->facetChip(chips[1])->icon().isNull());
    }
    bar->pickSport(QStringLiteral("rugby"));
    settle();
    // Facets belong to a sport's own content and are dropped when the sport changes, while the
    // kind holds for each sport and is kept.
    EXPECT_TRUE(container().read(libraryQueryProvider).facets().isEmpty());
    EXPECT_EQ(container().read(libraryQueryProvider).kind(), DefaultEntryKind::drill);
    EXPECT_EQ(bar->activity(), QStringLiteral("rugby"));
    // Brings back soccer with no kind set, so that the search below starts from the full catalogue
    // and is alone responsible for the empty result.
    bar->pickSport(QStringLiteral("soccer"));
    container().notifier(libraryQueryProvider)->setKind(std::nullopt);
    settle();

    // Typing reaches the filter 250 ms after the last key.
    bar->toggleSearch();
    settle();
    QLineEdit* field = bar->actionBar()->searchField();
    // The three keys arrive with no virtual time between them, so the delay counts once, from the
    // last key, and the filter gets "zzz" in one piece.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
        QApplication::sendEvent(field, &key);
    }
    // The clock is the scheduler's own, so no real time passes. At 249 ms the stored search has to
    // be empty still; 1 ms more reaches the limit and it is written.
    scheduler().advance(std::chrono::milliseconds(249));
    drainMicrotasks();
    EXPECT_EQ(container().read(libraryQueryProvider).search(), QString());
    scheduler().advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(container().read(libraryQueryProvider).search(), QStringLiteral("zzz"));
    EXPECT_EQ(tab->contentKind(), QStringLiteral("noMatch"));
    auto* clear = tab->findChild<QPushButton*>(QStringLiteral("clearFilters"));
    ASSERT_NE(clear, nullptr);
    // One click has to undo everything: the stored query, the text in the field and the open
    // search bar. Clearing the query alone would leave "zzz" standing in the field.
    clear->click();
    settle();
    EXPECT_TRUE(container().read(libraryQueryProvider).isEmpty());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(bar->isSearchOpen());
    EXPECT_EQ(tab->contentKind(), QStringLiteral("grid"));

    // Escape in an empty search closes it.
    bar->toggleSearch();
    settle();
    ASSERT_TRUE(bar->isSearchOpen());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The field was emptied by the clearing above, and this depends on it: the check covers Escape
    // with no text.
    QApplication::sendEvent(field, &escape);
    settle();
    EXPECT_FALSE(bar->isSearchOpen());
}

TEST_F(BuiltInContentScreens, SportWithoutContentSaysSo)
{
    LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=other"));
    ASSERT_NE(tab, nullptr);
    // "noContent" means that the sport has no entries at all, "noMatch" that filters hide the ones
    // it has. Only the second offers a button to clear the filters.
    EXPECT_EQ(tab->contentKind(), QStringLiteral("noContent"));
    EXPECT_EQ(tab->filterBar()->countText(), QStringLiteral("No situations"));
}

// A narrow window's strip is pulled along by a mouse drag that starts on a card, and the card
// under the released button is not opened; a press and release in place still opens it.
TEST_F(BuiltInContentScreens, TheGetStartedStripScrollsByDraggingAndADragIsNoTap)
{
    window.resize(420, 800);
    StrategyBrowserScreen* screen = openLibrary();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getStartedSection(), nullptr);
    auto* strip = findWidget<QScrollArea>(screen->getStartedSection()->body());
    ASSERT_NE(strip, nullptr);
    QScrollBar* bar = strip->horizontalScrollBar();
    // The drag below covers 60 px, so the strip needs more room than that to scroll; otherwise the
    // bar would stop at its end and the value could not show the full distance.
    ASSERT_GT(bar->maximum(), 60);
    auto* card = named<DefaultFolderCard>(
        screen->getStartedSection()->body(), QStringLiteral("defaultFolderCard:play"));
    ASSERT_NE(card, nullptr);
    const QPoint start = test::centre(card);
    test::mouse(card, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Six moves of 10 px to the left add up to 60. The bar has to follow by exactly 60, so the
    // distance used to tell a drag from a tap may not be lost from the scrolling.
    for (int step = 1; step <= 6; ++step)
        test::mouse(card, QEvent::MouseMove, start - QPoint(10 * step, 0), Qt::LeftButton);
    EXPECT_EQ(bar->value(), 60);
    // The button comes up over the card that was pressed, now under the pointer again.
    test::mouse(card, QEvent::MouseButtonRelease, start - QPoint(60, 0), Qt::NoButton);
    settle();
    // The release comes over the card that took the press, which alone would look like a click.
    // The folder stays closed because the pointer travelled in between.
    EXPECT_EQ(screen->openDefaultFolder(), std::nullopt);

    // A press and release in place opens it.
    click(card);
    settle();
    EXPECT_EQ(screen->openDefaultFolder(), DefaultEntryKind::play);
    window.resize(1280, 800);
}

// Where the strip runs on past the window, its edge fades into the page's own ground.
TEST_F(BuiltInContentScreens, TheGetStartedStripFadesIntoThePage)
{
    // The window in the application's colours, as the app gives them.
    const QPalette before = window.palette();
    window.setPalette(currentTheme().toPalette());
    window.resize(420, 800);
    StrategyBrowserScreen* screen = openLibrary();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getStartedSection(), nullptr);
    // In the grid layout the section's body is itself the fading scroll hint; the cast gives null
    // if the strip is ever wrapped in something else.
    auto* hint = dynamic_cast<EdgeFadeScrollHint*>(screen->getStartedSection()->body());
    ASSERT_NE(hint, nullptr);
    // The fade at the end is shown only while the strip runs on past the view, which the window's
    // width of 420 brings about.
    ASSERT_TRUE(hint->showsEnd());
    settle();
    // Widget coordinates are used as image pixels below, which holds at a device pixel ratio of 1.
    const QImage shown = window.grab().toImage();
    // The last column of the hint at half height, where the fade has to be complete. The pixel 6
    // px further right lies outside the hint and is plain page.
    const QPoint edge = hint->mapTo(&window, QPoint(hint->width() - 1, hint->height() / 2));
    const QColor faded = shown.pixelColor(edge);
    const QColor page = shown.pixelColor(edge + QPoint(6, 0));
    // The differences of the three channels are added up, so the limit of 6 allows about 2 for
    // each.
    EXPECT_LE(std::abs(faded.red() - page.red()) + std::abs(faded.green() - page.green())
            + std::abs(faded.blue() - page.blue()),
        6)
        << faded.name().toStdString() << " beside " << page.name().toStdString();
    window.setPalette(before);
    window.resize(1280, 800);
}

TEST_F(BuiltInContentScreens, LinkEntryOfAnotherSportOpensItsSheetOnItsSport)
{
    // The link asks for rugby, but "rondo" is a soccer entry. The entry wins: the library changes
    // to its sport and opens its sheet.
    LibraryTab* tab = openDrillLibrary(
        QStringLiteral("/help?tab=library&activity=rugby&entry=rondo&from=home"));
    ASSERT_NE(tab, nullptr);
    settle();
    // Two separate values: the sport the library shows follows the link, while the sport the user
    // has chosen, read at the end, must not be written by it.
    EXPECT_EQ(container().read(libraryActivityProvider), QStringLiteral("soccer"));
    LibraryEntrySheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->entry().id, QStringLiteral("rondo"));
    // The user's own sport is left as it was.
    EXPECT_EQ(container().read(selectedActivityProvider), QStringLiteral("soccer"));
}

TEST_F(BuiltInContentScreens, SheetIsADialogFrom600AndABottomSheetBelow)
{
    // The window is 1000 wide both times, so the tested number is its height, the shorter side.
    // 600 still gets the dialog, and 599 is the first to get the bottom sheet.
    for (const int side : { 600, 599 }) {
        window.resize(1000, side);
        settle();
        LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=soccer"));
        ASSERT_NE(tab, nullptr);
        tab->openEntry(shipped(QStringLiteral("rondo")));
        settle();
        LibraryEntrySheet* sheet = shownSheet();
        ASSERT_NE(sheet, nullptr) << side;
        // Walks from the sheet up through its parents. A sheet frame anywhere on the way means a
        // bottom sheet; a dialog has none.
        bool inBottomSheet = false;
        for (QWidget* at = sheet; at; at = at->parentWidget())
            inBottomSheet = inBottomSheet || dynamic_cast<AppSheetFrame*>(at) != nullptr;
        EXPECT_EQ(inBottomSheet, side < 600) << side;
        EXPECT_EQ(sheet->body(), LibraryEntrySheet::Body::sheet);
        EXPECT_FALSE(sheet->factLabels().isEmpty());
        EXPECT_EQ(sheet->openButton()->text(), QStringLiteral("Open on the field"));
        EXPECT_EQ(sheet->saveButton()->text(), QStringLiteral("Save to my Playbook"));
        // Closes the sheet before the next round, which would otherwise find this one again
        // instead of its own.
        router->navigator()->pop();
        settle();
    }
}

// A copy that cannot be made is said, not dropped: the sheet stays and tells why.
TEST_F(BuiltInContentScreens, ASaveThatFailsIsToldAsAnErrorSnack)
{
    LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=soccer"));
    ASSERT_NE(tab, nullptr);
    // Starts from a shipped entry so that everything the sheet shows is valid. Only the id and the
    // asset lead nowhere, so the sheet opens as usual and the failure comes with the save.
    DefaultEntry broken = shipped(QStringLiteral("rondo"));
    broken.id = QStringLiteral("rondoMissing");
    broken.asset = QStringLiteral("soccer/no-such-play.json");
    tab->openEntry(broken);
    settle();
    LibraryEntrySheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    const QString before = router->currentLocation();
    sheet->saveButton()->click();
    // The play file is read off the window's thread.
    for (int i = 0; i < 100 && !AppSnack::current(&window); ++i) {
        // Each round waits up to 20 ms for the pool, so 100 rounds limit the waiting to about 2
        // seconds. Finished work comes back to the window's thread through the event loop, hence
        // the order: wait, process events, settle.
        QThreadPool::globalInstance()->waitForDone(20);
        QCoreApplication::processEvents();
        settle();
    }
    SnackBar* bar = AppSnack::current(&window);
    ASSERT_TRUE(bar);
    // Only the fixed beginning is compared, as the text after the colon depends on the error.
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Failed to create strategy: ")))
        << bar->text().toStdString();
    EXPECT_EQ(router->currentLocation(), before) << "no editor for a copy that was not made";
}

TEST_F(BuiltInContentScreens, ASportWithOneEntryCountsItAsOne)
{
    LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=tennis"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->filterBar()->countText(), QStringLiteral("1 situation"));
    // A search that nothing matches leaves the total as it is: the text becomes "0 of 1
    // situation", with the word in the singular because it goes with the total of 1 and not with
    // the 0.
    container().notifier(libraryQueryProvider)->setSearch(QStringLiteral("no such words"));
    settle();
    EXPECT_EQ(tab->contentKind(), QStringLiteral("noMatch"));
    EXPECT_EQ(tab->filterBar()->countText(), QStringLiteral("0 of 1 situation"));
    bool titled = false;
    for (const QLabel* label : tab->findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("Nothing matches");
    EXPECT_TRUE(titled);
}

// The catalogue cannot be read until the test says: the drill library offers to try again, and
// a read after that fills it.
class UnreadableContent final : public DefaultContentService {
public:
    // The order of the steps matters: an unreadable catalogue fails before it looks at the gate,
    // so a test that wants a waiting read has to clear the flag as well. The gate holds the read
    // back before the real manifest is loaded. The flags are read on each call, so changing them
    // affects the next read.
    Task<DefaultManifest> loadManifest() override
    {
        if (unreadable)
            throw std::runtime_error("unreadable");
        if (gate)
            co_await gate->task();
        DefaultManifest manifest = co_await DefaultContentService::loadManifest();
        co_return manifest;
    }
    // True from the start, so the first read, made when the library opens, fails without further
    // set-up.
    bool unreadable = true;
    // Set, a read waits until the test lets it through.
    std::optional<Completer<void>> gate;
};

class UnreadableCatalogue : public BuiltInContentScreens {
protected:
    void SetUp() override
    {
        // The override has to be registered before the base set-up runs, since that uses the
        // container; put after it, the real service could already be in use.
        overrideWith(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(content)));
        BuiltInContentScreens::SetUp();
    }
    // Shared with the provider, so a flag changed through this pointer reaches the very service
    // that the screen reads from.
    std::shared_ptr<UnreadableContent> content = std::make_shared<UnreadableContent>();
};

TEST_F(UnreadableCatalogue, TheDrillLibraryTriesAgainOnRequest)
{
    LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=soccer"));
    ASSERT_NE(tab, nullptr);
    // A failed read gets a state of its own, apart from "noContent" and "noMatch": nothing is
    // known about the catalogue, so trying again is all that is offered.
    EXPECT_EQ(tab->contentKind(), QStringLiteral("retry"));
    auto* retry = tab->findChild<QPushButton*>(QStringLiteral("retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("Try again"));
    EXPECT_EQ(retry->property("buttonKind").toString(), QStringLiteral("text"))
        << "a text button, not the filled default";
    EXPECT_FALSE(retry->icon().isNull());
    // Has to come before the click, because the click starts the new read.
    content->unreadable = false;
    retry->click();
    settle();
    settle();
    EXPECT_EQ(tab->contentKind(), QStringLiteral("grid"));
    EXPECT_EQ(tab->filterBar()->countText(), QStringLiteral("16 situations"));
}

TEST_F(UnreadableCatalogue, ReadingTheCatalogueTurnsTheRingInPlaceOfTheGrid)
{
    LibraryTab* tab = openDrillLibrary(QStringLiteral("/help?tab=library&activity=soccer"));
    ASSERT_NE(tab, nullptr);
    content->unreadable = false;
    // Puts a fresh, uncompleted completer in place, so the read started by the next click stays
    // suspended and the loading state can be looked at for as long as needed.
    content->gate.emplace();
    tab->findChild<QPushButton*>(QStringLiteral("retry"))->click();
    settle();
    EXPECT_EQ(tab->contentKind(), QStringLiteral("loading"));
    auto* ring = findWidget<BusyRing>(tab);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    // Lets the suspended read go on to the real manifest. After it the ring has to be gone from
    // the tab, not merely hidden behind the grid.
    content->gate->complete();
    settle();
    settle();
    EXPECT_EQ(tab->contentKind(), QStringLiteral("grid"));
    EXPECT_EQ(findWidget<BusyRing>(tab), nullptr);
}

// A sheet built on a container whose content sheet is given.
class EntrySheetBody : public ::testing::Test {
protected:
    LibraryEntrySheet* build(std::optional<ContentSheet> sheet, DefaultEntry shown)
    {
        // The provider is overridden to answer every id with the same sheet, so the id of the
        // shown entry doesn't matter. Passing nullopt stands for an entry that has no content
        // sheet.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { contentSheetProvider.overrideWith(
                [sheet](state::Ref&, const QString&) -> Task<std::optional<ContentSheet>> {
                    co_return sheet;
                }) });
        widget = std::make_unique<LibraryEntrySheet>(*container, nullptr, std::move(shown));
        // One round runs the queued tasks, a frame and the Qt events. Work done in one round can
        // queue more for the next, so several are run before the sheet is handed out.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        return widget.get();
    }
    // The order of these members matters, since they are destroyed in reverse: the sheet before
    // the container it was built on, and the scope before the scheduler it points to.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<LibraryEntrySheet> widget;
};

TEST_F(EntrySheetBody, BlankTextsHideTheirSectionsAndVariantsGroupByDifficulty)
{
    ContentSheet sheet;
    sheet.facts.players = { 4, 3, 2 };
    // Both sides are given, so a space fact appears as "20 × 15.5 m": a whole number loses its
    // decimals and a half keeps them.
    sheet.facts.space = { 20.0, 15.5 };
    sheet.facts.durationMin = 15;
    sheet.facts.audience = { QStringLiteral("8-10"), QStringLiteral("secondary"),
        { SheetContext::school, SheetContext::club } };
    sheet.facts.equipment = { EquipmentId::cones, EquipmentId::unknown };
    sheet.facts.roles = { SocialRole::referee };
    // The flag beside the kind sorts the variants: false goes under "Easier", true under "Harder",
    // and nullopt comes last with no heading. Texts are matched by position, so "More time"
    // belongs to the time variant and gets the prefix "Time · ", while the unknown kind shows its
    // text "Free play" bare.
    sheet.facts.variants = { { SheetVariantKind::unknown, std::nullopt },
        { SheetVariantKind::space, true }, { SheetVariantKind::time, false } };
    sheet.text.objective = QStringLiteral("Keep the ball.");
    // Spaces and a line break count as blank, so the section is left out just as for an empty
    // text.
    sheet.text.setup = QStringLiteral("  \n");
    sheet.text.procedure = QStringLiteral("Pass and move.");
    sheet.text.ruleReferenceNote = QStringLiteral("A note without a body.");
    sheet.text.variants = { QStringLiteral("Free play"), QStringLiteral("Smaller square"),
        QStringLiteral("More time") };
    // The tag "nonsense" has no label and is dropped silently; the two known ones keep their
    // order.
    LibraryEntrySheet* shown = build(sheet,
        entry("x", "soccer", DefaultEntryKind::drill, false,
            { QStringLiteral("pass"), QStringLiteral("nonsense"), QStringLiteral("one-v-one") }));
    EXPECT_EQ(shown->body(), LibraryEntrySheet::Body::sheet);
    EXPECT_EQ(shown->tagLabels(), (QStringList { "Passing", "1 v 1" }));
    // "No contact" appears although the test sets nothing for it. The audience is one fact joined
    // from ages, school level and contexts.
    EXPECT_EQ(shown->factLabels(),
        (QStringList { SheetLabels::playersLabel(sheet.facts.players), "20 × 15.5 m", "15 min",
            "No contact", "Ages 8-10 · Secondary school · At school · At the club" }));
    // Players, duration and audience wear the outlined icons; space and contact the filled ones.
    std::vector<IconForm> forms;
    for (const char32_t icon : shown->factIcons())
        forms.push_back(formOf(icon));
    EXPECT_EQ(forms,
        (std::vector<IconForm> { IconForm::outlined, IconForm::filled, IconForm::outlined,
            IconForm::filled, IconForm::outlined }));
    // A blank set-up hides its chips too; a note needs its body.
    EXPECT_EQ(
        shown->sectionTitles(), (QStringList { "Objective", "How it runs", "Easier or harder" }));
    EXPECT_TRUE(shown->setupChips().isEmpty());
    EXPECT_EQ(shown->variantLines(),
        (QStringList {
            "Easier", "Time · More time", "Harder", "Space · Smaller square", "Free play" }));
}

// While loading, the four bars are fractions of the sheet's own room, a narrow sheet's too.
TEST_F(EntrySheetBody, TheLoadingBarsFollowTheSheetsWidth)
{
    // Nothing completes this, so the provider stays pending and the sheet remains in its loading
    // state for the whole test.
    const Completer<std::optional<ContentSheet>> never;
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> { contentSheetProvider.overrideWith(
            [never](state::Ref&, const QString&) { return never.task(); }) });
    widget = std::make_unique<LibraryEntrySheet>(
        *container, nullptr, entry("x", "soccer", DefaultEntryKind::drill));
    drainMicrotasks();
    ASSERT_EQ(widget->body(), LibraryEntrySheet::Body::loading);
    // The qualified call picks QWidget's own show, whatever the sheet class declares under that
    // name. The sheet has to be visible so that each resize below reaches it at once.
    widget->QWidget::show();
    for (const int across : { 720, 420 }) {
        widget->resize(across, 600);
        const auto bars = widget->findChildren<QWidget*>(QStringLiteral("skeletonBar"));
        ASSERT_EQ(bars.size(), 4);
        const double fractions[] = { 0.4, 0.9, 0.8, 0.6 };
        // The bars share the width less 40. At 720 that is 680, giving 272, 612, 544 and 408; at
        // 420 it is 380, giving 152, 342, 304 and 228.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bars[i]->width(), int((across - 40) * fractions[i])) << across << " " << i;
    }
}

// The sheet's top corners are rounded over its picture: what the sheet stands on shows in them,
// the picture only inside them.
TEST_F(EntrySheetBody, ThePictureIsCutToTheSheetsRoundedTopCorners)
{
    LibraryEntrySheet* sheet = build(std::nullopt, entry("x", "soccer", DefaultEntryKind::drill));
    QWidget below;
    // A loud colour under the sheet makes it plain in the image whether a pixel belongs to the
    // picture or to what lies beneath.
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    below.setPalette(palette);
    below.resize(620, 700);
    // As a child the sheet now also belongs to the parent, which would delete it at the end of the
    // test. The last line of the test takes it out again, so that the fixture's pointer stays its
    // one owner.
    sheet->setParent(&below);
    sheet->setGeometry(10, 10, 600, 680);
    below.show();
    QApplication::processEvents();
    auto* picture = sheet->findChild<QWidget*>(QStringLiteral("entryPicture"));
    ASSERT_TRUE(picture);
    const QImage image = below.grab().toImage();
    // The picture's place in the coordinates of the grabbed image. The sheet starts at 10, 10, so
    // the pixel at 2, 2 read next is certain to lie outside it.
    const QRect at(picture->mapTo(&below, QPoint(0, 0)), picture->size());
    // What the sheet stands on, where the sheet is not.
    const QRgb beneath = image.pixel(2, 2);
    EXPECT_EQ(image.pixel(at.left() + 1, at.top() + 1), beneath);
    // QRect's right() is the last column inside the rectangle, so one less mirrors the sample one
    // pixel in from the left.
    EXPECT_EQ(image.pixel(at.right() - 1, at.top() + 1), beneath);
    // Below the corners and across the top between them, the picture.
    EXPECT_NE(image.pixel(at.left() + 1, at.top() + 30), beneath);
    EXPECT_NE(image.pixel(at.center().x(), at.top() + 1), beneath);
    EXPECT_NE(image.pixel(at.left() + 1, at.bottom() - 1), beneath);
    // Has to run before the local parent is destroyed, or the sheet would be deleted twice.
    sheet->setParent(nullptr);
}

TEST_F(EntrySheetBody, NoSheetShowsNoBodyAndAFilledSetUpShowsItsChips)
{
    // Without a content sheet the loading ends in the body "none", which differs from "loading":
    // the answer has come, and there is nothing to show.
    EXPECT_EQ(build(std::nullopt, entry("x", "soccer", DefaultEntryKind::play))->body(),
        LibraryEntrySheet::Body::none);
    ContentSheet sheet;
    sheet.facts.space = { 20.0, std::nullopt };
    // Unknown equipment and roles give no chip, wherever they stand in the list. Equipment comes
    // before the roles.
    sheet.facts.equipment = { EquipmentId::cones, EquipmentId::unknown };
    sheet.facts.roles = { SocialRole::unknown, SocialRole::referee };
    sheet.text.setup = QStringLiteral("Two squares.");
    // A rule text without a note is enough for its section, whereas the earlier test shows that a
    // note without a rule text is not.
    sheet.text.ruleReferenceBody = QStringLiteral("Law 11.");
    LibraryEntrySheet* shown = build(sheet, entry("x", "soccer", DefaultEntryKind::drill));
    EXPECT_EQ(shown->setupChips(), (QStringList { "Cones", "Referee" }));
    EXPECT_EQ(shown->sectionTitles(), (QStringList { "Set up", "The rules used" }));
    // Only a length: no space fact.
    EXPECT_EQ(shown->factLabels().size(), 3);
}

} // namespace
} // namespace velmora::testing
