#pragma once

#include "core/async/task.h"
#include "data/services/update/update_feed.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace velmora {

// `name` unchanged when it is safe as a file name inside the packages folder (no separator, no
// "..", letters, digits, ".", "_" and "-" only, 1 to 128 characters, no device name, ending in
// ".nupkg"); none otherwise.
std::optional<QString> sanitizeAssetFileName(const QString& name);

// Brings one package into the packages folder through a ".partial" file, proven by size and
// SHA-256 (computed while the bytes stream in) before it takes its final name. UI thread.
class UpdateDownloader {
public:
    using Progress = std::function<void(double)>;

    UpdateDownloader();
    ~UpdateDownloader();

    // The verified package's full path, or UpdateFailure.
    Task<QString> download(
        UpdateAsset asset, QUrl channelFolderUrl, Progress onProgress, QString folder);
    static bool verifyFile(const QString& path, const QString& digest, qint64 size);
    static std::optional<QString> digestOf(const QString& path);
    // The asset's SHA-256 in lowercase; UpdateFailure (verify) without a digest or a size.
    static QString expectedDigest(const UpdateAsset& asset);
    // Removes leftovers (".partial", ".tmp", ".nupkg" not kept) among the folder's own files.
    static void sweep(const QSet<QString>& keep, const QString& folder);
    void close();

private:
    Task<void> transfer(
        QUrl url, QString partial, UpdateAsset asset, Progress onProgress, QString digest);

    QPointer<QNetworkAccessManager> m_network;
};

} // namespace velmora
