/*
 * Strategy and template groups share one byte layout: both public encode methods run the encode
 * template and both decode methods run decode, differing only in group type and in the wording of
 * errors. The layout has no field tags, so decode must read in exactly the order encode writes.
 * Id, parent and times are not in the payload and are put into the group from the arguments.
 * Failures derived from std::exception on either path are wrapped in the matching exception type,
 * with the inner text kept.
 */
#include "data/services/sharing/group_binary_encoder.h"

#include "data/services/sharing/internal/byte_io.h"

#include "data/models/strategy_group.h"

#include "core/platform_errors.h"

namespace velmora {

using sharing::ByteReader;
using sharing::ByteWriter;

namespace {

// Written as the first byte and used as the highest version decode accepts. A layout change needs
// a new number here and a version test in decode, as the role byte has.
constexpr int kFormatVersion = 2;

// The project's own exceptions give their full text with toString(); others only have what(), read
// here as UTF-8.
QString codingErrorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const GroupCodingException*>(&error))
        return own->toString();
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error))
        return platform->toString();
    return QString::fromUtf8(error.what());
}

template<typename Group> QByteArray encode(const Group& group, const QString& kind)
{
    try {
        ByteWriter out;
        out.writeByte(kFormatVersion);
        out.writeString(group.name());
        out.writeString(group.description());
        // The colour is optional, so this byte tells the reader whether four colour bytes follow.
        out.writeByte(group.color() ? 1 : 0);
        if (group.color())
            out.writeUint32(*group.color());
        out.writeVarint(group.childGroupIds().size());
        for (const QString& child : group.childGroupIds())
            out.writeString(child);
        out.writeVarint(group.sortOrder());
        out.writeFlag(group.isExpanded());
        // One bit of role: any role other than "player" is written as 0 and reads back as "coach".
        out.writeFlag(group.userRole() == QLatin1String("player"));
        return out.toByteArray();
    } catch (const std::exception& error) {
        throw GroupEncodingException(QStringLiteral("Failed to encode ") + kind
            + QStringLiteral(": ") + codingErrorText(error));
    }
}

template<typename Group>
Group decode(QByteArrayView bytes, const QString& kind, const QString& id,
    const std::optional<QString>& parentGroupId, const DateTime& createdAt,
    const std::optional<DateTime>& modifiedAt)
{
    try {
        ByteReader in(bytes);
        const int version = in.readByte();
        // Thrown inside the try, so it is wrapped as well. For version 3 the caller sees "Failed
        // to decode strategy group: GroupDecodingException: Unsupported strategy group format
        // version: 3 (expected 1-2)".
        if (version < 1 || version > kFormatVersion)
            throw GroupDecodingException(QStringLiteral("Unsupported ") + kind
                + QStringLiteral(" format version: ") + QString::number(version)
                + QStringLiteral(" (expected 1-2)"));
        typename Group::Fields fields;
        fields.id = id;
        fields.name = in.readString();
        fields.description = in.readString();
        if (in.readByte() == 1)
            fields.color = in.readUint32();
        // Each child id takes at least its length byte, so a count larger than the bytes left
        // fails before the loop starts.
        const int64_t count = in.readCount(1);
        for (int64_t i = 0; i < count; ++i)
            fields.childGroupIds.push_back(in.readString());
        // Clearing the top bit keeps the sort order from turning negative when the 64-bit value is
        // cast to a signed one.
        fields.sortOrder = static_cast<int64_t>(in.readVarint() & 0x7FFFFFFFFFFFFFFFULL);
        fields.isExpanded = in.readByte() == 1;
        // The order of the tests matters: version 1 has no role byte, and a version 2 payload that
        // ends here reads as "coach" instead of failing.
        const bool player = version >= 2 && !in.atEnd() && in.readByte() == 1;
        fields.userRole = player ? QStringLiteral("player") : QStringLiteral("coach");
        fields.parentGroupId = parentGroupId;
        fields.createdAt = createdAt;
        fields.modifiedAt = modifiedAt;
        // This is the group's own version, not the format version; the payload does not carry it,
        // so a decoded group starts at 1.
        fields.version = 1;
        return Group(std::move(fields));
    } catch (const std::exception& error) {
        throw GroupDecodingException(QStringLiteral("Failed to decode ") + kind
            + QStringLiteral(": ") + codingErrorText(error));
    }
}

} // namespace

// m_what comes from toString(), which reads the type name and message, so those two members must
// stay declared before it. The type name is kept as a pointer; the subclasses pass string
// literals, which live long enough.
GroupCodingException::GroupCodingException(const char* typeName, QString message)
    : m_typeName(typeName)
    , m_message(std::move(message))
    , m_what(toString().toStdString())
{
}

QString GroupCodingException::toString() const
{
    return QLatin1String(m_typeName) + QStringLiteral(": ") + m_message;
}

GroupEncodingException::GroupEncodingException(QString message)
    : GroupCodingException("GroupEncodingException", std::move(message))
{
}

GroupDecodingException::GroupDecodingException(QString message)
    : GroupCodingException("GroupDecodingException", std::move(message))
{
}

QByteArray GroupBinaryEncoder::encodeStrategyGroup(const StrategyGroup& group) const
{
    return encode(group, QStringLiteral("strategy group"));
}

QByteArray GroupBinaryEncoder::encodeTemplateGroup(const TemplateGroup& group) const
{
    return encode(group, QStringLiteral("template group"));
}

StrategyGroup GroupBinaryEncoder::decodeStrategyGroup(QByteArrayView bytes, const QString& id,
    const std::optional<QString>& parentGroupId, const DateTime& createdAt,
    const std::optional<DateTime>& modifiedAt) const
{
    return decode<StrategyGroup>(
        bytes, QStringLiteral("strategy group"), id, parentGroupId, createdAt, modifiedAt);
}

TemplateGroup GroupBinaryEncoder::decodeTemplateGroup(QByteArrayView bytes, const QString& id,
    const std::optional<QString>& parentGroupId, const DateTime& createdAt,
    const std::optional<DateTime>& modifiedAt) const
{
    return decode<TemplateGroup>(
        bytes, QStringLiteral("template group"), id, parentGroupId, createdAt, modifiedAt);
}

} // namespace velmora
