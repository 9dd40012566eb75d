/*
 * Feeds query strings to the parser at four levels and compares the results field by field:
 * splitQueryString gives decoded pairs, parseFilter reads one column's expression, parseLogicTree
 * reads a nested and/or group, and parseQuery takes a whole query string. The tests need no server
 * and share no state, so their order is free. Names and structure are held to a strict grammar
 * whose breach throws QueryError, while filter values may hold arbitrary text; the table of
 * refused queries and the last test mark the two sides of that line.
 */
#include "standin/query_parser.h"

#include <gtest/gtest.h>

namespace velmora::standin {
namespace {

TEST(QueryParser, SplitsAndDecodesTheQueryString)
{
    // Both %20 and + become a space and %2C becomes a comma, so the second value is already
    // in.(1,2) when a filter is read from it. A piece without = is kept as a name, and =v is kept
    // with an empty name, so five pieces give five pairs.
    const auto pairs = splitQueryString("a=eq.x%20y&b=in.(1%2C2)&c=eq.one+two&flag&=v");
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].second, "eq.x y");
    EXPECT_EQ(pairs[1].second, "in.(1,2)");
    EXPECT_EQ(pairs[2].second, "eq.one two");
    EXPECT_EQ(pairs[3].first, "flag");
    EXPECT_EQ(pairs[4].first, "");
}

TEST(QueryParser, ReadsEveryOperator)
{
    struct Case {
        const char* expression;
        FilterOp op;
        bool negated;
        const char* value;
    };
    // The operator ends at its first dot and the rest is the value: eq.a.b.c is Eq with a.b.c. A
    // leading not. sets negated and leaves the operator as it is. Nothing after the dot is a valid
    // empty value, whereas id=eq without the dot is refused further down.
    const Case cases[] = {
        { "eq.5", FilterOp::Eq, false, "5" },
        { "neq.a", FilterOp::Neq, false, "a" },
        { "gt.2026-01-01", FilterOp::Gt, false, "2026-01-01" },
        { "gte.1", FilterOp::Gte, false, "1" },
        { "lt.1", FilterOp::Lt, false, "1" },
        { "lte.1", FilterOp::Lte, false, "1" },
        { "like.*x*", FilterOp::Like, false, "*x*" },
        { "ilike.A*", FilterOp::Ilike, false, "A*" },
        { "is.null", FilterOp::Is, false, "null" },
        { "not.eq.3", FilterOp::Eq, true, "3" },
        { "eq.a.b.c", FilterOp::Eq, false, "a.b.c" },
        { "eq.", FilterOp::Eq, false, "" },
    };
    for (const auto& c : cases) {
        const FilterNode node = parseFilter("col", c.expression);
        EXPECT_EQ(node.condition.op, c.op) << c.expression;
        EXPECT_EQ(node.condition.negated, c.negated) << c.expression;
        EXPECT_EQ(node.condition.value, c.value) << c.expression;
    }
}

TEST(QueryParser, InListsKeepQuotedCommas)
{
    const FilterNode node = parseFilter("id", R"(in.(a,"b,c",  d ,"e\"f"))");
    // Commas inside double quotes do not split, a backslash keeps a quote inside them, and blanks
    // around the bare d are dropped, so four items come out.
    EXPECT_EQ(node.condition.items, (std::vector<std::string> { "a", "b,c", "d", "e\"f" }));
    // Empty parentheses mean no items, not one empty item.
    EXPECT_TRUE(parseFilter("id", "in.()").condition.items.empty());
}

TEST(QueryParser, LogicTreesNest)
{
    // Commas inside inner parentheses must not separate children. Cutting at every comma would
    // give five pieces here; with and(...) and (2,3) kept whole there are three.
    const FilterNode tree = parseLogicTree(
        "or", "(deleted_at.is.null,deleted_at.gt.2026-01-01T00:00:00Z,and(a.eq.1,b.not.in.(2,3)))");
    ASSERT_EQ(tree.kind, FilterNode::Kind::Or);
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[1].condition.value, "2026-01-01T00:00:00Z");
    const FilterNode& inner = tree.children[2];
    ASSERT_EQ(inner.kind, FilterNode::Kind::And);
    EXPECT_TRUE(inner.children[1].condition.negated);
    EXPECT_EQ(inner.children[1].condition.items.size(), 2u);
    EXPECT_TRUE(parseLogicTree("not.and", "(a.eq.1)").negated);
}

