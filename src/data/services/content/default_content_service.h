#pragma once

#include "data/models/strategy.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// One entry of the built-in content manifest.
struct DefaultContentEntry {
    enum class Kind { strategy, templateEntry, tutorial };
    QString id;
    Kind kind = Kind::strategy;
    QString name;
    QString activityId;
    // The play of the entry as the manifest carries it.
    Strategy strategy;
    // The tutorial the entry belongs to (empty for none); placeholders stand in for entries
    // that are not written yet.
    QString tutorialId {};
    bool isPlaceholder = false;

    friend bool operator==(const DefaultContentEntry&, const DefaultContentEntry&) = default;
};

struct DefaultContentManifest {
    std::vector<DefaultContentEntry> strategies;
    std::vector<DefaultContentEntry> templates;
    std::vector<DefaultContentEntry> tutorials;

    // The first entry with `id`: strategies, then templates, then tutorials.
    std::optional<DefaultContentEntry> find(const QString& id) const;
};

// The built-in plays, templates and tutorials. This least form carries an empty manifest until
// the built-in library lands; the library replaces it through the provider. The user's choices
// about the built-in content live in the box "default_content_state" (both roles share it),
// opened on first use through `stateBoxOpener`; without one they last for the process. UI thread.
class DefaultContentService {
public:
    using StateBoxOpener = std::function<Task<BoxOpener>()>;

    explicit DefaultContentService(StateBoxOpener stateBoxOpener = {});
    virtual ~DefaultContentService();
    virtual Task<DefaultContentManifest> loadManifest();
    // The entry as a play, its activity replaced by `activityOverride` when one is given.
    virtual Task<Strategy> loadAsStrategy(
        DefaultContentEntry entry, std::optional<QString> activityOverride);
    // The first tutorial entry of `tutorialId` that is not a placeholder, or none.
    virtual Task<std::optional<DefaultContentEntry>> getTutorialEntry(QString tutorialId);
    // Every template entry grouped by sport: the sports in the order they first appear, each
    // sport's entries in manifest order.
    virtual Task<std::vector<DefaultContentEntry>> getAllTemplates();
    // Whether the gallery's starter-templates folder is open; true until set. A state box that
    // cannot be opened fails the call.
    virtual Task<bool> isTemplatesFolderExpanded();
    virtual Task<void> setTemplatesFolderExpanded(bool expanded);
    // Whether the get-started section is collapsed; false until set. Fails like the above.
    virtual Task<bool> isSectionCollapsed();
    virtual Task<void> setSectionCollapsed(bool collapsed);
    // Notes that the user kept a copy `strategyId` of the entry `entryId`; the state box keeps
    // the latest copy of each entry under "copied:" and the entry id.
    virtual void recordCopy(const QString& entryId, const QString& strategyId);

    const std::vector<std::pair<QString, QString>>& copies() const { return m_copies; }

private:
    Task<std::shared_ptr<box_store::Box>> stateBox();
    Task<bool> readFlag(QString key, bool absent);
    Task<void> writeFlag(QString key, bool value);

    StateBoxOpener m_stateBoxOpener;
    std::shared_ptr<box_store::Box> m_stateBox;
    std::vector<std::pair<QString, QString>> m_copies;
    // The choices of a service without a state box, for the process only.
    std::map<QString, bool> m_flags;
};

// The service of the running application: its state box opens through the device safe once
// start-up has readied storage.
std::shared_ptr<DefaultContentService> makeDefaultContentService(state::Ref& ref);

// Kept.
inline const state::Provider<std::shared_ptr<DefaultContentService>> defaultContentServiceProvider {
    state::Lifetime::kept, [](state::Ref& ref) { return makeDefaultContentService(ref); }
};

} // namespace velmora
