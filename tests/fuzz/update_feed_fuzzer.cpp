// Arbitrary bytes through the update readers: the manifest, the release list, the signature
// text, the state file, the version parser, the file-name check and the package version of a
// ZIP. Each may refuse its input; none may do anything worse.

#include "core/semantic_version.h"
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_downloader.h"
#include "data/services/update/update_feed.h"
#include "data/services/update/update_state.h"

#include <QCoreApplication>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_update_feed";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        (void)parseUpdateManifest(bytes).toJson();
    } catch (const std::exception&) {
    }
    try {
        (void)parseUpdateFeed(bytes).toJson();
    } catch (const std::exception&) {
    }
    (void)signatureText(bytes);
    (void)readUpdateStateRecord(bytes).toJson();
    const QString text = QString::fromUtf8(bytes);
    if (const auto version = tryParseVersion(text))
        (void)compareVersions(*version, *version);
    (void)sanitizeAssetFileName(text);
    (void)packageVersionOfBytes(bytes);
    return 0;
}
