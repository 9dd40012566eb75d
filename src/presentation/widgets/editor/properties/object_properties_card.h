#pragma once

#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/editor/properties/property_updates.h"

#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "core/state/provider_container.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace velmora {

class NoteTextField;
class ObjectProperty;

// The editors of one selected object in the properties panel: its kind, the rows of its kind,
// its colour and, for players and balls, the turn buttons. Every change is written at once
// through `PropertyUpdates`. The card is built for one object, kind and keyframe; the panel
// calls `refresh` when the object or its state changed and `fillTexts` when the text fields
// must follow the document (another object, or a change from elsewhere). Controls are named
// after the property they edit ("jersey", "lineWidth", "visibility", "elevation.inAir" ...).
// UI thread.
class ObjectPropertiesCard : public PropertySection {
public:
    ObjectPropertiesCard(state::ProviderContainer& container, SyncFingerprint& fingerprint,
        const StrategyObject& object, const std::optional<ObjectState>& state, int frameIndex,
        QWidget* parent = nullptr);
    ~ObjectPropertiesCard() override;

    const QString& objectId() const { return m_objectId; }
    StrategyObjectType type() const { return m_type; }
    int frameIndex() const { return m_frameIndex; }

    // The values of every control but the four text fields.
    void refresh(const StrategyObject& object, const std::optional<ObjectState>& state);
    // The jersey, name, text and label fields from the object, each only where it differs.
    void fillTexts(const StrategyObject& object);

private:
    using Refresher = std::function<void(const StrategyObject&, const std::optional<ObjectState>&)>;

    void addKindRows(const StrategyObject& object);
    void addPlayerRows(const StrategyObject& object);
    void addDynamicRows(const StrategyObject& object);
    // The field of a sport's text or number property.
    QLineEdit* dynamicField(const std::shared_ptr<const ObjectProperty>& property);
    void addElevationRow();
    void addVisibilityRow();
    void addStrokeWidthRow();
    void addAreaRows();
    void addLiningRows();
    void addMeasureRows();
    void addLineStyleAndWidthRows();
    void addLabelLine(const char* hintKey);
    void addNoteBlock(const char* labelKey, const char* hintKey, const char* name,
        std::optional<int> maxLength, std::function<void(const QString&)> onChanged);
    void addColorRow(const StrategyObject& object);
    // The canvas the text fields give the keyboard back to; none before it published itself.
    FocusTarget canvasFocus() const;
    // A property write; a failure is shown as "Error updating property: ...".
    void write(const std::function<void(PropertyUpdates&)>& change);

    state::ProviderContainer* m_container;
    SyncFingerprint* m_fingerprint;
    QString m_objectId;
    StrategyObjectType m_type;
    int m_frameIndex;
    std::vector<Refresher> m_refreshers;
    QLineEdit* m_jersey = nullptr;
    QLineEdit* m_playerName = nullptr;
    NoteTextField* m_noteText = nullptr; // annotation text or area label
    QLineEdit* m_lineLabel = nullptr; // lining and measure labels
};

} // namespace velmora
