/*
 * Fills the caller's memory part by part, either from a thread started in the constructor or from
 * within waitFor(). Both ways go through readPart(), which publishes its progress in one atomic
 * word: the byte count, with the top bit set at the end. With a length of 10 and parts of 4, the
 * counts are 4, 8, then 10 with that bit.
 */
#include "box_store/internal/file_read_ahead.h"

#include "box_store/internal/random_access_file.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace velmora::box_store {

// A part of 0 is raised to 1: it would read nothing yet report more to come, without end.
FileReadAhead::FileReadAhead(
    const RandomAccessFile& file, uint8_t* into, size_t length, size_t part, bool onAThread)
    : m_file(file)
    , m_into(into)
    , m_length(length)
    , m_part(std::max<size_t>(part, 1))
    , m_onThread(onAThread)
{
    if (m_onThread) {
        try {
            m_thread = std::thread([this] {
                while (!m_stop.load(std::memory_order_relaxed) && readPart()) { }
            });
        } catch (const std::system_error&) {
            m_onThread = false; // no thread to be had: each part is read when waited for
        }
    }
}

FileReadAhead::~FileReadAhead()
{
    if (m_onThread) {
        m_stop.store(true, std::memory_order_relaxed);
        // The thread uses the members and the caller's memory, so it must finish before either
        // goes.
        m_thread.join();
    }
}

bool FileReadAhead::readsOnAThread()
{
    static const bool several = [] {
#if defined(__linux__)
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
            return CPU_COUNT(&set) > 1;
#endif
        return std::thread::hardware_concurrency() > 1;
    }();
    return several;
}

bool FileReadAhead::readPart()
{
    bool more = false;
    try {
        const size_t count = std::min(m_part, m_length - m_done);
        const size_t got = m_file.readAt(static_cast<int64_t>(m_done), m_into + m_done, count);
        m_done += got;
        // A file shorter than it was ends there.
        more = got == count && m_done < m_length;
    } catch (...) {
        m_error = std::current_exception();
    }
    // The release store pairs with the acquire loads in waitFor(): whoever sees the count also
    // sees those bytes, and whoever sees kEnded also sees m_error.
    m_state.store(m_done | (more ? 0 : kEnded), std::memory_order_release);
    if (m_onThread)
        m_state.notify_one();
    return more;
}

FileReadAhead::Ready FileReadAhead::waitFor(size_t bytes)
{
    uint64_t state = m_state.load(std::memory_order_acquire);
    // Asking for more than the file holds returns at the end with fewer bytes, so callers must
    // check the count.
    while ((state & ~kEnded) < bytes && !(state & kEnded)) {
        if (m_onThread)
            m_state.wait(state, std::memory_order_acquire);
        else
            readPart();
        state = m_state.load(std::memory_order_acquire);
    }
    const Ready ready { static_cast<size_t>(state & ~kEnded), (state & kEnded) != 0 };
    if (ready.ended && m_error)
        std::rethrow_exception(m_error);
    return ready;
}

} // namespace velmora::box_store
