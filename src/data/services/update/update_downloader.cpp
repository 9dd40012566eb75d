/*
 * Brings a package file into a folder and proves it by exact size and SHA-256 before it gets its
 * final name. A download first checks the asset's name and published digest, returns at once if a
 * matching file is already there, and otherwise streams into a ".partial" sibling that is renamed
 * only after the received bytes have passed. A failed transfer or rename removes the partial file
 * and leaves as UpdateFailure. The network manager is the only state kept between calls; after
 * close, a download that needs the network fails.
 */
#include "data/services/update/update_downloader.h"

#include "core/crypto/sha256.h"
#include "core/platform_errors.h"
#include "data/data_helpers.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <memory>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// The partial file with the digest of what was written, so that the size and digest check after
// the transfer needs no second read.
struct PartialFile {
    QFile file;
    Sha256Stream digest;
    // Counted before each write, so a chunk that would exceed the expected size is refused before
    // it reaches the disk.
    qint64 total = 0;
    // -1 differs from every real percentage, so the first chunk reports progress even at 0
    // percent.
    int lastPercent = -1;
};

} // namespace

std::optional<QString> sanitizeAssetFileName(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QStringLiteral("..")))
        return std::nullopt;
    // "\z" matches only at the very end, whereas "$" would also accept a name followed by a
    // newline.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}\\z"));
    // Windows reserves device names even with an extension, so "con.nupkg" is refused, while
    // "console.nupkg" passes because neither a dot nor the end follows "con".
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\.|\\z)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!shape.match(name).hasMatch() || device.match(name).hasMatch()
        || !name.endsWith(QStringLiteral(".nupkg")))
        return std::nullopt;
    return name;
}

UpdateDownloader::UpdateDownloader()
    : m_network(new QNetworkAccessManager())
{
}

UpdateDownloader::~UpdateDownloader()
{
    close();
}

void UpdateDownloader::close()
{
    // A repeated call, such as the destructor's after an explicit close, finds the pointer null
    // and does nothing.
    if (m_network)
        m_network->deleteLater();
    m_network = nullptr;
}

// The size is compared first because it needs only file metadata; a file of the wrong length is
// rejected without being hashed. A file that cannot be read counts as not matching.
bool UpdateDownloader::verifyFile(const QString& path, const QString& digest, qint64 size)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != size)
        return false;
    const std::optional<QString> actual = digestOf(path);
    return actual && *actual == digest.toLower();
}

std::optional<QString> UpdateDownloader::digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256Stream digest;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        // A read error gives no digest at all, so the hash of a half-read file is never taken for
        // that of the whole.
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        digest.add(std::string_view(buffer.constData(), static_cast<std::size_t>(read)));
    }
    return digest.hexDigest();
}

QString UpdateDownloader::expectedDigest(const UpdateAsset& asset)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}\\z"));
    const QString digest = asset.sha256.value_or(QString()).toLower();
    if (!asset.sha256 || !shape.match(digest).hasMatch())
        throw UpdateFailure(UpdateStage::verify, asset.fileName + QStringLiteral(": no sha256"));
    // A positive size is also what lets transfer divide by it when it works out the percentage.
    if (asset.size <= 0)
        throw UpdateFailure(UpdateStage::verify, asset.fileName + QStringLiteral(": no size"));
    return digest;
}

void UpdateDownloader::sweep(const QSet<QString>& keep, const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const QString name = entry.fileName();
        // Names in `keep` protect packages only: "a.nupkg.partial" is removed even when "a.nupkg"
        // is kept. Files with other endings stay.
        const bool leftover = name.endsWith(QStringLiteral(".partial"))
            || name.endsWith(QStringLiteral(".tmp"))
            || (name.endsWith(QStringLiteral(".nupkg")) && !keep.contains(name));
        if (leftover)
            removeQuietly(entry.filePath());
    }
}

