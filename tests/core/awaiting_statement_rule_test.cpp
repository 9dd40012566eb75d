// GCC 12 ends an aggregate temporary of a full-expression that awaits twice, at every
// optimisation level: a braced initialiser there releases twice what the aggregate holds
// (QPointer guards, strings), which corrupts the heap later. This test keeps such
// initialisers out of every source: a statement that awaits names its values first.
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// The text with comments, string and character literals blanked (line breaks kept), so that
// braces and parentheses inside them do not count.
QString codeOnly(const QString& text)
{
    QString out = text;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto blank = [&out](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            qsizetype end = text.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'R' && next == u'"' && (i == 0 || !text[i - 1].isLetterOrNumber())) {
            const qsizetype open = text.indexOf(u'(', i + 2);
            const QString delimiter = text.mid(i + 2, open - i - 2);
            qsizetype end = text.indexOf(u')' + delimiter + u'"', open);
            end = end < 0 ? n : end + delimiter.size() + 2;
            blank(i, end);
            i = end;
        } else if (c == u'"' || c == u'\'') {
            qsizetype k = i + 1;
            while (k < n && text[k] != c && text[k] != u'\n')
                k += text[k] == u'\\' ? 2 : 1;
            blank(i, std::min(n, k + 1));
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool isOpen(QChar c)
{
    return c == u'(' || c == u'[' || c == u'{';
}
bool isClose(QChar c)
{
    return c == u')' || c == u']' || c == u'}';
}

// The opening bracket matching the closing one at `close`, or -1.
qsizetype opening(const QString& code, qsizetype close)
{
    int depth = 0;
    for (qsizetype k = close; k >= 0; --k) {
        if (isClose(code[k]))
            ++depth;
        else if (isOpen(code[k]) && --depth == 0)
            return k;
    }
    return -1;
}

// Whether the parenthesis at `open` starts the header of a control statement.
bool opensControlHeader(const QString& code, qsizetype open)
{
    static const QRegularExpression keyword(
        QStringLiteral(R"((?:^|[^\w])(if|while|for|switch|catch)\s*(constexpr\s*)?$)"));
    return keyword
        .match(
            code.mid(std::max<qsizetype>(0, open - 24), open - std::max<qsizetype>(0, open - 24)))
        .hasMatch();
}

// Where the full-expression around position `at` starts and ends: back to the statement's
// start, a control statement's header or an unmatched opening bracket (a condition), on to
// its semicolon or an unmatched closing bracket.
std::pair<qsizetype, qsizetype> fullExpression(const QString& code, qsizetype at)
{
    qsizetype start = at;
    for (int depth = 0; start > 0; --start) {
        const QChar c = code[start - 1];
        if (depth == 0 && (c == u';' || c == u'}' || c == u'{'))
            break;
        if (depth == 0 && c == u')') {
            const qsizetype open = opening(code, start - 1);
            if (open < 0 || opensControlHeader(code, open))
                break;
        }
        if (isClose(c)) {
            ++depth;
        } else if (isOpen(c)) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    qsizetype end = at;
    for (int depth = 0; end < code.size(); ++end) {
        const QChar c = code[end];
        if (isOpen(c)) {
            ++depth;
        } else if (isClose(c)) {
            if (depth == 0)
                break;
            --depth;
        } else if (c == u';' && depth == 0) {
            break;
        }
    }
    return { start, end };
}

// The end of the balanced group opening at `open`.
qsizetype closing(const QString& code, qsizetype open)
{
    int depth = 0;
    for (qsizetype k = open; k < code.size(); ++k) {
        if (isOpen(code[k]))
            ++depth;
        else if (isClose(code[k]) && --depth == 0)
            return k;
    }
    return code.size();
}

// A lambda's body: the brace follows a capture list, a parameter list, "mutable", "noexcept"
// or a trailing return type that follow one.
bool opensLambdaBody(const QString& code, qsizetype brace, qsizetype from)
{
    static const QRegularExpression lambdaHead(QStringLiteral(
        R"(\]\s*(\([^{};]*\))?\s*(mutable\s*)?(noexcept\s*)?(->\s*[\w:<>,\s*&]+)?\s*$)"));
    const QString before = code.mid(from, brace - from);
    return lambdaHead.match(before).hasMatch();
}

struct Finding {
    QString where;
    QString text;
};

std::vector<Finding> bracedInitialisersInAwaitingStatements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { { path, QStringLiteral("cannot be read") } };
    const QString code = codeOnly(QString::fromUtf8(file.readAll()));
    static const QRegularExpression awaitWord(QStringLiteral(R"(\bco_await\b)"));
    std::vector<Finding> found;
    for (auto it = awaitWord.globalMatch(code); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        if (code.left(at).trimmed().endsWith(QStringLiteral("operator")))
            continue; // the declaration of an awaitable's operator, not an await
        const auto [start, end] = fullExpression(code, at);
        for (qsizetype k = start; k < end; ++k) {
            if (code[k] != u'{')
                continue;
            if (opensLambdaBody(code, k, start)) {
                k = closing(code, k);
                continue;
            }
            const int line = int(code.left(k).count(u'\n')) + 1;
            found.push_back({ path + u':' + QString::number(line),
                code.mid(start, end - start).simplified().left(160) });
            break;
        }
    }
    return found;
}

std::vector<Finding> scan(const QString& text)
{
    const QString path = QDir::tempPath() + QStringLiteral("/velmora_awaiting_rule_probe.cpp");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    auto found = bracedInitialisersInAwaitingStatements(path);
    QFile::remove(path);
    return found;
}

} // namespace

TEST(AwaitingStatementRule, FindsBracedInitialisersAndPassesEverythingElse)
{
    struct Case {
        const char* code;
        bool flagged;
    };
    const Case cases[] = {
        { "co_await move(Scope { a, b }, id);", true },
        { "x = co_await f(firstOf(Scope { a }), gate);", true },
        { "co_await repo.update(p.copyWith({ .version = 2 }), true);", true },
        { "co_await f(g({}), 1);", true },
        { "if (const auto r = co_await get(Key { id })) {\n use(r);\n}", true },
        { "const Scope s { a, b };\nco_await move(std::move(s), id);", false },
        { "if (auto r = co_await get(id)) {\n items.push_back({ r->id(), 1 });\n}", false },
        { "for (const auto& p : co_await list()) {\n v.push_back({ p });\n}", false },
        { "co_await withTimeout(t, 2s, [] { return make(Error{}); });", false },
        { "co_await run([this, id]() -> Task<void> { co_return; });", false },
        { "co_await delay(Milliseconds(300)); // { not code }", false },
        { "co_await send(QStringLiteral(\"{\\\"a\\\": 1}\"));", false },
        { "/* co_await f({}); */ int x = 1;", false },
        { "if (auto s = std::exchange(hook, {}))\n co_await s();", false },
        { "try {\n run({ 1 });\n} catch (...) {\n co_await clear();\n}", false },
        { "x = compute(Key { 1 }) + co_await f();", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(!scan(QString::fromUtf8(c.code)).empty(), c.flagged) << c.code;
}

TEST(AwaitingStatementRule, NoSourceAwaitsInAStatementWithABracedInitialiser)
{
    QStringList findings;
    for (const QString& folder : { QStringLiteral("src"), QStringLiteral("tests"),
             QStringLiteral("tools"), QStringLiteral("bench") }) {
        QDirIterator it(velmora::test::sourcePath(folder),
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            for (const Finding& f : bracedInitialisersInAwaitingStatements(path))
                findings << f.where + QStringLiteral(": ") + f.text;
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << "name the value before the statement that awaits:\n"
                                    << findings.join(u'\n').toStdString();
}
