// A fuzzed play (objects, jersey counters, stored links, field configuration) under a stream of
// fuzzed canvas events: nothing may crash or escape a handler; failures reach the error path.
// Input: {"play": {...}, "events": [{"k": kind, "x": .., "y": .., "n": pointers, "t": tool}]}.

#include "domain/document/live_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/tool_settings.h"

#include "activities/bootstrap.h"

#include "domain/history/history_manager_component.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace velmora;

namespace {

// A number of the event as given: positions and scales may be huge or infinite, and the canvas
// must cope with them itself.
double raw(const Json& e, const char* key, double fallback)
{
    return e.contains(key) && e[key].is_number() ? e[key].get<double>() : fallback;
}

// A finite number of the event, else the fallback (NaN and infinities never reach a cast).
double number(const Json& e, const char* key, double fallback)
{
    if (!e.contains(key) || !e[key].is_number())
        return fallback;
    const double value = e[key].get<double>();
    return std::isfinite(value) ? value : fallback;
}

std::string text(const Json& e, const char* key)
{
    return e.contains(key) && e[key].is_string() ? e[key].get<std::string>() : std::string();
}

bool flag(const Json& e, const char* key)
{
    return e.contains(key) && e[key].is_boolean() && e[key].get<bool>();
}

} // namespace

namespace {

// Kept for the whole process and never destroyed: at exit Qt's own statics go first, and a
// destructor run after them crashes.
QGuiApplication* g_app = nullptr;
int g_argc = 1;
char g_arg0[] = "fuzz_canvas_input";
char* g_argv[] = { g_arg0, nullptr };

// The canvas painter on what the canvas hands it: no throw, no hang.
void paintCanvas(FieldEditorWidgetState& canvas)
{
    QImage image(200, 140, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(0.1, 0.1);
    FieldCanvasPainter(canvas.painterInputs()).paint(painter, canvas.renderCanvasSize());
}

} // namespace

// Fontconfig keeps a few caches of its own for the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The painter needs fonts, so an application object.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QGuiApplication(g_argc, g_argv);
    registerAllActivities();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json input;
    try {
        input = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    if (!input.is_object() || !input.contains("play") || !input["play"].is_object())
        return 0;
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped(scheduler);
    state::ProviderContainer container;
    container.notifier(currentStrategyProvider)->updateStrategy(input["play"], true);
    auto keepTool = container.listen(currentToolProvider, [](auto&&, auto&&) {});
    const auto store = container.read(frameStoreProvider);
    store->addFrame(QStringLiteral("main"));
    store->addFrame(QStringLiteral("main"));
    FieldEditorWidgetState canvas(container, {});
    canvas.setCanvasSize({ 1000, 700 });
    try {
        canvas.playLoaded();
    } catch (const std::exception&) {
        // A play the link sync cannot read fails like any load: the canvas stays usable.
    }
    paintCanvas(canvas);
    const Json events = input.value("events", Json::array());
    if (!events.is_array())
        return 0;
    int count = 0;
    for (const Json& e : events) {
        if (!e.is_object() || ++count > 64)
            break;
        const std::string kind = text(e, "k");
        const QPointF at(raw(e, "x", 0.0), raw(e, "y", 0.0));
        const int pointers = static_cast<int>(std::clamp(number(e, "n", 1.0), 0.0, 5.0));
        scheduler.advance(std::chrono::milliseconds(
            static_cast<int>(std::clamp(number(e, "dt", 50.0), 0.0, 10000.0))));
        const auto now = scheduler.now();
        if (kind == "tool")
            container.notifier(currentToolProvider)->setTool(QString::fromStdString(text(e, "t")));
        else if (kind == "tap")
            canvas.handleTapUp({ at, flag(e, "shift") });
        else if (kind == "start")
            canvas.handleScaleStart({ at, pointers, now });
        else if (kind == "update")
            canvas.handleScaleUpdate({ at, pointers, raw(e, "s", 1.0), now, false });
        else if (kind == "end")
            canvas.handleScaleEnd();
        else if (kind == "down")
            canvas.handlePointerDown({ at,
                Qt::MouseButtons(static_cast<int>(std::clamp(number(e, "b", 1), 0.0, 7.0))), now });
        else if (kind == "up")
            canvas.handlePointerUp({ at, Qt::NoButton, now });
        else if (kind == "long")
            canvas.handleLongPressStart(at);
        drainMicrotasks();
    }
    paintCanvas(canvas);
    return 0;
}
