#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The signed manifest of a channel ("manifest.json").
struct SignedUpdateManifest {
    int64_t schema = 0;
    QString channel;
    QString packId;
    QString generatedAt;
    QString keyId;
    QString latestVersion;
    QString minimumSupportedVersion;
    QString feedSha256;
    int64_t feedSize = 0;
    QString signingState = QStringLiteral("unsigned");

    Json toJson() const;
    QString toString() const;
    friend bool operator==(const SignedUpdateManifest&, const SignedUpdateManifest&) = default;
};

enum class UpdateAssetType { full, delta };

// One package of the release list.
struct UpdateAsset {
    QString packageId;
    QString version;
    UpdateAssetType type = UpdateAssetType::full;
    QString fileName;
    std::optional<QString> sha1;
    std::optional<QString> sha256;
    int64_t size = 0;
    std::optional<QString> notesMarkdown;

    Json toJson() const;
    QString toString() const;
    friend bool operator==(const UpdateAsset&, const UpdateAsset&) = default;
};

// The release list of a channel ("releases.<channel>.json").
struct UpdateFeed {
    std::vector<UpdateAsset> assets;
    Json toJson() const;
    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

// A fetch whose signature, manifest and release list all passed.
struct VerifiedRelease {
    SignedUpdateManifest manifest;
    UpdateFeed feed;
    // Ends in a slash; asset file names resolve against it.
    QUrl channelFolderUrl;
};

// Readers of outside bytes: strict UTF-8, a JSON object, the keys as published. Throw
// FormatError (or the JSON readers' errors) on anything else; never anything worse.
SignedUpdateManifest parseUpdateManifest(const QByteArray& bytes);
UpdateFeed parseUpdateFeed(const QByteArray& bytes);

// The signature file's text: ASCII only (any other byte makes it empty), trimmed.
QString signatureText(const QByteArray& bytes);

} // namespace velmora
