/*
 * Builds the editor's tool rail on the shared panel fixture and checks its rows, popups, selection
 * rules, drawing removal, fades and painting. A test calls make(), looks rows up by tool id and
 * drives them with synthetic mouse or Qt events. It then reads the outcome from the container's
 * providers, from the widgets, or from the records that the fixture's callbacks fill. Time comes
 * from the fixture's scheduler, which tests advance by hand, so holds and snack bar lifetimes need
 * no real waiting. There is one rail at a time, and building another destroys the one before.
 */
#include "panel_fixture.h"

#include "presentation/field_editor/drawing_layer.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/editor_panel_handle.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/editor/rail/rail_items.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/document/live_document.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/json.h"
#include "core/platform/editor_ports.h"
#include "core/platform_errors.h"
#include "core/subscription.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <functional>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Holds the current rail and the records its callbacks write. The records survive make(), so a
// test that counts reports clears them just before the step it measures.
class ToolRail : public test::PanelFixture {
protected:
    LateralMenuWidget* make(LateralMenuWidget::Inputs in)
    {
        // Deleting null is harmless on the first call. On later calls the old rail takes its rows
        // with it, so a RailItem pointer fetched before make() must be looked up again afterwards.
        delete m_rail;
        m_rail = new LateralMenuWidget(container, in, host());
        m_rail->setGeometry(0, 0, 200, 760);
        m_rail->show();
        settle();
        return m_rail;
    }
    // Shorthand for an editable rail with recording callbacks, by default expanded and for rugby.
    // Passing std::nullopt as the activity leaves the id empty, which is a case of its own: rugby
    // tools show, yet popup picks are not remembered.
    LateralMenuWidget* make(LateralMenuState state = LateralMenuState::expanded,
        std::optional<QString> activity = QStringLiteral("rugby"))
    {
        LateralMenuWidget::Inputs in;
        in.menuState = state;
        in.activityId = activity.value_or(QString());
        in.onToolSelected = [this](const QString& id) { selected.push_back(id); };
        in.onToolPopupClosed = [this] { ++popupsClosed; };
        return make(std::move(in));
    }
    // The rail's items by the id they show, in order.
    QStringList itemIds() const
    {
        QStringList ids;
        // A category contributes one id, that of the option it shows at the moment, so the list
        // changes when another option is picked from its popup.
        for (RailItem* item : findWidgets<RailItem>(m_rail))
            ids << item->displayed().id;
        return ids;
    }
    // Searches every option a row holds and not just the one displayed. Asking for "crossMark"
    // therefore returns the row that shows "cone". The result is nullptr when no row offers the
    // id, which tests use to prove that a row is absent.
    RailItem* item(const QString& id) const
    {
        for (RailItem* item : findWidgets<RailItem>(m_rail)) {
            for (const ToolOption& option : item->options()) {
                if (option.id == id)
                    return item;
            }
        }
        return nullptr;
    }
    QString currentTool() { return container.read(currentToolProvider); }
    // The cast passes null through, so the result is nullptr when no popup is open.
    RailToolPopup* popup() const { return dynamic_cast<RailToolPopup*>(m_rail->toolPopup()); }
    // Clicks the row that contains the id, which is not always the same as choosing that id: a
    // category applies its displayed option. The assertion needs a void function and leaves only
    // this helper, so the calling test carries on after a missing row.
    void pick(const QString& id)
    {
        RailItem* found = item(id);
        ASSERT_NE(found, nullptr) << id.toStdString();
        test::click(found);
        settle();
    }

    // The lesson's auto-advance conditions the editor reports go into `advanced`.
    void noteAutoAdvances()
    {
        // Replaces the whole set of ports with a fresh one in which only checkAutoAdvance is
        // filled in. The callback keeps just the condition's name and ignores the other two
        // arguments.
        auto ports = std::make_shared<EditorPorts>();
        ports->checkAutoAdvance = [this](const QString& condition, const auto&, const auto&) {
            advanced.push_back(condition);
        };
        container.notifier(editorPortsProvider)->setState(ports);
    }

    LateralMenuWidget* m_rail = nullptr;
    // Ids passed to onToolSelected, in the order they were reported.
    QStringList selected;
    std::vector<QString> advanced;
    // Counts onToolPopupClosed calls.
    int popupsClosed = 0;
};

