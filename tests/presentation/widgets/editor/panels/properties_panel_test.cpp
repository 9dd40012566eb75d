/*
 * Drives a real PropertiesPanelWidget through clicks, wheel events, focus changes and selections,
 * then checks both what the panel shows and what reaches the providers behind it. The first
 * fixture covers the tabs, the global size control and keyboard focus. The second builds two
 * keyframes and covers the straighten and reset actions, which compare the shown keyframe with the
 * one before it. Both rely on settle() between a change and its check, and pointers into the panel
 * are fetched again where a change may rebuild its rows.
 */
#include "panel_fixture.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/video/video_panel_widget.h"
#include "presentation/widgets/video/video_readonly_panel_widget.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/editor/editor_session_controller.h"
#include "domain/editor/global_object_scale.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/neighbours/video_transport.h"

#include "data/models/video_reference.h"

#include "core/platform/editor_ports.h"
#include "support/high_contrast_look.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <functional>

namespace velmora {
namespace {

class PropertiesPanelTest : public test::PanelFixture {
protected:
    // The page owns the panel, so a test that does not delete it leaves that to TearDown. The
    // container is a parameter because a test can bring its own with overridden providers.
    PropertiesPanelWidget* make(state::ProviderContainer& in, bool readOnly)
    {
        auto* panel = new PropertiesPanelWidget(in, readOnly, false, host());
        panel->setGeometry(0, 0, 320, 700);
        panel->show();
        settle();
        return panel;
    }
};

// The video tab needs a window at least 600 px wide, as the 599 and 600 rows show. An editor then
// gets it even without a video, while a read-only panel gets it just when there is one. A
// read-only panel has no history tab at any width in the table.
TEST_F(PropertiesPanelTest, TabsFollowTheWindowWidthAndTheReadOnlyFlag)
{
    std::vector<state::Override> withVideo;
    // The reference is default-constructed, so its presence alone has to bring up the tab,
    // whatever it contains.
    withVideo.push_back(
        videoReferenceProvider.overrideWithValue(std::optional<VideoReference>(VideoReference())));
    state::ProviderContainer video(std::move(withVideo));
    struct Case {
        int width;
        bool readOnly;
        bool hasVideo;
        QStringList tabs;
    } cases[] = {
        { 599, false, false, { "properties", "layers", "history" } },
        { 600, false, false, { "properties", "layers", "history", "video" } },
        { 1280, true, false, { "properties", "layers" } },
        { 1280, true, true, { "properties", "layers", "video" } },
        { 599, true, true, { "properties", "layers" } },
    };
    for (const Case& c : cases) {
        // The width is set on the window and not on the panel, which stays 320 px wide in all
        // rows. The tabs therefore depend on the window.
        window.resize(c.width, 800);
        settle();
        PropertiesPanelWidget* panel = make(c.hasVideo ? video : container, c.readOnly);
        EXPECT_EQ(panel->tabIds(), c.tabs) << c.width << " " << c.readOnly << " " << c.hasVideo;
        EXPECT_EQ(panel->tabs()->count(), c.tabs.size());
        if (c.tabs.contains(QStringLiteral("video"))) {
            // A viewer sees the video without the controls that change it.
            QWidget* page = panel->tabs()->widget(c.tabs.indexOf(QStringLiteral("video")));
            EXPECT_EQ(dynamic_cast<VideoReadonlyPanelWidget*>(page) != nullptr, c.readOnly);
            EXPECT_EQ(dynamic_cast<VideoPanelWidget*>(page) != nullptr, !c.readOnly);
        }
        // The video container is local to this test and is gone before TearDown runs, so a panel
        // reading from it has to be deleted first.
        delete panel;
    }
}

// The icon sits above the label, so in a 300 px panel the icon costs the labels no width.
TEST_F(PropertiesPanelTest, EachTabDrawsItsIconAboveItsLabel)
{
    window.resize(1280, 800);
    settle();
    PropertiesPanelWidget* panel = make(container, false);
    panel->setGeometry(0, 0, 300, 700);
    settle();
    QTabBar* bar = panel->tabs()->tabBar();
    ASSERT_EQ(bar->count(), 4);
    const uint glyphs[] = { 0xE429, 0xE53B, 0xE889, 0xE04B }; // tune, layers, history, camera
    // The bar is painted into an image of its own, so the pixels checked below come from the bar
    // and not from widgets behind it.
    QImage image(bar->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar->render(&image);
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_EQ(bar->tabData(i).toUInt(), glyphs[i]);
        EXPECT_TRUE(bar->tabIcon(i).isNull()) << "not drawn beside the label";
        const QRect tab = bar->tabRect(i);
        QFont label = bar->font();
        label.setPixelSize(12);
        // From top to bottom: 6 px of padding, an 18 px icon, a 2 px gap, then one line of 12 px
        // text. With a 15 px line the tab must be at least 41 px high.
        EXPECT_GE(tab.height(), 6 + 18 + 2 + QFontMetrics(label).height());
        if (i > 0) { // whole also when selected, semi-bold
            // Semi-bold text runs wider than regular, so a label that fits at this weight, with 6
            // px to spare, also fits when its tab is not selected.
            label.setWeight(QFont::DemiBold);
            EXPECT_LE(QFontMetrics(label).horizontalAdvance(bar->tabText(i)), tab.width() - 6)
                << "whole";
        }
        // Ink in the icon's band and in the label's, each centred in the tab.
        const auto inked = [&](int top, int bottom) {
            // Scans 13 columns around the tab's centre and compares each pixel with one near the
            // tab's left edge in the same row. A plain fill or a line across the whole tab
            // therefore does not count as ink.
            for (int y = tab.top() + top; y < tab.top() + bottom; ++y)
                for (int x = tab.center().x() - 6; x <= tab.center().x() + 6; ++x)
                    if (image.pixelColor(x, y) != image.pixelColor(tab.left() + 2, y))
                        return true;
            return false;
        };
        // The icon band covers rows 6 to 23 of the tab. The label band starts at row 26 and ends 6
        // px above the bottom, so ink in one cannot satisfy the check for the other.
        EXPECT_TRUE(inked(6, 6 + 18)) << "the icon";
        EXPECT_TRUE(inked(6 + 18 + 2, tab.height() - 6)) << "the label";
    }
    delete panel;
}

// What is remembered is an index, not a tab id. It is limited to the tabs that exist, and it
// survives a rebuild of the tabs when the window crosses the 600 px limit.
TEST_F(PropertiesPanelTest, TheRememberedTabIsKeptByPosition)
{
    container.notifier(editorSessionControllerProvider)->setPropertiesTabIndex(3);
    PropertiesPanelWidget* panel = make(container, true);
    EXPECT_EQ(panel->tabs()->currentIndex(), 1) << "index 3 of two tabs opens the second";
    delete panel;

    window.resize(599, 800);
    settle();
    // At 599 px the tabs are properties, layers and history, so index 2 is history. At 600 px
    // video is appended after it, and index 2 still means the same tab.
    container.notifier(editorSessionControllerProvider)->setPropertiesTabIndex(2);
    panel = make(container, false);
    EXPECT_EQ(panel->tabs()->currentIndex(), 2);
    window.resize(600, 800);
    settle();
    EXPECT_EQ(panel->tabs()->count(), 4);
    EXPECT_EQ(panel->tabs()->currentIndex(), 2) << "re-created at the same index";
    std::vector<QString> reports;
    auto ports = std::make_shared<EditorPorts>();
    // The ports are installed after the resize, so the exact match below is about the tab change
    // alone. The callback joins condition and value with a space, which gives "tabSelected layers"
    // for index 1.
    ports->checkAutoAdvance
        = [&](const QString& condition, const std::optional<QString>& value, const auto&) {
              reports.push_back(condition + ' ' + value.value_or(QString()));
          };
    container.notifier(editorPortsProvider)->setState(ports);
    panel->tabs()->setCurrentIndex(1);
    EXPECT_EQ(container.notifier(editorSessionControllerProvider)->propertiesTabIndex(), 1);
    EXPECT_EQ(reports, std::vector<QString> { QStringLiteral("tabSelected layers") });
}

// One wheel notch changes the scale by 0.1, within 0.1 to 1.0. Twelve notches down from 1.0 would
// reach -0.2 without the lower limit; two notches up from there give 0.3.
TEST_F(PropertiesPanelTest, GlobalSizeWheelStopsAtTheEnds)
{
    PropertiesPanelWidget* panel = make(container, false);
    auto* control = findWidget<GlobalScaleControl>(panel);
    ASSERT_NE(control, nullptr);
    // Sends one wheel event straight to the control; an angle of 120 is one notch in Qt. The
    // control is looked up again afterwards because a new scale may rebuild it and leave the old
    // pointer dangling.
    const auto wheel = [&](int angle) {
        const QPointF at(10, 10);
        QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &event);
        settle();
        control = findWidget<GlobalScaleControl>(panel);
    };
    const auto scale = [&] { return container.read(globalObjectScaleProvider); };
    EXPECT_EQ(control->percentText(), QStringLiteral("100%"));
    wheel(120); // away from the user: scrolling up raises the size
    EXPECT_DOUBLE_EQ(scale(), 1.0);
    for (int i = 0; i < 12; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(scale(), 0.1);
    // An event without vertical movement must not count as a step. An upward step would show here
    // as 0.2.
    wheel(0);
    EXPECT_DOUBLE_EQ(scale(), 0.1);
    wheel(120);
    wheel(120);
    EXPECT_DOUBLE_EQ(scale(), 0.3);
    EXPECT_EQ(control->percentText(), QStringLiteral("30%"));
    EXPECT_TRUE(control->isHeaderShown());
    // The header is checked right after the resize with no settle between, so it has to follow the
    // new width at once.
    control->resize(110, control->height());
    EXPECT_FALSE(control->isHeaderShown()) << "no header within 100 px inside";
}

// While the size slider's handle is held, the percentage shows over it.
TEST_F(PropertiesPanelTest, GlobalSizeShowsItsPercentageWhileTheHandleIsHeld)
{
    PropertiesPanelWidget* panel = make(container, false);
    auto* control = findWidget<GlobalScaleControl>(panel);
    ASSERT_NE(control, nullptr);
    auto* slider = control->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(control->shownValueLabel(), QString());
    // Setting the slider down has the same effect as pressing the handle, without needing its
    // pixel position.
    slider->setSliderDown(true);
    EXPECT_EQ(control->shownValueLabel(), QStringLiteral("100%"));
    // Slider positions are tenths of the full size, so 5 stands for 50% and a scale of 0.5.
    slider->setSliderPosition(5);
    settle();
    // Both pointers are fetched again since the new scale may have replaced the control. The label
    // has to be showing on whichever control is there now.
    control = findWidget<GlobalScaleControl>(panel);
    slider = control->findChild<QSlider*>();
    EXPECT_EQ(control->shownValueLabel(), QStringLiteral("50%"));
    // Over the handle, inside the box.
    const auto* bubble = control->findChild<QLabel*>(QStringLiteral("globalSizeValue"));
    ASSERT_NE(bubble, nullptr);
    // The slider's rectangle is mapped into the control's coordinates, because the label's
    // geometry is compared with it there.
    const QRect handleArea = QRect(slider->mapTo(control, QPoint()), slider->size());
    EXPECT_LE(bubble->geometry().bottom(), handleArea.center().y());
    EXPECT_TRUE(control->rect().contains(bubble->geometry()));
    // With stops from 10% to 100%, 50% lies four ninths of the way, about 0.44. On a slider 200 px
    // wide the label's centre may be 24 px to either side of 90.
    EXPECT_NEAR(bubble->geometry().center().x(), handleArea.left() + handleArea.width() * 0.45,
        handleArea.width() * 0.12)
        << "about half way along";
    // Letting go hides the label but keeps the value that was set while dragging.
    slider->setSliderDown(false);
    EXPECT_EQ(control->shownValueLabel(), QString());
    EXPECT_DOUBLE_EQ(container.read(globalObjectScaleProvider), 0.5);
}

// The editor canvas's keys come back to it after a field edit, and stay with it through a click
// on a panel control.
TEST_F(PropertiesPanelTest, FieldsAndClickedControlsHandTheKeysBackToTheCanvas)
{
    // One object of each type is needed because the text fields tested below belong to different
    // types: two to the player, one to the area and one to the line.
    Json play = parseJson(R"({"id":"s","objects":{}})");
    addObject(play, "p", StrategyObjectType::player, Json::object());
    addObject(play, "a", StrategyObjectType::areaHighlight, Json::object());
    addObject(play, "l", StrategyObjectType::lining, Json::object());
    loadPlay(play, Position(0.5, 0.5));
    auto* canvas = new QWidget(host());
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setGeometry(400, 0, 400, 400);
    canvas->show();
    // A plain focusable widget plays the canvas. It is registered before the panel is built, and
    // the panel has to find it through this provider.
    container.notifier(fieldEditorFocusNodeProvider)->setState(canvas);
    PropertiesPanelWidget* panel = make(container, false);
    const auto select = [&](const char* id) {
        container.notifier(selectionManagerProvider)->selectMultiple({ QString::fromLatin1(id) });
        settle();
    };

    // Text fields keep the keys while they have them, and hand them back when they lose them.
    struct Field {
        const char* object;
        const char* name;
    } fields[]
        = { { "p", "jersey" }, { "p", "playerName" }, { "a", "label.input" }, { "l", "label" } };
    for (const Field& f : fields) {
        select(f.object);
        QWidget* field = panel->findChild<QWidget*>(QString::fromLatin1(f.name));
        ASSERT_NE(field, nullptr) << f.name;
        field->setFocus();
        settle();
        EXPECT_TRUE(field->hasFocus()) << f.name;
        // Clearing the focus in Qt gives it to no other widget, so the canvas can have it
        // afterwards only if it was handed over.
        field->clearFocus();
        settle();
        EXPECT_TRUE(canvas->hasFocus()) << f.name;
    }

    // Buttons, switches, sliders, drop-downs and tabs take the focus by Tab only. Each is looked
    // up afresh: a change may rebuild the rows.
    struct Control {
        // The widget is found by a function and not stored, as it is needed both before and after
        // the click. The click point is separate because the tab bar must be hit on a particular
        // tab.
        const char* name;
        std::function<QWidget*()> find;
        std::function<QPointF(QWidget*)> at;
    };
    const auto named = [&](const char* name) {
        // The name is captured by value: it is a parameter of the outer lambda and would be gone
        // by the time the inner one runs.
        return [&, name]() -> QWidget* {
            return panel->findChild<QWidget*>(QString::fromLatin1(name));
        };
    };
    const auto centre = [](QWidget* w) { return QRectF(w->rect()).center(); };
    const Control controls[] = {
        { "lineWidth", named("lineWidth"),
            [](QWidget* w) { return QPointF(2, w->height() / 2.0); } },
        { "lineStyle", named("lineStyle"), centre },
        { "visibility", named("visibility"), centre },
        { "tab", [&]() -> QWidget* { return panel->tabs()->tabBar(); },
            [&](QWidget*) { return QRectF(panel->tabs()->tabBar()->tabRect(1)).center(); } },
    };
    for (const Control& c : controls) {
        // Selecting the line on each pass makes sure its rows are there. The tab comes last in the
        // list, since clicking it moves the panel away from the properties tab.
        select("l");
        QWidget* control = c.find();
        ASSERT_NE(control, nullptr) << c.name;
        // The policy is checked as well as the outcome, so a control that takes the focus on a
        // click and then gives it back fails too.
        EXPECT_FALSE(control->focusPolicy() & Qt::ClickFocus) << c.name;
        canvas->setFocus();
        settle();
        test::click(control, c.at(control));
        settle();
        // Clicking a drop-down opens its list, which has to be closed before asking who has the
        // focus. The control is looked up again because the click may have replaced it.
        if (auto* box = qobject_cast<QComboBox*>(c.find()))
            box->hidePopup();
        settle();
        EXPECT_TRUE(canvas->hasFocus()) << c.name << " took the keys from the canvas";
    }
    EXPECT_EQ(panel->tabs()->currentIndex(), 1) << "the tab click switched tabs";
}

// Two keyframes of "main": in the second, p1 has moved and arrives along a path, p2 has moved
// straight, c1 stays where it was.
class SelectionActionsTest : public test::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The empty listener holds a subscription to the history from before the first edit until
        // TearDown, whether or not a panel is listening.
        keepHistory = container.listen(historyManagerProvider, [](const auto&, const auto&) {});
        Json play = parseJson(R"({"id": "s", "name": "n", "objects": {}})");
        addObject(play, "p1", StrategyObjectType::player, Json::object());
        addObject(play, "p2", StrategyObjectType::player, Json::object());
        addObject(play, "c1", StrategyObjectType::cone, Json::object());
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        store = container.read(frameStoreProvider);
        const QString branch = store->currentBranchId();
        const Trajectory path = Trajectory::fromJson(
            parseJson(R"({"knots": [{"x": 0.3, "y": 0.3}], "kind": "polyline"})"));
        for (int f = 0; f < 2; ++f) {
            store->addFrame(branch);
            // Between the keyframes p1 goes from x 0.2 to 0.4 and gains an incoming path, p2 goes
            // from y 0.5 to 0.7 without one, and c1 stays at (0.1, 0.1). That covers both actions,
            // reset alone, and neither.
            ObjectStateMap states;
            states.set("p1",
                f == 0 ? ObjectState::atPosition(Position(0.2, 0.5))
                       : ObjectState({ .position = Position(0.4, 0.5), .trajectoryIn = path }));
            states.set("p2", ObjectState::atPosition(Position(0.6, f == 0 ? 0.5 : 0.7)));
            states.set("c1", ObjectState::atPosition(Position(0.1, 0.1)));
            store->updateObjectStates(branch, f, states);
        }
        show(1);
    }
    void TearDown() override
    {
        // The subscription ends before the base class deletes the widgets and replaces the history
        // instance.
        keepHistory.close();
        PanelFixture::TearDown();
    }
    // Moves the store to the keyframe and copies its states into the object state manager, so both
    // describe the same frame. The manager's current frame is set before the states are filled in.
    void show(int index)
    {
        store->navigateTo(store->currentBranchId(), index);
        const auto states = container.read(objectStateManagerProvider);
        states->setCurrentFrame(index);
        for (const auto& [id, state] :
            store->getFrame(store->currentBranchId(), index)->objectStates())
            states->setObjectStateForFrame(id, state, index, false);
        settle();
    }
    void select(const std::vector<QString>& ids)
    {
        container.notifier(selectionManagerProvider)->selectMultiple(ids);
        settle();
    }
    // Reads the state manager, which holds the edited state, and not the keyframe in the store.
    std::optional<ObjectState> stateOf(const char* id)
    {
        return container.notifier(objectStateManagerProvider)
            ->getObjectState(QString::fromLatin1(id));
    }
    int undoCount()
    {
        return static_cast<int>(
            container.read(historyManagerProvider).component->getUndoActions().size());
    }

