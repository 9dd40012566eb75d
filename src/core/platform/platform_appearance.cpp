/*
 * Holds the process-wide appearance object and the listeners told about its changes. The listener
 * list is separate from the object, so registrations survive a swap of the installed appearance.
 * The swap itself calls no listener.
 */
#include "core/platform/platform_appearance.h"

#include <QGuiApplication>
#include <QPalette>

#include <map>
#include <vector>

namespace velmora {

namespace {
std::shared_ptr<PlatformAppearance>& installedAppearance()
{
    static std::shared_ptr<PlatformAppearance> appearance;
    return appearance;
}

struct Listeners {
    int nextId = 0;
    std::map<int, std::function<void()>> byId;
};

Listeners& listeners()
{
    static Listeners all;
    return all;
}
} // namespace

PlatformBrightness PlatformAppearance::brightness() const
{
    if (!qGuiApp)
        return PlatformBrightness::light;
    // Lightness runs from 0 to 255, so a window colour of 127 counts as dark and 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128
        ? PlatformBrightness::dark
        : PlatformBrightness::light;
}

std::shared_ptr<PlatformAppearance> PlatformAppearance::instance()
{
    if (!installedAppearance())
        installedAppearance() = std::make_shared<PlatformAppearance>();
    return installedAppearance();
}

void PlatformAppearance::setInstance(std::shared_ptr<PlatformAppearance> appearance)
{
    installedAppearance() = std::move(appearance);
}

Subscription PlatformAppearance::listen(std::function<void()> listener)
{
    // Ids only rise and are not reused, so ending an old subscription cannot remove a later
    // listener.
    const int id = listeners().nextId++;
    listeners().byId.emplace(id, std::move(listener));
    return Subscription([id] { listeners().byId.erase(id); });
}

void PlatformAppearance::notifyChanged() const
{
    if (installedAppearance().get() != this)
        return;
    // A listener may end its own registration, or add one, while being told.
    std::vector<int> ids;
    for (const auto& [id, listener] : listeners().byId)
        ids.push_back(id);
    // Looking each id up again skips listeners removed by an earlier one; listeners added
    // meanwhile wait for the next change.
    for (const int id : ids) {
        const auto found = listeners().byId.find(id);
        if (found == listeners().byId.end())
            continue;
        // The copy keeps the callable alive if it erases its own entry while running.
        const std::function<void()> listener = found->second;
        listener();
    }
}

} // namespace velmora
