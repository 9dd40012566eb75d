/*
 * Supplies the questions of the help centre and the ways to open it. One constant table holds a
 * row per question: wire names and icons are fixed there, while the texts are stored as keys and
 * looked up when a caller asks for them. A press of the button goes through openHelpCentre, which
 * records the event and then pushes a route built from the source and the topic. faqCategoryFrom
 * turns the topic name of such a route back into its category. Both tables are read by enum value,
 * so their order has to follow the enums.
 */
#include "presentation/widgets/common/help_button.h"

#include "core/analytics/analytics_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <nlohmann/json.hpp>

#include <array>

namespace velmora {

QString helpSourceWireName(HelpSource source)
{
    return analytics::wireName(source);
}

// helpCentreLocation writes this same spelling into the route and faqCategoryFrom compares against
// it, so changing a name stops routes that carry the old one from finding their topic.
QString faqCategoryWireName(FaqCategory category)
{
    return analytics::wireName(category);
}

namespace {

// Holds pointers to string literals rather than QStrings, which lets the whole table be constexpr;
// the keys become text only in faqItems.
struct CatalogueEntry {
    // Has to match the row's position, because faqQuestionWireName picks a row by index and does
    // not compare this field.
    FaqQuestion id;
    const char* wireName;
    FaqCategory category;
    const char* questionKey;
    const char* answerKey;
    char32_t icon;
};

// Rows stand in the order of FaqQuestion: ballMagnetism has the value 12 and is row 12, counted
// from 0. A new question needs its enumerator and its row at the same place, and a larger array
// size. Too many rows fail to compile, but too few leave zeroed rows at the end whose names are
// null pointers. exportOptions goes by "export" on the wire, a word reserved in C++ that cannot be
// an enumerator.
constexpr std::array<CatalogueEntry, 31> catalogue { {
    { FaqQuestion::createStrategy, "create_strategy", FaqCategory::gettingStarted,
        "discover.faqItems.createStrategyQ", "discover.faqItems.createStrategyA", 0xE148 },
    { FaqQuestion::addPlayers, "add_players", FaqCategory::gettingStarted,
        "discover.faqItems.addPlayersQ", "discover.faqItems.addPlayersA", 0xE7FE },
    { FaqQuestion::otherSports, "other_sports", FaqCategory::gettingStarted,
        "discover.faqItems.otherSportsQ", "discover.faqItems.otherSportsA", 0xEA30 },
    { FaqQuestion::objectTypes, "object_types", FaqCategory::editorTools,
        "discover.faqItems.objectTypesQ", "discover.faqItems.objectTypesA", 0xE99B },
    { FaqQuestion::drawingTools, "drawing_tools", FaqCategory::editorTools,
        "discover.faqItems.drawingToolsQ", "discover.faqItems.drawingToolsA", 0xE746 },
    { FaqQuestion::playerCustom, "player_custom", FaqCategory::editorTools,
        "discover.faqItems.playerCustomQ", "discover.faqItems.playerCustomA", 0xE7FF },
    { FaqQuestion::multiSelect, "multi_select", FaqCategory::editorTools,
        "discover.faqItems.multiSelectQ", "discover.faqItems.multiSelectA", 0xE162 },
    { FaqQuestion::objectScale, "object_scale", FaqCategory::editorTools,
        "discover.faqItems.objectScaleQ", "discover.faqItems.objectScaleA", 0xE8FF },
    { FaqQuestion::halfField, "half_field", FaqCategory::editorTools,
        "discover.faqItems.halfFieldQ", "discover.faqItems.halfFieldA", 0xE949 },
    { FaqQuestion::undoRedo, "undo_redo", FaqCategory::editorTools, "discover.faqItems.undoRedoQ",
        "discover.faqItems.undoRedoA", 0xE166 },
    { FaqQuestion::keyboard, "keyboard", FaqCategory::editorTools, "discover.faqItems.keyboardQ",
        "discover.faqItems.keyboardA", 0xE312 },
    { FaqQuestion::createAnimations, "create_animations", FaqCategory::timelineAnimation,
        "discover.faqItems.createAnimationsQ", "discover.faqItems.createAnimationsA", 0xE404 },
    { FaqQuestion::ballMagnetism, "ball_magnetism", FaqCategory::timelineAnimation,
        "discover.faqItems.ballMagnetismQ", "discover.faqItems.ballMagnetismA", 0xE157 },
    { FaqQuestion::animationSpeed, "animation_speed", FaqCategory::timelineAnimation,
        "discover.faqItems.animationSpeedQ", "discover.faqItems.animationSpeedA", 0xE9E4 },
    { FaqQuestion::branches, "branches", FaqCategory::timelineAnimation,
        "discover.faqItems.branchesQ", "discover.faqItems.branchesA", 0xE97A },
    { FaqQuestion::frameDuration, "frame_duration", FaqCategory::timelineAnimation,
        "discover.faqItems.frameDurationQ", "discover.faqItems.frameDurationA", 0xE425 },
    { FaqQuestion::visibility, "visibility", FaqCategory::timelineAnimation,
        "discover.faqItems.visibilityQ", "discover.faqItems.visibilityA", 0xE8F4 },
    { FaqQuestion::share, "share", FaqCategory::sharing, "discover.faqItems.shareQ",
        "discover.faqItems.shareA", 0xE80D },
    { FaqQuestion::import, "import", FaqCategory::sharing, "discover.faqItems.importQ",
        "discover.faqItems.importA", 0xF206 },
    { FaqQuestion::playersEdit, "players_edit", FaqCategory::sharing,
        "discover.faqItems.playersEditQ", "discover.faqItems.playersEditA", 0xE899 },
    { FaqQuestion::templates, "templates", FaqCategory::templates, "discover.faqItems.templatesQ",
        "discover.faqItems.templatesA", 0xE173 },
    { FaqQuestion::templateGroups, "template_groups", FaqCategory::templates,
        "discover.faqItems.templateGroupsQ", "discover.faqItems.templateGroupsA", 0xE617 },
    { FaqQuestion::folders, "folders", FaqCategory::templates, "discover.faqItems.foldersQ",
        "discover.faqItems.foldersA", 0xE2CC },
    { FaqQuestion::cloudSync, "cloud_sync", FaqCategory::cloudSync, "discover.faqItems.cloudSyncQ",
        "discover.faqItems.cloudSyncA", 0xEB5A },
    { FaqQuestion::exportOptions, "export", FaqCategory::cloudSync, "discover.faqItems.exportQ",
        "discover.faqItems.exportA", 0xE2C4 },
    { FaqQuestion::community, "community", FaqCategory::cloudSync, "discover.faqItems.communityQ",
        "discover.faqItems.communityA", 0xE7FB },
    { FaqQuestion::switchRole, "switch_role", FaqCategory::account, "discover.faqItems.switchRoleQ",
        "discover.faqItems.switchRoleA", 0xE8D4 },
    { FaqQuestion::backup, "backup", FaqCategory::account, "discover.faqItems.backupQ",
        "discover.faqItems.backupA", 0xE864 },
    { FaqQuestion::theme, "theme", FaqCategory::account, "discover.faqItems.themeQ",
        "discover.faqItems.themeA", 0xE40A },
    { FaqQuestion::security, "security", FaqCategory::account, "discover.faqItems.securityQ",
        "discover.faqItems.securityA", 0xE32A },
    { FaqQuestion::language, "language", FaqCategory::account, "discover.faqItems.languageQ",
        "discover.faqItems.languageA", 0xE894 },
} };

// Indexed by the value of FaqCategory. Two swapped keys would still compile and show the wrong
// heading, and as the size is deduced, a forgotten key is noticed only when faqCategoryName asks
// for it.
constexpr std::array categoryKeys { "discover.faqCategories.gettingStarted",
    "discover.faqCategories.editorTools", "discover.faqCategories.timelineAnimation",
    "discover.faqCategories.sharing", "discover.faqCategories.templates",
    "discover.faqCategories.cloudSync", "discover.faqCategories.account" };

} // namespace

QString faqQuestionWireName(FaqQuestion question)
{
    // at() checks the index, so a value cast from a number outside the table throws
    // std::out_of_range instead of reading past the end.
    return QString::fromLatin1(catalogue.at(static_cast<std::size_t>(question)).wireName);
}

// Builds a new list on each call, since the texts belong to the language of that moment; a list
// that a caller keeps does not follow a later change of language.
std::vector<FAQItem> faqItems()
{
    std::vector<FAQItem> items;
    items.reserve(catalogue.size());
    for (const CatalogueEntry& entry : catalogue) {
        items.push_back({ entry.id, browserText(entry.questionKey), browserText(entry.answerKey),
            entry.category, entry.icon });
    }
    return items;
}

QString faqCategoryName(FaqCategory category)
{
    return browserText(categoryKeys.at(static_cast<std::size_t>(category)));
}

std::optional<FaqCategory> faqCategoryFrom(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Tries the categories by number, which relies on the enum running from 0 without gaps and on
    // account being its last value; a category added after account would not be found. The
    // comparison is exact, so other letter case gives none.
    for (int i = 0; i <= static_cast<int>(FaqCategory::account); ++i) {
        if (*text == faqCategoryWireName(static_cast<FaqCategory>(i)))
            return static_cast<FaqCategory>(i);
    }
    return std::nullopt;
}

// For the discover source and the getting started topic the parts are "topic=getting_started" and
// "back=lessons", giving "/help-centre?topic=getting_started&back=lessons". With neither part the
// path stands alone, without a question mark. The names are joined without percent-encoding, so
// wire names must not contain characters such as "&" or "=".
QString helpCentreLocation(HelpSource source, std::optional<FaqCategory> topic)
{
    QStringList parts;
    if (topic)
        parts.append(QStringLiteral("topic=") + analytics::wireName(*topic));
    if (source == HelpSource::discover)
        parts.append(QStringLiteral("back=lessons"));
    const QString path = QStringLiteral("/help-centre");
    return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

void openHelpCentre(routing::AppRouter& router, HelpSource source, std::optional<FaqCategory> topic)
{
    // Recorded before the push, so the event comes ahead of whatever the newly opened screen
    // records itself.
    track(analytics::HelpCentreOpened(source, topic));
    router.push(helpCentreLocation(source, topic));
}

HelpButton::HelpButton(routing::AppRouter* router, HelpSource source,
    std::optional<FaqCategory> topic, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("helpButton"));
    // fromUcs4 takes a pointer and a length, hence the local variable. The glyph shows as an icon
    // only together with the icon font set below.
    const char32_t glyph = ShellIcons::helpOutline;
    setFont(iconFont(22));
    setText(QString::fromUcs4(&glyph, 1));
    setToolTip(browserText("help.tooltip"));
    setAutoRaise(true);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // The router is captured as a plain pointer and tested only for null, so a router that is
    // given has to outlive the button. Source and topic are copied and stay fixed for the button's
    // life.
    QObject::connect(this, &QToolButton::clicked, this, [router, source, topic] {
        if (router)
            openHelpCentre(*router, source, topic);
    });
}

} // namespace velmora
