// Outside input into what the settings pages read: a notification preferences row, a blocked
// account row of "list_my_blocks", the help centre's topic, and the arguments of the settings,
// notification, blocked accounts, help centre and community profile routes. None may crash; a
// row that reads also writes and reads back to the same flags.
#include "core/json.h"
#include "data/models/community/community_moderation_models.h"
#include "data/models/notification_preferences.h"
#include "presentation/routing/route_location.h"
#include "presentation/routing/route_table.h"
#include "presentation/widgets/common/help_button.h"

#include <QStringDecoder>

#include <cstdlib>
#include <string>

using namespace velmora;

namespace {

void readPreferences(const Json& row)
{
    try {
        const NotificationPreferences read = NotificationPreferences::fromSupabase(row);
        const Json written = read.toRow(QStringLiteral("t"), QStringLiteral("u"));
        if (!(NotificationPreferences::fromSupabase(written) == read))
            std::abort();
        (void)read.changedRow(NotificationPreferences(), QStringLiteral("t"), QStringLiteral("u"));
        (void)read.toString();
    } catch (const std::exception&) {
    }
}

void readBlocked(const Json& row)
{
    try {
        const BlockedUser read = BlockedUser::fromJson(row);
        (void)read.toJson();
        (void)read.hash();
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Json parsed = Json::parse(bytes, nullptr, false);
    if (!parsed.is_discarded()) {
        readPreferences(parsed);
        readBlocked(parsed);
        if (parsed.is_array()) {
            for (const Json& row : parsed) {
                readPreferences(row);
                readBlocked(row);
            }
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    (void)faqCategoryFrom(std::optional<QString>(text));
    const QString encoded = routing::encodeComponent(text);
    for (const QString& target : { QStringLiteral("/settings?") + encoded,
             QStringLiteral("/settings/notifications?x=") + encoded,
             QStringLiteral("/settings/blocked-accounts?x=") + encoded,
             QStringLiteral("/help-centre?topic=") + encoded + QStringLiteral("&search=") + encoded,
             QStringLiteral("/community/profile/") + encoded }) {
        const auto location = routing::RouteLocation::parse(target);
        if (const auto found = routing::findRoute(location); found && found->first->arguments) {
            routing::RouteContext context;
            context.takeSecret = [](const QString&) { return std::optional<QString>(); };
            (void)found->first->arguments(found->second, context);
        }
    }
    return 0;
}
