#pragma once

#include <QString>

#include <functional>

namespace velmora {

namespace state {
class ProviderContainer;
}

// The lesson step of the editor's ready sequence in a tutorial sandbox: two frames later, and
// only while `stillHere` holds, the guidance starts `tutorialId` with the catalogue's steps,
// unless it runs that lesson already (a second ready report of the same screen). The tutorial
// layer prepares the stage once the lesson has started. UI thread.
void startEditorLesson(
    state::ProviderContainer& container, QString tutorialId, std::function<bool()> stillHere);

} // namespace velmora
