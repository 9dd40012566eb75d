/*
 * Drives the cache with short scripts of steps and compares what is left, in values and summed
 * cost, with an expected line. A second test holds on to a reference and a pointer to show that
 * kept values don't move when other entries come and go.
 */
#include "core/lru_cache.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>

namespace velmora {
namespace {

using Cache = LruCache<QString, int>;
constexpr std::size_t any = Cache::unlimited;

// Runs `ops` on `cache`: "+k" or "+k:cost" inserts key k (the value is the step's index), "?k"
// finds k, "!k" asks whether k is kept, "clear" clears. Then lists what is kept, as "k=value"
// in key order, with the cost summed.
std::string run(Cache& cache, const char* ops)
{
    const QStringList steps = QString::fromLatin1(ops).split(u' ', Qt::SkipEmptyParts);
    // The index counts each step, not just inserts: in "+a +b +c ?a +d" the value of d is 4. A
    // replaced key can thus be told from an old one by its value.
    for (int i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        const QString key = step.mid(1, 1);
        if (step == QStringLiteral("clear"))
            cache.clear();
        else if (step.startsWith(u'+'))
            cache.insert(key, i, step.size() > 3 ? step.mid(3).toULongLong() : 0);
        else if (step.startsWith(u'?'))
            cache.find(key);
        else if (step.startsWith(u'!'))
            cache.contains(key);
    }
    QStringList kept;
    // find() would refresh the entries, but the script is over by now, so the order no longer
    // matters. Keys outside a to h would not be listed.
    for (const char c : std::string("abcdefgh")) {
        const QString key(QChar::fromLatin1(c));
        if (cache.contains(key))
            kept << key + u'=' + QString::number(*cache.find(key));
    }
    kept << QStringLiteral("cost ") + QString::number(cache.cost());
    return kept.join(u' ').toStdString();
}

TEST(LruCache, LeastRecentlyUsedEntriesLeaveFirstByCountAndByCost)
{
    struct Case {
        const char* name;
        std::size_t capacity;
        std::size_t budget;
        const char* ops;
        const char* kept;
    };
    // Entries leave until the new one fits. With 3+3+3 held and a budget of 10, "+d:9" makes 18,
    // then 15, 12 and 9 as a, b and c leave. A replaced key gives its old cost back first: a:4 b:4
    // a:5 is 9, and c:2 then pushes out b, leaving 7.
    const Case cases[] = {
        { "oldest leaves at the count", 3, any, "+a +b +c +d", "b=1 c=2 d=3 cost 0" },
        { "a hit refreshes", 3, any, "+a +b +c ?a +d", "a=0 c=2 d=4 cost 0" },
        { "asking leaves the order", 3, any, "+a +b +c !a +d", "b=1 c=2 d=4 cost 0" },
        { "a miss leaves the order", 2, any, "+a +b ?c ?a +d", "a=0 d=4 cost 0" },
        { "oldest leaves at the budget", any, 10, "+a:4 +b:4 +c:4", "b=1 c=2 cost 8" },
        { "as many leave as the cost needs", any, 10, "+a:3 +b:3 +c:3 +d:9", "d=3 cost 9" },
        { "a cost filling the budget exactly fits", any, 10, "+a:6 +b:4", "a=0 b=1 cost 10" },
        { "one over the budget does not", any, 10, "+a:6 +b:5", "b=1 cost 5" },
        { "a hit refreshes under a budget", any, 10, "+a:4 +b:4 ?a +c:4", "a=0 c=3 cost 8" },
        { "count and budget together: count", 3, 10, "+a:1 +b:1 +c:1 +d:1", "b=1 c=2 d=3 cost 3" },
        { "count and budget together: cost", 3, 10, "+a:2 +b:2 ?a +c:7", "a=0 c=3 cost 9" },
        { "larger than the budget is kept alone", any, 10, "+a:3 +b:2 +c:12", "c=2 cost 12" },
        { "and leaves at the next insert", any, 10, "+a:3 +c:12 +d:1", "d=2 cost 1" },
        { "a free entry fits a full budget", any, 10, "+a:10 +b", "a=0 b=1 cost 10" },
        { "the same key is replaced and refreshed", 3, 10, "+a:4 +b:4 +a:5 +c:2",
            "a=2 c=3 cost 7" },
        { "replacing does not count twice", 2, any, "+a +b +a +a", "a=3 b=1 cost 0" },
        { "clear forgets entries and costs", 3, 10, "+a:3 +b:3 clear", "cost 0" },
        { "a cleared cache fills again", 2, 10, "+a:9 clear +b:5 +c:5 +d:5", "c=3 d=4 cost 10" },
    };
    for (const Case& c : cases) {
        Cache cache(c.capacity, c.budget);
        EXPECT_EQ(run(cache, c.ops), c.kept) << c.name;
    }
}

TEST(LruCache, KeptValuesStayInPlaceUntilTheirEntryLeaves)
{
    LruCache<QString, std::string> cache(2);
    std::string& first = cache.insert(QStringLiteral("a"), "first");
    cache.insert(QStringLiteral("b"), "second");
    // This lookup also refreshes "a". Without it "a" would be the oldest at the next insert and
    // leave, and the reference would dangle.
    EXPECT_EQ(cache.find(QStringLiteral("a")), &first);
    cache.insert(QStringLiteral("c"), "third"); // "b" leaves, "a" was used since
    EXPECT_EQ(cache.find(QStringLiteral("a")), &first);
    EXPECT_EQ(first, "first");
    EXPECT_EQ(cache.find(QStringLiteral("b")), nullptr);
    EXPECT_EQ(cache.size(), 2u);
}

} // namespace
} // namespace velmora
