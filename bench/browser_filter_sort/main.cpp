// The library browser's filter, sort and folder reconcile over a large library, against a
// plain stable sort of (key, position) pairs of the same keys measured in the same run.
// Prints "ratio NAME VALUE" lines; each target is at most 1.5.

#include "presentation/widgets/browser/browser_filter.h"

#include "../support/median_time.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

constexpr int itemCount = 10'000;
constexpr int folderCount = 300;
// Folders 0 to 19 are never made, though items still draw their folder from all 300, so about 5
// percent of the items (3/4 of 20/300) name a folder that is not in the list.
constexpr int missingFolders = 20;
// Odd, so that each sorted list of times has a true middle element, at index 20.
constexpr int rounds = 41;
constexpr int passesPerRound = 10;

// pick(16) in makeLibrary indexes this array and pick(20) the next one, so a changed length needs
// its number changed there too.
const char* const activities[] = { "rugby", "soccer", "handball", "basketball", "volleyball",
    "baseball", "tennis", "badminton", "table_tennis", "american_football", "tchoukball",
    "rocket_league", "dancing", "theater", "synchronized_swimming", "other" };

const char* const words[] = { "Attack", "défense", "Corner", "pressing", "Überzahl", "kick-off",
    "Élan", "ruck", "Maul", "Counter", "zone", "Ñandú", "box", "Sweep", "overlap", "Ça va",
    "line-out", "fast BREAK", "Switch", "Pick and roll" };

// The passes hold this by reference while they are timed, so it is built once in main and stays
// alive and unchanged through every measurement.
struct Library {
    BrowserItemList items;
    std::vector<BrowserFolder> folders;
};

