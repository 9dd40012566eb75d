// Arbitrary bytes into both folder payload readers. Reading may fail only with the folder
// decoding failure; a folder that reads must write and read back as the same folder.

#include "data/services/sharing/group_binary_encoder.h"

#include "data/models/strategy_group.h"

#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

template<typename Group, typename Decode, typename Encode>
void check(QByteArrayView bytes, Decode decode, Encode encode)
{
    const DateTime created = DateTime::fromMillisecondsSinceEpoch(1709290000000);
    std::optional<Group> group;
    try {
        group = decode(bytes, QStringLiteral("g"), std::nullopt, created, std::nullopt);
    } catch (const GroupDecodingException&) {
        return;
    }
    const Group again
        = decode(encode(*group), QStringLiteral("g"), std::nullopt, created, std::nullopt);
    if (!(again == *group)) {
        std::fprintf(
            stderr, "folder round trip changed %s\n", group->toString().toUtf8().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GroupBinaryEncoder encoder;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using namespace std::placeholders;
    check<StrategyGroup>(
        bytes, [&](auto&&... args) { return encoder.decodeStrategyGroup(args...); },
        [&](const StrategyGroup& g) { return encoder.encodeStrategyGroup(g); });
    check<TemplateGroup>(
        bytes, [&](auto&&... args) { return encoder.decodeTemplateGroup(args...); },
        [&](const TemplateGroup& g) { return encoder.encodeTemplateGroup(g); });
    return 0;
}
