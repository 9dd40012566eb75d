/*
 * Turns a QR card into a PNG and delivers it to the clipboard or, failing that, to a file in the
 * Downloads folder. copyQrImage drives the whole path: it captures the card, encodes it, calls
 * exportQrPng and reports the outcome in a snack bar. The steps signal failure by throwing, and
 * copyQrImage turns what is thrown into one error message.
 */
#include "presentation/widgets/sharing/qr_export.h"

#include "core/network/error_text.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/sharing/qr_widgets.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <stdexcept>

namespace velmora {

// "My play! (2)" at 1700000000000 becomes "QR_My play 2_1700000000000.png". Dots and slashes are
// dropped too, so the result stays a single path component; a name with nothing to keep gives
// "QR__1700000000000.png".
QString qrFileNameFor(const QString& name, int64_t epochMs)
{
    QString kept;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (ascii || c.isSpace())
            kept.append(c);
    }
    return QStringLiteral("QR_") + kept + QLatin1Char('_') + QString::number(epochMs)
        + QStringLiteral(".png");
}

bool copyPngToSystemClipboard(const QByteArray& png)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setImageData(QImage::fromData(png, "PNG"));
    // The clipboard takes ownership of `data` here, so it must not be deleted; afterwards the
    // pointer serves only for the comparison below.
    clipboard->setMimeData(data);
    // On X11 `ownsClipboard` also needs a server time-stamp from an earlier input event, which a
    // window driven without real input may not have had yet: the clipboard handing back the very
    // data just set says the same without it.
    return clipboard->ownsClipboard() || clipboard->mimeData() == data;
}

QrExport exportQrPng(const QByteArray& png, const QString& name, const QrClipboard& clipboard,
    const std::optional<QString>& downloads)
{
    const QString fileName = qrFileNameFor(name, QDateTime::currentMSecsSinceEpoch());
    bool copied = false;
    try {
        // An empty function, a false result and an exception all count as "not copied" and lead on
        // to the file.
        copied = clipboard && clipboard(png);
    } catch (...) {
        copied = false;
    }
    if (copied)
        return { true, {}, {} };
    if (!downloads)
        throw std::runtime_error("Downloads folder not reachable");
    QFile file(QDir(*downloads).filePath(fileName));
    // A short write counts as a failure as well, so a partly written image is not reported as
    // saved.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size())
        throw std::runtime_error(file.errorString().toStdString());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther);
    return { false, fileName, *downloads };
}

void copyQrImage(QWidget* context, const QrCard* card, const AnalyticsEvent& event,
    const QString& name, std::function<void()> onExported)
{
    using SharingParts::text;
    AppSnack snack = AppSnack::of(context);
    QString failure;
    try {
        // A hidden card or one whose data could not be encoded has no code worth exporting.
        if (!card || !card->isVisible() || !card->encoded())
            throw std::runtime_error("QR code not rendered");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!card->capture(3.0).save(&buffer, "PNG") || png.isEmpty())
            throw std::runtime_error("QR code did not convert to PNG");
        const QrExport done
            = exportQrPng(png, name, copyPngToSystemClipboard, platformDownloadsDirectory());
        // Reached only once the export succeeded, since each failure above throws past it.
        sendAnalytics({}, event);
        if (onExported)
            onExported();
        if (done.onClipboard) {
            snack.show(AppSnackKind::success, text("sharing.qrCopiedCtrlV"), {},
                Scheduler::Milliseconds(2000));
        } else {
            // The button may be pressed long after this function has returned, so its action holds
            // its own copy of the folder.
            const QString folder = done.folder;
            snack.show(AppSnackKind::success,
                text("sharing.qrSavedToDownloads",
                    { { QStringLiteral("filename"), i18n::TextArg(done.fileName) } }),
                SnackAction { text("sharing.openFolder"),
                    [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); } });
        }
        return;
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    snack.showSolid(AppSnackKind::error,
        text("sharing.qrFailed", { { QStringLiteral("error"), i18n::TextArg(failure) } }), 0, {},
        Scheduler::Milliseconds(3000));
}

} // namespace velmora