// A collapsed button's tip sits over the button, centred on it, clear of the buttons below.
TEST_F(ToolRail, ACollapsedButtonsTipShowsAboveIt)
{
    make(LateralMenuState::collapsed);
    for (const char* id : { "cone", "arrow" }) {
        RailItem* button = item(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        const QPoint at = button->rect().center();
        // The event carries the same point twice, in the button's coordinates and in screen
        // coordinates. Sending it directly asks for the tip without moving the real cursor or
        // waiting for the hover delay.
        QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &help);
        QWidget* tip = nullptr;
        // QToolTip offers no access to its window, so the tip is found among the top-level widgets
        // by the object name Qt gives it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == u"qtooltip_label" && top->isVisible())
                tip = top;
        }
        ASSERT_NE(tip, nullptr) << id;
        const QRect placed = tip->frameGeometry();
        const QRect target(button->mapToGlobal(QPoint()), button->size());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge
        // below it. With a button centred at y = 100 the edge must be 76, so the tip's last row is
        // 75.
        EXPECT_EQ(placed.bottom() + 1, target.center().y() - 24) << id;
        // Centred on the button where the screen allows; the rail is at the screen's left edge.
        EXPECT_EQ(placed.left(), std::max(0, target.center().x() - placed.width() / 2)) << id;
        QToolTip::hideText();
    }
}

// Walks one rail through its three menu states. Expanded rows have visible labels and so carry no
// tip, collapsed ones put name and shortcut in the tip, and the hidden state replaces the rows
// with a single handle.
TEST_F(ToolRail, ExpandedCollapsedAndReadOnlyLayouts)
{
    make(LateralMenuState::expanded);
    EXPECT_EQ(itemIds().join(u','),
        QStringLiteral("select,multi_select,player,ball,cone,annotation,measure,draw,arrow,"
                       "clear_drawings"));
    EXPECT_TRUE(item(QStringLiteral("cone"))->isCategory());
    EXPECT_TRUE(item(QStringLiteral("player"))->toolTip().isEmpty()) << "expanded rows: no tips";

    make(LateralMenuState::collapsed);
    EXPECT_EQ(item(QStringLiteral("player"))->toolTip(), QStringLiteral("Player (P)"));
    EXPECT_EQ(item(QStringLiteral("cone"))->toolTip(), QStringLiteral("Cone (C)"));
    EXPECT_EQ(item(QStringLiteral("clear_drawings"))->toolTip(), QStringLiteral("Clear"));
    // Clear draws the eraser of the outlined symbols font, pixel for pixel.
    const auto drawn = [](const std::function<void(QPainter&)>& paint) {
        // Each drawing starts from the same white 24 by 24 page, so two images are equal exactly
        // when the paint functions leave the same pixels.
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter);
        painter.end();
        return image;
    };
    const ToolOption clear = item(QStringLiteral("clear_drawings"))->displayed();
    const QImage eraser = drawn([&](QPainter& p) {
        paintIcon(p, QRectF(0, 0, 24, 24), ShellIcons::inkEraserOff, Qt::black, 24);
    });
    EXPECT_EQ(drawn([&](QPainter& p) { paintToolIcon(p, clear, QRectF(0, 0, 24, 24), Qt::black); }),
        eraser);
    // Guards the comparison above: if the glyph were missing from the font, both images would be
    // blank and would still match.
    EXPECT_NE(eraser, drawn([](QPainter&) {})) << "the glyph puts ink on the page";

    LateralMenuWidget::Inputs readOnly;
    readOnly.isReadOnly = true;
    // Read-only drops the player, ball, cone, annotation and measure rows and keeps the other five
    // in their order, whichever of the two visible states is used.
    for (LateralMenuState state : { LateralMenuState::expanded, LateralMenuState::collapsed }) {
        readOnly.menuState = state;
        make(readOnly);
        EXPECT_EQ(
            itemIds().join(u','), QStringLiteral("select,multi_select,draw,arrow,clear_drawings"))
            << enumText(state).toStdString();
    }

    make(LateralMenuState::hidden);
    EXPECT_TRUE(itemIds().isEmpty());
    bool toggled = false;
    LateralMenuWidget::Inputs hidden;
    hidden.menuState = LateralMenuState::hidden;
    hidden.onToggle = [&] { toggled = true; };
    make(hidden);
    // The hidden rail is the editor's panel handle, as the hidden properties panel's is.
    const QList<EditorPanelHandle*> handles
        = m_rail->findChildren<EditorPanelHandle*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(handles.size(), 1);
    // The handle is the only direct child, so no row, title or scroll area is left behind it in
    // the hidden state.
    EXPECT_EQ(m_rail->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EditorPanelHandle* handle = handles.front();
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Show tools"));
    EXPECT_EQ(handle->icon(), ShellIcons::chevronRight);
    EXPECT_EQ(handle->pill()->size(), QSize(20, 56));
    EXPECT_EQ(handle->zone()->cursor().shape(), Qt::PointingHandCursor);
    // The click goes to the zone, the area that carries the pointing hand cursor, and not to the
    // pill drawn for the eye.
    test::click(handle->zone());
    EXPECT_TRUE(toggled);
}

