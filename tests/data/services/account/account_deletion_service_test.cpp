#include "data/services/account/account_deletion_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Folders go only inside the application's own folder: a link is removed as a link, its
// target stays; a missing folder is skipped.
TEST(AccountDeletionFolders, OnlyTheApplicationsOwnFoldersGo)
{
    QTemporaryDir sandbox;
    ASSERT_TRUE(sandbox.isValid());
    const QString root = sandbox.filePath("app");
    const QString outside = sandbox.filePath("someone_else");
    touch(root + "/thumbnails/a.png");
    touch(root + "/thumbnails/deep/b.png");
    touch(outside + "/precious.txt");
    ASSERT_TRUE(QFile::link(outside, root + "/exports"));
    touch(root + "/kept/file.txt");

    EXPECT_TRUE(AccountDeletionService::removeOwnedFolder(root, "thumbnails"));
    EXPECT_FALSE(QFileInfo::exists(root + "/thumbnails"));
    EXPECT_TRUE(AccountDeletionService::removeOwnedFolder(root, "exports"));
    EXPECT_FALSE(QFileInfo(root + "/exports").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious.txt")) << "a link is never followed";
    EXPECT_TRUE(AccountDeletionService::removeOwnedFolder(root, "backups")) << "missing: skipped";
    EXPECT_TRUE(QFileInfo::exists(root + "/kept/file.txt"));

    // A root that is itself a link to elsewhere is left alone.
    const QString linkedRoot = sandbox.filePath("linked_app");
    touch(outside + "/temp/t.txt");
    ASSERT_TRUE(QFile::link(outside, linkedRoot));
    EXPECT_TRUE(AccountDeletionService::removeOwnedFolder(linkedRoot, "temp"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/temp/t.txt"));
}

} // namespace
} // namespace velmora::testing