TEST(QueryParser, SelectOrderAndPaging)
{
    const ParsedQuery q = parseQuery("select=id,%20version,when:updated_at&order=updated_at.desc."
                                     "nullslast,id&limit=50&offset=100"
                                     "&on_conflict=user_id,device_id&apikey=ignored");
    ASSERT_EQ(q.select.size(), 3u);
    EXPECT_EQ(q.select[1].column, "version");
    EXPECT_EQ(q.select[2].alias, "when");
    EXPECT_EQ(q.select[2].column, "updated_at");
    ASSERT_EQ(q.order.size(), 2u);
    EXPECT_TRUE(q.order[0].descending);
    // The optional holds false for an explicit nullslast, which differs from an empty optional.
    EXPECT_EQ(q.order[0].nullsFirst, std::optional<bool>(false));
    EXPECT_FALSE(q.order[1].descending);
    EXPECT_EQ(q.limit, 50);
    EXPECT_EQ(q.offset, 100);
    EXPECT_EQ(q.onConflict, (std::vector<std::string> { "user_id", "device_id" }));
    // The apikey parameter must not be taken for a filter on a column of that name.
    EXPECT_TRUE(q.filters.empty());
    EXPECT_TRUE(parseQuery("select=*").select.empty());
}

TEST(QueryParser, RefusesWhatItCannotReadSafely)
{
    // Percent-encoding does not get punctuation into a name: na%22me decodes to a name with a
    // quote in it and throws. Paging takes plain digits, so 1e3 fails as -1 does, and a list or
    // group needs both of its parentheses.
    const char* const bad[] = {
        "select=id;drop table strategies",
        "select=id)--",
        "select=a::text",
        "select=owner(*",
        "select=owner(*)x",
        "select=a!(*)",
        "select=a:(*)",
        "select=a(b(c(d(e(f(g(h(i(j(*))))))))))",
        "tags=cs",
        "order=id;delete",
        "order=id.sideways",
        "limit=-1",
        "limit=1e3",
        "offset=abc",
        "id=zz.1",
        "id=eq",
        "id=is.1);drop",
        "id=in.(1,2",
        "or=(id.eq.1",
        "or=id.eq.1",
        "or=(id)",
        "na%22me=eq.1",
        "or=(a.eq.1,b';--.eq.2)",
        "columns=a,b c",
        "on_conflict=id)",
        "id=in.1,2",
    };
    for (const char* query : bad) {
        EXPECT_THROW(parseQuery(query), QueryError) << query;
    }
}

TEST(QueryParser, EmbeddedResourcesAndArrayFilters)
{
    // An embed reads as alias:table!hint(columns), with alias and hint optional. The three tags
    // parameters stay three separate filters.
    const ParsedQuery q = parseQuery(
        "select=id,play:strategies(deleted_at),team_members!team_id(user_id,profile:users(*))"
        "&tags=cs.%7Ba,b%7D&tags=cd.%7Ba%7D&tags=not.ov.%7Bc%7D");
    ASSERT_EQ(q.select.size(), 3u);
    EXPECT_FALSE(q.select[0].embedded);
    EXPECT_TRUE(q.select[1].embedded);
    EXPECT_EQ(q.select[1].alias, "play");
    EXPECT_EQ(q.select[1].column, "strategies");
    ASSERT_EQ(q.select[1].items.size(), 1u);
    EXPECT_EQ(q.select[1].items[0].column, "deleted_at");
    EXPECT_EQ(q.select[2].hint, "team_id");
    ASSERT_EQ(q.select[2].items.size(), 2u);
    EXPECT_TRUE(q.select[2].items[1].embedded);
    // The star inside an embed may show as no items or as one item without a column. The empty()
    // test must come first, since it guards the access to element 0.
    EXPECT_TRUE(q.select[2].items[1].items.empty() || q.select[2].items[1].items[0].column.empty());
    ASSERT_EQ(q.filters.size(), 3u);
    EXPECT_EQ(q.filters[0].condition.op, FilterOp::Contains);
    EXPECT_EQ(q.filters[0].condition.value, "{a,b}");
    EXPECT_EQ(q.filters[1].condition.op, FilterOp::ContainedIn);
    EXPECT_EQ(q.filters[2].condition.op, FilterOp::Overlaps);
    EXPECT_TRUE(q.filters[2].condition.negated);
}

TEST(QueryParser, ValuesMayCarryAnything)
{
    // Quotes, semicolons and comments in values are data: they only ever become parameters.
    const ParsedQuery q = parseQuery("id=eq.x'%3B%20DROP%20TABLE%20strategies%3B--&b=like.%25%27");
    ASSERT_EQ(q.filters.size(), 2u);
    EXPECT_EQ(q.filters[0].condition.value, "x'; DROP TABLE strategies;--");
    EXPECT_EQ(q.filters[1].condition.value, "%'");
}

} // namespace
} // namespace velmora::standin