// Separates two effects of setInputs(): new callbacks take over in place, while a change of state
// or of read-only mode builds the rows anew. Keeping the widgets matters because a rebuild would
// destroy a row the user may be pressing.
TEST_F(ToolRail, InputsThatLeaveTheLayoutAloneKeepItsRowsAndTheNewestToggleRuns)
{
    LateralMenuWidget::Inputs in;
    in.menuState = LateralMenuState::hidden;
    int first = 0;
    in.onToggle = [&first] { ++first; };
    make(in);
    // QPointer turns null when its widget is destroyed, so it can tell a kept handle from one that
    // was rebuilt.
    const QPointer<EditorPanelHandle> handle = m_rail->findChild<EditorPanelHandle*>();
    ASSERT_TRUE(handle);

    int second = 0;
    in.onToggle = [&second] { ++second; };
    m_rail->setInputs(in);
    settle();
    EXPECT_EQ(m_rail->findChild<EditorPanelHandle*>(), handle.data()) << "the same layout";
    test::click(handle->zone());
    // The first callback must stay at zero. A handle that had stored a copy of it when it was
    // built would raise this counter instead of the second.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1) << "the handle runs the toggle handed over last";

    in.menuState = LateralMenuState::expanded;
    m_rail->setInputs(in);
    settle();
    EXPECT_TRUE(handle.isNull()) << "another state lays the rail out again";
    QPointer<RailItem> cone = item(QStringLiteral("cone"));
    ASSERT_TRUE(cone);
    // Passing identical inputs must return the very same row object, which the pointer comparison
    // below checks.
    m_rail->setInputs(in);
    settle();
    EXPECT_EQ(item(QStringLiteral("cone")), cone.data());
    // Only the read-only flag differs now, and that alone is enough to rebuild the rows: the cone
    // row is no longer there.
    in.isReadOnly = true;
    m_rail->setInputs(in);
    settle();
    EXPECT_EQ(item(QStringLiteral("cone")), nullptr);
}

// Quick reaction leaves out the categories and keeps the selection and drawing tools around player
// and ball. The keys become object names on the rows they belong to.
TEST_F(ToolRail, QuickReactionOffersOnlyPlayerAndBallAndKeysMarkTheirTargets)
{
    LateralMenuWidget::Inputs in;
    in.activityId = QStringLiteral("soccer");
    in.isQuickReaction = true;
    in.keys.playerTool = QStringLiteral("key-player");
    in.keys.groupedTool = QStringLiteral("key-grouped");
    in.keys.selectTool = QStringLiteral("key-select");
    make(in);
    EXPECT_EQ(itemIds().join(u','),
        QStringLiteral("select,multi_select,player,ball,draw,arrow,clear_drawings"));
    EXPECT_EQ(item(QStringLiteral("player"))->objectName(), QStringLiteral("key-player"));
    EXPECT_EQ(item(QStringLiteral("select"))->objectName(), QStringLiteral("key-select"));
    // The grouped key belongs to the cone row, which quick reaction leaves out. It must then
    // appear nowhere and not move to some other row.
    EXPECT_EQ(m_rail->findChild<QWidget*>(QStringLiteral("key-grouped")), nullptr);

    in.isQuickReaction = false;
    in.keys.zoneTool = QStringLiteral("key-zone");
    make(in);
    EXPECT_EQ(item(QStringLiteral("cone"))->objectName(), QStringLiteral("key-grouped"));
    EXPECT_EQ(item(QStringLiteral("annotation"))->objectName(), QStringLiteral("key-zone"));
}