Task<QString> UpdateDownloader::download(
    UpdateAsset asset, QUrl channelFolderUrl, Progress onProgress, QString folder)
{
    const std::optional<QString> name = sanitizeAssetFileName(asset.fileName);
    if (!name)
        throw UpdateFailure(UpdateStage::download, QStringLiteral("unsafe name"));
    const QString digest = expectedDigest(asset);
    const QString target = QDir(folder).filePath(*name);
    // An earlier download is reused only after its content is hashed again; a damaged or outdated
    // file falls through to a fresh transfer.
    if (verifyFile(target, digest, asset.size)) {
        if (onProgress)
            onProgress(1.0);
        co_return target;
    }
    if (!QDir().mkpath(folder))
        throw UpdateFailure(
            UpdateStage::download, *name + QStringLiteral(": cannot create ") + folder);
    const QString partial = target + QStringLiteral(".partial");
    // Every handler stores its exception here, so that the partial file is removed in one place
    // before the failure goes on to the caller.
    std::exception_ptr failure;
    try {
        co_await transfer(
            channelFolderUrl.resolved(QUrl(*name)), partial, asset, onProgress, digest);
        // QFile::rename does not overwrite, so an existing target has to go first. It has already
        // failed verification above.
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            throw UpdateFailure(UpdateStage::download, *name + QStringLiteral(": cannot rename"));
    } catch (const UpdateFailure&) {
        failure = std::current_exception();
    } catch (const std::exception& error) {
        failure = std::make_exception_ptr(UpdateFailure(
            UpdateStage::download, *name + QStringLiteral(": ") + platformErrorText(error)));
    } catch (...) {
        failure = std::make_exception_ptr(
            UpdateFailure(UpdateStage::download, *name + QStringLiteral(": unknown error")));
    }
    if (failure) {
        removeQuietly(partial);
        std::rethrow_exception(failure);
    }
    co_return target;
}

Task<void> UpdateDownloader::transfer(
    QUrl url, QString partial, UpdateAsset asset, Progress onProgress, QString digest)
{
    if (!m_network)
        throw UpdateTransportError("client closed");
    // Shared by both callbacks and this coroutine, so the file and the running digest live as long
    // as any of them does.
    auto out = std::make_shared<PartialFile>();
    out->file.setFileName(partial);
    const QString fileName = asset.fileName;
    const qint64 size = asset.size;
    const UpdateGetLimits limits { 15s, 60s };
    const QNetworkRequest request(url);
    // The file is opened only after status and declared length are accepted, so a refused response
    // does not create or truncate a partial file.
    const std::function<void(int, std::optional<qint64>)> onHead
        = [out, fileName, size](int status, std::optional<qint64> declared) {
              if (status != 200)
                  throw UpdateFailure(UpdateStage::download,
                      fileName + QStringLiteral(": HTTP ") + QString::number(status));
              // The server may leave the length out; the byte count in onChunk and the final check
              // then decide.
              if (declared && *declared != size)
                  throw UpdateFailure(UpdateStage::download,
                      fileName + QStringLiteral(": length ") + QString::number(*declared)
                          + QStringLiteral(" != ") + QString::number(size));
              if (!out->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                  throw UpdateTransportError(out->file.errorString().toStdString());
          };
    const std::function<void(QByteArrayView)> onChunk = [out, fileName, size, onProgress](
                                                            QByteArrayView chunk) {
        out->total += chunk.size();
        if (out->total > size)
            throw UpdateFailure(UpdateStage::download,
                fileName + QStringLiteral(": more than ") + QString::number(size)
                    + QStringLiteral(" bytes"));
        if (out->file.write(chunk.data(), chunk.size()) != chunk.size())
            throw UpdateTransportError(out->file.errorString().toStdString());
        out->digest.add(std::string_view(chunk.data(), static_cast<std::size_t>(chunk.size())));
        // Progress is reported only when the whole percent changes. With size 2000, a total of 500
        // reports 25 percent, 510 is silent and 520 reports 26, so there are at most 101 calls per
        // transfer.
        const int percent = static_cast<int>(out->total * 100 / size);
        if (percent != out->lastPercent) {
            out->lastPercent = percent;
            if (onProgress)
                onProgress(static_cast<double>(out->total) / static_cast<double>(size));
        }
    };
    try {
        co_await streamUpdateGet(*m_network, request, limits, onHead, onChunk);
    } catch (...) {
        // Closed before the exception reaches download, which then deletes the partial file;
        // Windows refuses to delete a file that is still open.
        out->file.close();
        throw;
    }
    // Writes are buffered, so a full disk may show up only here.
    const bool flushed = out->file.flush();
    out->file.close();
    if (!flushed)
        throw UpdateTransportError(out->file.errorString().toStdString());
    // onChunk catches only too many bytes; this also catches a body that ended early, and content
    // that differs at the right length.
    if (out->total != size || out->digest.hexDigest() != digest)
        throw UpdateFailure(UpdateStage::verify,
            sanitizeAssetFileName(fileName).value_or(fileName)
                + QStringLiteral(": digest mismatch"));
}

} // namespace velmora
