#pragma once

#include <QString>
#include <QStringView>

namespace velmora {

// The one place where identifiers of library records are made, checked, repaired and
// converted. Random parts come from the process-wide CSPRNG; every operation is thread-safe.
class IdUtils {
public:
    // Lower-case random version-4 UUID, 8-4-4-4-12.
    static QString generateUuidV4();
    static QString generateStrategyId(); // "strategy_" + UUID
    static QString generateTemplateId(); // "template_" + UUID
    static QString generateStrategyGroupId(); // "strategygroup_" + UUID
    static QString generateTemplateGroupId(); // "templategroup_" + UUID
    static QString generateReceivedShareId(); // "receivedshare_" + UUID
    static QString generateQuickReactionId(); // "qr_" + UUID
    // 8 characters from A-Z, a-z and 0-9.
    static QString generateShortId();
    // kindWord + "_" + generateShortId().
    static QString generateObjectId(QStringView kindWord);

    // The prefix followed by a UUID-shaped text, ignoring letter case (version and variant
    // digits are not checked).
    static bool isValidStrategyId(QStringView id);
    static bool isValidTemplateId(QStringView id);
    static bool isValidStrategyGroupId(QStringView id);
    static bool isValidTemplateGroupId(QStringView id);

    // A valid id: the id itself when valid; a bare dashed UUID-shaped text gets the prefix;
    // anything else (legacy millisecond ids included) a fresh UUID.
    static QString migrateStrategyId(const QString& id);
    // The id when valid, else a fresh id of the kind.
    static QString migrateTemplateId(const QString& id);
    static QString migrateStrategyGroupId(const QString& id);
    static QString migrateTemplateGroupId(const QString& id);

    // 32 hexadecimal digits become the lower-case dashed form; any other text is returned as
    // it is.
    static QString canonicalUuid(const QString& text);

    static QString addOwnedSharePrefix(const QString& id);
    static QString stripOwnedSharePrefix(const QString& id);
    static QString addReceivedSharePrefix(const QString& id);
    static QString stripReceivedSharePrefix(const QString& id);
};

} // namespace velmora
