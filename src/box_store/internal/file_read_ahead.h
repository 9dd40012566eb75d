#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>

namespace velmora::box_store {

class RandomAccessFile;

// Reads a file from offset 0 into memory in parts, as its reader asks for more. On a thread of
// its own, the parts are read ahead of the reader, so that what was read is looked at while the
// rest is still being read: a large box then opens in about the time the reading alone takes.
// Otherwise each part is read when it is waited for.
// The caller owns the memory and must not write to it before this goes; going stops the reading
// after the part in hand. One reading thread, one thread waiting.
class FileReadAhead {
public:
    FileReadAhead(
        const RandomAccessFile& file, uint8_t* into, size_t length, size_t part, bool onAThread);
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    struct Ready {
        size_t bytes; // from offset 0, all of them in memory
        bool ended; // no more will come: all `length` bytes, or the file ended sooner
    };
    // Waits until `bytes` bytes are in, or the reading has ended; rethrows the error the reading
    // failed with once it has ended (the bytes read before it are of no use then).
    Ready waitFor(size_t bytes);

    // Whether reading ahead is worth a thread: this process may run on more than one processor
    // (on one, the two would only take turns).
    static bool readsOnAThread();

private:
    // Reads the next part; false once the reading has ended.
    bool readPart();

    static constexpr uint64_t kEnded = uint64_t { 1 } << 63;
    const RandomAccessFile& m_file;
    uint8_t* const m_into;
    const size_t m_length;
    const size_t m_part;
    bool m_onThread; // set before the thread starts
    size_t m_done = 0; // the reading side's own count
    std::atomic<uint64_t> m_state { 0 }; // bytes in, with kEnded once no more will come
    std::atomic<bool> m_stop { false };
    std::exception_ptr m_error; // written before kEnded is published
    std::thread m_thread;
};

} // namespace velmora::box_store
