#include "core/platform/platform_appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace velmora {

namespace {
std::shared_ptr<PlatformAppearance>& installed()
{
    static std::shared_ptr<PlatformAppearance> appearance;
    return appearance;
}
} // namespace

PlatformBrightness PlatformAppearance::brightness() const
{
    if (!qGuiApp)
        return PlatformBrightness::light;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128
        ? PlatformBrightness::dark
        : PlatformBrightness::light;
}

std::shared_ptr<PlatformAppearance> PlatformAppearance::instance()
{
    if (!installed())
        installed() = std::make_shared<PlatformAppearance>();
    return installed();
}

void PlatformAppearance::setInstance(std::shared_ptr<PlatformAppearance> appearance)
{
    installed() = std::move(appearance);
}

} // namespace velmora
