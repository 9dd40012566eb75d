/*
 * Checks how a full disk is told from other storage failures, by phrases in the error text. The
 * same question is put to plain text and to exception pointers, which are judged by the message
 * they carry.
 */
#include "core/errors/storage_exceptions.h"
#include "core/errors/storage_quota.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

// The number after "errno = " decides: 28 is ENOSPC on Linux, while 2 is a missing file.
TEST(StorageQuotaError, RecognisesFullDisksInAnyCase)
{
    const struct {
        const char* text;
        bool full;
    } cases[] = {
        { "QuotaExceededError: the quota has been exceeded", true },
        { "write failed: No space left on device", true },
        { "OS Error: errno = 28", true },
        { "DISK FULL", true },
        { "Not enough space on the volume", true },
        { "QUOTA_EXCEEDED", true },
        { "permission denied", false },
        { "errno = 2", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isStorageQuotaError(QString::fromLatin1(c.text)), c.full);
    }
    EXPECT_TRUE(isStorageQuotaError(
        std::make_exception_ptr(std::runtime_error("fwrite: no space left on device"))));
    EXPECT_TRUE(isStorageQuotaError(
        std::make_exception_ptr(StorageException(QStringLiteral("Disk full while writing")))));
    // A null pointer holds no error, so the answer is false and nothing is rethrown.
    EXPECT_FALSE(isStorageQuotaError(std::exception_ptr()));
}

} // namespace
} // namespace velmora
