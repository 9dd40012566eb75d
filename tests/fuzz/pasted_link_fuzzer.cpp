// Arbitrary pasted text through the import dialog's link decision (classification, the trim,
// the capped decode, the coach rule) and the join dialog's invitation reading. Only the codec's
// decoding failure may come out.

#include "data/models/strategy.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/team_hub_rules.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"

#include "core/errors/system_exceptions.h"

#include <QStringDecoder>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    (void)parseInviteLink(text);
    const ImportLinkPlan plan = planImportLink(text);
    if (plan.linkType.isEmpty())
        __builtin_trap();
    if (plan.step != ImportLinkPlan::Step::decode)
        return 0;
    try {
        const std::pair<Strategy, bool> read = StrategyEncoderService::readDeepLink(text.trimmed());
        (void)mayImport(UserRole::coach, read.second);
    } catch (const DecodingException&) {
    }
    return 0;
}
