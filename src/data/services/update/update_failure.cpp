/*
 * Builds the diagnostic text of an update failure from its stage and reason, once at construction,
 * so that what() can return a stored string without allocating.
 */
#include "data/services/update/update_failure.h"

namespace velmora {

QString updateStageName(UpdateStage stage)
{
    switch (stage) {
    case UpdateStage::check:
        return QStringLiteral("check");
    case UpdateStage::signature:
        return QStringLiteral("signature");
    case UpdateStage::manifest:
        return QStringLiteral("manifest");
    case UpdateStage::replay:
        return QStringLiteral("replay");
    case UpdateStage::feed:
        return QStringLiteral("feed");
    case UpdateStage::download:
        return QStringLiteral("download");
    case UpdateStage::verify:
        return QStringLiteral("verify");
    case UpdateStage::patch:
        return QStringLiteral("patch");
    case UpdateStage::apply:
        return QStringLiteral("apply");
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return QStringLiteral("check");
}

// m_text must stay the last member: toString reads the other two, and members are initialized in
// declaration order.
UpdateFailure::UpdateFailure(UpdateStage stage, QString reason)
    : m_stage(stage)
    , m_reason(std::move(reason))
    , m_text(toString().toStdString())
{
}

QString UpdateFailure::toString() const
{
    return QStringLiteral("UpdateFailure(") + updateStageName(m_stage) + QStringLiteral(": ")
        + m_reason + QLatin1Char(')');
}

} // namespace velmora
