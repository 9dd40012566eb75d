// Group "timeline": the timeline's own widgets on fixture values, each over an empty editor
// page in a 1280 x 800 window.
#include "shot_groups.h"

#include "presentation/routing/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"

#include "core/state/provider_container.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

#include <cstdio>
#include <optional>

namespace velmora {

namespace {

void settleScene(VirtualScheduler& scheduler)
{
    for (int i = 0; i < 6; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }
    scheduler.advance(std::chrono::milliseconds(400));
    QApplication::processEvents();
}

int runTimelineGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* names[]
        = { "tempo-sheet", "tempo-sheet-paced", "timeline-header", "timeline-header-collapsed" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Outlives the window: the header stops watching it when the window goes.
        state::ProviderContainer container;
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        auto* navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        auto* page = new QWidget;
        // A plain canvas-grey backdrop in place of the field the editor draws.
        page->setAutoFillBackground(true);
        QPalette backdrop = page->palette();
        backdrop.setColor(QPalette::Window, QColor(0x9E, 0xA7, 0xAD));
        page->setPalette(backdrop);
        navigator->go(QStringLiteral("/strategy-editor"), QStringLiteral("editor"), page);
        window.show();
        settleScene(scheduler);
        std::optional<Task<void>> shown;
        if (scene.startsWith(QStringLiteral("timeline-header"))) {
            auto store = container.read(frameStoreProvider);
            for (int i = 0; i < 4; ++i)
                store->addFrame(QStringLiteral("main"));
            container.read(timelineControllerProvider);
            auto* header = new TimelineHeaderWidget(container, {}, page);
            header->setGeometry(0, 800 - 160, 1280, TimelineHeaderWidget::expandedHeight);
            header->show();
            settleScene(scheduler);
            if (scene.endsWith(QStringLiteral("collapsed"))) {
                const QPointF at(640, 10);
                QMouseEvent press(QEvent::MouseButtonPress, at, header->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(header, &press);
                QMouseEvent move(QEvent::MouseMove, at + QPointF(0, 8),
                    header->mapToGlobal(at + QPointF(0, 8)), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
                QApplication::sendEvent(header, &move);
                QMouseEvent release(QEvent::MouseButtonRelease, at + QPointF(0, 8),
                    header->mapToGlobal(at + QPointF(0, 8)), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
                QApplication::sendEvent(header, &release);
                settleScene(scheduler);
                header->move(0, 800 - 160 + 16);
            }
        } else {
            const bool paced = scene == QStringLiteral("tempo-sheet-paced");
            shown = FrameDurationSheet::show(
                page, paced ? 2350 : 1500, 3, [](int64_t, TempoScope) {}, {}, {}, paced);
        }
        settleScene(scheduler);
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        if (!window.grab().toImage().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        if (shown)
            navigator->pop();
        settleScene(scheduler);
    }
    return 0;
}

} // namespace

VELMORA_SHOT_GROUP("timeline", runTimelineGroup);

} // namespace velmora
