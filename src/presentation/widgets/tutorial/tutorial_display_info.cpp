#include "presentation/widgets/tutorial/tutorial_display_info.h"

#include "presentation/widgets/editor/editor_style.h"

#include <array>

namespace velmora {

namespace {

struct Row {
    const char* id;
    const char* key;
    char32_t icon;
};

// Material icon code points.
constexpr char32_t addCircleOutline = 0xE148;
constexpr char32_t dashboardCustomize = 0xE99B;
constexpr char32_t tune = 0xE429;
constexpr char32_t share = 0xE80D;
constexpr char32_t brush = 0xE3AE;
constexpr char32_t viewInAr = 0xE9FE;
constexpr char32_t speed = 0xE9E4;
constexpr char32_t explore = 0xE87A;
constexpr char32_t playCircleOutline = 0xE1C4;
constexpr char32_t download = 0xF090;
constexpr char32_t school = 0xE80C;

constexpr std::array<Row, 11> rows = { {
    { "create_first", "discover.tutorials.createFirst", addCircleOutline },
    { "editor_workspace", "discover.tutorials.editorWorkspace", dashboardCustomize },
    { "customize_objects", "discover.tutorials.customizeObjects", tune },
    { "share_publish", "discover.tutorials.sharePublish", share },
    { "drawing_tools", "discover.tutorials.drawingTools", brush },
    { "advanced_views", "discover.tutorials.advancedViews", viewInAr },
    { "pace_animation", "discover.tutorials.paceAnimation", speed },
    { "explore_strategy", "discover.tutorials.exploreStrategy", explore },
    { "watch_animations", "discover.tutorials.watchAnimations", playCircleOutline },
    { "annotate_field", "discover.tutorials.annotateField", brush },
    { "import_strategy", "discover.tutorials.importStrategy", download },
} };

QString textOf(const QByteArray& key)
{
    return editorText(key.constData());
}

} // namespace

TutorialDisplayInfo tutorialInfoFor(const QString& tutorialId)
{
    for (const Row& row : rows) {
        if (tutorialId != QLatin1String(row.id))
            continue;
        const QByteArray key(row.key);
        TutorialDisplayInfo info { textOf(key), row.icon, textOf(key + "Desc"),
            textOf(key + "Duration"), {} };
        // The list's items are keyed by their index; the first missing one ends it.
        for (int i = 0;; ++i) {
            const QString item = textOf(key + "Learns." + QByteArray::number(i));
            if (item.isEmpty())
                break;
            info.learns.push_back(item);
        }
        return info;
    }
    return { tutorialId, school, {}, {}, {} };
}

} // namespace velmora
