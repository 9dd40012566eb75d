// Feeds arbitrary bytes to the box frame reader, as a box file read from disk: once from
// memory and once through the file reader (an in-memory file), which must agree.
// The first byte picks the mode: bit 0 rewrites every frame's checksum first (so that the
// decoders behind the checksum are reached), bit 1 reads the bytes as an encrypted box, bit 2
// also runs the file reader (slower, so not on every input).
#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box_store_error.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/internal/crc32.h"
#include "box_store/internal/frame_helper.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/random_access_file.h"
#include "box_store/registry/type_registry.h"
#include "core/platform_errors.h"

#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace velmora;
using namespace velmora::box_store;

namespace {

struct Setup {
    TypeRegistry registry;
    BoxAesCipher cipher { QByteArray(32, '\x42') };
    Setup()
    {
        registry.registerAdapter(std::make_shared<ColorAdapter>());
        registry.registerAdapter(std::make_shared<TimeOfDayAdapter>());
    }
};

void fixChecksums(std::vector<uint8_t>& bytes, uint32_t seed)
{
    size_t at = 0;
    while (bytes.size() - at >= 8) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        if (length < 8 || length > bytes.size() - at)
            return;
        const uint32_t crc = crc32Compute(bytes.data() + at, length - 4, seed);
        std::memcpy(bytes.data() + at + length - 4, &crc, 4);
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup;
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    BoxCipher* cipher = (mode & 2) ? &setup->cipher : nullptr;
    if (mode & 1)
        fixChecksums(bytes, cipher ? cipher->keyCrc() : 0);
    int64_t fromMemory = -2;
    int64_t fromFile = -2;
    try {
        Keystore keystore;
        fromMemory
            = framesFromBytes(bytes.data(), bytes.size(), keystore, &setup->registry, cipher);
        if (fromMemory < -1 || fromMemory > static_cast<int64_t>(bytes.size()))
            __builtin_trap();
    } catch (const BoxStoreError&) {
    } catch (const PlatformError&) {
    }
    if (!(mode & 4))
        return 0;
    const int fd = memfd_create("box", 0);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        __builtin_trap();
    try {
        Keystore keystore;
        const RandomAccessFile file(
            QStringLiteral("/proc/self/fd/%1").arg(fd), RandomAccessFile::Mode::Read);
        fromFile = framesFromFile(file, keystore, &setup->registry, cipher);
    } catch (const BoxStoreError&) {
    } catch (const PlatformError&) {
    }
    close(fd);
    if (fromMemory != fromFile)
        __builtin_trap();
    return 0;
}
