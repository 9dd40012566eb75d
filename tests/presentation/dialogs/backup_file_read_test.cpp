#include "presentation/dialogs/restore/restore_dialog.h"

#include "data/models/backup/backup_exceptions.h"

#include "core/platform_errors.h"
#include "presentation/services/export/export_delivery.h"

#include "support/wait_for_task.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <malloc.h>

#include <future>

namespace velmora {

namespace {

// The chosen file is read on a worker: the task is pending until the event loop delivers it, and
// it carries the bytes and the name, or the failures the picker reports.
TEST(BackupFileRead, TheChosenFileIsReadOffTheWindowThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmora_backup_20250309_140507.zip"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 archive bytes");
    }
    const Task<PickedBackupFile> reading = readBackupFile(path);
    EXPECT_FALSE(reading.isReady());
    velmora::testing::waitFor(reading);
    ASSERT_TRUE(reading.isReady());
    EXPECT_EQ(reading.result().bytes, QByteArray("PK\x03\x04 archive bytes"));
    EXPECT_EQ(reading.result().name, QStringLiteral("velmora_backup_20250309_140507.zip"));

    // Over 2 GiB (a sparse file: nothing is written) is not read at all.
    const QString large = dir.filePath(QStringLiteral("large.zip"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024 + 1));
    }
    const Task<PickedBackupFile> tooLarge = readBackupFile(large);
    velmora::testing::waitFor(tooLarge);
    ASSERT_TRUE(tooLarge.hasError());
    EXPECT_THROW(std::rethrow_exception(tooLarge.error()), BackupFormatException);

    const Task<PickedBackupFile> missing = readBackupFile(dir.filePath(QStringLiteral("gone")));
    velmora::testing::waitFor(missing);
    ASSERT_TRUE(missing.hasError());
    EXPECT_THROW(std::rethrow_exception(missing.error()), StateError);
}

// The picker opens where backups are saved: Downloads, not the folder velmora was started in.
TEST(BackupFileRead, ThePickerOpensInDownloads)
{
    const std::optional<QString> downloads = platformDownloadsDirectory();
    ASSERT_TRUE(downloads);
    QWidget parent;
    Task<std::optional<PickedBackupFile>> picking = pickBackupFile(&parent);
    QFileDialog* dialog = parent.findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(*downloads).canonicalPath());
    dialog->reject();
    velmora::testing::waitFor(picking);
    EXPECT_FALSE(picking.result());
}

// Freeing a file of up to 2 GiB holds the thread that does it: the last holder of a large picked
// file leaves that to a worker. The worker is held back here, so the memory stays taken until
// it runs.
TEST(BackupFileRead, TheLastHolderOfALargeFileLeavesItsFreeingToAWorker)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#endif
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->waitForDone();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::promise<void> gate;
    pool->start([held = gate.get_future().share()] { held.wait(); });
    constexpr qsizetype kSize = qsizetype(64) << 20;
    // Mapped or from the heap: the file takes a mapping of its own unless an earlier test left a
    // free block that large in the heap. Half the file stands clear of what other threads
    // allocate and free meanwhile.
    const auto taken = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const std::size_t before = taken();
    {
        const PickedBackupFile picked { QByteArray(kSize, 'x'), QStringLiteral("large.zip") };
        const PickedBackupFile shared = picked;
        EXPECT_GT(taken(), before + kSize / 2);
    }
    EXPECT_GT(taken(), before + kSize / 2) << "freed on the window's thread";
    gate.set_value();
    pool->waitForDone();
    EXPECT_LT(taken(), before + kSize / 2) << "the worker let go of it";
    pool->setMaxThreadCount(threads);
}

} // namespace

} // namespace velmora