    state::ProviderSubscription<HistoryManagerState> keepHistory;
    std::shared_ptr<BranchAwareFrameStore> store;
};

// In these rows reset appears when at least one selected object has moved since the previous
// keyframe, so c1 with p2 qualifies and c1 alone does not. Straighten appears for p1 alone but not
// for p1 with p2, although p1 has a path in both.
TEST_F(SelectionActionsTest, ActionsFollowTheSelectionTheFrameAndTheMode)
{
    auto* panel = new PropertiesPanelWidget(container, false, false, host());
    panel->setGeometry(0, 0, 320, 700);
    panel->show();
    auto* readOnly = new PropertiesPanelWidget(container, true, false, host());
    settle();
    struct Case {
        int frame;
        std::vector<QString> ids;
        bool straighten;
        bool reset;
    } cases[] = {
        { 1, { "p1" }, true, true },
        { 1, { "p2" }, false, true },
        { 1, { "c1" }, false, false }, // nothing to reset: it stands where it stood
        { 1, { "p1", "p2" }, false, true },
        { 1, { "c1", "p2" }, false, true },
        { 1, {}, false, false },
        { 0, { "p1" }, false, false }, // never on the first keyframe
        { 0, { "p1", "p2" }, false, false },
    };
    for (const Case& c : cases) {
        show(c.frame);
        select(c.ids);
        const QString row = QStringLiteral("frame %1, %2 selected").arg(c.frame).arg(c.ids.size());
        // isHidden reads the widget's own flag, whereas isVisible would also depend on its parents
        // being shown.
        EXPECT_EQ(!panel->straightenButton()->isHidden(), c.straighten) << row.toStdString();
        EXPECT_EQ(!panel->resetButton()->isHidden(), c.reset) << row.toStdString();
        EXPECT_EQ(!panel->selectionActions()->isHidden(), !c.ids.empty()) << row.toStdString();
        EXPECT_TRUE(readOnly->selectionActions()->isHidden()) << row.toStdString();
    }
    EXPECT_EQ(panel->resetButton()->text(), QStringLiteral("Reset position"));
    EXPECT_EQ(panel->straightenButton()->text(), QStringLiteral("Straighten trajectory"));
    for (const QAbstractButton* compact : { panel->resetButton(), panel->straightenButton() })
        EXPECT_EQ(compact->property("buttonKind").toString(), QStringLiteral("outlined"));
}

