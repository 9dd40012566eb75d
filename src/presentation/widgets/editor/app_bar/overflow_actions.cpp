/*
 * Turns a snapshot of the editor's state into the entries of the overflow menu. The order in which
 * entries are appended is their order in the menu, and the conditions worked out at the top decide
 * which groups appear. A sandbox hides most entries, but two tutorials bring back the ones they
 * teach, some of them disabled. The ids given here are what identify a chosen entry.
 */
#include "presentation/widgets/editor/app_bar/overflow_actions.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include "presentation/screens/editor/editor_types.h"

#include <array>

namespace velmora {

namespace {

namespace Glyph {
constexpr char32_t movie = 0xE02C;
constexpr char32_t publicGlobe = 0xE80B;
constexpr char32_t cropOriginal = 0xE3C4;
constexpr char32_t settings = 0xE8B8;
constexpr char32_t keyboard = 0xE312;
} // namespace Glyph

// Fills what the entries have in common. Callers that need a key or a disabled entry set that on
// the returned copy before appending it. The id is read as Latin-1, so keep it plain ASCII.
ItemAction entry(const char* id, char32_t icon, const char* labelKey, bool dividerBefore = false)
{
    ItemAction action;
    action.id = QString::fromLatin1(id);
    action.icon = icon;
    action.label = editorText(labelKey);
    action.dividerBefore = dividerBefore;
    return action;
}

} // namespace

std::vector<ItemAction> overflowActions(const OverflowContext& c)
{
    const bool sharePublish = c.tutorialId == QStringLiteral("share_publish");
    // In a sandbox only the share_publish tutorial opens this group, so inside it a sandbox
    // implies that tutorial.
    const bool shareGroup
        = !c.playerView && !c.presentationMode && (!c.sandbox || sharePublish) && !c.templateId;
    const bool canCompose
        = !c.playerView && !c.presentationMode && !c.sandbox && !c.quickReaction && !c.previewShown;
    const bool canSetViewerFrame = canCompose && !c.teamCopyPlay;

    std::vector<ItemAction> out;
    // Both states share one id and differ just in icon and label, so the id alone doesn't tell
    // saving from already saved.
    if (c.previewShown) {
        out.push_back(c.previewSaved
                ? entry("save_to_playbook", ShellIcons::bookmark, "fieldEditor.savedToPlaybook")
                : entry(
                    "save_to_playbook", ShellIcons::bookmarkBorder, "fieldEditor.saveToPlaybook"));
    }
    if (shareGroup) {
        ItemAction share = entry("share", ShellIcons::share, "fieldEditor.shareStrategyMenu");
        share.key = QStringLiteral("share_item");
        out.push_back(share);
        if (!c.sandbox)
            out.push_back(entry("export_video", Glyph::movie, "fieldEditor.exportVideoMenu"));
        if (!c.quickReaction) {
            ItemAction publish
                = entry("publish_community", Glyph::publicGlobe, "fieldEditor.publishToCommunity");
            // The tutorial shows the entry in its sandbox but leaves it disabled.
            publish.enabled = !c.sandbox;
            publish.key = QStringLiteral("publish_item");
            out.push_back(publish);
        }
        // At most one of the three team entries is added, so share_to_team can't appear twice. In
        // the tutorial's sandbox without team sharing, the group is share, publish (disabled, and
        // left out for a quick reaction) and share_to_team (disabled), with no video export.
        if (c.canShareToTeam && !c.hasTeamCopy)
            out.push_back(
                entry("share_to_team", ShellIcons::groupAdd, "fieldEditor.shareToTeamMenu"));
        else if (c.canShareToTeam)
            out.push_back(
                entry("update_team_share", ShellIcons::sync, "fieldEditor.updateTeamCopy"));
        else if (c.sandbox && sharePublish) {
            ItemAction team
                = entry("share_to_team", ShellIcons::groupAdd, "fieldEditor.shareToTeamMenu");
            team.enabled = false;
            team.key = QStringLiteral("team_item");
            out.push_back(team);
        }
    }
    // The divider sits on the first entry, which is present whenever the group is. Clearing is
    // offered only once a frame exists.
    if (canSetViewerFrame) {
        out.push_back(entry("set_viewer_frame", ShellIcons::cropFree,
            c.hasAuthoredViewerFrame ? "fieldEditor.adjustViewerFrameMenu"
                                     : "fieldEditor.setViewerFrameMenu",
            true));
        if (c.hasAuthoredViewerFrame)
            out.push_back(entry(
                "clear_viewer_frame", Glyph::cropOriginal, "fieldEditor.clearViewerFrameMenu"));
    }
    if (c.playerView && c.hasViewTracker && c.isTeamPlayer)
        out.push_back(entry(
            "needs_clarification", ShellIcons::helpOutline, "fieldEditor.needsClarification"));
    const bool customize = c.tutorialId == QStringLiteral("customize_objects");
    // Depends on the window's width: offered at 599, gone at 600. The customize_objects tutorial
    // keeps it available in its sandbox.
    if (!c.playerView && !c.presentationMode && (!c.sandbox || customize) && c.windowWidth < 600) {
        ItemAction link = entry("link_video", ShellIcons::videocam,
            c.hasVideoReference ? "fieldEditor.changeVideoMenu" : "fieldEditor.linkVideoMenu",
            true);
        link.key = QStringLiteral("link_video_item");
        out.push_back(link);
    }
    if (!c.playerView && !c.sandbox && !c.quickReaction) {
        // One id serves both entering and leaving. The entry has to stay while presentation mode
        // is on, since here it is the menu's way out.
        out.push_back(c.presentationMode ? entry("presentation_mode", ShellIcons::lockOpen,
                          "fieldEditor.exitPresentationModeMenu", true)
                                         : entry("presentation_mode", ShellIcons::lock,
                                             "fieldEditor.presentationModeMenu", true));
    }
    if (!c.sandbox)
        out.push_back(entry("properties", ShellIcons::info, "fieldEditor.strategyPropertiesMenu"));
    if (!c.playerView && !c.presentationMode && !c.sandbox)
        out.push_back(entry("settings", Glyph::settings, "fieldEditor.editorSettingsMenu"));
    // These last two have no condition, so the list is never empty. A sandbox with no tutorial,
    // preview or player view gets just this pair.
    out.push_back(entry("shortcuts", Glyph::keyboard, "fieldEditor.keyboardShortcutsMenu", true));
    out.push_back(entry("help", ShellIcons::help, "fieldEditor.toolHelpMenu"));
    return out;
}

bool isEditorMenuActionId(const QString& id)
{
    // Checks against the analytics set of ids, not against the entries currently on offer, so the
    // id of a hidden entry can pass too.
    return analytics::EditorMenuAction::tryFrom(id).has_value();
}

} // namespace velmora