// The activity changes the wording in only one place: the expanded row says "Car", while the
// collapsed tip keeps "Player (P)". An unknown id still yields a usable rail, a flat list without
// categories that has area and polygon as rows of their own.
TEST_F(ToolRail, RocketLeagueAndTheUnknownActivity)
{
    make(LateralMenuState::expanded, QStringLiteral("rocketLeague"));
    EXPECT_EQ(item(QStringLiteral("player"))->displayed().label, QStringLiteral("Car"));
    make(LateralMenuState::collapsed, QStringLiteral("rocketLeague"));
    EXPECT_EQ(item(QStringLiteral("player"))->toolTip(), QStringLiteral("Player (P)"));

    make(LateralMenuState::expanded, QStringLiteral("no-such-sport"));
    EXPECT_EQ(itemIds().join(u','),
        QStringLiteral("select,multi_select,player,ball,cone,annotation,area,polygon,draw,arrow,"
                       "clear_drawings"));
    for (RailItem* i : findWidgets<RailItem>(m_rail))
        EXPECT_FALSE(i->isCategory());
}

// Pins the popup's grid. Four options form a square of two by two, while the other counts use rows
// of up to three. Five options give two rows of three places, the last of which is empty.
TEST_F(ToolRail, PopupGridsForTwoToSixOptions)
{
    make();
    struct Case {
        int options;
        std::vector<int> cellsPerRow; // filled cells; every row has the same width
        int columns;
    } cases[] = {
        { 2, { 2 }, 2 },
        { 3, { 3 }, 3 },
        { 4, { 2, 2 }, 2 },
        { 5, { 3, 2 }, 3 },
        { 6, { 3, 3 }, 3 },
    };
    for (const Case& c : cases) {
        std::vector<ToolOption> options;
        for (int i = 0; i < c.options; ++i)
            options.push_back({ QStringLiteral("t%1").arg(i), IconGlyph { {}, 0xE145 },
                QStringLiteral("T%1").arg(i), QStringLiteral("marker"), nullptr });
        // Both widgets live on the stack for one pass of the loop. The popup is declared after the
        // button it refers to, so it is destroyed first, and both are gone before the rail they
        // were built on.
        RailItem button(m_rail, options, true, false, m_rail->dimensions(), m_rail);
        RailToolPopup shown(m_rail, button, &window);
        // This has to be an ASSERT, since the loop below indexes cellsPerRow by row and would run
        // past its end if the popup had more rows than expected.
        ASSERT_EQ(shown.cells().size(), c.cellsPerRow.size()) << c.options;
        for (std::size_t row = 0; row < shown.cells().size(); ++row) {
            // A row's length includes its empty places, which are stored as null pointers. For
            // five options the second row has length 3 but only 2 filled cells.
            EXPECT_EQ(static_cast<int>(shown.cells()[row].size()), c.columns) << c.options;
            const auto filled = std::count_if(shown.cells()[row].begin(), shown.cells()[row].end(),
                [](QWidget* cell) { return cell != nullptr; });
            EXPECT_EQ(filled, c.cellsPerRow[row]) << c.options << " row " << row;
        }
        // With two options or more the first cell is always filled, so it can serve as the
        // reference width. The null test below skips the padding.
        const int width = shown.cells()[0][0]->width();
        for (const auto& row : shown.cells()) {
            for (QWidget* cell : row) {
                if (cell) {
                    EXPECT_EQ(cell->width(), width) << "equal cells";
                }
            }
        }
    }
}

