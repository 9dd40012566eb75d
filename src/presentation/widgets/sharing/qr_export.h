#pragma once

#include "presentation/analytics/analytics_report.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class QrCard;

// Where an exported QR image went: the clipboard, or a file in the Downloads folder.
struct QrExport {
    bool onClipboard = false;
    QString fileName; // in Downloads only
    QString folder;
    friend bool operator==(const QrExport&, const QrExport&) = default;
};

// "QR_" + the name kept to ASCII letters, digits, "_", white space and "-" + "_" + the epoch
// milliseconds + ".png".
QString qrFileNameFor(const QString& name, int64_t epochMs);

// Puts a PNG on the clipboard; true once the clipboard holds it.
using QrClipboard = std::function<bool(const QByteArray& png)>;
// The system clipboard: the PNG as "image/png" and as an image, done when this process then
// owns the clipboard.
bool copyPngToSystemClipboard(const QByteArray& png);

// The clipboard first; when that fails, the file in `downloads` (mode 0644, an existing one
// replaced). Fails with "Downloads folder not reachable" without a folder, or with the file
// system's error.
QrExport exportQrPng(const QByteArray& png, const QString& name, const QrClipboard& clipboard,
    const std::optional<QString>& downloads);

// "Copy QR": the card's image (3 pixels per logical pixel) exported, the event recorded and
// `onExported` run on success, the outcome shown in a snack bar over `context`'s window.
void copyQrImage(QWidget* context, const QrCard* card, const AnalyticsEvent& event,
    const QString& name, std::function<void()> onExported = {});

} // namespace velmora