// The actions sit in a card of the panel, shown empty when neither applies; in a narrow panel the
// two buttons go on two lines inside it.
TEST_F(SelectionActionsTest, TheActionsSitInACardThatWrapsThem)
{
    auto* panel = new PropertiesPanelWidget(container, false, false, host());
    panel->setGeometry(0, 0, 320, 700);
    panel->show();
    const AppTheme& theme = currentTheme();
    // The expected colour is the theme's container colour, or its plain surface colour when the
    // theme leaves the first one unset.
    const QColor ground = theme.scheme.surfaceContainer.isValid() ? theme.scheme.surfaceContainer
                                                                  : theme.scheme.surface;
    show(1);
    // The cone has not moved and has no path, so something is selected while neither action
    // applies.
    select({ "c1" });
    QWidget* card = panel->selectionActions();
    ASSERT_FALSE(card->isHidden());
    ASSERT_TRUE(panel->straightenButton()->isHidden() && panel->resetButton()->isHidden());
    // The card must keep some height without buttons, otherwise the centre pixel sampled below
    // would not show its body.
    ASSERT_GE(card->height(), 24);
    const QImage empty = card->grab().toImage();
    EXPECT_EQ(empty.pixelColor(empty.rect().center()), ground) << "an empty card";

    // The player has both actions in this keyframe, and 190 px is too narrow to put the two
    // buttons side by side.
    panel->resize(190, 700);
    select({ "p1" });
    QAbstractButton* straighten = panel->straightenButton();
    QAbstractButton* reset = panel->resetButton();
    ASSERT_FALSE(straighten->isHidden() || reset->isHidden());
    // Positions are mapped to the card because a button's own coordinates are relative to its
    // direct parent, which may be a widget inside the card.
    EXPECT_GT(reset->mapTo(card, QPoint()).y(), straighten->mapTo(card, QPoint()).y())
        << "the reset button wraps below";
    for (const QAbstractButton* button : { straighten, reset })
        EXPECT_TRUE(card->rect().contains(QRect(button->mapTo(card, QPoint()), button->size())));
    delete panel;
}

