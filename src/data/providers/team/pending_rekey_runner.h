#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace velmora {

class Team;

// Completes a rotation the backend marked as pending, on an owner's or coach's device: at most
// one run per team and key version at a time, started on a later turn of the event loop. A
// successful one reloads the current team. The root view keeps it alive. UI thread.
class PendingRekeyRunner : public state::Notifier<bool> {
public:
    bool build() override;

private:
    void run(Team team, QString key);

    std::optional<QString> m_inFlightKey;
};

extern const state::NotifierProvider<PendingRekeyRunner> pendingRekeyRunnerProvider;

} // namespace velmora
