#pragma once

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_template.h"

#include "core/async/task.h"

#include <QStringList>

namespace velmora {

class SyncEngineContext;

// Moves a local record whose id another account holds in the cloud to a fresh id of its kind,
// throughout both role libraries: the record itself and, for a folder, its child folders, the
// plays or templates filed in it (each raised one version so the next pass uploads its new
// folder) and its parent's list of children. The new record is saved before the old one goes;
// a failure ends the move where it is. UI thread.
class SyncReidentifier {
public:
    explicit SyncReidentifier(SyncEngineContext& context);

    Task<Strategy> strategy(Strategy play);
    Task<Strategy> templateItem(Strategy item);
    Task<StrategyGroup> strategyGroup(StrategyGroup group);
    Task<TemplateGroup> templateGroup(TemplateGroup group);

    // `ids` with every occurrence of `oldId` replaced by `newId`, in place.
    static QStringList swap(QStringList ids, const QString& oldId, const QString& newId);

private:
    SyncEngineContext& m_context;
};

} // namespace velmora
