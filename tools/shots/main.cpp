// velmora-shots GROUP OUT: builds each named scene of a group on fixture data under a virtual
// clock in a 1280 x 800 window and writes OUT/NAME.png. Groups: startup, router.
#include "box_store/box_store.h"
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/base_exception.h"
#include "core/state/state.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/services/init/data_initialization_service.h"
#include "i18n/error_texts.h"
#include "presentation/app/velmora_app.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/initialization_screen.h"
#include "presentation/widgets/common/fallback_screens.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <map>

using namespace velmora;

namespace {

// Storage that stays opening (or reports the safe locked) for as long as the scene lasts.
class SceneService final : public DataInitializationService {
public:
    SceneService(box_store::BoxStore& engine, QString folder)
        : DataInitializationService({ &engine, std::move(folder), nullptr })
    {
    }
    Task<void> openStorage() override { return m_open.task(); }
    Task<DataInitializationResult> initialize() override
    {
        return Completer<DataInitializationResult>().task();
    }
    void lock() { setDeviceSafeLocked(true); }

private:
    Completer<void> m_open;
};

void settle(VirtualScheduler& scheduler)
{
    for (int i = 0; i < 6; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }
}

// Grabs the window with everything raised over it (dialogs are separate windows: they are
// painted onto the window's picture at their place).
QImage picture(QMainWindow& window, QWidget* dialog)
{
    QImage image = window.grab().toImage();
    if (dialog) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 128));
        const QImage top = dialog->grab().toImage();
        painter.drawImage(
            (image.width() - top.width()) / 2, (image.height() - top.height()) / 2, top);
    }
    return image;
}

struct Scene {
    std::function<QWidget*(QMainWindow&, VirtualScheduler&)> build;
};

// The router's pages in the window: the error page, a route's plain page, a dialog route and
// the initialisation screen's error view.
int runRouterGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    routing::AppRouter::clearScreenFactoriesForTesting();
    InitializationScreen::registerRoute();
    for (const char* name :
        { "route-error-page", "route-plain-page", "route-dialog", "init-error" }) {
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        std::vector<state::Override> overrides;
        // Storage stays opening: the scenes never touch a real library.
        overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
            std::shared_ptr<DataInitializationService>(
                std::make_shared<SceneService>(engine, folder))));
        if (QString::fromLatin1(name) == QStringLiteral("init-error")) {
            overrides.push_back(appInitializationProvider.overrideWith([](state::Ref&) {
                return Task<AppReady>::failed(
                    StateError(QStringLiteral("The local library could not be opened")));
            }));
        }
        state::ProviderContainer container(std::move(overrides));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        const QString scene = QString::fromLatin1(name);
        if (scene == QStringLiteral("route-error-page")) {
            router.go(QStringLiteral("/main-menu"));
        } else if (scene == QStringLiteral("route-plain-page")) {
            router.go(QStringLiteral("/training-plans/edit?id=plan%201&date=2026-03-01T10:00:00"));
        } else if (scene == QStringLiteral("route-dialog")) {
            router.go(QStringLiteral("/settings"));
            auto* content = new QWidget;
            content->setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(content);
            layout->addWidget(new QLabel(QStringLiteral("A dialog route drawn inside the window")));
            content->setMinimumSize(360, 160);
            const Task<std::any> shown = router.showModal(
                routing::Navigator::ModalKind::dialog, QStringLiteral("dialog"), content);
        }
        settle(scheduler);
        scheduler.advance(std::chrono::milliseconds(400));
        settle(scheduler);
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        if (!window.grab().toImage().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        delete window.takeCentralWidget();
        settle(scheduler);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    DrainingApplication<QApplication> application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora-shots GROUP OUT\n");
        return 2;
    }
    const QString group = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (group != QStringLiteral("startup") && group != QStringLiteral("router")) {
        std::fprintf(stderr, "unknown group %s (known: startup, router)\n", argv[1]);
        return 2;
    }
    QDir().mkpath(out);
    i18n::installErrorTexts();
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    if (group == QStringLiteral("router"))
        return runRouterGroup(out, engine, folder.path());

    const std::map<QString, Scene> scenes = {
        { QStringLiteral("config-error"), { [](QMainWindow& window, VirtualScheduler&) -> QWidget* {
             window.setCentralWidget(new BuildConfigurationErrorApp());
             return nullptr;
         } } },
        { QStringLiteral("safe-locked"), { [](QMainWindow& window, VirtualScheduler&) -> QWidget* {
             window.setCentralWidget(new DeviceSafeLockedApp(
                 [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); }));
             return nullptr;
         } } },
        { QStringLiteral("safe-reset-confirm"),
            { [](QMainWindow& window, VirtualScheduler&) -> QWidget* {
                auto* screen = new DeviceSafeLockedApp(
                    [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); });
                window.setCentralWidget(screen);
                screen->resetButton()->click();
                return screen->confirmation();
            } } },
    };
    for (const char* name : { "config-error", "safe-locked", "safe-reset-confirm",
             "storage-opening", "consent-dialog" }) {
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        QWidget* over = nullptr;
        std::unique_ptr<state::ProviderContainer> container;
        const auto service = std::make_shared<SceneService>(engine, folder.path());
        const QString scene = QString::fromLatin1(name);
        if (const auto it = scenes.find(scene); it != scenes.end()) {
            window.show();
            over = it->second.build(window, scheduler);
        } else {
            std::vector<state::Override> overrides;
            overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
                std::shared_ptr<DataInitializationService>(service)));
            container = std::make_unique<state::ProviderContainer>(std::move(overrides));
            window.setCentralWidget(new VelmoraApp(*container, {}));
            window.show();
            if (scene == QStringLiteral("consent-dialog")) {
                const Task<void> shown = AnalyticsConsentDialog::show(*container, &window);
                over = window.findChild<AnalyticsConsentDialog*>();
            }
        }
        settle(scheduler);
        if (over) {
            over->adjustSize();
            settle(scheduler);
        }
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        if (!picture(window, over).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        if (over)
            over->close();
        delete window.takeCentralWidget();
        settle(scheduler);
    }
    return 0;
}