// The selection survives only when the old and the new tool are both selection tools. Entering
// select from player clears it, and so does picking arrow again while arrow is current.
TEST_F(ToolRail, SwitchingToolsKeepsTheSelectionOnlyBetweenTheSelectionTools)
{
    struct Case {
        const char* from;
        const char* to;
        bool kept;
    } cases[] = {
        { "select", "multi_select", true },
        { "multi_select", "select", true },
        { "select", "select", true },
        { "select", "player", false },
        { "multi_select", "draw", false },
        { "player", "select", false },
        { "arrow", "arrow", false },
    };
    make();
    const auto selection = container.notifier(selectionManagerProvider);
    for (const Case& c : cases) {
        // The tool is set before the object is selected, so the selection is in place when pick()
        // runs and any loss of it comes from the click.
        container.notifier(currentToolProvider)->setTool(QString::fromLatin1(c.from));
        selection->selectObject(QStringLiteral("p1"));
        settle();
        // Emptied right before the click, so the list checked below holds this pick alone. One
        // entry is expected even for select to select, where the tool does not change.
        selected.clear();
        pick(QString::fromLatin1(c.to));
        EXPECT_EQ(container.read(selectionManagerProvider)->hasSelection(), c.kept)
            << c.from << " -> " << c.to;
        EXPECT_EQ(currentTool(), QString::fromLatin1(c.to));
        EXPECT_EQ(selected, QStringList { QString::fromLatin1(c.to) }) << "reported every time";
    }
}

// Clear is an action placed among the tools. It removes the drawing "d", keeps the player "p", and
// leaves the current tool and the selection as they were.
TEST_F(ToolRail, ClearNeverBecomesTheToolAndRemovesTheDrawings)
{
    const auto live = container.notifier(currentStrategyProvider);
    live->updateStrategy(
        parseJson(R"({"id":"s","objects":{"d":{"type":"drawing"},"p":{"type":"player"}}})"));
    noteAutoAdvances();
    make();
    // Puts a non-default tool and a selected player in place first, so the checks can tell "left
    // alone" from "was never set".
    container.notifier(currentToolProvider)->setTool(QStringLiteral("arrow"));
    container.notifier(selectionManagerProvider)->selectObject(QStringLiteral("p"));
    selected.clear();
    pick(QStringLiteral("clear_drawings"));
    EXPECT_EQ(currentTool(), QStringLiteral("arrow"));
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(container.read(selectionManagerProvider)->hasSelection());
    // Compares the whole objects map, which shows both that the drawing went and that the player's
    // data was not altered.
    EXPECT_EQ(dumpJson((*live->documentMap())["objects"]), R"({"p":{"type":"player"}})");
    EXPECT_EQ(advanced, std::vector<QString> { QStringLiteral("drawingsCleared") });
    // A clear that works shows no message. Only the auto-advance report tells that it happened.
    EXPECT_EQ(AppSnack::current(&window), nullptr);
}

