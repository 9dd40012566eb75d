/*
 * Looks up the title, icon and texts that present a tutorial. A fixed table maps each tutorial id
 * to an icon and a stem for text keys; the texts themselves are fetched through editorText on each
 * call, by adding suffixes to that stem.
 */
#include "presentation/widgets/tutorial/tutorial_display_info.h"

#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include <array>

namespace velmora {

namespace {

struct DisplayRow {
    const char* id;
    const char* key;
    char32_t icon;
};

// Material icon code points.
constexpr char32_t dashboardCustomize = 0xE99B;
constexpr char32_t tune = 0xE429;
constexpr char32_t explore = 0xE87A;
constexpr char32_t download = 0xF090;

// The size must match the number of rows: an extra row does not compile, while a missing one
// leaves a last row with null pointers.
constexpr std::array<DisplayRow, 11> rows = { {
    { "create_first", "discover.tutorials.createFirst", ShellIcons::addCircleOutline },
    { "editor_workspace", "discover.tutorials.editorWorkspace", dashboardCustomize },
    { "customize_objects", "discover.tutorials.customizeObjects", tune },
    { "share_publish", "discover.tutorials.sharePublish", ShellIcons::share },
    { "drawing_tools", "discover.tutorials.drawingTools", ShellIcons::brush },
    { "advanced_views", "discover.tutorials.advancedViews", ShellIcons::viewInAr },
    { "pace_animation", "discover.tutorials.paceAnimation", ShellIcons::speed },
    { "explore_strategy", "discover.tutorials.exploreStrategy", explore },
    { "watch_animations", "discover.tutorials.watchAnimations", ShellIcons::playCircleOutline },
    { "annotate_field", "discover.tutorials.annotateField", ShellIcons::brush },
    { "import_strategy", "discover.tutorials.importStrategy", download },
} };

QString infoText(const QByteArray& key)
{
    return editorText(key.constData());
}

} // namespace

TutorialDisplayInfo tutorialInfoFor(const QString& tutorialId)
{
    for (const DisplayRow& row : rows) {
        if (tutorialId != QLatin1String(row.id))
            continue;
        const QByteArray key(row.key);
        // For create_first the keys are discover.tutorials.createFirst for the title, then the
        // same stem with Desc and Duration.
        TutorialDisplayInfo info { infoText(key), row.icon, infoText(key + "Desc"),
            infoText(key + "Duration"), {} };
        // The list's items are keyed by their index; the first missing one ends it.
        for (int i = 0;; ++i) {
            // The loop has no other bound, so it relies on an empty text for a missing key. With
            // items 0, 1 and 3 present, only 0 and 1 are listed.
            const QString item = infoText(key + "Learns." + QByteArray::number(i));
            if (item.isEmpty())
                break;
            info.learns.push_back(item);
        }
        return info;
    }
    return { tutorialId, ShellIcons::school, {}, {}, {} };
}

} // namespace velmora
