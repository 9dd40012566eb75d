#include "data/repositories/remote/remote_row_parsing.h"

#include "core/errors/network_exceptions.h"
#include "core/platform_errors.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/supabase_client.h"

#include <QByteArray>

namespace velmora {

RemoteBackend RemoteBackend::of(SupabaseClientService& service)
{
    return { &service.client(), [&service] { return service.isOnline(); }, &service.httpClient() };
}

std::optional<QString> RemoteBackend::currentUserId() const
{
    const auto& session = client->auth().currentSession();
    if (!session)
        return std::nullopt;
    const QString id = session->userId();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

void RemoteBackend::ensureOnline() const
{
    if (isOnline && isOnline())
        return;
    throw SyncException(QStringLiteral("Device is offline"),
        { .code = QStringLiteral("OFFLINE"), .direction = QStringLiteral("unknown") });
}

namespace remote_row_parsing {

namespace {

const Json& column(const Json& row, const char* name)
{
    static const Json null;
    if (!row.is_object())
        return null;
    const auto it = row.find(name);
    return it == row.end() ? null : *it;
}

[[noreturn]] void missing(const char* name)
{
    throw FormatError(QStringLiteral("Missing column %1").arg(QLatin1String(name)));
}

QString typeName(const Json& value)
{
    return QString::fromLatin1(value.type_name());
}

} // namespace

std::optional<DateTime> parseTimestampColumn(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw FormatError(QStringLiteral("Expected a timestamp text, got ") + typeName(value));
    return DateTime::parse(QString::fromStdString(value.get<std::string>()));
}

DateTime requiredTimestamp(const Json& row, const char* name)
{
    const auto time = parseTimestampColumn(column(row, name));
    if (!time)
        missing(name);
    return *time;
}

QString requiredText(const Json& row, const char* name)
{
    const Json& v = column(row, name);
    if (v.is_null())
        missing(name);
    if (!v.is_string())
        throw FormatError(QStringLiteral("Column %1 is not text").arg(QLatin1String(name)));
    return QString::fromStdString(v.get<std::string>());
}

int64_t requiredInteger(const Json& row, const char* name)
{
    const Json& v = column(row, name);
    if (v.is_null())
        missing(name);
    if (!v.is_number())
        throw FormatError(QStringLiteral("Column %1 is not a number").arg(QLatin1String(name)));
    return readInt(v, name);
}

QString textOr(const Json& row, const char* name, const QString& fallback)
{
    const Json& v = column(row, name);
    if (v.is_null())
        return fallback;
    const QString text = requiredText(row, name);
    return text.isEmpty() ? fallback : text;
}

int64_t integerOr(const Json& row, const char* name, int64_t fallback)
{
    return column(row, name).is_null() ? fallback : requiredInteger(row, name);
}

std::optional<QString> optionalText(const Json& row, const char* name)
{
    if (column(row, name).is_null())
        return std::nullopt;
    return requiredText(row, name);
}

QString bytesToBase64(const Json& value)
{
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (!text.startsWith(QLatin1String("\\x")))
            return text;
        const QString digits = text.mid(2);
        if (digits.size() % 2 != 0)
            throw FormatError(QStringLiteral("Odd number of hex digits in a byte column"));
        QString out;
        out.reserve(digits.size() / 2);
        // Two hex digits a byte, nothing else: a number parser would also take a sign or a
        // blank ("+f", " f") and give a wrong byte instead of failing.
        const auto hexValue = [](QChar c) {
            const char16_t u = c.unicode();
            return u >= u'0' && u <= u'9' ? u - u'0'
                : u >= u'a' && u <= u'f'  ? u - u'a' + 10
                : u >= u'A' && u <= u'F'  ? u - u'A' + 10
                                          : -1;
        };
        for (qsizetype i = 0; i < digits.size(); i += 2) {
            const int high = hexValue(digits[i]);
            const int low = hexValue(digits[i + 1]);
            if (high < 0 || low < 0)
                throw FormatError(QStringLiteral("Invalid hex digits in a byte column"));
            out.append(QChar(high * 16 + low));
        }
        return out;
    }
    if (value.is_array()) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(value.size()));
        for (const Json& b : value) {
            if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
                throw ArgumentError(QStringLiteral("Unexpected bytes type: ") + typeName(b));
            bytes.append(static_cast<char>(b.get<int64_t>()));
        }
        return QString::fromLatin1(bytes.toBase64());
    }
    throw ArgumentError(QStringLiteral("Unexpected bytes type: ") + typeName(value));
}

QString stripIdPrefix(const QString& id)
{
    if (id.startsWith(QLatin1String("strategy_")) || id.startsWith(QLatin1String("template_")))
        return id.mid(9);
    return id;
}

QString stripPrefix(const QString& id, const char* prefix)
{
    const QLatin1String p(prefix);
    return id.startsWith(p) ? id.mid(p.size()) : id;
}

} // namespace remote_row_parsing

} // namespace velmora