TEST_F(ToolRail, AFailedClearSaysSoForThreeSeconds)
{
    // The frame store fails as it takes the keyframe without the drawing: the clear stops there.
    struct Case {
        const char* name;
        std::function<void()> failure;
        const char* shown;
    };
    const Case cases[] = {
        { "an error of the system", [] { throw StateError(QStringLiteral("the store is closed")); },
            "the store is closed" },
        { "any other thrown value", [] { throw 42; }, "System error occurred." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json play = parseJson(R"({"id":"s","objects":{}})");
        addObject(play, "d", StrategyObjectType::drawing, Json::object());
        loadPlay(play, Position(0.5, 0.5));
        const auto store = container.read(frameStoreProvider);
        // Makes sure the drawing really is in the first keyframe. Without it there the clear would
        // have nothing to change in the store, and the failing listener might never run.
        ASSERT_TRUE(store->getFrame(store->currentBranchId(), 0)
                        ->objectStates()
                        .contains(QStringLiteral("d")));
        // Attached only after the play has loaded and been checked, because loading also fills the
        // store and would otherwise hit the throwing listener during setup.
        const Subscription failing = store->addListener(c.failure);
        advanced.clear();
        noteAutoAdvances();
        make();
        pick(QStringLiteral("clear_drawings"));
        settle();
        SnackBar* snack = AppSnack::current(&window);
        ASSERT_NE(snack, nullptr);
        EXPECT_TRUE(snack->text().startsWith(QStringLiteral("Error clearing drawings: ")))
            << snack->text().toStdString();
        EXPECT_TRUE(snack->text().contains(QString::fromLatin1(c.shown)))
            << snack->text().toStdString();
        EXPECT_TRUE(advanced.empty()) << "a failed clear is not reported as done";
        // The two steps bracket the three seconds: the message is still there after 2.9 s and gone
        // after 3.9 s. Its absence at the end also means that the next case cannot pass on this
        // case's message.
        scheduler.advance(std::chrono::milliseconds(2900));
        settle();
        EXPECT_NE(AppSnack::current(&window), nullptr);
        scheduler.advance(std::chrono::milliseconds(1000));
        settle();
        EXPECT_EQ(AppSnack::current(&window), nullptr);
    }
}

// Clicking a row must not move keyboard focus to the rail, so key presses keep going to the canvas
// after a tool has been picked.
TEST_F(ToolRail, AClickOnAToolLeavesTheKeysWithTheCanvas)
{
    // Qt gives keyboard focus only inside the active window, so without this call the canvas would
    // not report focus at all.
    QApplication::setActiveWindow(&window);
    auto* canvas = new QWidget(host());
    canvas->setFocusPolicy(Qt::StrongFocus);
    // Placed to the right of the rail, which is 200 pixels wide, so the click on the row cannot
    // land on the canvas and give it focus by accident.
    canvas->setGeometry(400, 0, 400, 400);
    canvas->show();
    make();
    canvas->setFocus();
    settle();
    ASSERT_TRUE(canvas->hasFocus());
    pick(QStringLiteral("arrow"));
    EXPECT_EQ(currentTool(), QStringLiteral("arrow"));
    EXPECT_TRUE(canvas->hasFocus());
}

// A pick from a popup becomes the category's displayed option, stays so when another tool is
// current, and comes back in a newly built rail for the same activity. Without an activity id the
// pick lasts only while it is the current tool.
TEST_F(ToolRail, APopupPickIsRememberedPerCategory)
{
    make();
    RailItem* marker = item(QStringLiteral("cone"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->displayed().id, QStringLiteral("cone"));
    EXPECT_EQ(item(QStringLiteral("annotation"))->displayed().id, QStringLiteral("annotation"));
    EXPECT_EQ(item(QStringLiteral("measure"))->displayed().id, QStringLiteral("measure"));

    // A right click selects the displayed option and opens the popup.
    test::click(marker, std::nullopt, Qt::RightButton);
    settle();
    EXPECT_EQ(currentTool(), QStringLiteral("cone"));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->cells().size(), 2u) << "cone, triangle cone, cross mark, tackling bag";
    // A raised surface: the card casts the elevation-8 shadow, placed under it.
    ASSERT_NE(popup()->shadow(), nullptr);
    EXPECT_EQ(popup()->shadow()->shadows(), elevationShadow(8));
    EXPECT_TRUE(popup()->shadow()->isVisible());
    EXPECT_EQ(popup()->shadow()->castRect(), QRectF(popup()->card()->geometry()));
    // Cells fill row by row, so with two columns the third option, cross mark, is at row 1, column
    // 0. The property check confirms it before the click.
    QWidget* cross = popup()->cells()[1][0];
    ASSERT_EQ(cross->property("toolId").toString(), QStringLiteral("crossMark"));
    test::click(cross);
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(popupsClosed, 1);
    EXPECT_EQ(currentTool(), QStringLiteral("crossMark"));
    // Moves to a tool outside the category. While crossMark was current the row would show it in
    // any case, so only now does the display prove that the pick was remembered.
    pick(QStringLiteral("draw"));
    EXPECT_EQ(item(QStringLiteral("cone"))->displayed().id, QStringLiteral("crossMark"));
    EXPECT_FALSE(item(QStringLiteral("cone"))->isSelected());

    // A rail built again shows the same pick.
    make(LateralMenuState::collapsed);
    EXPECT_EQ(item(QStringLiteral("cone"))->displayed().id, QStringLiteral("crossMark"));
    // The tip follows the remembered option and has no letter in brackets, unlike "Cone (C)".
    EXPECT_EQ(item(QStringLiteral("cone"))->toolTip(), QStringLiteral("Cross Mark"));

    // Without an activity id the rugby tools show, but nothing is remembered.
    make(LateralMenuState::expanded, std::nullopt);
    pick(QStringLiteral("measureRadius"));
    EXPECT_EQ(currentTool(), QStringLiteral("measure"))
        << "the row shows the remembered measure, so a tap picks that";
    // Sets the tool directly, since a click on the row would pick the displayed measure. After
    // draw takes over, the row falls back to measure, which shows that nothing was stored.
    container.notifier(currentToolProvider)->setTool(QStringLiteral("measureRadius"));
    settle();
    pick(QStringLiteral("draw"));
    EXPECT_EQ(item(QStringLiteral("measure"))->displayed().id, QStringLiteral("measure"));
}

// A tool with a drawn icon (the tackling bag's cylinder) takes the row's icon colour like the
// glyphs: the accent while it is the current tool.
TEST_F(ToolRail, ADrawnToolIconTakesTheRowsColour)
{
    make();
    container.notifier(currentToolProvider)->setTool(QStringLiteral("tacklingBag"));
    settle();
    RailItem* bag = item(QStringLiteral("tacklingBag"));
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->displayed().id, QStringLiteral("tacklingBag"));
    ASSERT_TRUE(bag->displayed().customIcon);
    ASSERT_TRUE(bag->isSelected());
    const QColor accent = editorAccent(currentTheme());
    QImage image(bag->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished before pixels are read from
        // the image.
        QPainter painter(&image);
        bag->paintContent(painter, 1.0);
    }
    // Inside the icon's square only, clear of the selected row's accent outline and label.
    const double iconSize = m_rail->dimensions().iconSize;
    // The band is centred on the row and cut by 3 pixels at both ends. With a row 40 high and an
    // icon of 16, it runs from 20 - 8 + 3 = 15 up to, but not including, 20 + 8 - 3 = 25.
    const int top = int(image.height() / 2.0 - iconSize / 2 + 3);
    const int bottom = int(image.height() / 2.0 + iconSize / 2 - 3);
    int tinted = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 6; x < int(6 + iconSize + 4); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when red, green and blue are each within 40 of the accent. The margin
            // accepts strokes whose antialiased edges blend into the white page.
            tinted += std::abs(c.red() - accent.red()) < 40
                    && std::abs(c.green() - accent.green()) < 40
                    && std::abs(c.blue() - accent.blue()) < 40
                ? 1
                : 0;
        }
    }
    EXPECT_GT(tinted, 12) << "the cylinder is drawn in the accent";
}

