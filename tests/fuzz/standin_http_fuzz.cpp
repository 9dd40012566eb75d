// libFuzzer target for the stand-in's request reader: any bytes, cut into reads at points the
// input chooses, give whole requests, a wait for more, or one refusal; never more body than the
// cap, and the same requests however the bytes were cut; the same bytes as a form upload and as
// an object name.
#include "standin/multipart.h"
#include "standin/request_reader.h"
#include "standin/storage_api.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Read {
    std::vector<QByteArray> bodies;
    int refusal = 0;
};

Read readAll(const QByteArray& bytes, const std::vector<qsizetype>& cuts)
{
    velmora::standin::RequestReader reader;
    Read out;
    qsizetype from = 0;
    auto drain = [&] {
        while (out.refusal == 0) {
            auto o = reader.next();
            if (o.status == velmora::standin::RequestReader::Status::Complete) {
                if (o.request->body.size() > velmora::standin::kMaxBodyBytes) {
                    std::abort();
                }
                out.bodies.push_back(
                    o.request->method + ' ' + o.request->target + '\n' + o.request->body);
            } else if (o.status == velmora::standin::RequestReader::Status::Refused) {
                out.refusal = o.refusal;
            } else {
                return;
            }
        }
    };
    for (const qsizetype cut : cuts) {
        reader.append(bytes.mid(from, cut - from));
        from = cut;
        drain();
    }
    reader.append(bytes.mid(from));
    drain();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The first byte picks the step between cuts.
    const qsizetype step = 1 + data[0] % 17;
    const QByteArray bytes(
        reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    std::vector<qsizetype> cuts;
    for (qsizetype at = step; at < bytes.size(); at += step) {
        cuts.push_back(at);
    }
    const Read whole = readAll(bytes, {});
    const Read cut = readAll(bytes, cuts);
    // A refusal may come earlier when cut (a head limit seen before the rest arrives), but the
    // requests read before it are the same.
    const size_t common = std::min(whole.bodies.size(), cut.bodies.size());
    for (size_t i = 0; i < common; ++i) {
        if (whole.bodies[i] != cut.bodies[i]) {
            std::abort();
        }
    }
    if (whole.refusal == 0 && cut.refusal == 0 && whole.bodies.size() != cut.bodies.size()) {
        std::abort();
    }
    // The same bytes as a form upload: the file found lies inside the body.
    if (const auto file = velmora::standin::formFile("multipart/form-data; boundary=b", bytes)) {
        if (file->bytes.size() > bytes.size() || !bytes.contains(file->bytes)) {
            std::abort();
        }
    }
    // The same bytes as a stored object's name: a name taken never leaves its owner's folder.
    if (velmora::standin::validObjectName(bytes)) {
        if (bytes.startsWith('/') || bytes.contains('\\') || bytes.contains("//")
            || bytes.split('/').contains("..") || bytes.split('/').contains(".")) {
            std::abort();
        }
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x20) {
                std::abort();
            }
        }
    }
    return 0;
}
