#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

struct EditorBodyPorts;

// The legend of matched position codes for a sport: each code once, in order, as code, " · "
// and its name from the sport's position catalogue, joined with ", ". Codes the catalogue does
// not name are left out; empty when none is left or the sport is unknown.
QString positionLegendText(const QString& activityId, const std::vector<QString>& codes);

// The editor body's ports over this application's services: the guest check reads the
// authentication state, the legend comes from the sport's positions. The coach home's claim
// prompt has no home screen to show on yet, so that member stays empty. It also gives the
// canvas its text prompt (a dialog over the active window). Registered once at start-up; the
// container must outlive what it registers. UI thread.
void installEditorBodyPorts(state::ProviderContainer& container);

} // namespace velmora
