#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

class StrategyObject;

// What the properties panel last filled its text fields from: a write of its own updates it, so
// the panel never refills a field the user is typing in.
struct SyncFingerprint {
    std::optional<QString> objectId;
    std::optional<DateTime> modifiedAt;
    std::optional<QString> properties; // the properties map's text form
};

enum class ElevationState { normal, inAir, onGround };

// The write paths behind the property editors: one changed value of one object goes into the
// live document (`currentStrategyProvider`, a new map per write) or into the object's state in
// the current keyframe (mirrored into the frame store). None adds an undo entry. A missing
// document, object or state ends a write quietly; a failure of writing a property is raised to
// the caller, who shows it. UI thread.
//
//     PropertyUpdates updates(container, fingerprint);
//     updates.updateJerseyNumber(id, QStringLiteral("10+"));
class PropertyUpdates {
public:
    PropertyUpdates(state::ProviderContainer& container, SyncFingerprint& fingerprint);

    // properties[key] = value; reports "objectPropertyChanged" when the value changed.
    void updateObjectProperty(const QString& objectId, const QString& key, const Json& value);
    void updateAreaLabel(const QString& objectId, const QString& text);
    // "" and 1 to 3 letters, digits, '+' or '-' are stored; anything else is not.
    void updateJerseyNumber(const QString& objectId, const QString& text);
    // Metres, "12,5" read as 12.5; outside 0.1 to 500 or no number: nothing.
    void applyMeasureLength(const QString& objectId, const QString& text);
    // The colour and the colour properties that follow it (areas and polygons: stroke, fill at
    // alpha 0x40, text; players: the contrasting number colour). Failures are swallowed.
    void updateObjectColor(const QString& objectId, int64_t argb);
    // isVisible of the object's state in the current keyframe (a default state when it has
    // none), mirrored into the frame store.
    void updateVisibility(const QString& objectId, bool visible);
    // Writes both flags "inAir" and "onGround" of the current keyframe's state. Failures are
    // swallowed.
    void setElevationState(const QString& objectId, ElevationState state);

private:
    std::optional<StrategyObject> objectOf(const QString& objectId) const;
    void store(const StrategyObject& object);
    void report(const QString& value, const QString& objectId);

    state::ProviderContainer* m_container;
    SyncFingerprint* m_fingerprint;
};

} // namespace velmora
