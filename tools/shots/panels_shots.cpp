// Screenshot group "panels": the editor's side panels as stand-alone widgets over a loaded play.
#include "shot_groups.h"
#include "shot_settle.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"
#include "data/models/strategy_object.h"
#include "data/models/visibility_preset.h"
#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/history/history_panel.h"
#include "presentation/widgets/editor/layers/layers_panel.h"
#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/editor/properties/text_annotation_input_widget.h"
#include "presentation/widgets/editor/quick_properties/canvas_panel_layers.h"
#include "presentation/widgets/editor/quick_properties/quick_properties_fab.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/editor/rail/rail_items.h"
#include "presentation/widgets/editor/zoom/editor_zoom_menu.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace velmora::shots {
namespace {

// A plain pitch behind the panels, so they are seen where the editor places them.
class Pitch : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xFF3B7D3A));
        painter.setPen(QPen(QColor(255, 255, 255, 160), 2));
        painter.drawRect(rect().adjusted(240, 40, -300, -40));
        painter.drawLine(width() / 2 - 30, 40, width() / 2 - 30, height() - 40);
    }
};

Json objectJson(const char* id, StrategyObjectType type, const char* name, int64_t color,
    const char* properties, bool visible = true)
{
    return StrategyObject(StrategyObject::Fields { .id = QString::fromLatin1(id),
                              .name = QString::fromLatin1(name),
                              .type = type,
                              .color = color,
                              .properties = JsonMap(parseJson(properties)),
                              .isGloballyVisible = visible })
        .toJson();
}

Json samplePlay()
{
    using T = StrategyObjectType;
    Json objects = Json::object();
    objects["p1"] = objectJson("p1", T::player, "Player 1", 0xFF1E88E5,
        R"({"jerseyNumber":"9","playerName":"Ana","numberColor":4294967295})");
    objects["p2"] = objectJson("p2", T::player, "Player 2", 0xFF1E88E5,
        R"({"jerseyNumber":"10","numberColor":4294967295})");
    objects["p3"] = objectJson("p3", T::player, "Player 3", 0xFFE53935,
        R"({"jerseyNumber":"4","numberColor":4294967295})", false);
    objects["b"] = objectJson("b", T::ball, "Ball", 0xFF8D6E63, R"({"ballType":"rugby"})");
    objects["c1"] = objectJson("c1", T::cone, "Cone", 0xFFFF9800, "{}");
    objects["c2"] = objectJson("c2", T::cone, "Cone", 0xFFFF9800, "{}", false);
    objects["x1"] = objectJson("x1", T::crossMark, "Cross Mark", 0xFFFFEB3B, "{}");
    objects["a1"] = objectJson("a1", T::areaHighlight, "Area", 0xFF43A047,
        R"({"labelText":"Kick-off zone for the second phase"})");
    objects["t1"] = objectJson("t1", T::annotation, "Text", 0xFF212121,
        R"({"annotationText":"Switch play\nthen go wide"})");
    objects["m1"] = objectJson("m1", T::measure, "Measure", 0xFFFFFFFF,
        R"({"endDx":0.18,"endDy":0.06,"lineStyle":"dashed","labelText":"Pass length"})");
    objects["l1"] = objectJson(
        "l1", T::lining, "Lining", 0xFFFFEB3B, R"({"lineStyle":"dashed","lineWidth":3})");
    objects["l2"] = objectJson(
        "l2", T::lining, "Lining", 0xFFFFEB3B, R"({"lineStyle":"dotted","lineWidth":3})");
    Json presets = Json::object();
    const char* names[] = { "Attack shape", "Defence line", "Set piece", "Kick chase", "Backs only",
        "Forwards only", "Full team" };
    for (int i = 0; i < 7; ++i) {
        const std::string id = "v" + std::to_string(i);
        presets[id] = VisibilityPreset(
            VisibilityPreset::Fields { .id = QString::fromStdString(id),
                .name = QString::fromLatin1(names[i]),
                .description = i % 2 ? QStringLiteral("Only the backs") : QString(),
                .createdAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + 1000 * i) })
                          .toJson();
    }
    Json play = Json::object();
    play["id"] = "strategy_shots";
    play["name"] = "Lineout move";
    play["activityId"] = "rugby";
    play["objects"] = objects;
    play["visibilityPresets"] = presets;
    return play;
}