TEST_F(ToolRail, PopupGestures)
{
    make(LateralMenuState::collapsed);
    RailItem* marker = item(QStringLiteral("cone"));
    // The press picks the inactive category's shown option at once; held, it opens the popup,
    // and the release picks nothing more.
    test::press(marker, QRectF(marker->rect()).center());
    EXPECT_EQ(currentTool(), QStringLiteral("cone"));
    // Advances the scheduler through the hold. The popup opens while the button is still down,
    // before any release has been sent.
    scheduler.advance(500ms);
    ASSERT_NE(popup(), nullptr);
    test::release(marker, QRectF(marker->rect()).center());
    EXPECT_EQ(currentTool(), QStringLiteral("cone"));
    // The popup receives clicks outside its card as well, and this point lies out there, so the
    // click dismisses it.
    test::click(popup(), QPointF(1200, 700));
    settle();
    pick(QStringLiteral("select"));
    // The popup dismissed above has already been counted, so the count starts again from zero for
    // the checks that follow.
    popupsClosed = 0;

    // A second popup replaces the first without reporting a close.
    RailItem* annotation = item(QStringLiteral("annotation"));
    test::click(annotation, std::nullopt, Qt::RightButton);
    settle();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->cells()[0][0]->property("toolId").toString(), QStringLiteral("annotation"));
    EXPECT_EQ(popupsClosed, 0);
    // The barrier closes it.
    test::click(popup(), QPointF(1200, 700));
    settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(popupsClosed, 1);

    // The small arrow: an inactive button picks, an active one opens the popup.
    marker = item(QStringLiteral("cone"));
    // The same click is sent twice with different results. The first finds the category inactive
    // and only picks cone; that makes it active, so the second opens the popup.
    test::click(marker, marker->arrowRect().center());
    settle();
    EXPECT_EQ(currentTool(), QStringLiteral("cone"));
    EXPECT_EQ(popup(), nullptr);
    test::click(marker, marker->arrowRect().center());
    settle();
    EXPECT_NE(popup(), nullptr);
}

