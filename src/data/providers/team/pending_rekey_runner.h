#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>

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

// The items a rotation resumed at a team load could not carry over to the new key, until the
// team hub has told the coach. UI thread.
class RekeyItemsLeft : public state::Notifier<int64_t> {
public:
    int64_t build() override { return 0; }
    void post(int64_t items) { setState(items); }
    void take() { setState(0); }
};

extern const state::NotifierProvider<RekeyItemsLeft> rekeyItemsLeftProvider;

} // namespace velmora