struct Stage {
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    QMainWindow window;
    QWidget* page = nullptr;
    // The canvas keeps the tool holder alive in the editor; here the stage does.
    state::ProviderSubscription<QString> tool
        = container.listen(currentToolProvider, [](const auto&, const auto&) {});

    Stage()
    {
        HistoryManagerNotifier::forceFreshInstance();
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        auto* navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        page = new Pitch;
        navigator->go(QStringLiteral("/editor"), QStringLiteral("editor"), page);
        window.show();
        container.notifier(currentStrategyProvider)->updateStrategy(samplePlay());
        shots::settleFrames(scheduler, 6, true);
    }
    ~Stage()
    {
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    LateralMenuWidget* rail(LateralMenuState state)
    {
        LateralMenuWidget::Inputs in;
        in.menuState = state;
        in.activityId = QStringLiteral("rugby");
        auto* rail = new LateralMenuWidget(container, in, page);
        const int width = state == LateralMenuState::expanded ? 200
            : state == LateralMenuState::collapsed            ? 64
                                                              : 32;
        rail->setGeometry(0, 24, width, 752);
        rail->show();
        return rail;
    }
    // A panel as the side panel will hold it: a card at the right edge.
    void sidePanel(QWidget* panel)
    {
        auto* card = new QWidget(page);
        card->setAutoFillBackground(true);
        QPalette palette = card->palette();
        palette.setColor(QPalette::Window, currentTheme().baseSurface);
        card->setPalette(palette);
        card->setGeometry(1280 - 320, 0, 320, 800);
        panel->setParent(card);
        panel->setGeometry(0, 0, 320, 800);
        card->show();
        panel->show();
    }
    // Every object gets a state in the first keyframe, as an opened play has.
    void placeObjects()
    {
        const auto store = container.read(frameStoreProvider);
        if (store->currentBranchFrameCount() == 0)
            store->addFrame(store->currentBranchId());
        const auto states = container.read(objectStateManagerProvider);
        double x = 0.3;
        const Json play = samplePlay();
        for (const auto& [id, entry] : play["objects"].items()) {
            states->setObjectState(
                QString::fromStdString(id), ObjectState::atPosition(Position(x, 0.45)));
            x += 0.03;
        }
    }
    void propertiesFor(std::vector<QString> ids)
    {
        placeObjects();
        container.notifier(selectionManagerProvider)->selectMultiple(ids);
        sidePanel(new PropertiesPanelWidget(container, false, false));
        shots::settleFrames(scheduler, 6, true);
    }
    void quickBar(QuickPropertiesFab::Fields fields)
    {
        placeObjects();
        auto* bar = new QuickPropertiesFab(container, std::move(fields), page);
        bar->move(420, 300);
        bar->show();
    }
    void record(const char* description, HistoryActionType type, int64_t ageSeconds)
    {
        const auto history = container.read(historyManagerProvider).component;
        history->recordAction(HistoryAction(QStringLiteral("h%1").arg(ageSeconds), type,
            DateTime::fromMillisecondsSinceEpoch(
                DateTime::now().microsecondsSinceEpoch / 1000 - ageSeconds * 1000),
            JsonMap(parseJson(R"({"shot":1})")), JsonMap(), QString::fromUtf8(description)));
    }
};

void buildScene(const QString& scene, Stage& stage)
{
    if (scene == u"rail-expanded") {
        stage.container.notifier(currentToolProvider)->setTool(QStringLiteral("player"));
        stage.rail(LateralMenuState::expanded);
    } else if (scene == u"rail-collapsed") {
        stage.container.notifier(currentToolProvider)->setTool(QStringLiteral("cone"));
        stage.rail(LateralMenuState::collapsed);
    } else if (scene == u"rail-hidden") {
        stage.rail(LateralMenuState::hidden);
    } else if (scene == u"rail-popup") {
        stage.container.notifier(currentToolProvider)->setTool(QStringLiteral("cone"));
        LateralMenuWidget* rail = stage.rail(LateralMenuState::expanded);
        shots::settleFrames(stage.scheduler, 6, true);
        for (RailItem* item : findWidgets<RailItem>(rail)) {
            if (item->isCategory() && item->displayed().id == u"cone")
                rail->showToolPopup(item);
        }
    } else if (scene == u"properties-player") {
        stage.propertiesFor({ QStringLiteral("p1") });
    } else if (scene == u"properties-measure") {
        stage.propertiesFor({ QStringLiteral("m1") });
    } else if (scene == u"properties-area") {
        stage.propertiesFor({ QStringLiteral("a1") });
    } else if (scene == u"properties-group") {
        stage.propertiesFor({ QStringLiteral("l1"), QStringLiteral("l2") });
    } else if (scene == u"quick-player") {
        stage.quickBar({ .objectId = QStringLiteral("p1"),
            .scaleFactor = 0.9,
            .cornerPosition = FabCornerPosition::bottomLeft });
    } else if (scene == u"quick-group") {
        stage.quickBar(
            { .selectedIds = std::vector<QString> { QStringLiteral("p1"), QStringLiteral("p2") },
                .scaleFactor = 0.9,
                .cornerPosition = FabCornerPosition::topLeft });
    } else if (scene == u"layers-presets") {
        stage.sidePanel(new LayersPanel(stage.container, false));
    } else if (scene == u"history") {
        stage.record("Created Player 9", HistoryActionType::objectCreate, 86'400 * 2);
        stage.record("Moved Ana", HistoryActionType::objectMove, 3'600 * 5);
        stage.record("", HistoryActionType::trajectoryClear, 600);
        stage.record("Turned 2 objects", HistoryActionType::objectMove, 90);
        stage.record("Add Frame 3", HistoryActionType::frameAdd, 12);
        stage.record("Frame tempo 1.5 s", HistoryActionType::frameDurationChange, 3);
        auto undo = stage.container.read(historyManagerProvider).component->undo();
        shots::settleFrames(stage.scheduler, 6, true);
        stage.sidePanel(new HistoryPanel(stage.container));
    } else if (scene == u"zoom-column" || scene == u"zoom-row") {
        const bool column = scene == u"zoom-column";
        auto* menu = new EditorZoomMenu(
            { .availableHeight = column ? 400.0 : 120.0, .isViewLocked = !column }, stage.page);
        menu->show();
        shots::settleFrames(stage.scheduler, 6, true);
        if (!column) {
            if (QWidget* more = menu->button(QStringLiteral("More view controls"))) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(more, &press);
                QApplication::sendEvent(more, &release);
            }
        }
        shots::settleFrames(stage.scheduler, 6, true);
        menu->move(1280 - 24 - menu->width(), 800 - 24 - menu->height());
    } else if (scene == u"text-card") {
        // The canvas's own overlay: the dimmed surface and the card round the input.
        auto* overlay = new TextInputOverlay([](const QString&) {}, [] {}, stage.page, stage.page);
        overlay->setGeometry(0, 0, 1280, 800);
        overlay->show();
    }
}

int runPanelsGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* names[]
        = { "rail-expanded", "rail-collapsed", "rail-hidden", "rail-popup", "properties-player",
              "properties-measure", "properties-area", "properties-group", "quick-player",
              "quick-group", "layers-presets", "history", "zoom-column", "zoom-row", "text-card" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        Stage stage;
        buildScene(scene, stage);
        shots::settleFrames(stage.scheduler, 6, true);
        stage.scheduler.advance(std::chrono::milliseconds(400));
        shots::settleFrames(stage.scheduler, 6, true);
        if (!shots::writeShot(stage.window, out, scene))
            return 1;
    }
    return 0;
}

} // namespace

VELMORA_SHOT_GROUP("panels", runPanelsGroup);

} // namespace velmora::shots
