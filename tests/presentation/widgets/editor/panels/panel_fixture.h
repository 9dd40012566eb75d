/*
 * Gives a panel test a working editor setting: a window whose navigator holds one page, a provider
 * container and a scheduler driven by hand. A test seeds the container, parents its widgets to
 * host() and calls settle() after a change, so that queued work has run before it checks anything.
 * A derived fixture that overrides SetUp or TearDown has to call the base version as well.
 */
#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/field_configuration.h"
#include "data/models/strategy_object.h"

#include "core/json.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "presentation/routing/navigator.h"
#include "support/mouse_input.h"
#include "support/pending_work.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace velmora::test {

// A shown 1280 x 800 window on a virtual clock with a fresh state container; the editor's
// process-wide components start fresh for each test.
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry outlives a single test, so it is filled once per process and later tests
        // skip this.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        HistoryManagerNotifier::forceFreshInstance();
        window.resize(1280, 800);
        // A navigator, so that dialogs have somewhere to open.
        auto* navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        m_page = new QWidget;
        navigator->go(QStringLiteral("/editor"), QStringLiteral("editor"), m_page);
        window.show();
        settle();
    }
    void TearDown() override
    {
        // Taking the navigator out makes the caller its owner. Deleting it here destroys the page
        // and the panels on it while the container and scheduler still exist, and the settle below
        // runs whatever the deletion queued.
        delete window.takeCentralWidget();
        settle();
        testing::endPendingWork(scheduler);
        HistoryManagerNotifier::forceFreshInstance();
    }
    QWidget* host() { return m_page; }
    static void addObject(Json& play, const char* id, StrategyObjectType type,
        const Json& properties, int64_t color = 0xFF2196F3)
    {
        play["objects"][id] = StrategyObject(StrategyObject::Fields { .id = QString::fromLatin1(id),
                                                 .name = QString::fromLatin1(id),
                                                 .type = type,
                                                 .color = color,
                                                 .properties = JsonMap(properties) })
                                  .toJson();
    }
    // Opens `play` with one keyframe in which every object stands at `at`.
    void loadPlay(const Json& play, Position at)
    {
        container.notifier(currentStrategyProvider)->updateStrategy(play);
        const auto store = container.read(frameStoreProvider);
        // A branch that already has a frame keeps it, so loading again adds no second keyframe.
        if (store->currentBranchFrameCount() == 0)
            store->addFrame(store->currentBranchId());
        const auto states = container.read(objectStateManagerProvider);
        for (const auto& [id, entry] : play["objects"].items())
            states->setObjectState(QString::fromStdString(id), ObjectState::atPosition(at));
    }
    // A 100 x 70 m field: a tenth of its length is 10 m.
    void useField100By70()
    {
        FieldConfiguration::Fields field;
        field.length = 100;
        field.width = 70;
        field.pixelsPerMeter = 20;
        container.notifier(activeFieldConfigurationProvider)->set(FieldConfiguration(field));
    }
    void settle()
    {
        // One round can queue work for the next, hence three. Deferred deletes are sent explicitly
        // because processEvents leaves them pending when no event loop is running.
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Declaration order matters: members are destroyed in reverse, so the window goes before the
    // container, and the container before the scheduler.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    QMainWindow window;
    QWidget* m_page = nullptr;
};

} // namespace velmora::test
