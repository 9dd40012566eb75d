#include "panel_fixture.h"

#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/editor/editor_session_controller.h"
#include "domain/editor/global_object_scale.h"
#include "domain/neighbours/video_transport.h"

#include "data/models/video_reference.h"

#include <QTabWidget>
#include <QWheelEvent>

namespace velmora {
namespace {

class PropertiesPanelTest : public test::PanelFixture {
protected:
    PropertiesPanelWidget* make(state::ProviderContainer& in, bool readOnly)
    {
        auto* panel = new PropertiesPanelWidget(in, readOnly, false, host());
        panel->setGeometry(0, 0, 320, 700);
        panel->show();
        settle();
        return panel;
    }
};

TEST_F(PropertiesPanelTest, TabsFollowTheWindowWidthAndTheReadOnlyFlag)
{
    std::vector<state::Override> withVideo;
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
        window.resize(c.width, 800);
        settle();
        PropertiesPanelWidget* panel = make(c.hasVideo ? video : container, c.readOnly);
        EXPECT_EQ(panel->tabIds(), c.tabs) << c.width << " " << c.readOnly << " " << c.hasVideo;
        EXPECT_EQ(panel->tabs()->count(), c.tabs.size());
        delete panel;
    }
}

TEST_F(PropertiesPanelTest, TheRememberedTabIsKeptByPosition)
{
    container.notifier(editorSessionControllerProvider)->setPropertiesTabIndex(3);
    PropertiesPanelWidget* panel = make(container, true);
    EXPECT_EQ(panel->tabs()->currentIndex(), 1) << "index 3 of two tabs opens the second";
    delete panel;

    window.resize(599, 800);
    settle();
    container.notifier(editorSessionControllerProvider)->setPropertiesTabIndex(2);
    panel = make(container, false);
    EXPECT_EQ(panel->tabs()->currentIndex(), 2);
    window.resize(600, 800);
    settle();
    EXPECT_EQ(panel->tabs()->count(), 4);
    EXPECT_EQ(panel->tabs()->currentIndex(), 2) << "re-created at the same index";
    panel->tabs()->setCurrentIndex(1);
    EXPECT_EQ(container.notifier(editorSessionControllerProvider)->propertiesTabIndex(), 1);
}

TEST_F(PropertiesPanelTest, GlobalSizeWheelStopsAtTheEnds)
{
    PropertiesPanelWidget* panel = make(container, false);
    auto* control = findWidget<GlobalScaleControl>(panel);
    ASSERT_NE(control, nullptr);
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
    wheel(0);
    EXPECT_DOUBLE_EQ(scale(), 0.1);
    wheel(120);
    wheel(120);
    EXPECT_DOUBLE_EQ(scale(), 0.3);
    EXPECT_EQ(control->percentText(), QStringLiteral("30%"));
    EXPECT_TRUE(control->isHeaderShown());
    control->resize(110, control->height());
    EXPECT_FALSE(control->isHeaderShown()) << "no header within 100 px inside";
}

} // namespace
} // namespace velmora