TEST_F(ToolRail, DimensionSetsSwitchAtDiagonals900And1300)
{
    struct Case {
        // The sizes are multiples of 3-4-5 triangles, so the limits are exact: 540 by 720 has a
        // diagonal of 900 and 780 by 1040 one of 1300. One pixel less each way gives about 898.6
        // and 1298.6, which shows that both limits belong to the larger set.
        QSizeF screen;
        RailDimensions expected;
    } cases[] = {
        { { 539, 719 }, { 12, 16, 8, 11, 4 } },
        { { 540, 720 }, { 12, 16, 8, 11, 5 } }, // diagonal exactly 900
        { { 779, 1039 }, { 12, 16, 8, 11, 5 } },
        { { 780, 1040 }, { 14, 18, 12, 13, 8 } }, // exactly 1300
    };
    for (const Case& c : cases)
        EXPECT_EQ(railDimensionsFor(c.screen), c.expected) << c.screen.width();
}

TEST_F(ToolRail, ScrollFadesShowBeyondFivePixels)
{
    make();
    // Shrinks the rail until its list no longer fits, as there is nothing to scroll at the full
    // height.
    m_rail->setGeometry(0, 0, 200, 220);
    settle();
    QScrollBar* bar = m_rail->toolList()->verticalScrollBar();
    // A range above 20 keeps the two ends apart. At offset 6 more than 5 pixels must still remain
    // below, or the expected downward fade would be wrong.
    ASSERT_GT(bar->maximum(), 20);
    EXPECT_FALSE(m_rail->canScrollUp());
    EXPECT_TRUE(m_rail->canScrollDown());
    struct Case {
        int offset;
        bool up;
        bool down;
    } cases[] = { { 5, false, true }, { 6, true, true } };
    for (const Case& c : cases) {
        bar->setValue(c.offset);
        EXPECT_EQ(m_rail->canScrollUp(), c.up) << c.offset;
        EXPECT_EQ(m_rail->canScrollDown(), c.down) << c.offset;
    }
    // Mirrors the top end: with exactly 5 pixels left the lower fade is off, and with 6 left it is
    // on.
    bar->setValue(bar->maximum() - 5);
    EXPECT_FALSE(m_rail->canScrollDown());
    bar->setValue(bar->maximum() - 6);
    EXPECT_TRUE(m_rail->canScrollDown());
}

TEST_F(ToolRail, LeavingTheRailClearsTheHoverMark)
{
    make();
    RailItem* player = item(QStringLiteral("player"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), player->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(player, &enter);
    EXPECT_TRUE(player->isHovered());
    EXPECT_EQ(m_rail->hoveredToolId(), QStringLiteral("player"));
    QEvent leave(QEvent::Leave);
    // The leave event goes to the rail alone and the row gets none of its own. The rail must
    // therefore clear the row's hover mark as well as its own record of the hovered tool.
    QApplication::sendEvent(m_rail, &leave);
    EXPECT_FALSE(player->isHovered());
    EXPECT_TRUE(m_rail->hoveredToolId().isEmpty());
}

TEST_F(ToolRail, SectionTitlesShowTheAccentUnderTheApplicationsStyleSheet)
{
    // The application's sheet colours every label; a title must keep the rail's accent (its
    // shade readable on the panel).
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // With an empty sheet nothing would compete for the label's colour and the test would pass
    // without proving anything.
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    make();
    const QColor accent = EditorChrome::editorPanelInk(currentTheme());
    int titles = 0;
    for (QLabel* label : m_rail->findChildren<QLabel*>()) {
        if (label->text() != QStringLiteral("Objects"))
            continue;
        ++titles;
        const QImage image = label->grab().toImage();
        int accentPixels = 0;
        // Counts exact matches only. Blended edge pixels differ from the accent, so a handful of
        // solid ones is enough to show the colour in use.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                accentPixels += image.pixelColor(x, y).rgb() == accent.rgb();
        EXPECT_GT(accentPixels, 5);
    }
    // Also catches the case where no label has this text, in which the loop would have checked
    // nothing.
    EXPECT_EQ(titles, 1);
}

} // namespace
} // namespace velmora
