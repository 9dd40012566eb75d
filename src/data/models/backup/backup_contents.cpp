/*
 * Collects backup records one at a time into typed lists and counts them. The builder picks the
 * model by the record's kind; a record that cannot be parsed makes add return false and adds
 * nothing, so the caller can go on with the next. build comes last, as it moves the lists out of
 * the builder.
 */
#include "data/models/backup/backup_contents.h"

namespace velmora {

BackupCounts BackupContents::counts() const
{
    return BackupCounts { .strategies = static_cast<int64_t>(strategies.size()),
        .templates = static_cast<int64_t>(templates.size()),
        .strategyFolders = static_cast<int64_t>(strategyFolders.size()),
        .templateFolders = static_cast<int64_t>(templateFolders.size()),
        .plans = static_cast<int64_t>(plans.size()) };
}

bool BackupContentsBuilder::add(BackupKind kind, const Json& json)
{
    try {
        switch (kind) {
        case BackupKind::strategyFolder:
            m_contents.strategyFolders.push_back(StrategyGroup::fromJson(json));
            return true;
        case BackupKind::templateFolder:
            m_contents.templateFolders.push_back(TemplateGroup::fromJson(json));
            return true;
        // Strategies and templates share one model and parser; only the target list differs. An
        // empty result gives false, just as a parser's exception does below.
        case BackupKind::strategy:
        case BackupKind::template_: {
            auto record = Strategy::tryFromJson(json);
            if (!record)
                return false;
            (kind == BackupKind::strategy ? m_contents.strategies : m_contents.templates)
                .push_back(std::move(*record));
            return true;
        }
        case BackupKind::plan:
            m_contents.plans.push_back(PersonalPlan::fromJson(json));
            return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    // Reached only when kind matches none of the cases.
    return false;
}

BackupContents BackupContentsBuilder::build() &&
{
    return std::move(m_contents);
}

} // namespace velmora
