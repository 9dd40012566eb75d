// Fuzzed texts through the export's text readers and cleaners: the encoder listing, the FFmpeg
// output tail, the file-safe id, the session sheet's file stem and its note chunker. No crash;
// the chunks give the line back whole, each at most 600 units; an id and a stem never carry a
// path separator; the tail has at most four parts.

#include "presentation/services/export/session_sheet_pdf.h"
#include "presentation/services/planner/session_sheet_action.h"

#include "data/services/export/export_temp_folder.h"
#include "data/services/export/share_video_encoder.h"

#include <cstdint>
#include <cstdlib>

using namespace velmora;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    (void)FfmpegVideoEncoder::preferredH264(FfmpegVideoEncoder::encodersIn(text));
    check(ffmpegOutputTail(text).split(QStringLiteral(" | ")).size() <= 4);

    const QString id = exportFileId(text);
    check(!id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')));
    check(text.isEmpty() || !id.isEmpty());

    const QString stem = sessionSheetStem(text);
    check(stem.startsWith(QStringLiteral("session_")));
    check(!stem.contains(QLatin1Char('/')) && !stem.contains(QLatin1Char('.')));

    // Long lines: the input repeated past the chunk limit.
    QString line = text;
    while (!line.isEmpty() && line.size() < 1300)
        line += text;
    const QStringList chunks = sessionSheetNoteChunks(line);
    QString joined;
    for (const QString& chunk : chunks) {
        check(chunk.size() <= 600);
        joined += chunk;
    }
    check(joined == line);
    return 0;
}