// With high contrast the actions' card is the theme's raised card in its card border.
TEST_F(SelectionActionsTest, TheActionsCardIsOutlinedInHighContrastOnly)
{
    show(1);
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // The look applies until the end of the pass. A new panel is built under it and deleted
        // before it is restored, so no panel lives through a change of look.
        const ScopedContrast scoped(contrast);
        auto* panel = new PropertiesPanelWidget(container, false, false, host());
        panel->setGeometry(0, 0, 190, 700);
        panel->show();
        select({ "p1" });
        ASSERT_FALSE(panel->straightenButton()->isHidden());
        EXPECT_EQ(outlinedAsCard(panel->selectionActions()), contrast);
        delete panel;
    }
}

// One press makes one undo step, however many objects it changes. Straightening removes the
// incoming path and leaves the position; resetting puts the objects back where they stood in the
// first keyframe.
TEST_F(SelectionActionsTest, PressingAnActionEditsTheKeyframeAsOneUndoStep)
{
    auto* panel = new PropertiesPanelWidget(container, false, false, host());
    panel->setGeometry(0, 0, 320, 700);
    panel->show();
    select({ "p1" });
    // The count is a baseline, so the checks below hold whatever the setup itself may have
    // recorded.
    const int before = undoCount();

    test::click(panel->straightenButton());
    settle();
    EXPECT_FALSE(stateOf("p1")->trajectoryIn());
    EXPECT_EQ(stateOf("p1")->position(), Position(0.4, 0.5)) << "only the path goes";
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_TRUE(panel->straightenButton()->isHidden()) << "no path left to straighten";

    // The player's path is already gone, but both players still stand away from their earlier
    // places: p1 returns from x 0.4 to 0.2 and p2 from y 0.7 to 0.5. The two moves together raise
    // the count by one.
    select({ "p1", "p2" });
    test::click(panel->resetButton());
    settle();
    EXPECT_EQ(stateOf("p1")->position(), Position(0.2, 0.5));
    EXPECT_EQ(stateOf("p2")->position(), Position(0.6, 0.5));
    EXPECT_EQ(undoCount(), before + 2);
    EXPECT_TRUE(panel->resetButton()->isHidden()) << "nothing left to reset";
    // The newest undo entry names the number of objects, which confirms that both moves went into
    // a single step.
    EXPECT_TRUE(container.read(historyManagerProvider)
                    .component->peekUndoAction()
                    ->description()
                    .contains(QStringLiteral("Reset 2 objects")));
}

} // namespace
} // namespace velmora