// Every field is drawn from one generator in sequence, so adding, removing or moving a pick call
// changes the items that follow.
Library makeLibrary()
{
    // A fixed seed gives the same sequence of numbers on each run, which keeps the figures of
    // separate runs comparable.
    std::mt19937 random(20261217);
    // The remainder lies in 0 to n - 1, so n must be positive.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int64_t base = 1'700'000'000'000'000;
    std::vector<BrowserItem> items;
    items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        BrowserItem::Fields f;
        f.id = QStringLiteral("strategy_%1").arg(i, 8, 16, QLatin1Char('0'));
        // About 2 in 100 items stay pending and get neither a name nor an activity.
        const bool unresolved = pick(100) < 2;
        f.resolution
            = unresolved ? BrowserItemResolution::pending : BrowserItemResolution::resolved;
        if (!unresolved) {
            f.name = QString::fromUtf8(words[pick(20)]) + QLatin1Char(' ')
                + QString::fromUtf8(words[pick(20)]) + QLatin1Char(' ')
                + QString::number(pick(500));
            f.activityId = QString::fromLatin1(activities[pick(16)]);
        }
        // One item in four, on average, is left outside any folder.
        if (pick(4) != 0)
            f.folderId = QStringLiteral("strategygroup_%1")
                             .arg(pick(folderCount), 6, 10, QLatin1Char('0'));
        // Whole minutes, so that equal times occur as in a real library.
        f.modifiedAt = { base + int64_t(pick(200'000)) * 60'000'000, false };
        // Drawn apart from the modified time, so the two date orders differ and an item may even
        // be modified before it was created.
        f.createdAt = { base + int64_t(pick(200'000)) * 60'000'000, false };
        f.subtitle = QStringLiteral("subtitle");
        // Copies the id and times out of f, so it has to come before f is moved from.
        f.thumbnail = StoredThumbnail { f.id, f.activityId, f.modifiedAt };
        items.push_back(BrowserItem(std::move(f)));
    }
    std::vector<BrowserFolder> folders;
    // The id must be padded exactly as in the items' folderId, six decimal digits, or no item
    // would match its folder: 20 gives strategygroup_000020 in both.
    for (int i = missingFolders; i < folderCount; ++i)
        folders.push_back(
            { .id = QStringLiteral("strategygroup_%1").arg(i, 6, 10, QLatin1Char('0')),
                .name = QStringLiteral("Folder %1").arg(i) });
    return { BrowserItemList(std::move(items)), folders };
}

// Volatile, so that the compiler must carry out each addition and cannot drop the work whose
// result feeds it. It is written as sink = sink + x because C++20 deprecates compound assignment
// to a volatile.
volatile std::size_t sink = 0;

// Rounds of the two alternate, so that a busy machine slows both alike; the figure is the
// ratio of their medians.
template<typename Browser, typename Baseline>
std::pair<double, double> measure(Browser&& browser, Baseline&& baseline)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int r = 0; r < rounds; ++r) {
        ours.push_back(bench::medianMilliseconds(1, browser));
        theirs.push_back(bench::medianMilliseconds(1, baseline));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    return { ours[ours.size() / 2], theirs[theirs.size() / 2] };
}

// The closure copies the ids, query and sort, since callers pass temporaries, but refers to the
// library, which must outlive it.
auto browserPass(const Library& library, const BrowserIdSet& activityIds, const QString& query,
    BrowserSortOption sort)
{
    return [&library, activityIds, query, sort] {
        for (int p = 0; p < passesPerRound; ++p) {
            const BrowserItemList sorted
                = browserFilterSort(library.items, activityIds, query, sort);
            // Folders are reconciled with the list just sorted, so the timed work covers both
            // steps.
            sink = sink + browserReconcileFolders(sorted, library.folders).size();
        }
    };
}

// Holds the keys by reference, so pass a named vector that outlives the closure, not a temporary.
// The vector must not be empty, because the first element is read after sorting.
template<typename Key, typename Less>
auto stableSortPass(const std::vector<std::pair<Key, int>>& keyed, Less less)
{
    return [&keyed, less] {
        for (int p = 0; p < passesPerRound; ++p) {
            // A fresh copy for each pass, inside the timing: sorting in place would hand already
            // sorted input to the following passes.
            std::vector<std::pair<Key, int>> work = keyed;
            std::stable_sort(work.begin(), work.end(),
                [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
            sink = sink + static_cast<std::size_t>(work.front().second);
        }
    };
}

// Pairs each time with the item's index in library order, the same shape as the name keys in main.
std::vector<std::pair<int64_t, int>> timeKeys(const Library& library, bool created)
{
    std::vector<std::pair<int64_t, int>> keyed;
    int at = 0;
    for (const BrowserItem& item : library.items)
        keyed.emplace_back(
            (created ? item.createdAt() : item.modifiedAt()).microsecondsSinceEpoch, at++);
    return keyed;
}

} // namespace

int main()
{
    const Library library = makeLibrary();
    // Strictly greater, as a sort comparison must be: equal times are false both ways, and the
    // stable sort then keeps their library order.
    const auto newerFirst = [](int64_t a, int64_t b) { return a > b; };

    // Lower-cased before timing, so the baseline pays only for copying and comparing. Pending
    // items have no name and get an empty key.
    std::vector<std::pair<QString, int>> names;
    int at = 0;
    for (const BrowserItem& item : library.items)
        names.emplace_back(item.name().value_or(QString()).toLower(), at++);
    // Compares UTF-16 code units without a locale, so "élan" comes after "zone".
    const auto byName = [](const QString& a, const QString& b) { return a < b; };
    const auto modifiedKeys = timeKeys(library, false);
    const auto createdKeys = timeKeys(library, true);
    BrowserIdSet three;
    for (const char* id : { "soccer", "rugby", "tennis" })
        three.insert(QString::fromLatin1(id));

    const auto name = measure(
        browserPass(library, {}, {}, BrowserSortOption::name), stableSortPass(names, byName));
    const auto modified = measure(browserPass(library, {}, {}, BrowserSortOption::dateModified),
        stableSortPass(modifiedKeys, newerFirst));
    const auto created = measure(browserPass(library, {}, {}, BrowserSortOption::dateCreated),
        stableSortPass(createdKeys, newerFirst));
    // The baseline still sorts all 10,000 keys, not just the ones that the filter would leave.
    const auto filtered = measure(
        browserPass(library, three, QStringLiteral("  Co "), BrowserSortOption::dateModified),
        stableSortPass(modifiedKeys, newerFirst));

    const auto line = [](const char* label, std::pair<double, double> times) {
        std::printf("# %s: %.3f ms against %.3f ms per %d passes\n", label, times.first,
            times.second, passesPerRound);
    };
    line("name", name);
    line("modified", modified);
    line("created", created);
    line("filter", filtered);
    // Browser time over baseline time: 3 ms against 2 ms prints 1.500.
    std::printf("ratio browser_sort_name_vs_stable_sort %.3f\n", name.first / name.second);
    std::printf(
        "ratio browser_sort_modified_vs_stable_sort %.3f\n", modified.first / modified.second);
    std::printf("ratio browser_sort_created_vs_stable_sort %.3f\n", created.first / created.second);
    std::printf(
        "ratio browser_filter_sort_vs_stable_sort %.3f\n", filtered.first / filtered.second);
    // A sum of zero means that no pass produced anything, and the run then ends with a failing
    // exit code.
    return sink == 0 ? 1 : 0;
}
