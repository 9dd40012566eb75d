// The share dialog's QR snapshot and the QR lightbox against the work that cannot be avoided, in
// the same run, alternating. (a) From constructing ShareStrategyDialog in QR snapshot mode on the
// typical play until its first frame with the QR code is painted, against making the play's
// shareable links, encoding its web link with libqrencode (8-bit, level L), filling the dark
// modules into an image of the card's size and painting the panel's still (keyframe 0, 48 x 96):
// `ratio share_dialog_open_vs_floor`. (b) One lightbox frame at t = 0.5 on 1280 x 800 for a
// 2953-character link against a white fill and the one-pixel-per-module image drawn scaled into
// the target square: `ratio qr_lightbox_frame_vs_blit` and `ms qr_lightbox_frame`. Offscreen;
// medians of alternating pairs after warm-ups.
#include "../strategy_codec/typical_play.h"
#include "../support/median_time.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/strategy_codec.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/painting/qr_code.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/sharing/qr_widgets.h"

#include <qrencode.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int kPairs = 30;
constexpr int kFramePairs = 200;
constexpr int kWarmUps = 3;

template<typename T> T wait(Task<T> task)
{
    for (int i = 0; i < 100000 && !task.isReady(); ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
    return task.result();
}

void settle(VirtualScheduler& scheduler)
{
    drainMicrotasks();
    scheduler.runFrame();
    QApplication::processEvents();
}

// Signed out: the dialog opens on the QR snapshot.
class SignedOut final : public Auth {
public:
    Task<AuthState> build() override { return Task<AuthState>::ready(AuthState::signedOut()); }
};

QrCard* shownCard(QWidget& root)
{
    for (QrCard* card : root.findChildren<QrCard*>(QStringLiteral("qrCard")))
        if (card->isVisible() && card->encoded())
            return card;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DrainingApplication<QApplication> application(argc, argv);
    i18n::installErrorTexts();
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    const QString safe = folder.path() + QStringLiteral("/safe");
    QDir().mkpath(safe);
    std::vector<state::Override> overrides;
    overrides.push_back(authProvider.overrideWith([] { return std::make_shared<SignedOut>(); }));
    state::ProviderContainer container(std::move(overrides));
    container.read(appStartupSignalProvider)
        ->complete(BoxOpener(
            engine, safe, std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'))));
    drainMicrotasks();
    (void)wait(container.readFuture(storageRepositoryProvider));
    (void)wait(container.readFuture(themeManagerProvider));
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);

    // The typical play, its last keyframes dropped while its web link is longer than a QR code
    // holds (the web domain of the build sets the link's length).
    Strategy play = bench::typicalPlay();
    const StrategyEncoderService sizing;
    while (play.frames().size() > 1
        && wait(sizing.encodeToShareableLinks(play, false)).preferredLink.size() > 2953) {
        std::vector<TimelineFrame> fewer = play.frames();
        fewer.pop_back();
        play = play.copyWith({ .frames = std::move(fewer) });
    }
    std::printf("keyframes %zu link %lld\n", play.frames().size(),
        static_cast<long long>(
            wait(sizing.encodeToShareableLinks(play, false)).preferredLink.size()));
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);

    // (a) The dialog until the frame that shows its QR code; the card's side is what the dialog
    // gives it (the floor fills an image of that size).
    int cardSide = 220;
    const auto openDialog = [&] {
        ShareDialogInputs inputs;
        inputs.strategy = play;
        auto* dialog = new ShareStrategyDialog(container, inputs, &window);
        dialog->show();
        QrCard* card = nullptr;
        for (int i = 0; i < 2000 && !card; ++i) {
            settle(scheduler);
            card = shownCard(*dialog);
        }
        if (!card) {
            const auto links = wait(StrategyEncoderService().encodeToShareableLinks(play, false));
            std::fprintf(stderr, "the QR code never showed (a link of %lld characters)\n",
                static_cast<long long>(links.preferredLink.size()));
            std::exit(1);
        }
        cardSide = card->side();
        QPainter painter(&frame);
        dialog->render(&painter);
        painter.end();
        delete dialog;
    };
    const StrategyEncoderService encoder;
    QImage cardImage;
    QImage still(48, 96, QImage::Format_ARGB32_Premultiplied);
    const auto floor = [&] {
        const StrategyEncoderService::ShareableLinks links
            = wait(encoder.encodeToShareableLinks(play, false));
        const QByteArray bytes = links.preferredLink.toUtf8();
        QRcode* code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_L);
        if (!code) {
            std::fprintf(stderr, "libqrencode refused the link\n");
            std::exit(1);
        }
        if (cardImage.width() != cardSide)
            cardImage = QImage(cardSide, cardSide, QImage::Format_ARGB32_Premultiplied);
        cardImage.fill(Qt::white);
        {
            QPainter painter(&cardImage);
            const double module = double(cardSide) / code->width;
            for (int y = 0; y < code->width; ++y)
                for (int x = 0; x < code->width; ++x)
                    if (code->data[y * code->width + x] & 1)
                        painter.fillRect(QRectF(x * module, y * module, module, module), Qt::black);
        }
        QRcode_free(code);
        std::vector<TimelineFrame> keyframes;
        for (const FrameData& keyframe :
            StrategyCodec::decodeFramesForBranch(play, QStringLiteral("main")))
            keyframes.push_back(keyframe.toTimelineFrame());
        StrategyPlaybackPainter::Config config;
        config.strategy = play;
        config.activityId = play.activityId();
        config.keyframes = std::make_shared<const std::vector<TimelineFrame>>(std::move(keyframes));
        config.framing = PlayerFraming::authorViewport;
        QPainter painter(&still);
        StrategyPlaybackPainter(std::move(config)).paint(painter, QSizeF(48, 96));
    };
    for (int i = 0; i < kWarmUps; ++i) {
        openDialog();
        floor();
    }
    std::vector<double> openRatios;
    for (int i = 0; i < kPairs; ++i) {
        const double measured = bench::milliseconds(openDialog);
        openRatios.push_back(measured / bench::milliseconds(floor));
    }
    std::printf("card %d\n", cardSide);
    std::printf("ratio share_dialog_open_vs_floor %.3f\n", bench::median(openRatios));

    // (b) One lightbox frame of the largest link a QR code holds.
    const QString prefix = QStringLiteral("https://example.org/open?data=");
    const QString link = prefix + QString(2953 - prefix.size(), QLatin1Char('A'));
    QrLightbox lightbox(link, QStringLiteral("Line-out 3 left"), {}, &window);
    const std::optional<QrCode> code = QrCode::encode(link);
    if (!code) {
        std::fprintf(stderr, "the 2953-character link made no QR code\n");
        return 1;
    }
    const QSize page(1280, 800);
    const QRect target = QrLightbox::targetRect(page);
    const auto lightboxFrame = [&] {
        QPainter painter(&frame);
        lightbox.paintFrame(painter, page, 0.5);
    };
    const auto blit = [&] {
        QPainter painter(&frame);
        painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(target), code->image());
    };
    for (int i = 0; i < kWarmUps * 10; ++i) {
        lightboxFrame();
        blit();
    }
    std::vector<double> frameRatios;
    std::vector<double> frameTimes;
    for (int i = 0; i < kFramePairs; ++i) {
        const double measured = bench::milliseconds(lightboxFrame);
        frameTimes.push_back(measured);
        frameRatios.push_back(measured / bench::milliseconds(blit));
    }
    std::printf("ratio qr_lightbox_frame_vs_blit %.3f\n", bench::median(frameRatios));
    std::printf("ms qr_lightbox_frame %.3f\n", bench::median(frameTimes));
    return 0;
}
