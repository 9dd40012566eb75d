/*
 * Builds the text of a support e-mail and the mailto link that carries it. Diagnostics are
 * rendered to plain lines, the body puts the hint above them, and only the link step
 * percent-encodes, so subject and body are passed in unencoded.
 */
#include "core/support/support_mailto.h"

#include <QStringList>
#include <QSysInfo>

namespace velmora {

namespace {

QString encodeComponent(const QString& text)
{
    static const QByteArray kept = QByteArrayLiteral("-_.!~*'()");
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || kept.contains(char(c))) {
            out.append(QLatin1Char(char(c)));
        } else {
            // Each byte gets its own escape, so one character can give several: "é" is C3 A9 in
            // UTF-8 and becomes %C3%A9. The first percent sign is literal and %1 takes the number;
            // the zero padding makes a line break %0A, not %A.
            out.append(QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper());
        }
    }
    return out;
}

} // namespace

QString SupportDiagnostics::render() const
{
    QStringList lines;
    lines << QStringLiteral("App: ") + appVersion;
    lines << QStringLiteral("Platform: ") + platform
            + (osVersion ? QStringLiteral(" (") + *osVersion + QLatin1Char(')') : QString());
    // Without a role the whole line is left out, while a missing system version drops only its
    // parentheses.
    if (role)
        lines << QStringLiteral("Role: ") + *role;
    lines << QStringLiteral("Locale: ") + locale;
    lines << QStringLiteral("Sync: ")
            + (signedIn ? QStringLiteral("signed in") : QStringLiteral("signed out"));
    return lines.join(QLatin1Char('\n'));
}

QString supportPlatformName()
{
    return QStringLiteral("linux");
}

QString supportOsVersion()
{
    return QSysInfo::prettyProductName();
}

QString buildSupportBody(const QString& hint, const SupportDiagnostics& diagnostics)
{
    return QStringLiteral("\n\n\n") + hint + QLatin1Char('\n') + diagnostics.render();
}

QString buildSupportMailto(const QString& address, const QString& subject, const QString& body)
{
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
        + encodeComponent(subject) + QStringLiteral("&body=") + encodeComponent(body);
}

} // namespace velmora
