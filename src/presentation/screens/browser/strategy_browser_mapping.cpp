/*
 * Turns stored play entries and folder groups into the values the browser's views draw: items with
 * times, a subtitle and badges, folders, badge looks and action lists. Small helpers read the
 * loose JSON metadata with type checks, and the public functions build on them, so one flag
 * decides both the subtitle and the badge of a received share. Badges are handed over as builder
 * functions that run later with a parent widget, so they capture copies of what they show. A
 * received-share badge built with a container goes on to watch its share's state and repaints its
 * label when that changes.
 */
#include "presentation/screens/browser/strategy_browser_mapping.h"

#include "core/json.h"
#include "data/models/json_map.h"
#include "presentation/screens/browser/library_share_links.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"

#include <QHBoxLayout>

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

// The kind is checked before get<bool>(), which throws on any other JSON kind. An entry with
// "isImported" set to the text "true" or to the number 1 therefore reads as false, just like one
// without the key.
bool flag(const StrategyMetadata& entry, const char* key)
{
    const Json& json = entry.metadata().json();
    if (!json.is_object())
        return false;
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

// An empty string still counts as a value, so a caller's value_or() fallback replaces only a
// missing or non-text value.
std::optional<QString> textValue(const StrategyMetadata& entry, const char* key)
{
    const Json& json = entry.metadata().json();
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get<std::string>());
}

// The subtitle, the date chip and the item's modifiedAt field all take their time from here, so
// they cannot disagree about an entry that was never changed.
DateTime shownTime(const StrategyMetadata& entry)
{
    return entry.modifiedAt().value_or(entry.createdAt());
}

// Both kinds of folder become a browser folder field by field.
template<typename Group> BrowserFolder folderOf(const Group& group)
{
    // Designated initialisers must follow the order in which BrowserFolder declares its fields.
    // Both group types need accessors with these exact names, or the template does not compile.
    return { .id = group.id(),
        .name = group.name(),
        .parentId = group.parentGroupId(),
        .color = group.color(),
        .description = group.description(),
        .sortOrder = group.sortOrder(),
        .isExpanded = group.isExpanded() };
}

} // namespace

bool isReceivedShare(const StrategyMetadata& entry)
{
    return flag(entry, "isReceivedShare");
}

bool isHalfFieldMode(const StrategyMetadata& entry)
{
    return flag(entry, "halfFieldMode");
}

QString strategyBrowserSubtitle(const StrategyMetadata& entry)
{
    // The fallback text stands in when the share carries no name. Received shares show no date
    // here; their date is still on the bottom-left chip.
    if (isReceivedShare(entry))
        return textValue(entry, "shareName").value_or(browserText("sharing.sharedWithYou"));
    return browserText(
        "strategies.modified", { { QStringLiteral("date"), browserFormatDate(shownTime(entry)) } });
}

ReceivedShareBadgeLook receivedShareBadgeLook(
    const StrategyMetadata& entry, std::optional<ShareUpdateStatus> status)
{
    // Tested before the status, so a static copy keeps its badge even when the share is revoked or
    // expired.
    if (flag(entry, "isStaticCopy"))
        return { browserText("strategies.static"), BrowserIcons::save, QColor(0x75, 0x75, 0x75) };
    // No status yet counts as upToDate, which has no case of its own and lands in the default
    // branch: nullopt gives the plain shared badge until a state is known.
    switch (status.value_or(ShareUpdateStatus::upToDate)) {
    case ShareUpdateStatus::updateAvailable:
        return { browserText("strategies.updateBadge"), BrowserIcons::syncProblem,
            QColor(0xFB, 0x8C, 0x00) };
    case ShareUpdateStatus::shareRevoked:
        return { browserText("strategies.revokedBadge"), BrowserIcons::block,
            QColor(0xE5, 0x39, 0x35) };
    case ShareUpdateStatus::shareExpired:
        return { browserText("strategies.expiredBadge"), BrowserIcons::timerOff,
            QColor(0xE5, 0x39, 0x35) };
    case ShareUpdateStatus::sharePaused:
        return { browserText("strategies.pausedBadge"), BrowserIcons::pause,
            QColor(0x54, 0x6E, 0x7A) };
    default:
        return { browserText("strategies.sharedBadge"), BrowserIcons::sync,
            QColor(0x1E, 0x88, 0xE5) };
    }
}

ReceivedShareBadge::ReceivedShareBadge(
    state::ProviderContainer& container, StrategyMetadata entry, QWidget* parent)
    : HolderWidget(container, parent)
    , m_entry(std::move(entry))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The label must exist before rebuild() runs, because rebuild() writes the look into it. Until
    // then it shows the look for an unknown status.
    m_label = new BrowserBadgeLabel(lookFor(receivedShareBadgeLook(m_entry, std::nullopt)), this);
    row->addWidget(m_label);
    rebuild();
}

// Static, so that strategyBrowserBadges() can give a plain label the same look without creating a
// badge that watches.
BrowserBadgeLabel::Look ReceivedShareBadge::lookFor(const ReceivedShareBadgeLook& look)
{
    return {
        .icon = look.icon, .text = look.text, .background = look.color, .textSize = 9, .bold = true
    };
}

