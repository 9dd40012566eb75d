/*
 * Checks handles against the local format and the reserved names, and derives a suggestion from a
 * display name. The suggestion's steps depend on their order: other characters become underscores,
 * the ends are trimmed, a leading letter is ensured, and only then is the length brought to
 * between 3 and 30. A suggestion can still be a reserved name, which isReserved tells.
 */
#include "core/utils/handle_utils.h"

#include "core/text.h"

#include <QStringList>

namespace velmora::HandleUtils {

namespace {

bool isLetter(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString trimUnderscores(QString text, bool start)
{
    while (start && text.startsWith(QLatin1Char('_')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('_')))
        text.chop(1);
    return text;
}

QString padded(QString text)
{
    while (text.size() < 3)
        text.append(QLatin1Char('_'));
    return text;
}

} // namespace

bool isValidFormat(const QString& handle)
{
    // The size test comes first because front() needs a text that is not empty.
    if (handle.size() < 3 || handle.size() > 30 || !isLetter(handle.front()))
        return false;
    for (const QChar c : handle) {
        if (!isLetter(c) && !isDigit(c) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool isReserved(const QString& handle)
{
    static const QStringList reserved
        = { QStringLiteral("admin"), QStringLiteral("velmora"), QStringLiteral("support"),
              QStringLiteral("help"), QStringLiteral("moderator"), QStringLiteral("mod"),
              QStringLiteral("system"), QStringLiteral("official"), QStringLiteral("staff"),
              QStringLiteral("rugby"), QStringLiteral("coach"), QStringLiteral("player"),
              QStringLiteral("team"), QStringLiteral("null"), QStringLiteral("undefined") };
    return reserved.contains(handle.toLower());
}

QString formatForDisplay(const QString& handle)
{
    return QLatin1Char('@') + handle;
}

QString suggestFromDisplayName(const QString& displayName)
{
    const QString name = trimText(displayName).toLower();
    if (name.isEmpty())
        return QString();
    QString out;
    for (const QChar c : name) {
        const QChar kept = isLetter(c) || isDigit(c) ? c : QLatin1Char('_');
        // Runs of replaced characters collapse to one underscore: "Éva  Nagy" gives "_va_nagy"
        // here and "va_nagy" after the trim.
        if (kept == QLatin1Char('_') && out.endsWith(QLatin1Char('_')))
            continue;
        out.append(kept);
    }
    out = trimUnderscores(out, true);
    // A leading digit gets a prefix: "7 Oaks" has become "7_oaks" and ends as "c_7_oaks".
    if (!out.isEmpty() && !isLetter(out.front()))
        out.prepend(QStringLiteral("c_"));
    out = padded(out);
    if (out.size() <= 30)
        return out;
    // The cut can leave an underscore at the end. Since runs are already single, the trim drops at
    // most one and at least 29 characters remain.
    return padded(trimUnderscores(out.left(30), false));
}

} // namespace velmora::HandleUtils
