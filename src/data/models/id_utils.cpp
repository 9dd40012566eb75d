#include "data/models/id_utils.h"

#include "core/ids.h"
#include "core/text.h"

namespace velmora {

namespace {

constexpr QStringView kStrategyPrefix = u"strategy_";
constexpr QStringView kTemplatePrefix = u"template_";
constexpr QStringView kStrategyGroupPrefix = u"strategygroup_";
constexpr QStringView kTemplateGroupPrefix = u"templategroup_";
constexpr QStringView kReceivedSharePrefix = u"receivedshare_";
constexpr QStringView kOwnedSharePrefix = u"ownedshare_";
constexpr QStringView kQuickReactionPrefix = u"qr_";

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// 8-4-4-4-12 hexadecimal digits of either case.
bool isUuidShaped(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-' : !isHexDigit(c))
            return false;
    }
    return true;
}

bool isPrefixedUuid(QStringView id, QStringView prefix)
{
    return id.size() == prefix.size() + 36 && asciiEqualsIgnoreCase(id.first(prefix.size()), prefix)
        && isUuidShaped(id.sliced(prefix.size()));
}

qsizetype leadingDigits(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && isDecimalDigit(text[n].unicode()))
        ++n;
    return n;
}

QString withPrefix(QStringView prefix, const QString& rest)
{
    return prefix.toString() + rest;
}

QString addPrefix(const QString& id, QStringView prefix)
{
    return id.startsWith(prefix) ? id : withPrefix(prefix, id);
}

QString stripPrefix(const QString& id, QStringView prefix)
{
    return id.startsWith(prefix) ? id.sliced(prefix.size()) : id;
}

} // namespace

QString IdUtils::generateUuidV4()
{
    return randomUuidV4();
}

QString IdUtils::generateStrategyId()
{
    return withPrefix(kStrategyPrefix, generateUuidV4());
}

QString IdUtils::generateTemplateId()
{
    return withPrefix(kTemplatePrefix, generateUuidV4());
}

QString IdUtils::generateStrategyGroupId()
{
    return withPrefix(kStrategyGroupPrefix, generateUuidV4());
}

QString IdUtils::generateTemplateGroupId()
{
    return withPrefix(kTemplateGroupPrefix, generateUuidV4());
}

QString IdUtils::generateReceivedShareId()
{
    return withPrefix(kReceivedSharePrefix, generateUuidV4());
}

QString IdUtils::generateQuickReactionId()
{
    return withPrefix(kQuickReactionPrefix, generateUuidV4());
}

QString IdUtils::generateShortId()
{
    return randomAlphanumericId(8);
}

QString IdUtils::generateObjectId(QStringView kindWord)
{
    return kindWord.toString() + u'_' + generateShortId();
}

bool IdUtils::isValidStrategyId(QStringView id)
{
    return isPrefixedUuid(id, kStrategyPrefix);
}

bool IdUtils::isValidTemplateId(QStringView id)
{
    return isPrefixedUuid(id, kTemplatePrefix);
}

bool IdUtils::isValidStrategyGroupId(QStringView id)
{
    return isPrefixedUuid(id, kStrategyGroupPrefix);
}

bool IdUtils::isValidTemplateGroupId(QStringView id)
{
    return isPrefixedUuid(id, kTemplateGroupPrefix);
}

QString IdUtils::migrateStrategyId(const QString& id)
{
    if (isValidStrategyId(id))
        return id;
    // Ids of older libraries were the creation time in epoch milliseconds.
    if (id.startsWith(kStrategyPrefix)
        && leadingDigits(QStringView(id).sliced(kStrategyPrefix.size())) >= 13)
        return generateStrategyId();
    if (id.size() >= 13 && leadingDigits(id) == id.size())
        return generateStrategyId();
    if (id.size() == 36) {
        bool uuidCharacters = true;
        for (QChar c : id)
            uuidCharacters = uuidCharacters && (isHexDigit(c.unicode()) || c == u'-');
        if (uuidCharacters)
            return withPrefix(kStrategyPrefix, id);
    }
    return generateStrategyId();
}

QString IdUtils::migrateTemplateId(const QString& id)
{
    return isValidTemplateId(id) ? id : generateTemplateId();
}

QString IdUtils::migrateStrategyGroupId(const QString& id)
{
    return isValidStrategyGroupId(id) ? id : generateStrategyGroupId();
}

QString IdUtils::migrateTemplateGroupId(const QString& id)
{
    return isValidTemplateGroupId(id) ? id : generateTemplateGroupId();
}

QString IdUtils::canonicalUuid(const QString& text)
{
    if (text.size() != 32)
        return text;
    for (QChar c : text)
        if (!isHexDigit(c.unicode()))
            return text;
    const QString lower = asciiToLower(text);
    return lower.first(8) + u'-' + lower.sliced(8, 4) + u'-' + lower.sliced(12, 4) + u'-'
        + lower.sliced(16, 4) + u'-' + lower.sliced(20);
}

QString IdUtils::addOwnedSharePrefix(const QString& id)
{
    return addPrefix(id, kOwnedSharePrefix);
}

QString IdUtils::stripOwnedSharePrefix(const QString& id)
{
    return stripPrefix(id, kOwnedSharePrefix);
}

QString IdUtils::addReceivedSharePrefix(const QString& id)
{
    return addPrefix(id, kReceivedSharePrefix);
}

QString IdUtils::stripReceivedSharePrefix(const QString& id)
{
    return stripPrefix(id, kReceivedSharePrefix);
}

} // namespace velmora
