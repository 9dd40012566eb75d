#pragma once

#include "core/date_time.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace velmora {

class StrategyGroup;
class TemplateGroup;

// A folder payload that could not be written or read. Text form "<Type>: <message>".
class GroupCodingException : public std::exception {
public:
    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& message() const { return m_message; }
    QString toString() const;

protected:
    GroupCodingException(const char* typeName, QString message);

private:
    const char* m_typeName;
    QString m_message;
    std::string m_what;
};

class GroupEncodingException : public GroupCodingException {
public:
    explicit GroupEncodingException(QString message);
};

class GroupDecodingException : public GroupCodingException {
public:
    explicit GroupDecodingException(QString message);
};

// The folder payload of library folders (version 2: name, description, colour, child folders,
// sort order, expanded state, role). The folder's id, parent and times travel beside it. No
// state: one instance serves any number of concurrent calls.
class GroupBinaryEncoder {
public:
    QByteArray encodeStrategyGroup(const StrategyGroup& group) const;
    QByteArray encodeTemplateGroup(const TemplateGroup& group) const;
    // Versions 1 and 2. Any failure is a GroupDecodingException "Failed to decode strategy
    // group: " (or "template group: ") followed by the inner error's text.
    StrategyGroup decodeStrategyGroup(QByteArrayView bytes, const QString& id,
        const std::optional<QString>& parentGroupId, const DateTime& createdAt,
        const std::optional<DateTime>& modifiedAt) const;
    TemplateGroup decodeTemplateGroup(QByteArrayView bytes, const QString& id,
        const std::optional<QString>& parentGroupId, const DateTime& createdAt,
        const std::optional<DateTime>& modifiedAt) const;
};

} // namespace velmora