void ReceivedShareBadge::rebuild()
{
    // The old watches go first; watching again without this would add one more on each rebuild.
    clearWatches();
    m_status = watch(shareUpdateStatusProvider(m_entry.id()));
    m_label->setLook(lookFor(receivedShareBadgeLook(m_entry, m_status)));
    // The texts differ in length between states, so the badge takes its new size itself after a
    // change of look.
    adjustSize();
}

QList<BrowserBadge> strategyBrowserBadges(
    const StrategyMetadata& entry, state::ProviderContainer* container)
{
    QList<BrowserBadge> badges;
    // A received share wins over an imported one: an entry with both flags gets only the share
    // badge, as both would use the top-left slot.
    if (isReceivedShare(entry)) {
        // The builder may run long after this function returns, so it owns a copy of the entry.
        // The container is held as a bare pointer and must outlive the builder and the badge.
        badges.append(
            { BrowserBadgeSlot::topLeft, [container, entry](QWidget* parent) -> QWidget* {
                 if (container)
                     return new ReceivedShareBadge(*container, entry, parent);
                 // Without a container there is nothing to watch, so a fixed label with the look
                 // for an unknown status is built.
                 return new BrowserBadgeLabel(
                     ReceivedShareBadge::lookFor(receivedShareBadgeLook(entry, std::nullopt)),
                     parent);
             } });
    } else if (flag(entry, "isImported")) {
        badges.append({ BrowserBadgeSlot::topLeft, makeImportedBadge });
    }
    const bool halfField = isHalfFieldMode(entry);
    const int64_t presets = entry.visibilityPresetsCount();
    // Both marks share one slot and therefore one holder widget with a row. No half field and 3
    // presets gives the chip alone; no half field and 0 presets adds no badge at all.
    if (halfField || presets > 0) {
        badges.append({ BrowserBadgeSlot::topRight, [halfField, presets](QWidget* parent) {
                           auto* holder = new QWidget(parent);
                           auto* row = new QHBoxLayout(holder);
                           row->setContentsMargins(0, 0, 0, 0);
                           row->setSpacing(4);
                           if (halfField)
                               row->addWidget(makeHalfFieldBadge(holder));
                           if (presets > 0)
                               row->addWidget(
                                   makePresetCountChip(static_cast<int>(presets), holder));
                           holder->adjustSize();
                           return holder;
                       } });
    }
    const DateTime shown = shownTime(entry);
    badges.append({ BrowserBadgeSlot::bottomLeft,
        [shown](QWidget* parent) { return makeModifiedDateChip(shown, parent); } });
    return badges;
}

BrowserItem strategyBrowserItem(
    const StrategyMetadata& entry, QList<BrowserBadge> badges, QString subtitle)
{
    BrowserItem::Fields fields;
    fields.id = entry.id();
    fields.name = entry.name();
    fields.activityId = entry.activityId();
    fields.folderId = entry.groupId();
    fields.modifiedAt = shownTime(entry);
    fields.createdAt = entry.createdAt();
    fields.subtitle = std::move(subtitle);
    // The thumbnail gets a default DateTime when the entry was never modified, not the creation
    // time that is shown to the user.
    fields.thumbnail = StoredThumbnail { entry.id(), entry.activityId(),
        entry.modifiedAt().value_or(DateTime {}) };
    fields.badges = std::move(badges);
    return BrowserItem(std::move(fields));
}

BrowserItem strategyBrowserItem(const StrategyMetadata& entry, state::ProviderContainer* container)
{
    return strategyBrowserItem(
        entry, strategyBrowserBadges(entry, container), strategyBrowserSubtitle(entry));
}

// The template stays private to this file; these two overloads are its only instances.
BrowserFolder browserFolderOf(const StrategyGroup& group)
{
    return folderOf(group);
}

BrowserFolder browserFolderOf(const TemplateGroup& group)
{
    return folderOf(group);
}

std::vector<ItemAction> strategyBrowserActions(bool receivedShare)
{
    std::vector<ItemAction> actions;
    // The ids are a contract with the screen's callbacks: "select" is handled there directly, the
    // others are passed on by id. A renamed id must change in both places.
    actions.push_back({ .id = QStringLiteral("select"),
        .icon = BrowserIcons::checklist,
        .label = browserText("general.select") });
    if (!receivedShare) {
        actions.push_back({ .id = QStringLiteral("edit"),
            .icon = BrowserIcons::edit,
            .label = browserText("general.edit") });
        actions.push_back({ .id = QStringLiteral("rename"),
            .icon = BrowserIcons::editNote,
            .label = browserText("general.rename") });
        actions.push_back({ .id = QStringLiteral("duplicate"),
            .icon = BrowserIcons::copy,
            .label = browserText("general.duplicate") });
    }
    // Delete stays last and outside the condition, so a received share gets select and delete, and
    // an own play gets all five.
    actions.push_back({ .id = QStringLiteral("delete"),
        .icon = BrowserIcons::deleteOutline,
        .label = browserText("general.delete"),
        .destructive = true });
    return actions;
}

std::vector<ItemAction> strategyFolderActions()
{
    return { { .id = QStringLiteral("rename"),
                 .icon = BrowserIcons::editNote,
                 .label = browserText("general.rename") },
        { .id = QStringLiteral("delete"),
            .icon = BrowserIcons::deleteOutline,
            .label = browserText("general.delete"),
            .destructive = true } };
}

} // namespace velmora
