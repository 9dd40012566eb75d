/*
 * Checks the functions that turn browser data into what is drawn: dates, counts and one-line
 * texts, the shape of a card, and the order of list rows and grid entries. The layout tests build
 * small items and pass them with a folder list. List rows are flattened into one string, so a
 * single comparison covers order, headers and depth; grid entries are checked one by one.
 */
#include "presentation/widgets/browser/browser_layout.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

DateTime local(const char* iso)
{
    return DateTime::parse(QString::fromLatin1(iso));
}

TEST(BrowserChrome, DatesRelativeThenNumeric)
{
    const DateTime now = local("2026-12-17T12:00:00");
    struct Case {
        int64_t secondsAgo;
        const char* expected;
    };
    // The cases stand on both sides of each change of unit: 59 s is still now and 60 s is a
    // minute. Partial units are cut, so 6 days 23 hours reads 6d. From 7 days on the date is
    // written out, 17 December less 7 days being 12/10. A negative age lies in the future and
    // reads as just now.
    const Case cases[] = {
        { -300, "Just now" },
        { 0, "Just now" },
        { 59, "Just now" },
        { 60, "1m ago" },
        { 3599, "59m ago" },
        { 3600, "1h ago" },
        { 86'399, "23h ago" },
        { 6 * 86'400 + 23 * 3600, "6d ago" },
        { 7 * 86'400, "12/10/2026" },
        { 400 * 86'400, "11/12/2025" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserFormatDate(now.addMilliseconds(-c.secondsAgo * 1000), now),
            QString::fromLatin1(c.expected))
            << c.secondsAgo;

    // Day and month are both one digit and differ, so the texts show the order and the zero
    // padding: of these locales only fr and pt pad.
    const DateTime date = local("2026-03-05T10:00:00");
    EXPECT_EQ(browserNumericDate(date, i18n::AppLocale::en), QStringLiteral("3/5/2026"));
    EXPECT_EQ(browserNumericDate(date, i18n::AppLocale::de), QStringLiteral("5.3.2026"));
    EXPECT_EQ(browserNumericDate(date, i18n::AppLocale::es), QStringLiteral("5/3/2026"));
    EXPECT_EQ(browserNumericDate(date, i18n::AppLocale::fr), QStringLiteral("05/03/2026"));
    EXPECT_EQ(browserNumericDate(date, i18n::AppLocale::pt), QStringLiteral("05/03/2026"));
}

TEST(BrowserChrome, OneLineCountsShapeAndClearance)
{
    EXPECT_EQ(browserOneLine(u"  First line\n\n   second\tline  "),
        QStringLiteral("First line second line"));
    EXPECT_EQ(browserOneLine(u" \n\t "), QString());

    EXPECT_EQ(browserFolderCountLabel(0), QStringLiteral("No strategies"));
    EXPECT_EQ(browserFolderCountLabel(1), QStringLiteral("1 strategy"));
    EXPECT_EQ(browserFolderCountLabel(7), QStringLiteral("7 strategies"));

    EXPECT_FALSE(browserCardShape(false, QColor(Qt::gray), Qt::white).outline);
    EXPECT_EQ(browserCardShape(true, QColor(Qt::gray), Qt::white).outline, QColor(Qt::gray));
    EXPECT_EQ(browserCardShape(true, std::nullopt, Qt::white).outline, QColor(Qt::white));
    EXPECT_EQ(browserCardShape(true, std::nullopt, Qt::white).radius, 12);

    QFont title;
    title.setPixelSize(14);
    EXPECT_TRUE(browserTitleMeetsDot(title, 60));
    EXPECT_FALSE(browserTitleMeetsDot(title, 200));
    EXPECT_FALSE(browserTitleMeetsDot(title, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(browserTitleMeetsDot(title, std::numeric_limits<double>::quiet_NaN()));
}

BrowserItem itemIn(const char* id, const char* folder = nullptr)
{
    BrowserItem::Fields f;
    f.id = QString::fromLatin1(id);
    f.name = f.id;
    if (folder)
        f.folderId = QString::fromLatin1(folder);
    return BrowserItem(std::move(f));
}

// Writes each row as its key, and for an item adds its depth with nothing between: item:p21 is p2
// at depth 1. Headers carry no depth.
QString keys(const std::vector<BrowserListRow>& rows)
{
    QStringList out;
    for (const BrowserListRow& row : rows)
        out.append(row.key
            + (row.kind == BrowserListRow::Kind::item ? QString::number(row.depth) : QString()));
    return out.join(QLatin1Char(' '));
}

TEST(BrowserLayout, ListTreeOrder)
{
    // Folder b is listed before a, yet a comes first by its sortOrder. The orphan names a parent
    // that is not in the list, so no row is made for it.
    const std::vector<BrowserFolder> folders = {
        { .id = "b", .name = "B", .sortOrder = 2, .isExpanded = true },
        { .id = "a", .name = "A", .sortOrder = 1, .isExpanded = true },
        { .id = "a1", .name = "A1", .parentId = QStringLiteral("a"), .isExpanded = true },
        { .id = "orphan", .name = "O", .parentId = QStringLiteral("missing") },
    };
    const BrowserItemList items({ itemIn("p1", "a1"), itemIn("p2", "a"), itemIn("p3"),
        itemIn("p4", "b"), itemIn("p5", "a") });
    // Within a folder its own items come before its subfolders, so p1 in a1 follows p2 and p5 and
    // sits at depth 2.
    EXPECT_EQ(keys(browserListRows(items, folders, {})),
        QStringLiteral("folder:a item:p21 item:p51 folder:a1 item:p12 folder:b item:p41 "
                       "uncategorized item:p30"));
    // A closed folder hides its items and its subfolders; the owner's map wins over the folder.
    EXPECT_EQ(keys(browserListRows(items, folders, { { "a", false }, { "b", true } })),
        QStringLiteral("folder:a folder:b item:p41 uncategorized item:p30"));

    EXPECT_EQ(keys(browserListRows(BrowserItemList({ itemIn("p1", "a") }), folders, {})),
        QStringLiteral("folder:a item:p11 folder:a1 folder:b"))
        << "no header without top-level items";
    EXPECT_EQ(keys(browserListRows(BrowserItemList({ itemIn("p1") }), {}, {})),
        QStringLiteral("item:p10"))
        << "no header without folders";
    // A folder counts the items directly in it: a has p2 and p5, and p1 in a1 is left out. Row 7
    // is the header of the items without a folder.
    const auto rows = browserListRows(items, folders, {});
    EXPECT_EQ(rows.front().count, 2);
    EXPECT_EQ(rows[7].count, 1) << "the header counts the top-level items";
}

TEST(BrowserLayout, GridLevelsAndWidths)
{
    const std::vector<BrowserFolder> folders = {
        { .id = "b", .name = "B", .sortOrder = 2 },
        { .id = "a", .name = "A", .sortOrder = 1 },
        { .id = "a1", .name = "A1", .parentId = QStringLiteral("a") },
        { .id = "a2", .name = "A2", .parentId = QStringLiteral("a") },
    };
    const BrowserItemList items({ itemIn("p1", "a"), itemIn("p2"), itemIn("p3", "a1") });
    // The ids shown on a folder come from this map and not from the items, so x2 to x5 need no
    // item; the fifth id is cut off.
    const QHash<QString, std::vector<QString>> byFolder
        = { { "a", { "p1", "x2", "x3", "x4", "x5" } } };
    const auto top = browserGridEntries(items, folders, byFolder, std::nullopt);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].key, QStringLiteral("folder:b")) << "folders keep the given order";
    EXPECT_EQ(top[1].key, QStringLiteral("folder:a"));
    EXPECT_EQ(top[1].subfolders, 2);
    EXPECT_EQ(top[1].shownIds, (std::vector<QString> { "p1", "x2", "x3", "x4" }));
    EXPECT_EQ(top[2].key, QStringLiteral("item:p2"));
    const auto inA = browserGridEntries(items, folders, byFolder, QStringLiteral("a"));
    ASSERT_EQ(inA.size(), 3u);
    EXPECT_EQ(inA[2].key, QStringLiteral("item:p1"));
    EXPECT_TRUE(browserGridEntries(items, folders, byFolder, QStringLiteral("b")).empty());

    struct Width {
        double width;
        int card;
    };
    // Each limit belongs to the lower step: 1200 still gives 210 and 840 still gives 200.
    for (const Width& w : std::initializer_list<Width> {
             { 1201, 220 }, { 1200, 210 }, { 841, 210 }, { 840, 200 }, { 300, 200 } })
        EXPECT_EQ(browserGridMaxCardWidth(w.width), w.card) << w.width;
    // The figures fit a gap of 12 between cells: at 840, four columns leave (840 - 36) / 4 = 201,
    // over the limit of 200, so a fifth is added; at 836 they are exactly 200.
    EXPECT_EQ(browserGridColumns(840), 5) << "four would make cells 201 wide";
    EXPECT_EQ(browserGridColumns(836), 4);
    EXPECT_EQ(browserGridColumns(150), 1);
}

} // namespace
} // namespace velmora
