/*
 * Checks sharing from the pure functions up: the import offer, link texts and QR sizes first, then
 * single widgets laid out in small windows, then the received-link page and the share dialog over
 * a real library. The fixture tests put provider overrides in place before the window opens, then
 * open a page or dialog and let `settle` or `advance` run the pending work before they assert.
 * Results are read from visible texts, snack bars, the location and the recorded `events`. Theme,
 * text scale, link vault and activity registry are shared by the whole process, so tests restore,
 * clear or check them.
 */
#include "../settings/settings_fixture.h"
#include "share_test_links.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "data/providers/sharing/received_shares_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/user_role_provider.h"
#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/screens/sharing/received_share_screen.h"
#include "presentation/screens/sharing/share_error_info.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/sharing/qr_export.h"
#include "presentation/widgets/sharing/qr_widgets.h"
#include "presentation/widgets/sharing/scaled_action_row.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/high_contrast_look.h"
#include "support/link_size_play.h"

#include "core/links/link_secret_vault.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/is_online_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "support/drawn_contrast.h"
#include "support/shown_preview_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <limits>

namespace velmora::testing {
namespace {

using Action = ReceivedShareOffer::Action;

// One row of the offer table. `facts` is filled by position in the order named above the rows; its
// last value has three states: `{}` for no copy kept, `false` for a static copy and `true` for a
// live one.
struct OfferCase {
    const char* name;
    ReceivedShareFacts facts;
    Action action;
    const char* button;
    const char* info;
    bool signInForLive;
};

// The rows fix which condition wins when several hold. A signed-in coach without editing whose
// keys are locked is told to switch role rather than to unlock, although the info line still
// speaks of unlocking. A kept static copy leads to live updates when the account can have them,
// but a signed-out player just opens it. Refused copying blocks a signed-out reader, yet a
// signed-in player with keys still gets the live import.
TEST(ReceivedShareOffer, FollowsTheAccountTheRoleThePermissionsAndTheCopyKept)
{
    // facts: signedIn, keys, coach, allowCopying, allowEditing, existing copy live?
    const OfferCase cases[] = {
        { "no role, copying without editing", { false, false, true, true, false, {} },
            Action::switchToPlayer, "sharing.switchToPlayerRole",
            "sharing.coachNeedEditingPermission", true },
        { "signed out, copying refused", { false, false, false, false, false, {} }, Action::signIn,
            "sharing.signIn", "sharing.shareRequiresAccount", false },
        { "signed-out player, copying allowed", { false, false, false, true, false, {} },
            Action::import, "sharing.importToMyStrategies", "sharing.importStaticCopyInfo", true },
        { "signed-in player, keys locked", { true, false, false, true, false, {} }, Action::unlock,
            "sharing.unlockAccount", "sharing.unlockingInfo", false },
        { "coach without editing, keys locked", { true, false, true, true, false, {} },
            Action::switchToPlayer, "sharing.switchToPlayerRole", "sharing.unlockingInfo", false },
        { "live-capable player", { true, true, false, true, false, {} }, Action::import,
            "sharing.importWithLiveUpdates", "sharing.importLiveUpdatesInfo", false },
        { "coach allowed to edit", { true, true, true, true, true, {} }, Action::import,
            "sharing.importEditableCopy", "sharing.importEditableCopyInfo", false },
        { "live-capable player with a static copy", { true, true, false, true, false, false },
            Action::enableLiveUpdates, "sharing.enableLiveUpdates", "sharing.importLiveUpdatesInfo",
            false },
        { "live-capable player with a live copy", { true, true, false, true, false, true },
            Action::openExisting, "sharing.openExistingStrategy", "sharing.importLiveUpdatesInfo",
            false },
        { "signed-out player with a static copy", { false, false, false, true, false, false },
            Action::openExisting, "sharing.openExistingStrategy", "sharing.importStaticCopyInfo",
            true },
        { "signed-in player, copying refused", { true, true, false, false, false, {} },
            Action::import, "sharing.importWithLiveUpdates", "sharing.importLiveUpdatesInfo",
            false },
    };
    for (const OfferCase& c : cases) {
        const ReceivedShareOffer offer = receivedShareOffer(c.facts);
        EXPECT_EQ(offer.action, c.action) << c.name;
        EXPECT_STREQ(offer.buttonKey, c.button) << c.name;
        EXPECT_STREQ(offer.infoKey, c.info) << c.name;
        EXPECT_EQ(offer.signInForLiveUpdates, c.signInForLive) << c.name;
        // The banner has no column of its own because it follows from two facts: signed in and
        // keys present. The signed-in player with locked keys gets none.
        EXPECT_EQ(offer.liveBanner, c.facts.signedIn && c.facts.hasEncryptionKeys) << c.name;
    }
}

TEST(ReceivedShareOffer, SummarisesTheFirstFramesObjectsByKind)
{
    // The registry is a process-wide singleton that an earlier test may have filled, so the
    // activities are registered only while it is empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    test::SamplePlayCounts counts;
    counts.players = 2;
    counts.balls = 0;
    counts.airborneBalls = 0;
    counts.equipment = 1;
    counts.zones = 0;
    counts.drawings = 0;
    counts.annotations = 0;
    counts.linesAndMeasures = 0;
    // Two keyframes repeat the same objects. The summary must still say 2 players, not 4, because
    // it reads the first frame alone.
    counts.keyframes = 2;
    const Strategy play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
    // Kinds with a count of zero are left out, so no "0 balls" appears, and the one piece of
    // equipment is reported as "other".
    EXPECT_EQ(receivedShareObjectSummary(play), QStringLiteral("2 players, 1 other"));
    counts.players = 1;
    counts.balls = 3;
    // One player takes the singular and three balls the plural, in the fixed order players, balls,
    // other.
    EXPECT_EQ(
        receivedShareObjectSummary(test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts)),
        QStringLiteral("1 player, 3 balls, 1 other"));
    // A play without frames has no first frame to read; the summary must answer "Empty" instead of
    // reaching into the list.
    EXPECT_EQ(
        receivedShareObjectSummary(play.copyWith({ .frames = std::vector<TimelineFrame> {} })),
        QStringLiteral("Empty"));
}

TEST(ShareErrorInfo, NamesEachRefusal)
{
    const std::pair<ShareError, const char*> cases[] = {
        { ShareError::notFound, "Share Not Found" },
        { ShareError::expired, "This link has ended" },
        { ShareError::revoked, "Access Revoked" },
        { ShareError::viewLimitReached, "View Limit Reached" },
        { ShareError::paused, "Link paused" },
        { ShareError::decryptionFailed, "Decryption Failed" },
        { ShareError::networkError, "Connection Error" },
        { ShareError::unknown, "Something Went Wrong" },
    };
    // Only the titles are pinned word for word. The message has to be non-empty and the icon a
    // non-zero code point, so their wording and drawing can change without touching this table.
    for (const auto& [error, title] : cases) {
        const ShareErrorInfo info = ShareErrorInfo::of(error);
        EXPECT_EQ(info.title, QString::fromUtf8(title));
        EXPECT_FALSE(info.message.isEmpty());
        EXPECT_NE(info.icon, 0u);
    }
}

TEST(LinkTexts, ExpiryLabelsAndShareTexts)
{
    // A fixed instant stands for now, which keeps the labels independent of the clock the test
    // runs under.
    const DateTime now { 1'700'000'000'000'000, true };
    const int64_t second = 1'000'000;
    // Labels cut off rather than round: 2 days, 1 hour and 30 minutes read "in 2 d 1 h", and 59
    // minutes 59 seconds read "in 59 min". The boundary is exact to the microsecond: with 0 left
    // the link still reads "in <1 min", with -1 it is "expired". From an hour up to a day the
    // minutes stay, even when they are 0.
    const std::pair<int64_t, const char*> cases[] = {
        { (2 * 86400 + 3600 + 1800) * second, "in 2 d 1 h" },
        { (59 * 60 + 59) * second, "in 59 min" },
        { 0, "in <1 min" },
        { -1000, "expired" },
        { -1, "expired" },
        { 3 * 3600 * second, "in 3 h 0 m" },
    };
    for (const auto& [left, label] : cases)
        EXPECT_EQ(linkExpiryLabel(now.addMicroseconds(left), now), QString::fromUtf8(label))
            << left;
    const QString link = QStringLiteral("https://velmora.app/s/abc#key");
    // The name is trimmed before it is judged: three spaces count as no name and give the
    // anonymous sentence, while " Drift " is quoted without its spaces.
    EXPECT_EQ(linkShareText(QStringLiteral("   "), link),
        QStringLiteral("A play was shared with you — watch it animated on Velmora: ") + link);
    EXPECT_EQ(linkShareText(QStringLiteral(" Drift "), link),
        QStringLiteral("\"Drift\" — watch the play animated on Velmora: ") + link);
}

TEST(LinkTexts, ReceiptsCountViewsImportsTheLastOpeningAndHitsAfterTheEnd)
{
    const DateTime now { 1'700'000'000'000'000, true };
    const int64_t secondUs = 1'000'000;
    // One link state and the exact list of receipts expected for it, in order. An empty
    // `openedAgo` means the link was not opened yet; `revoked` turns the link inactive, which
    // decides whether `hits` are mentioned.
    struct Case {
        const char* name;
        int64_t imports;
        std::optional<int64_t> maxViews;
        std::optional<int64_t> openedAgo; // seconds
        bool revoked;
        int64_t hits;
        QStringList texts;
    };
    // The age is shown in its largest whole unit: 90 s is "1 m", 26 h is "1 d" and 30 s is "just
    // now". Two hits are reported for the revoked link but not for the live one, since they count
    // openings after the end. A limit turns "4 views" into "4/10 views", and an import count of 0
    // is left out.
    const Case cases[] = {
        { "never opened", 0, {}, {}, false, 0, { "4 views", "Not opened yet" } },
        { "one import, 90 s ago", 1, 10, 90, false, 0,
            { "4/10 views", "1 import", "Last opened 1 m ago" } },
        { "26 h ago", 3, {}, 26 * 3600, false, 0,
            { "4 views", "3 imports", "Last opened 1 d ago" } },
        { "a live link's hits say nothing", 0, {}, 30, false, 2,
            { "4 views", "Last opened just now" } },
        { "a revoked link's hits", 0, {}, 2 * 3600, true, 2,
            { "4 views", "Last opened 2 h ago", "Opened 2 times after it ended" } },
        { "one hit", 0, {}, {}, true, 1,
            { "4 views", "Not opened yet", "Opened 1 time after it ended" } },
    };
    for (const Case& c : cases) {
        ShareInfo share;
        share.id = QStringLiteral("1");
        share.shareId = QStringLiteral("pub1");
        share.createdAt = now.addMicroseconds(-86400 * secondUs * 3);
        share.currentViews = 4;
        share.maxViews = c.maxViews;
        share.importCount = c.imports;
        if (c.openedAgo)
            share.lastAccessedAt = now.addMicroseconds(-*c.openedAgo * secondUs);
        share.isActive = !c.revoked;
        share.expiredHits = c.hits;
        QStringList said;
        // The texts are compared as a whole list, so a receipt that is missing, extra or out of
        // order fails its row.
        for (const ShareReceipt& receipt : shareReceipts(share, now))
            said << receipt.text;
        EXPECT_EQ(said, c.texts) << c.name;
    }
    // The line wraps its items rather than running past its width.
    ShareInfo busy;
    // Enough facts to overflow 120 pixels but not 600. At 600 the height must equal the size
    // hint's, which shows that the wide line stays unwrapped.
    busy.currentViews = 12;
    busy.maxViews = 50;
    busy.importCount = 3;
    busy.lastAccessedAt = now;
    busy.createdAt = now;
    const ShareReceiptsLine line(busy, now);
    EXPECT_GT(line.heightForWidth(120), line.heightForWidth(600));
    EXPECT_EQ(line.heightForWidth(600), line.sizeHint().height());
}

// The lightbox's page is white in every theme, and its title and hint read on it.
TEST(QrWidgets, TheLightboxTitleAndHintReadOnItsWhitePageInEveryTheme)
{
    // The theme belongs to the whole process, so the one in force is kept and put back at the end;
    // otherwise later tests would run in the last theme of the loop.
    const AppTheme before = currentTheme();
    const QSize page(1280, 800);
    const QRect target = QrLightbox::targetRect(page);
    QrLightbox box(QStringLiteral("velmora://open?data=abc"), QStringLiteral("Drift 9"), {});
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        ThemeHost::instance().setTheme(named.theme, false);
        QImage image(page, QImage::Format_RGB32);
        // The picture starts in the theme's own ground. If the lightbox failed to paint its page,
        // that ground would show at (4, 4) and the white check would fail in themes whose ground
        // is not white.
        image.fill(named.theme.scaffoldBackground);
        QPainter painter(&image);
        box.paintFrame(painter, page, 1.0);
        painter.end();
        EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(Qt::white)) << "the page";
        // The two strips are placed from the target's bottom edge: the title starts 12 below it
        // and is 26 high, the hint starts 42 below and is 18 high, so neither strip overlaps the
        // other. 4.5 to 1 is the WCAG AA minimum for normal text.
        EXPECT_GE(drawnRatio(image, QRect(32, target.bottom() + 12, page.width() - 64, 26)), 4.5)
            << "title";
        EXPECT_GE(drawnRatio(image, QRect(32, target.bottom() + 42, page.width() - 64, 18)), 4.5)
            << "hint";
    }
    ThemeHost::instance().setTheme(before, false);
}

TEST(QrWidgets, TheCardSideFitsItsSlotAndTheCodeHoldsAtMost2953Bytes)
{
    // The rows trace how the side is chosen. The width gives up 72 and the horizontal padding, and
    // the result is held between 100 and 400: 300 - 72 = 228, while 132 - 72 = 60 is raised to
    // 100. The height then has the last word and may go below 100: a slot 80 high gives 80. With
    // the chip's 14 below, 300 gives 286, and 10 gives 0 instead of a negative side. An infinite
    // width leaves the choice to the height, here 250.
    const double unbounded = std::numeric_limits<double>::infinity();
    const QMarginsF chip(14, 0, 14, 14);
    const struct {
        double width, height;
        QMarginsF padding;
        int side;
    } cases[] = {
        { 500, 500, {}, 400 }, // never above 400
        { 300, 500, {}, 228 }, // 72 kept beside the card
        { 132, 300, {}, 100 }, // the width allows only 60: still 100
        { 500, 80, {}, 80 }, // never taller than the slot
        { 500, 300, chip, 286 }, // the chip's room below
        { 500, 10, chip, 0 }, // no room left
        { unbounded, 250, {}, 250 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardSizeWithin(c.width, c.height, c.padding), c.side)
            << c.width << " x " << c.height;

    // 8-bit mode at level L: 2953 bytes fill the largest version, one more does not fit.
    const std::optional<QrCode> largest = QrCode::encode(QString(2953, QLatin1Char('a')));
    ASSERT_TRUE(largest);
    // A version 40 QR code, the largest in the standard, has 17 + 4 × 40 = 177 modules along a
    // side.
    EXPECT_EQ(largest->moduleCount(), 177);
    EXPECT_FALSE(QrCode::encode(QString(2954, QLatin1Char('a'))));
    // The card can be built for data that does not fit; `encoded()` is how a caller learns that
    // there is no code to show.
    EXPECT_TRUE(QrCard(QString(2953, QLatin1Char('a')), 200).encoded());
    EXPECT_FALSE(QrCard(QString(2954, QLatin1Char('a')), 200).encoded());
}

TEST(QrWidgets, TheColumnGivesTheCardTheRoomItsViewsLeaveOrScrollsWithASmallCard)
{
    // The side is the height less 124 for the views and 14 for the chip: 500 - 124 - 14 = 362 and
    // 300 - 124 - 14 = 162. Whether the column scrolls depends on the reserved 170 instead: 284 -
    // 170 - 14 leaves exactly 100 and still fits, 283 leaves 99, so the card drops to 100 and the
    // column scrolls. At 900 the upper limit of 400 applies.
    const struct {
        int height;
        double textScale;
        int side;
        bool scrolls;
    } cases[] = {
        // Two views of 50 under the card, 12 apart: 124 of the height is theirs.
        { 500, 1.0, 362, false }, { 900, 1.0, 400, false }, // never above 400 (nor the width's 400)
        { 300, 1.0, 162, false },
        { 284, 1.0, 146, false }, // the last height that keeps 100 beside the 170 reserved
        { 283, 1.0, 100, true },
        { 300, 1.5, 100, true }, // a large text scale needs more room for the views
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* card = new QrCard(QStringLiteral("velmora://open?data=QUJD"), 220);
        std::vector<QWidget*> under;
        for (int i = 0; i < 2; ++i) {
            auto* view = new QWidget;
            view->setFixedHeight(50);
            under.push_back(view);
        }
        // The column knows the code just as a widget and sizes it through the `sizeQr` callback.
        // The checks on `card->width()` and `card->height()` below prove that the callback ran
        // with the same side that `qrSide()` reports.
        auto* column = new QrColumn({ .qr = card,
                                        .sizeQr = [card](int side) { card->setSide(side); },
                                        .reservedHeight = 170,
                                        .trailing = under,
                                        .qrPadding = QMarginsF(14, 0, 14, 14),
                                        .textScale = c.textScale },
            &window);
        column->fitWithin(500, c.height);
        EXPECT_EQ(column->qrSide(), c.side) << c.height << " at " << c.textScale;
        EXPECT_EQ(card->width(), c.side) << c.height;
        EXPECT_EQ(card->height(), c.side) << c.height;
        EXPECT_EQ(column->scrolls(), c.scrolls) << c.height << " at " << c.textScale;
    }
}

TEST(ScaledActionRow, ButtonsShrinkTogetherOnANarrowRowAndKeepTheirSizeOnAWideOne)
{
    // The column has no margins, so the row gets exactly the width the window is given and the
    // scale can be worked out from it.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new ScaledActionRow(&window);
    column->addWidget(row);
    auto* copy = new QPushButton(QStringLiteral("Copy QR"));
    auto* done = new QPushButton(QStringLiteral("Done"));
    row->addWidget(copy);
    row->addStretch(1);
    row->addWidget(done);
    const int natural = row->naturalWidth();
    const int copyWidth = copy->sizeHint().width();
    ASSERT_GT(natural, 0);
    // A minimum width of 0 also lets the window below shrink to half the natural width; with a
    // larger minimum the layout would hold it open and no scaling would be seen.
    EXPECT_EQ(row->minimumSizeHint().width(), 0) << "never what makes a dialog wider";

    // Geometry is real only after the window is shown and its layout events are processed, which
    // is why each resize is followed by `processEvents` before anything is measured.
    window.resize(natural + 200, 60);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(row->scale(), 1.0);
    EXPECT_EQ(copy->width(), copyWidth);
    // `QRect::right()` is the last pixel inside the rectangle, so a button flush with the row's
    // end has its right at the width minus 1.
    EXPECT_EQ(done->geometry().right(), row->width() - 1) << "the stretch pushes Done to the end";

    // Half the natural width must give a scale near 0.5. The tolerance of 0.02, and the extra
    // pixel allowed for the button, cover rounding to whole pixels.
    window.resize(natural / 2, 60);
    QApplication::processEvents();
    EXPECT_NEAR(row->scale(), 0.5, 0.02);
    EXPECT_LE(copy->width(), copyWidth / 2 + 1);
    EXPECT_LT(copy->geometry().right(), done->geometry().left()) << "one line, in order";
    EXPECT_LE(done->geometry().right(), row->width());
    EXPECT_EQ(copy->geometry().top(), done->geometry().top());

    // Widening again must lead back to exactly 1.0 and to the first width of the button. A scale
    // computed from the already shrunken sizes would drift here.
    window.resize(natural + 50, 60);
    QApplication::processEvents();
    EXPECT_EQ(row->scale(), 1.0) << "never grown, back to the natural size";
    EXPECT_EQ(copy->width(), copyWidth);
}

// The link is cut at the room its field has, not at a fixed width.
TEST(QrWidgets, TheLinkFieldCutsTheLinkAtItsOwnWidth)
{
    const QString link = QStringLiteral("https://velmora.app/s/") + QString(200, u'k');
    // Two widths tell a measured cut from a fixed one: a cut that fills the field at 300 would
    // leave far more than 20 pixels free at 480.
    for (const int wide : { 480, 300 }) {
        SCOPED_TRACE(wide);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* field = new ShareLinkField(
            QStringLiteral("Share link"), link, SharingParts::Icons::link, [] {}, &window);
        column->addWidget(field);
        window.resize(wide, 80);
        window.show();
        QApplication::processEvents();
        auto* shown = field->findChild<QLabel*>(QStringLiteral("shownLink"));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
        // The drawn text is measured in the label's own font. It has to fit the contents and come
        // within 20 pixels of filling them, so neither an overflow nor an early cut passes.
        const int used = shown->fontMetrics().horizontalAdvance(shown->text());
        EXPECT_LE(used, shown->contentsRect().width());
        EXPECT_GT(used, shown->contentsRect().width() - 20) << "the room is used up to the end";
        EXPECT_GT(shown->width(), wide - 120);
    }
}

// Expiry and view limit share a box whose items spread evenly over the line, and wrap onto a
// second line where one is too narrow.
TEST(QrWidgets, TheLimitsSpreadEvenlyAndWrap)
{
    // Lays the two labels out at one window width and returns their rectangles by value, because
    // the window and its labels are gone when the lambda returns. The width of their container
    // comes along, as the gap after the last label is measured against it.
    const auto placed = [](int wide) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* items = new QWidget(&window);
        auto* limits = new WrapLayout(items, 12, 6);
        limits->setSpreadEvenly(true);
        std::vector<QLabel*> labels;
        for (const char* text : { "Expires in 7 days", "5 views max" }) {
            labels.push_back(new QLabel(QString::fromLatin1(text), items));
            limits->addWidget(labels.back());
        }
        column->addWidget(items);
        column->addStretch(1);
        window.resize(wide, 200);
        window.show();
        QApplication::processEvents();
        std::vector<QRect> out;
        for (QLabel* label : labels)
            out.push_back(label->geometry());
        return std::pair { out, items->width() };
    };
    const auto [wideRects, wideWidth] = placed(480);
    ASSERT_EQ(wideRects.size(), 2u);
    EXPECT_EQ(wideRects[0].top(), wideRects[1].top()) << "one line";
    // The gaps before, between and after the labels should be equal. The subtracted 1 again comes
    // from `right()` being the last pixel inside. The small tolerances take up the pixels left
    // over when the free width does not divide by three.
    const int before = wideRects[0].left();
    const int between = wideRects[1].left() - wideRects[0].right() - 1;
    const int after = wideWidth - wideRects[1].right() - 1;
    EXPECT_GT(before, 12);
    EXPECT_NEAR(before, between, 1);
    EXPECT_NEAR(between, after, 2);
    // At 120 the two labels do not fit beside each other, so the second has to start below the
    // bottom of the first.
    const auto [narrowRects, narrowWidth] = placed(120);
    EXPECT_GT(narrowRects[1].top(), narrowRects[0].bottom()) << "wrapped";
    (void)narrowWidth;
}

TEST(SharingParts, ACheckBoxInAWideColumnTogglesWhereverItIsDrawn)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    QCheckBox* box = SharingParts::checkBox(QStringLiteral("Allow editing"), false, &window);
    column->addWidget(box);
    window.resize(600, 80);
    window.show();
    QApplication::processEvents();
    // A `QCheckBox` reacts only to clicks on its indicator and label. If it were stretched over
    // the 600 pixel column, its centre near 300 would lie outside them and the click below would
    // do nothing.
    EXPECT_LT(box->width(), 300) << "as wide as its box and label";
    const QPointF centre = QRectF(box->rect()).center();
    // A button toggles on the release that follows a press inside it, so both events are sent. The
    // release reports no button held any more, as a real one does.
    QMouseEvent press(QEvent::MouseButtonPress, centre, box->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, box->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    EXPECT_TRUE(box->isChecked());
}

TEST(QrExport, NamesTheFileAndTriesTheClipboardFirst)
{
    // Letters, digits, spaces, hyphens and underscores of these names survive; "#" and the
    // parentheses are dropped, leaving "Line-out 3 left".
    EXPECT_EQ(qrFileNameFor(QStringLiteral("Line-out #3 (left)"), 1700000000123),
        QStringLiteral("QR_Line-out 3 left_1700000000123.png"));
    // An empty name leaves nothing between the two underscores. Accented letters are dropped too,
    // so "Été_1" keeps "t_1".
    EXPECT_EQ(qrFileNameFor(QString(), 5), QStringLiteral("QR__5.png"));
    EXPECT_EQ(qrFileNameFor(QStringLiteral("Été_1"), 5), QStringLiteral("QR_t_1_5.png"));

    QTemporaryDir downloads;
    // The length is passed explicitly: one leading byte and nine characters. The content is not a
    // valid picture, and the export has to write it out byte for byte.
    const QByteArray png("\x89PNG-bytes", 10);
    // The clipboard is passed in as a function whose result says whether it took the picture. With
    // `true` the export ends there, and the downloads folder has to stay empty.
    const QrExport copied = exportQrPng(
        png, QStringLiteral("Drift"), [](const QByteArray&) { return true; }, downloads.path());
    EXPECT_TRUE(copied.onClipboard);
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::Files).isEmpty());

    // A refused clipboard sends the picture to the folder. The timestamp in the name comes from
    // the export itself, so the test checks the prefix and opens the file by the name that was
    // returned.
    const QrExport saved = exportQrPng(
        png, QStringLiteral("Drift"), [](const QByteArray&) { return false; }, downloads.path());
    EXPECT_FALSE(saved.onClipboard);
    EXPECT_TRUE(saved.fileName.startsWith(QStringLiteral("QR_Drift_")));
    QFile file(QDir(downloads.path()).filePath(saved.fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);
    // Neither the group nor others may write to the saved file.
    EXPECT_EQ(file.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther), 0);

    try {
        // With the clipboard refused and no folder given there is nowhere left to put the picture,
        // and the export must throw instead of reporting success.
        exportQrPng(
            png, QStringLiteral("Drift"), [](const QByteArray&) { return false; }, std::nullopt);
        ADD_FAILURE() << "no folder, no file";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Downloads folder not reachable");
    }
}

TEST(ShareDialogTexts, MakingALinkAgainPicksTheNearestOptionsTiesGoingUp)
{
    // An old limit of 3 is 2 away from both 1 and 5, and the tie goes up to 5; 30 lies 20 from
    // both 10 and 50 and becomes 50. Without a tie the nearer one wins: 7 gives 5 and 8 gives 10.
    // Values above the largest option fall back to it, as 500 does to 50.
    const std::pair<int64_t, int64_t> views[]
        = { { 3, 5 }, { 30, 50 }, { 1, 1 }, { 7, 5 }, { 8, 10 }, { 500, 50 } };
    for (const auto& [old, offered] : views)
        EXPECT_EQ(ShareStrategyDialog::nearestViews(old), offered) << old;
    // The same rule in seconds. 345600 is 4 days, 3 from both 1 day and 7 days, so it goes up to
    // 604800. Two days are nearer to one day, half an hour is raised to the hour, and 40 days come
    // down to 30.
    const std::pair<int64_t, int64_t> lifetimes[]
        = { { 2 * 86400, 86400 }, { 1800, 3600 }, { 40 * 86400, 2592000 }, { 345600, 604800 } };
    for (const auto& [old, offered] : lifetimes)
        EXPECT_EQ(ShareStrategyDialog::nearestExpirySeconds(old), offered) << old;
}

TEST(ShareDialogTexts, CreationFailuresReadAsTheUserNeeds)
{
    // The failure text is matched by the markers it contains, and their order matters: the row
    // with both OFFLINE and STRATEGY_NOT_SYNCED has to read as offline. A text without a known
    // marker, such as "HTTP 500", gets the general message, so its raw wording stays hidden from
    // the user.
    const std::pair<const char*, const char*> cases[] = {
        { "OFFLINE Device is offline", "No internet connection. Please try again when online." },
        { "OFFLINE STRATEGY_NOT_SYNCED", "No internet connection. Please try again when online." },
        { "User not authenticated", "Please sign in to create cloud shares." },
        { "STRATEGY_NOT_SYNCED missing row",
            "This play has not reached the cloud yet. Sync it, then share." },
        { "HTTP 500", "Failed to create share. Please try again." },
    };
    for (const auto& [failure, message] : cases)
        EXPECT_EQ(ShareStrategyDialog::createErrorMessage(QString::fromUtf8(failure)),
            QString::fromUtf8(message))
            << failure;
}

// The received-link page in the routed window over a real library, its retrieval state set
// as the holder publishes it.
class ReceivedSharePage : public SettingsScreenTest {
protected:
    // The base set-up runs first. The vault outlives a single test, so it is emptied here; a key
    // left under the same "/s/share1" path by an earlier test could otherwise be taken for this
    // one's.
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        ReceivedShareScreen::registerRoute();
        LinkSecretVault::instance().clearForTesting();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    void open(std::optional<AuthState> auth = {})
    {
        // The part after "#" is the link's key, which the page takes apart from the path. The role
        // starts as coach, so tests that need a player switch through the page.
        openAsCoach(auth, QStringLiteral("/s/share1#a2V5"));
        settle();
    }
    void publish(RetrieveShareState state)
    {
        // Sets the provider's state directly and skips the retrieval, which gives a test any
        // outcome without a backend. The page must already be open, and a later call replaces what
        // the earlier one showed.
        container().notifier(retrieveShareProvider)->setState(std::move(state));
        settle();
    }
    static Strategy play()
    {
        test::SamplePlayCounts counts;
        // Every kind is set explicitly so that the page's summary can be checked word for word as
        // "2 players, 1 ball".
        counts.players = 2;
        counts.balls = 1;
        counts.airborneBalls = 0;
        counts.equipment = 0;
        counts.zones = 0;
        counts.drawings = 0;
        counts.annotations = 0;
        counts.linesAndMeasures = 0;
        counts.keyframes = 2;
        return test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts)
            .copyWith({ .name = QStringLiteral("Scrum Left") });
    }
    int64_t count(const QString& event) const
    {
        return std::count(events.begin(), events.end(), event);
    }
    // The top page may be the screen itself or a wrapper that holds it under its object name, so
    // both are tried. The result is null when the top page is neither, for example after
    // navigating away.
    ReceivedShareScreen* page() const
    {
        if (auto* direct = dynamic_cast<ReceivedShareScreen*>(topPage()))
            return direct;
        return dynamic_cast<ReceivedShareScreen*>(
            topPage()->findChild<QWidget*>(QStringLiteral("ReceivedShareScreen")));
    }
};

TEST_F(ReceivedSharePage, OpensOfflineAsAConnectionErrorWithRetryAboveGoBack)
{
    open();
    // No backend here: the retrieval itself fails as a connection error.
    EXPECT_EQ(page()->shows(), ReceivedShareScreen::Shows::error);
    const QStringList texts = shownTexts(topPage());
    EXPECT_TRUE(texts.contains(QStringLiteral("Connection Error")))
        << texts.join('|').toStdString();
    ASSERT_TRUE(shown(topPage(), QStringLiteral("Retry")));
    ASSERT_TRUE(shown(topPage(), QStringLiteral("Go Back")));
    // Both are 200 across, whatever their labels.
    EXPECT_EQ(shown(topPage(), QStringLiteral("Retry"))->width(), 200);
    EXPECT_EQ(shown(topPage(), QStringLiteral("Go Back"))->width(), 200);
    EXPECT_EQ(shown(topPage(), QStringLiteral("Retry"))->property("buttonKind"), "filled");
    EXPECT_EQ(shown(topPage(), QStringLiteral("Go Back"))->property("buttonKind"), "outlined");
    // The event text is compared in full, payload included, and counted exactly once, so a
    // repeated report of the same failure would show up here.
    EXPECT_EQ(count(QStringLiteral("share_retrieve_failed {\"error\":\"networkError\"}")), 1);

    // Every other refusal offers only the way back.
    publish({ .error = QStringLiteral("gone"),
        .errorType = ShareError::revoked,
        .shareId = QStringLiteral("share1") });
    EXPECT_TRUE(shownTexts(topPage()).contains(QStringLiteral("Access Revoked")));
    EXPECT_FALSE(shown(topPage(), QStringLiteral("Retry")));
    // This state carries an error text but no `errorType`; the page then shows the title of an
    // unknown error and offers no Retry.
    publish({ .error = QStringLiteral("boom"), .shareId = QStringLiteral("share1") });
    EXPECT_TRUE(shownTexts(topPage()).contains(QStringLiteral("Something Went Wrong")));
    EXPECT_FALSE(shown(topPage(), QStringLiteral("Retry")));
}

TEST_F(ReceivedSharePage, TheDetailsCardShowsThePlaysOwnSport)
{
    open();
    // Raised before each use, so the first play shown has version 2.
    int64_t version = 1;
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        SCOPED_TRACE(activity->id().toStdString());
        // Each a new version of the shared play, so that the page shows it anew.
        publish(
            { .strategy = play().copyWith({ .version = ++version, .activityId = activity->id() }),
                .shareId = QStringLiteral("share1"),
                .allowCopying = true });
        ASSERT_EQ(page()->shows(), ReceivedShareScreen::Shows::success);
        const auto marks = findWidgets<SportIcon>(page());
        // Exactly one icon must be on the page, otherwise the check of the first one could be
        // looking at a different mark than the details card's.
        ASSERT_EQ(marks.size(), 1);
        EXPECT_EQ(marks.front()->activityId(), activity->id());
    }
}

// The preview and the details are rounded cards: the field and the control bar's scrim, which
// fill the preview's square box, are cut at its corners, where the page shows.
TEST_F(ReceivedSharePage, ThePreviewAndTheDetailsAreRoundedCardsThatCutTheirContent)
{
    open();
    publish({ .strategy = play(), .shareId = QStringLiteral("share1"), .allowCopying = true });
    ASSERT_EQ(page()->shows(), ReceivedShareScreen::Shows::success);
    const QColor pageGround = currentTheme().scaffoldBackground;
    for (const char* name : { "previewCard", "detailsCard" }) {
        SCOPED_TRACE(name);
        auto* card = page()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(card);
        // The card is drawn over a picture filled with the page's colour. `render` leaves the
        // pixels outside a rounded corner alone, so they keep that colour, while square content
        // reaching into the corner would replace it.
        QImage drawn(card->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(pageGround);
        card->render(&drawn);
        // Index of the last pixel, one less than the size; the corner points and edge samples
        // below would otherwise fall outside the picture.
        const int w = drawn.width() - 1;
        const int h = drawn.height() - 1;
        for (const QPoint corner : { QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h) })
            EXPECT_EQ(QColor(drawn.pixel(corner)).rgb(), pageGround.rgb())
                << corner.x() << "," << corner.y();
        // The card's own ground where its edges run straight.
        EXPECT_NE(QColor(drawn.pixel(1, h / 2)).rgb(), pageGround.rgb());
        EXPECT_NE(QColor(drawn.pixel(w / 2, h - 1)).rgb(), pageGround.rgb());
    }
}

// The details are the theme's card with high contrast: outlined and raised, their divider two
// thick; flat again in the normal theme.
TEST_F(ReceivedSharePage, TheDetailsAreARaisedOutlinedCardInHighContrastOnly)
{
    // Declared outside the block because the same widget is examined again after the contrast
    // setting has been undone.
    QWidget* card = nullptr;
    {
        const ScopedContrast scoped(true);
        open();
        publish({ .strategy = play(), .shareId = QStringLiteral("share1"), .allowCopying = true });
        ASSERT_EQ(page()->shows(), ReceivedShareScreen::Shows::success);
        card = page()->findChild<QWidget*>(QStringLiteral("detailsCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(outlinedAsCard(card));
        EXPECT_TRUE(raisedAsCard(card));
        EXPECT_EQ(lineDividerWidths(card), std::vector<int> { 2 });
    }
    // `ScopedContrast` has ended with the block. The card was not rebuilt by the test, so this
    // shows that an existing card follows the theme change and loses its raised look.
    EXPECT_FALSE(raisedAsCard(card));
}

TEST_F(ReceivedSharePage, AnEndedLinkCountsItsShowing)
{
    open();
    // Drops what opening the page recorded, so the single event counted below belongs to the
    // published expiry.
    events.clear();
    publish({ .error = QStringLiteral("ended"),
        .errorType = ShareError::expired,
        .shareId = QStringLiteral("share1") });
    advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(shownTexts(topPage()).contains(QStringLiteral("This link has ended")));
    EXPECT_EQ(count(QStringLiteral("share_expired_view {\"surface\":\"app\"}")), 1);
}

TEST_F(ReceivedSharePage, ACoachWithoutEditingSwitchesToPlayerAndThenImportsAStaticCopy)
{
    // Nobody is signed in, and the link allows copying but not editing. A coach would need to
    // edit, so the offer starts with the role switch. Once the role is player the same link can be
    // imported, but without an account the copy can only be static.
    open();
    publish({ .strategy = play(),
        .shareId = QStringLiteral("share1"),
        .allowCopying = true,
        .allowEditing = false,
        .shareName = QStringLiteral("For Tuesday") });
    ASSERT_EQ(page()->shows(), ReceivedShareScreen::Shows::success);
    QStringList texts = shownTexts(topPage());
    EXPECT_TRUE(texts.contains(QStringLiteral("Scrum Left")));
    EXPECT_TRUE(texts.contains(QStringLiteral("For Tuesday")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2 players, 1 ball")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Coach import not available")));
    EXPECT_TRUE(shown(topPage(), QStringLiteral("Sign in for live updates")));

    // This button just opens a question. The role changes with the second click, on the question's
    // own "Switch to Player", which is looked up from the host because the question may lie
    // outside the top page.
    click(QStringLiteral("Switch to Player Role"));
    settle();
    // The question's answer is a filled button; a plain question is never red.
    EXPECT_EQ(
        shown(host.get(), QStringLiteral("Switch to Player"))->property("buttonKind"), "filled");
    click(QStringLiteral("Switch to Player"));
    settle();
    EXPECT_EQ(container().read(requireUserRoleProvider), UserRole::player);
    ASSERT_TRUE(shown(topPage(), QStringLiteral("Import to My Strategies")));

    click(QStringLiteral("Import to My Strategies"));
    // The import writes to the library in steps, then shows its message and leaves the page; half
    // a second of test time lets all of that finish.
    advance(std::chrono::milliseconds(500));
    EXPECT_EQ(snackText(), QStringLiteral("Strategy imported as static copy"));
    EXPECT_TRUE(location().startsWith(QStringLiteral("/strategy-browser")))
        << location().toStdString();
}

TEST_F(ReceivedSharePage, SignInKeepsTheKeyOutOfTheLocationAndHandsItBack)
{
    open();
    // Copying refused for a signed-out reader makes signing in the main action, so the smaller
    // "Sign in for live updates" offer has to be absent.
    publish({ .strategy = play(), .shareId = QStringLiteral("share1"), .allowCopying = false });
    EXPECT_TRUE(shownTexts(topPage()).contains(
        QStringLiteral("This share requires an account to import.")));
    EXPECT_FALSE(shown(topPage(), QStringLiteral("Sign in for live updates")));
    click(QStringLiteral("Sign In"));
    settle();
    // The return path is the link's path with its slashes percent-encoded and nothing after it.
    // The key travels through the vault instead, filed under "/s/share1", so that it does not
    // appear in the location.
    EXPECT_EQ(location(), QStringLiteral("/auth?tab=sign-in&return=%2Fs%2Fshare1"));
    EXPECT_EQ(LinkSecretVault::instance().takeKey(QStringLiteral("/s/share1")),
        std::optional(QStringLiteral("a2V5")));
}

// The real copy-keeping, held before it starts until the test lets it go.
class HeldImports : public ReceivedSharesCache {
public:
    // Static because the provider creates the instance through a factory and the test has no
    // handle on it. Being shared, it outlives a test, so a test must put in a new completer before
    // it opens the page.
    static inline Completer<void> gate;
    Task<ReceivedShare> importShare(bool liveUpdating, QString shareId,
        std::optional<QByteArray> linkKey, std::optional<QString> shareName,
        Strategy strategy) override
    {
        // The parameters are taken by value and therefore stay alive in the coroutine while it
        // waits. Nothing has been written up to this point; the real import starts only when the
        // gate is completed.
        Task<void> waiting = gate.task();
        co_await waiting;
        Task<ReceivedShare> keeping = ReceivedSharesCache::importShare(liveUpdating,
            std::move(shareId), std::move(linkKey), std::move(shareName), std::move(strategy));
        co_return co_await keeping;
    }
};

TEST_F(ReceivedSharePage, ClosingTheWindowDuringAnImportShowsNothingAndKeepsTheCopy)
{
    // The test runs in this order: the import is started and held at the gate, the window is
    // closed, and only then is the gate opened. The rest of the import thus runs with no page
    // behind it, and it must still write the record and the copy without showing anything.
    HeldImports::gate = Completer<void>();
    overrideWith(
        receivedSharesCacheProvider.overrideWith([] { return std::make_shared<HeldImports>(); }));
    open();
    publish({ .strategy = play(),
        .shareId = QStringLiteral("share1"),
        .allowCopying = true,
        .allowEditing = false,
        .shareName = QStringLiteral("For Tuesday") });
    click(QStringLiteral("Switch to Player Role"));
    settle();
    click(QStringLiteral("Switch to Player"));
    settle();
    click(QStringLiteral("Import to My Strategies"));
    settle();
    ASSERT_TRUE(page()->importing());
    // The button says so with a ring where its icon was, and takes no second press.
    QPushButton* importing = nullptr;
    // The button is found by its busy label, which proves that the text has changed, and it must
    // be disabled so that a second click cannot start a second import.
    for (QPushButton* button : topPage()->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == QStringLiteral("Importing..."))
            importing = button;
    ASSERT_TRUE(importing);
    EXPECT_FALSE(importing->isEnabled());
    auto* ring = importing->findChild<BusyRing*>();
    ASSERT_TRUE(ring);
    // Icon, a gap of 4 and label are centred together, so the label starts at (width - label +
    // icon + 4) / 2. With a width of 200, a label of 80 and an icon of 18 that is 71, and the ring
    // must end at or before it.
    const int label = importing->fontMetrics().horizontalAdvance(importing->text());
    EXPECT_LE(ring->geometry().right(),
        (importing->width() - label + importing->iconSize().width() + 4) / 2)
        << "left of the label";
    // Cleared while the import is held, so the creation event counted later can only come from the
    // part that runs after the window has closed.
    events.clear();

    closeWindow();
    HeldImports::gate.complete();
    advance(std::chrono::milliseconds(500));

    // A message or dialog raised by the finished import would be a visible top-level window, and
    // the loop names its class when it finds one.
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    // The result is read from storage rather than from a widget, since no page is left to show it.
    // The record points to its copy through `cachedStrategyId`, so both the record and the
    // strategy it names have to exist.
    const std::shared_ptr<StorageRepository> storage = valueOf(roleAwareStorageRepositoryProvider);
    const std::vector<ReceivedShare> records
        = await(storage->receivedShares().getAllReceivedShares());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].shareId(), QStringLiteral("share1"));
    EXPECT_FALSE(records[0].isLiveUpdating());
    const std::optional<Strategy> copy
        = await(storage->strategies().getStrategy(records[0].cachedStrategyId()));
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->name(), QStringLiteral("Scrum Left"));
    // The copy is announced once. A second event would mean that the import ran or reported twice.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                  [](const QString& event) {
                      return event.startsWith(QStringLiteral("strategy_created "))
                          && event.contains(QStringLiteral("import"));
                  }),
        1)
        << QStringList(events.begin(), events.end()).join('|').toStdString();
    // The library sees the new record.
    EXPECT_EQ(valueOf(receivedSharesCacheProvider).shares.size(), 1u);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// The share dialog over a real library, with a scripted account.
class ShareDialogTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    // Two players over two keyframes, nothing else: a play small enough for any QR code.
    static Strategy twoPlayers()
    {
        return test::samplePlay(QStringLiteral("rugby"), rugbyField(),
            { .players = 2,
                .balls = 0,
                .airborneBalls = 0,
                .equipment = 0,
                .zones = 0,
                .drawings = 0,
                .annotations = 0,
                .linesAndMeasures = 0,
                .keyframes = 2 });
    }
    void start(std::optional<AuthState> auth, bool online = true)
    {
        // The account and the connection are set before a test builds its dialog, because the
        // dialog picks its opening mode from them. The settings page just serves as the page
        // underneath.
        openAsCoach(auth, QStringLiteral("/settings"));
        container().notifier(isOnlineProvider)->setState(online);
        settle();
    }
    std::unique_ptr<ShareStrategyDialog> dialog(bool sandbox = false,
        std::optional<ShareDialogDraft> draft = {}, bool openPreview = false, bool settled = true)
    {
        ShareDialogInputs inputs;
        // Tests that list links for this play call `samplePlay` with the same arguments and rely
        // on getting the same id; a link with another `strategyId` is not shown in the dialog.
        inputs.strategy = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {});
        inputs.isSandbox = sandbox;
        inputs.draft = std::move(draft);
        inputs.openPreview = openPreview;
        // The dialog has the host as its Qt parent and is also owned by the returned pointer. The
        // pointer has to go before the host does, or the host would delete the dialog first.
        auto made = std::make_unique<ShareStrategyDialog>(container(), inputs, host.get());
        made->show();
        // With `settled` false the caller gets the dialog before its first frame, which is how the
        // tests of early closing reach that moment.
        if (settled)
            settle();
        return made;
    }
    // The viewer preview's sheet (or gate) when one is shown.
    static QWidget* previewSheet() { return test::shownPreviewSheet(); }
    static AuthState account(bool keys)
    {
        AuthState state;
        state.status = AuthStatus::authenticated;
        BackendUser user;
        user.id = QStringLiteral("user-1");
        user.email = QStringLiteral("ann@club.org");
        user.emailConfirmed = true;
        state.user = user;
        // False gives an account that is signed in but locked, which the dialog treats differently
        // from a guest.
        state.hasEncryptionKeys = keys;
        return state;
    }
    // Back from a framing detour with the live form open.
    static ShareDialogDraft composingLiveDraft()
    {
        ShareDialogDraft draft;
        draft.mode = ShareMode::cloudLink;
        draft.composing = true;
        return draft;
    }
    static QCheckBox* box(QWidget* root, const QString& label)
    {
        // Hidden boxes are skipped because a control of the other mode may still exist under the
        // same label. The result is null when no visible box matches.
        for (QCheckBox* found : root->findChildren<QCheckBox*>())
            if (found->isVisible() && found->text() == label)
                return found;
        return nullptr;
    }
};

TEST_F(ShareDialogTest, OpensOnLiveAccessOnlyForASettledUnlockedAccountOnline)
{
    struct Case {
        const char* name;
        std::optional<AuthState> auth;
        bool online;
        bool sandbox;
        ShareMode mode;
    };
    // Live access needs all of it at once: signed in, unlocked, online and not a sandbox play. The
    // first row meets every condition, and each other row breaks one of them and must open on the
    // snapshot.
    const Case cases[] = {
        { "signed in, unlocked, online", account(true), true, false, ShareMode::cloudLink },
        { "offline", account(true), false, false, ShareMode::qrLocal },
        { "guest", AuthState::signedOut(), true, false, ShareMode::qrLocal },
        { "locked", account(false), true, false, ShareMode::qrLocal },
        { "sandbox", account(true), true, true, ShareMode::qrLocal },
    };
    start(account(true));
    for (const Case& c : cases) {
        publishAuth(*c.auth);
        container().notifier(isOnlineProvider)->setState(c.online);
        settle();
        // The static rule and a real dialog are checked against the same expectation, so the two
        // cannot drift apart. The dialog is a temporary and is destroyed at the end of its
        // statement, before the next row changes the account.
        EXPECT_EQ(ShareStrategyDialog::openingMode(container(), c.sandbox), c.mode) << c.name;
        EXPECT_EQ(dialog(c.sandbox)->mode(), c.mode) << c.name;
    }
    // The account still loading: the snapshot, never a live form that may have to go.
    container().notifier(isOnlineProvider)->setState(true);
    container().notifier(authProvider)->setState(state::AsyncValue<AuthState>::loading());
    settle();
    EXPECT_EQ(ShareStrategyDialog::openingMode(container(), false), ShareMode::qrLocal);
    EXPECT_EQ(dialog()->mode(), ShareMode::qrLocal);
}

TEST_F(ShareDialogTest, AGuestAskingForLiveAccessStaysOnTheSnapshotAndIsInvitedToSignUp)
{
    start(AuthState::signedOut());
    auto shown = dialog();
    // Cleared after the opening, so that the list stays empty only if the refused switch records
    // nothing.
    events.clear();
    shown->selectShareMode(ShareMode::cloudLink);
    settle();
    EXPECT_EQ(shown->mode(), ShareMode::qrLocal);
    EXPECT_TRUE(events.empty()) << "no mode event for a refused switch";
    SnackBar* bar = AppSnack::current(shown.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(),
        QStringLiteral("Create a free account to unlock live share links and share this play."));
}

TEST_F(ShareDialogTest, UnlockAndTheGuestsInvitationLeaveTheEditorsDialogForTheAuthPages)
{
    // Collects the locations instead of navigating, so both the target and the number of
    // navigations can be compared.
    QStringList went;
    // `showShareDialog` builds the dialog itself and returns just a task, so the test has to find
    // it among the top-level windows. The cast on the last line gives both returns the same type,
    // which the lambda's deduced return type requires.
    const auto openedDialog = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = dynamic_cast<ShareStrategyDialog*>(top); shown && shown->isVisible())
                return shown;
        return static_cast<ShareStrategyDialog*>(nullptr);
    };
    const Strategy play = twoPlayers();

    // Signed in with the keys locked: live access shows the locked state and its Unlock.
    start(account(false));
    const auto sharing
        = makeSharingDialogs(container(), [&went](const QString& location) { went << location; });
    // The task is kept in a variable for as long as the dialog is up; it becomes ready when the
    // dialog has closed, which is how the test sees that closing happened.
    Task<ShareDialogExit> locked
        = sharing->showShareDialog(play, false, false, std::nullopt, false);
    settle();
    ShareStrategyDialog* shown = openedDialog();
    ASSERT_TRUE(shown);
    shown->selectShareMode(ShareMode::cloudLink);
    settle();
    // Qualified with the class name because the local variable `shown` hides the fixture's helper
    // of that name.
    QWidget* unlock = ShareDialogTest::shown(shown, QStringLiteral("Unlock Account"));
    ASSERT_TRUE(unlock) << shownTexts(shown).join(QLatin1Char('|')).toStdString();
    click(unlock);
    settle();
    // The account's address is passed on to the sign-in page with its "@" encoded as %40.
    EXPECT_EQ(went, QStringList { QStringLiteral("/auth?tab=sign-in&email=ann%40club.org") });
    EXPECT_TRUE(locked.isReady()) << "the dialog closed first";

    // A guest asking for live access is invited to sign up.
    went.clear();
    publishAuth(AuthState::signedOut());
    settle();
    Task<ShareDialogExit> guest = sharing->showShareDialog(play, false, false, std::nullopt, false);
    settle();
    shown = openedDialog();
    ASSERT_TRUE(shown);
    shown->selectShareMode(ShareMode::cloudLink);
    settle();
    SnackBar* bar = AppSnack::current(shown);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->paintedPartName(0), QStringLiteral("Create Free Account"));
    // The action of the snack bar is painted rather than being a button of its own, so it is
    // identified by its part name and pressed through the bar.
    bar->pressAction();
    settle();
    EXPECT_EQ(went, QStringList { QStringLiteral("/auth?tab=sign-up") });
    EXPECT_TRUE(guest.isReady());
}

TEST_F(ShareDialogTest, TheDraftComposesOnlyWhileTheFormIsWantedAndAnEarlyCloseStillCounts)
{
    const auto cloud = std::make_shared<FakeCloudShares>();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    const QString play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}).id();
    ShareInfo live = shareAt("a", ShareLifecycle::active, DateTime::now());
    // The link must carry the play's own id, otherwise the dialog would find no links and show the
    // form, and the first `composing` check would fail.
    live.strategyId = play;
    live.shareName = QStringLiteral("Tuesday squad");
    cloud->listed = { live };
    start(account(true));
    auto open = dialog();
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(shownTexts(open.get()).contains(QStringLiteral("Tuesday squad")));
    EXPECT_FALSE(open->draft().composing) << "viewing the links, not the form";
    QWidget* fresh = shown(open.get(), QStringLiteral("Create New"));
    ASSERT_TRUE(fresh);
    click(fresh);
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(open->draft().composing) << "the form asked for";
    open.reset();

    // Closed before its first frame: the opening is recorded all the same, once.
    events.clear();
    // The dialog is created without settling and destroyed at once, so its first frame does not
    // run. The opening must still be counted, and exactly once.
    auto early = dialog(false, std::nullopt, false, false);
    early.reset();
    settle();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
            [](const QString& e) { return e.startsWith(QStringLiteral("share_dialog_open")); }),
        1);
}

TEST_F(ShareDialogTest, TheCaptionSaysWhatALiveLinkDoesAndCrossFadesWhenTheModeChanges)
{
    start(account(true));
    auto open = dialog();
    ASSERT_EQ(open->mode(), ShareMode::cloudLink);
    auto* caption = open->findChild<CrossFadeHost*>(QStringLiteral("share_mode_caption"));
    ASSERT_TRUE(caption);
    // The host swaps its content when the mode changes, so the label is fetched anew on each call.
    // The caption is rich text, and it is turned into plain text before it is compared.
    const auto captionText = [caption] {
        auto* label = qobject_cast<QLabel*>(caption->content());
        return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
    };
    const QString live = captionText();
    {
        // Its lines stand 1.35 apart: taller than the same text at the font's own spacing.
        auto* label = qobject_cast<QLabel*>(caption->content());
        ASSERT_TRUE(label);
        // The reference label has the same words, font and wrapping but the font's own line
        // spacing, so the ratio of the two heights isolates the spacing. The tolerance of 0.12
        // allows for rounding and for a first or last line that is not fully stretched.
        QLabel plain(live);
        plain.setFont(label->font());
        plain.setWordWrap(true);
        const int width = 240;
        const double ratio = double(label->heightForWidth(width)) / plain.heightForWidth(width);
        EXPECT_NEAR(ratio, 1.35, 0.12)
            << label->heightForWidth(width) << " " << plain.heightForWidth(width);
    }
    for (const char* says :
        { "short link", "any browser", "revoked at any time", "expiry", "view limit" })
        EXPECT_TRUE(live.contains(QString::fromLatin1(says))) << says;

    // Only microtasks are drained here. Advancing the clock would let the fade run on, and the
    // point is to catch it under way while `content()` already gives the new text.
    open->selectShareMode(ShareMode::qrLocal);
    drainMicrotasks();
    EXPECT_TRUE(caption->isFading()) << "the same caption host, fading to the new text";
    EXPECT_EQ(captionText(),
        QStringLiteral("A frozen copy, carried inside the QR: no account or connection needed, but "
                       "it opens in the app only."));
    advance(std::chrono::milliseconds(100));
    // The mode goes back 100 ms into the fade. After another 250 ms the host must have come to
    // rest on the live caption, not on the one that was interrupted.
    open->selectShareMode(ShareMode::cloudLink);
    advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(caption->isFading());
    EXPECT_EQ(captionText(), live) << "quick switches end on the mode shown";
}

// A first link: the form shows because there are no links, so a framing detour from it comes
// back to the form, even when the links could not be listed any more (offline).
TEST_F(ShareDialogTest, AFramingDetourFromAFirstLinkReturnsToTheFormWhateverTheNetwork)
{
    const auto cloud = std::make_shared<FakeCloudShares>();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    start(account(true));
    auto first = dialog();
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(shown(first.get(), QStringLiteral("Create Link")))
        << shownTexts(first.get()).join(QLatin1Char('|')).toStdString();
    auto* name = first->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Tuesday squad"));
    // The draft is taken while the first dialog still exists, then carried into the next one the
    // way a detour does it. `composing` has to be true although nobody pressed "Create New",
    // because with no links the form is what was on screen.
    const ShareDialogDraft carried = first->draft();
    EXPECT_TRUE(carried.composing) << "no links: the form is what the dialog shows";
    first.reset();

    // From here on a listing would fail and show its error in place of the form. The unchanged
    // call count proves that the reopened dialog does not even ask, so the failure cannot reach
    // the user.
    cloud->listFailure = "offline";
    const int lists = cloud->lists;
    auto back = dialog(false, carried);
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(cloud->lists, lists) << "the links are not loaded again";
    EXPECT_FALSE(shownTexts(back.get()).contains(QStringLiteral("Failed to load shares")));
    EXPECT_TRUE(shown(back.get(), QStringLiteral("Create Link")));
    EXPECT_EQ(back->draft().shareName, QStringLiteral("Tuesday squad")) << "what was typed stays";
}

TEST_F(ShareDialogTest, WithoutABackendTheLinksDoNotLoadAndOnlyCloseIsOffered)
{
    // The cloud service is not replaced here, so the listing fails for want of a backend. A failed
    // listing is not the same as an empty one: the form must stay hidden, and the user gets Retry
    // and Close.
    start(account(true));
    auto open = dialog();
    ASSERT_EQ(open->mode(), ShareMode::cloudLink);
    advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(shownTexts(open.get()).contains(QStringLiteral("Failed to load shares")));
    EXPECT_TRUE(shown(open.get(), QStringLiteral("Retry")));
    EXPECT_TRUE(shown(open.get(), QStringLiteral("Close")));
    EXPECT_FALSE(shown(open.get(), QStringLiteral("Create Link")));
}

TEST_F(ShareDialogTest, ThePlaysLinksAreRevokedDeletedAndShownAgainWithEachOutcomeSaid)
{
    const auto cloud = std::make_shared<FakeCloudShares>();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    const QString play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}).id();
    const DateTime now = DateTime::now();
    ShareInfo live = shareAt("a", ShareLifecycle::active, now);
    live.strategyId = play;
    live.shareName = QStringLiteral("Tuesday squad");
    ShareInfo ended = shareAt("e", ShareLifecycle::revoked, now);
    ended.strategyId = play;
    ended.shareName = QStringLiteral("Old squad");
    // Keeps the "strategy_z" that `shareAt` gave it, so it belongs to another play and has to be
    // filtered out of the dialog.
    ShareInfo elsewhere = shareAt("z", ShareLifecycle::active, now);
    elsewhere.shareName = QStringLiteral("Another play's link");
    cloud->listed = { live, ended, elsewhere };
    start(account(true));
    // The service is put in place before the dialog opens, so that the dialog can look up this
    // device's records of the links. The record written next is tied to the live link by its
    // public id "pub_a".
    container().notifier(ownedShareServiceProvider)->setState(makeOwnedShareService(container()));
    // This device holds a sealed key for the live link, one that does not open here.
    await(valueOf(roleAwareStorageRepositoryProvider)
              ->ownedShares()
              .createOwnedShare(recordOf(QStringLiteral("pub_a"), {}, true, play)));
    auto open = dialog();
    advance(std::chrono::milliseconds(100));
    QStringList texts = shownTexts(open.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Tuesday squad")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Another play's link")));
    // Beside a live link the ended ones start folded away.
    EXPECT_FALSE(texts.contains(QStringLiteral("Old squad")));
    QWidget* endedSection = shown(open.get(), QStringLiteral("1 ended link"));
    ASSERT_TRUE(endedSection);
    click(endedSection);
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(shownTexts(open.get()).contains(QStringLiteral("Old squad")));
    // Reads the message and then removes the bar, so that the next call cannot mistake an old
    // message for a new one. Without a bar it returns an empty string, which matches none of the
    // expected texts.
    const auto said = [&open] {
        SnackBar* bar = AppSnack::current(open.get());
        const QString shownText = bar ? bar->text() : QString();
        if (bar)
            bar->close(SnackBar::Closed::removed);
        return shownText;
    };

    // The key does not open: the link cannot be shown and its button goes.
    QWidget* showLink = shown(open.get(), QStringLiteral("Show link"));
    // The button appears because a key record exists for the link. That the key does not open is
    // found out on the click, after which the button is taken away.
    ASSERT_TRUE(showLink) << texts.join(QLatin1Char('|')).toStdString();
    click(showLink);
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(said(), QStringLiteral("This link cannot be shown on this device."));
    EXPECT_FALSE(shown(open.get(), QStringLiteral("Show link")));

    // Revoke goes without a question; a failure says why.
    cloud->revokeFailure = "boom";
    click(shown(open.get(), QStringLiteral("Revoke")));
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(said(),
        QStringLiteral("Failed to revoke share: System error occurred. Please restart the app and "
                       "try again."));
    cloud->revokeFailure.reset();
    // Taken just before the successful revocation, so any later increase means that the list was
    // loaded again.
    const int lists = cloud->lists;
    // Revoked, the links load again; until they have, the revocation holds the buttons and
    // nothing is told yet.
    cloud->listHeld.emplace();
    click(shown(open.get(), QStringLiteral("Revoke")));
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(AppSnack::current(open.get()), nullptr);
    for (QPushButton* button : open->findChildren<QPushButton*>()) {
        if (button->isVisible()
            && (button->text() == QStringLiteral("Revoke")
                || button->text() == QStringLiteral("Make it again"))) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    }
    // `std::exchange` empties `listHeld` first and completes the completer it took out. Later
    // listings then find no hold and are answered at once.
    std::exchange(cloud->listHeld, std::nullopt)->complete();
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(said(), QStringLiteral("Share link revoked"));
    // The same id twice: the refused attempt was recorded as well as the one that succeeded.
    EXPECT_EQ(cloud->revoked, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("a") }));
    EXPECT_GT(cloud->lists, lists) << "the links are loaded again";
    EXPECT_FALSE(shown(open.get(), QStringLiteral("Revoke"))) << "both links have ended";

    // Delete asks first, inside the dialog; Cancel deletes nothing.
    const auto deletes = [&open] {
        int count = 0;
        for (QPushButton* button : open->findChildren<QPushButton*>())
            count += button->isVisible() && button->text() == QStringLiteral("Delete");
        return count;
    };
    // Two buttons show that the list now treats both links as ended, and that the section of ended
    // links is open without another click.
    EXPECT_EQ(deletes(), 2) << "each revoked link";
    // Cancel goes first, while there is still something to delete: the question must close and
    // leave the backend untouched. The second pass confirms it, and exactly one deletion has then
    // been asked for.
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm);
        QWidget* remove = shown(open.get(), QStringLiteral("Delete"));
        ASSERT_TRUE(remove);
        click(remove);
        advance(std::chrono::milliseconds(100));
        EXPECT_TRUE(shownTexts(open.get()).contains(QStringLiteral("Delete Share?")))
            << "the question shows in the dialog, above its page";
        auto* body = open->findChild<QWidget*>(QStringLiteral("ConfirmBody"));
        ASSERT_TRUE(body);
        bool warns = false;
        // The icon declares no meta-object of its own: look for it by its C++ type.
        for (QWidget* part : body->findChildren<QWidget*>()) {
            const auto* icon = dynamic_cast<const IconLabel*>(part);
            warns = warns || (icon && icon->codePoint() == 0xE002);
        }
        EXPECT_TRUE(warns) << "with its warning icon";
        // The question's buttons are the last ones drawn.
        click(shown(open.get(), QString::fromLatin1(confirm ? "Delete" : "Cancel")));
        advance(std::chrono::milliseconds(100));
        EXPECT_EQ(cloud->deleted.size(), confirm ? 1u : 0u);
    }
    EXPECT_EQ(said(), QStringLiteral("Share deleted permanently"));
    EXPECT_EQ(deletes(), 1);
}

// However low the window, the footer stays below the play's links, which scroll in the room
// the header, the mode selector and the footer leave them; their last card can be reached.
TEST_F(ShareDialogTest, TheLinkListScrollsAboveTheFooterAtEveryHeight)
{
    const auto cloud = std::make_shared<FakeCloudShares>();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    const QString play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}).id();
    const DateTime now = DateTime::now();
    // Six cards are more than the lower windows have room for, so the list has to scroll there.
    for (const char* id : { "a", "b", "c", "d", "e", "f" }) {
        ShareInfo link = shareAt(id, ShareLifecycle::active, now, 5);
        link.strategyId = play;
        link.shareName = QStringLiteral("Squad ") + QString::fromLatin1(id);
        cloud->listed.push_back(link);
    }
    start(account(true));
    for (const int height : { 800, 700, 600, 520, 460 }) {
        SCOPED_TRACE(height);
        host->resize(1280, height);
        auto open = dialog();
        advance(std::chrono::milliseconds(100));
        EXPECT_LE(open->height(), open->maximumHeight());
        QWidget* done = shown(open.get(), QStringLiteral("Done"));
        QWidget* fresh = shown(open.get(), QStringLiteral("Create New"));
        QScrollArea* list = nullptr;
        // The dialog may hold several scroll areas; the right one is visible and contains a link
        // card.
        for (QScrollArea* area : open->findChildren<QScrollArea*>())
            if (area->isVisible() && area->findChild<QWidget*>(QStringLiteral("shareLinkCard")))
                list = area;
        ASSERT_TRUE(done && fresh && list);
        // All positions are mapped into the dialog's coordinates before they are compared, since
        // the list and the footer buttons sit in different parents.
        const int listBottom = list->mapTo(open.get(), QPoint(0, list->height())).y();
        for (QWidget* button : { done, fresh }) {
            const QRect at(button->mapTo(open.get(), QPoint()), button->size());
            // The buttons must start below the list's bottom edge and end inside the dialog, so a
            // low window can neither push the footer over the list nor out of view.
            EXPECT_GE(at.top(), listBottom) << button->objectName().toStdString();
            EXPECT_LE(at.bottom(), open->height());
        }
        EXPECT_GT(list->height(), 0);
        // Scrolled to its end, the last card shows whole inside the list.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QWidget* last = nullptr;
        // Keeps the last card in child order, taken as the lowest one. Its bottom edge is then
        // measured in the viewport, where a value beyond the height would mean that the end of the
        // list cannot be scrolled into view.
        for (QWidget* card : list->findChildren<QWidget*>(QStringLiteral("shareLinkCard")))
            last = card;
        ASSERT_TRUE(last);
        const int lastBottom = last->mapTo(list->viewport(), QPoint(0, last->height())).y();
        EXPECT_LE(lastBottom, list->viewport()->height());
    }
}

// The mode's content scrolls in what the header, the mode selector and the footer leave it:
// at every window height its last control can be reached whole, above the footer's buttons.
TEST_F(ShareDialogTest, TheContentScrollsAboveTheFooterAtEveryHeight)
{
    const auto cloud = std::make_shared<FakeCloudShares>();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    // One byte over the 3000 that a snapshot link may have, so the snapshot mode shows its "too
    // large" content, which ends in the "Use Live Access" button.
    const std::optional<Strategy> tooLarge = testing::playOfLinkSize(twoPlayers(), 3001);
    ASSERT_TRUE(tooLarge);
    // For each kind of content, the last control to be reached by scrolling and one footer button
    // that must stay below it. An empty `play` stands for the ordinary sample play. The form
    // appears at once because the fake backend has no links listed.
    const struct {
        const char* name;
        ShareMode mode;
        std::optional<Strategy> play;
        const char* last;
        const char* footer;
    } cases[] = {
        { "the new link's form", ShareMode::cloudLink, std::nullopt, "Allow editing (coach only)",
            "Create Link" },
        { "a play too large for a snapshot", ShareMode::qrLocal, tooLarge, "Use Live Access",
            "Done" },
    };
    start(account(true));
    for (const auto& c : cases) {
        for (const int height : { 800, 700, 600, 520, 480 }) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << height);
            host->resize(1280, height);
            ShareDialogInputs inputs;
            inputs.strategy
                = c.play.value_or(test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}));
            ShareStrategyDialog open(container(), inputs, host.get());
            open.show();
            advance(std::chrono::milliseconds(100));
            // An unlocked account online opens on live access, so just the snapshot case needs the
            // switch; the second `advance` gives it time to build its content.
            if (open.mode() != c.mode)
                open.selectShareMode(c.mode);
            advance(std::chrono::milliseconds(100));
            EXPECT_LE(open.height(), open.maximumHeight());
            QWidget* below = shown(&open, QString::fromLatin1(c.footer));
            QWidget* last = nullptr;
            for (QAbstractButton* control : open.findChildren<QAbstractButton*>())
                if (control->isVisible() && control->text() == QString::fromLatin1(c.last))
                    last = control;
            ASSERT_TRUE(below && last);
            QScrollArea* content = nullptr;
            for (QScrollArea* area : open.findChildren<QScrollArea*>())
                if (area->isVisible() && area->isAncestorOf(last))
                    content = area;
            ASSERT_TRUE(content) << "the content scrolls";
            const int contentBottom = content->mapTo(&open, QPoint(0, content->height())).y();
            const QRect at(below->mapTo(&open, QPoint()), below->size());
            EXPECT_GE(at.top(), contentBottom);
            EXPECT_LE(at.bottom(), open.height());
            // Without scrolling, a layout short of room would press its controls together; being
            // at least as high as its size hint rules that out.
            EXPECT_GE(last->height(), last->sizeHint().height()) << "never squeezed";
            content->verticalScrollBar()->setValue(content->verticalScrollBar()->maximum());
            const int lastBottom = last->mapTo(content->viewport(), QPoint(0, last->height())).y();
            // After scrolling to the end the control's bottom edge has to lie within the viewport:
            // above 0, or it would have scrolled out at the top, and no lower than the viewport's
            // height.
            EXPECT_GT(lastBottom, 0);
            EXPECT_LE(lastBottom, content->viewport()->height());
        }
    }
}

// Toggling "Allow editing" shows the spinner while the new code is made, even when the links
// are made at once, then the new code.
TEST_F(ShareDialogTest, TogglingAllowEditingShowsTheSpinnerThenTheNewCode)
{
    start(AuthState::signedOut());
    ShareDialogInputs inputs;
    inputs.strategy = twoPlayers();
    ShareStrategyDialog open(container(), inputs, host.get());
    open.show();
    advance(std::chrono::milliseconds(100));
    // The content's spinner, not the preview panel's own.
    const auto spinning = [&open] {
        for (QWidget* mark : open.findChildren<QWidget*>(QStringLiteral("contentProgress")))
            if (mark->isVisible())
                return true;
        return false;
    };
    // Looks at visibility rather than existence, since a card may still exist hidden while the
    // spinner stands in its place.
    const auto codeShown = [&open] {
        for (QWidget* card : open.findChildren<QWidget*>(QStringLiteral("qrCard")))
            if (card->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(codeShown());
    QCheckBox* editing = box(&open, QStringLiteral("Allow editing"));
    ASSERT_TRUE(editing);
    editing->setChecked(true);
    // The toggle's generation starts after the frame, and shows the spinner for the next one.
    drainMicrotasks();
    scheduler().runFrame();
    drainMicrotasks();
    EXPECT_TRUE(spinning());
    EXPECT_FALSE(codeShown());
    advance(std::chrono::milliseconds(50));
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(codeShown());
    // The box is looked up again, since the content was shown anew; the choice has to survive
    // that.
    EXPECT_TRUE(box(&open, QStringLiteral("Allow editing"))->isChecked());
}

TEST_F(ShareDialogTest, ThreeThousandCompressedBytesStillMakeALinkOneMoreDoesNot)
{
    start(AuthState::signedOut());
    test::SamplePlayCounts small;
    small.players = 2;
    small.balls = 0;
    small.airborneBalls = 0;
    small.equipment = 0;
    small.zones = 0;
    small.drawings = 0;
    small.annotations = 0;
    small.linesAndMeasures = 0;
    small.keyframes = 2;
    const Strategy light = test::samplePlay(QStringLiteral("rugby"), rugbyField(), small);
    const struct {
        int bytes;
        const char* title;
    } cases[] = {
        // A link of 3000 bytes is made, but its text is longer than a QR code holds.
        { 3000, "Too detailed for a QR code" },
        { 3001, "Too detailed for offline sharing" },
    };
    for (const auto& c : cases) {
        // Gives a play whose compressed data is exactly this many bytes, or nothing when that size
        // cannot be reached, hence the assertion before its use.
        const std::optional<Strategy> sized = testing::playOfLinkSize(light, c.bytes);
        ASSERT_TRUE(sized) << c.bytes;
        ShareDialogInputs inputs;
        inputs.strategy = *sized;
        ShareStrategyDialog open(container(), inputs, host.get());
        open.show();
        advance(std::chrono::milliseconds(100));
        ASSERT_EQ(open.mode(), ShareMode::qrLocal);
        EXPECT_TRUE(shownTexts(&open).contains(QString::fromLatin1(c.title)))
            << c.bytes << ": " << shownTexts(&open).join('|').toStdString();
        // A link too long for a QR code can still be copied and shared; no Copy QR.
        EXPECT_EQ(shown(&open, QStringLiteral("Share")) != nullptr, c.bytes == 3000) << c.bytes;
        EXPECT_EQ(shownTexts(&open).contains(QStringLiteral("Shareable Link")), c.bytes == 3000)
            << c.bytes;
        EXPECT_EQ(shown(&open, QStringLiteral("Copy QR")), nullptr) << c.bytes;
        // Both offer live access instead: to a guest, through an account.
        EXPECT_NE(shown(&open, QStringLiteral("Create Free Account")), nullptr) << c.bytes;
    }
}

TEST_F(ShareDialogTest, TheQrCardTakesTheHeightTheDialogLeavesAndShareHandsOnTheLink)
{
    start(AuthState::signedOut());
    ShareDialogInputs inputs;
    inputs.strategy = twoPlayers().copyWith({ .name = QStringLiteral("Drift") });
    // Opens a new dialog at the given window size and returns the width of its code card,
    // including the room for the chip. Without a card it returns -1, which fails the lower bound
    // of 100 below.
    const auto sideAt = [&](QSize window) {
        host->resize(window);
        ShareStrategyDialog open(container(), inputs, host.get());
        open.show();
        advance(std::chrono::milliseconds(100));
        const auto* card = open.findChild<QWidget*>(QStringLiteral("qrCard"));
        EXPECT_LE(open.height(), open.maximumHeight()) << window.height();
        return card ? card->width() : -1;
    };
    const int tall = sideAt(QSize(1280, 800));
    const int low = sideAt(QSize(1280, 560));
    EXPECT_GT(tall, 220) << "more than the old fixed card on a tall window";
    EXPECT_LT(low, tall);
    EXPECT_GE(low, 100);

    ShareStrategyDialog open(container(), inputs, host.get());
    open.show();
    advance(std::chrono::milliseconds(100));
    QWidget* share = shown(&open, QStringLiteral("Share"));
    ASSERT_TRUE(share);
    // Emptied first, so that the check after the click on Share can tell whether something was
    // copied without being asked.
    QApplication::clipboard()->clear();
    click(share);
    advance(std::chrono::milliseconds(100));
    // The share sheet rises inside the dialog, which is a window above the page's navigator.
    auto* text = open.findChild<QLabel*>(QStringLiteral("shareText"));
    ASSERT_TRUE(text && text->isVisible());
    const QString shared = text->text();
    EXPECT_TRUE(shared.startsWith(
        QStringLiteral("\"Drift\" — watch the play animated on Velmora: https://")))
        << shared.toStdString();
    EXPECT_TRUE(shared.contains(QStringLiteral("/open?data="))) << shared.toStdString();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "nothing copied unasked";
    QWidget* copy = shown(&open, QStringLiteral("Copy"));
    ASSERT_TRUE(copy);
    click(copy);
    EXPECT_EQ(QApplication::clipboard()->text(), shared);
    QWidget* close = shown(&open, QStringLiteral("Close"));
    ASSERT_TRUE(close);
    click(close);
    advance(std::chrono::milliseconds(100));
    // After closing, the sheet's label may be gone or merely hidden; either is accepted, as long
    // as it is not visible.
    const auto* left = open.findChild<QLabel*>(QStringLiteral("shareText"));
    EXPECT_FALSE(left && left->isVisible());
    EXPECT_TRUE(open.isVisible()) << "closing the sheet leaves the dialog open";
    EXPECT_TRUE(shown(&open, QStringLiteral("Share")));
}

// Large desktop text needs the room the card would take: the column scrolls under a card of
// side 100.
TEST_F(ShareDialogTest, LargeTextLeavesTheQrCardAtItsSmallestSide)
{
    start(AuthState::signedOut());
    ShareDialogInputs inputs;
    inputs.strategy = twoPlayers();
    host->resize(1280, 800);
    for (const auto& [factor, smallest] :
        { std::pair { 1.0, false }, { 1.5, false }, { 2.0, true }, { 3.0, true } }) {
        // The override applies to the whole process. It is set before the dialog is built, so that
        // the dialog is laid out at this scale from the start, and it is removed after the loop
        // for the tests that follow.
        TextScaler::setOverride(factor);
        ShareStrategyDialog open(container(), inputs, host.get());
        open.show();
        advance(std::chrono::milliseconds(100));
        const auto* card = open.findChild<QWidget*>(QStringLiteral("qrCard"));
        ASSERT_TRUE(card) << factor;
        // The card's box is its side plus 28 for the expand chip.
        EXPECT_EQ(card->width() == 100 + 28, smallest) << factor << ": " << card->width();
    }
    TextScaler::setOverride(std::nullopt);
}

// Below 600 pixels of screen the header is the compact one; a divider always lies under it.
TEST_F(ShareDialogTest, ANarrowScreenGetsTheCompactHeaderAboveItsDivider)
{
    start(AuthState::signedOut());
    ShareDialogInputs inputs;
    inputs.strategy = twoPlayers();
    // 599 is the widest screen that still counts as narrow. Exactly one of the two headers may
    // exist at a time, so both names are checked at both widths.
    for (const int screen : { 1280, 599 }) {
        host->resize(screen, 800);
        ShareStrategyDialog open(container(), inputs, host.get());
        open.show();
        advance(std::chrono::milliseconds(100));
        const bool compact = screen < 600;
        EXPECT_EQ(open.findChild<QWidget*>(QStringLiteral("header_compact")) != nullptr, compact)
            << screen;
        EXPECT_EQ(open.findChild<QWidget*>(QStringLiteral("header")) != nullptr, !compact)
            << screen;
        auto* divider = open.findChild<QWidget*>(QStringLiteral("header_divider"));
        ASSERT_TRUE(divider) << screen;
        EXPECT_EQ(divider->height(), 1);
    }
}

// The comparison rises as a sheet with its handle inside the dialog; it and the enlarged code
// each keep the lesson's spotlight off while they are up.
TEST_F(ShareDialogTest, TheComparisonIsASheetAndTheEnlargedCodeHidesTheLessonsSpotlight)
{
    start(AuthState::signedOut());
    TutorialStepDefinition step;
    // The lesson is put on a step of this dialog, which gives it a spotlight that can be hidden.
    // `hidden` reads the guidance state anew on each call instead of keeping a copy.
    step.id = QStringLiteral("compare_share_modes");
    container()
        .notifier(tutorialGuidanceProvider)
        ->startGuidance(QStringLiteral("share_publish"), { step, step });
    const auto hidden
        = [this] { return container().read(tutorialGuidanceProvider)->hideHighlight; };
    ShareDialogInputs inputs;
    inputs.strategy = twoPlayers().copyWith({ .name = QStringLiteral("Drift") });
    ShareStrategyDialog open(container(), inputs, host.get());
    open.show();
    advance(std::chrono::milliseconds(100));

    QWidget* compare = shown(&open, QStringLiteral("What's the difference?"));
    ASSERT_TRUE(compare);
    click(compare);
    advance(std::chrono::milliseconds(400));
    auto* table = open.findChild<QWidget*>(QStringLiteral("share_mode_comparison"));
    ASSERT_TRUE(table && table->isVisible());
    QWidget* frame = table->parentWidget();
    // Climbs from the table to the sheet's frame; the loop ends with null if no frame encloses it,
    // and the assertion reports that.
    while (frame && !dynamic_cast<AppSheetFrame*>(frame))
        frame = frame->parentWidget();
    ASSERT_TRUE(frame) << "a bottom sheet with its handle";
    // The sheet must be part of the dialog's own window, not a window beside it.
    EXPECT_EQ(frame->window(), &open);
    EXPECT_TRUE(hidden());
    popModalOf(table);
    advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(hidden());

    QWidget* card = open.findChild<QWidget*>(QStringLiteral("qrCard"));
    ASSERT_TRUE(card && card->isVisible());
    // The card proper starts 14 pixels in from the widget's left edge, so (20, 20) is on the card
    // and not in the room kept for the chip.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    advance(std::chrono::milliseconds(400));
    QWidget* lightbox = nullptr;
    // The lightbox is a window of its own, so it is looked up among the top-level windows rather
    // than among the dialog's children.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("qrLightbox"))
            lightbox = top;
    ASSERT_TRUE(lightbox);
    EXPECT_TRUE(hidden());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(lightbox, &escape);
    // The spotlight may return only when the lightbox has finished shrinking back, so the clock is
    // moved well past that.
    advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(hidden());
}

TEST_F(ShareDialogTest, TheLightboxGrowsFromItsCardAndEscapeOrATapClosesIt)
{
    start(AuthState::signedOut());
    auto* card = new QrCard(QStringLiteral("velmora://open?data=QUJD"), 120, topPage());
    card->move(40, 60);
    card->show();
    settle();
    // The rectangle is in screen coordinates, which lets the lightbox start from the card although
    // it is a different window. A null card gives no rectangle.
    const std::optional<QRect> from = qrCardRect(card);
    ASSERT_TRUE(from);
    EXPECT_EQ(from->size(), card->size());
    EXPECT_FALSE(qrCardRect(nullptr));

    const auto lightbox = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("qrLightbox"))
                return static_cast<QrLightbox*>(top);
        return static_cast<QrLightbox*>(nullptr);
    };
    for (const bool byKey : { true, false }) {
        SCOPED_TRACE(byKey ? "Escape" : "tap");
        // The card's place is passed as a function rather than a rectangle, so it can be asked for
        // when it is needed. The task becomes ready when the lightbox has closed.
        Task<void> shown = showQrLightbox(
            topPage(), QStringLiteral("velmora://open?data=QUJD"),
            [card] { return qrCardRect(card); }, QStringLiteral("Line-out 3"));
        settle();
        QrLightbox* box = lightbox();
        ASSERT_TRUE(box);
        // At 150 ms the growth must be under way and 200 ms later complete, which brackets its
        // duration without pinning it to one value.
        advance(std::chrono::milliseconds(150));
        EXPECT_GT(box->progress(), 0.0);
        EXPECT_LT(box->progress(), 1.0);
        advance(std::chrono::milliseconds(200));
        EXPECT_EQ(box->progress(), 1.0);

        // At the start only the card shows, where it was; at the end a white page.
        QImage start(box->size(), QImage::Format_ARGB32_Premultiplied);
        start.fill(Qt::transparent);
        // Copied while still transparent; painting detaches each image from the other, so the two
        // pictures do not mix.
        QImage end = start;
        {
            QPainter painter(&start);
            box->paintFrame(painter, box->size(), 0.0);
        }
        {
            QPainter painter(&end);
            box->paintFrame(painter, box->size(), 1.0);
        }
        const QPoint corner(5, 5);
        // The card's screen position is mapped into the lightbox. Four pixels in from its left
        // edge lies the white margin around the code, which must show there at progress 0, while
        // the corner of the page is still fully transparent.
        const QPoint inCard = box->mapFromGlobal(from->topLeft()) + QPoint(4, from->height() / 2);
        EXPECT_EQ(qAlpha(start.pixel(corner)), 0);
        EXPECT_EQ(start.pixel(inCard), qRgb(255, 255, 255)) << "the card's white margin";
        EXPECT_EQ(end.pixel(corner), qRgb(255, 255, 255));
        const QRect target = QrLightbox::targetRect(box->size());
        // A sixtieth of the width in from the left edge again falls in the code's white margin, so
        // the enlarged card must be white there.
        EXPECT_EQ(end.pixel(target.topLeft() + QPoint(target.width() / 60, target.height() / 2)),
            qRgb(255, 255, 255));

        // The letter key goes first and gets 400 ms, longer than the closing takes, so a lightbox
        // that closed on it would be noticed before Escape is tried.
        if (byKey) {
            QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(box, &other);
            advance(std::chrono::milliseconds(400));
            EXPECT_FALSE(shown.isReady()) << "other keys pass";
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        }
        // Closing runs backwards through the same animation: after 150 ms the task is still open,
        // and 300 ms later it is done.
        advance(std::chrono::milliseconds(150));
        EXPECT_FALSE(shown.isReady()) << "it shrinks back first";
        advance(std::chrono::milliseconds(300));
        EXPECT_TRUE(shown.isReady());
    }
}

// The lightbox's page is white in every theme: its title and hint are drawn in inks that read
// on white, also where the theme's own text is light.
TEST_F(ShareDialogTest, TheLightboxTitleAndHintReadOnItsWhitePageInEveryTheme)
{
    start(AuthState::signedOut());
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        QrLightbox box(QStringLiteral("velmora://open?data=QUJD"), QStringLiteral("Line-out 3"), {},
            topPage());
        const QSize page(800, 600);
        QImage end(page, QImage::Format_ARGB32_Premultiplied);
        end.fill(Qt::transparent);
        {
            QPainter painter(&end);
            box.paintFrame(painter, page, 1.0);
        }
        const QRect target = QrLightbox::targetRect(page);
        // The title's line, then the hint's under it.
        for (const QRect& line : { QRect(32, target.bottom() + 12, page.width() - 64, 26),
                 QRect(32, target.bottom() + 42, page.width() - 64, 18) }) {
            // Takes the darkest pixel of the strip as the ink, since the edges of antialiased
            // letters blend towards the page and would give too low a contrast. If nothing was
            // drawn the ink stays white, its ratio is 1 and the check fails.
            double darkest = 1.0;
            QColor ink = Qt::white;
            for (int y = line.top(); y <= line.bottom(); ++y)
                for (int x = line.left(); x <= line.right(); ++x) {
                    const QColor at = end.pixelColor(x, y);
                    if (at.lightnessF() < darkest) {
                        darkest = at.lightnessF();
                        ink = at;
                    }
                }
            EXPECT_GE(Tones::contrastRatio(ink, Qt::white), 4.5)
                << line.y() << ": " << ink.name().toStdString();
        }
    }
    // Puts back the theme that was in force, which the loop has replaced for the whole process.
    ThemeHost::instance().setTheme(before, false);
}

TEST_F(ShareDialogTest, AnExpandableCardWearsItsChipOnItsCornerAndOnlyTheCardIsMeasured)
{
    start(AuthState::signedOut());
    auto* card = new QrCard(QStringLiteral("velmora://open?data=QUJD"), 120, topPage());
    int expanded = 0;
    card->setOnExpand([&expanded] { ++expanded; });
    card->move(40, 60);
    card->show();
    settle();
    // Being expandable adds 14 on the left, right and bottom: 120 + 28 = 148 wide and 120 + 14 =
    // 134 high. The card itself starts at x = 14, and only this inner rectangle is what
    // `qrCardRect` reports.
    EXPECT_EQ(card->size(), QSize(148, 134)) << "the chip's room beside and under the card";
    EXPECT_EQ(card->cardRect(), QRect(14, 0, 120, 120));
    const std::optional<QRect> measured = qrCardRect(card);
    ASSERT_TRUE(measured);
    EXPECT_EQ(*measured, QRect(card->mapToGlobal(QPoint(14, 0)), QSize(120, 120)));
    auto* chip = card->findChild<QAbstractButton*>(QStringLiteral("qrExpandChip"));
    ASSERT_TRUE(chip && chip->isVisible());
    // The card's last pixel is at 14 + 119 = 133 across and 119 down, so the chip sits centred on
    // the bottom right corner.
    EXPECT_EQ(chip->geometry().center(), QPoint(133, 119)) << "centred on the card's corner";
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Show larger"));
    // Sends a full click. The press alone would not do for the chip, which as a button acts on the
    // release.
    const auto press = [](QWidget* on, QPoint at) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), on->mapToGlobal(QPointF(at)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), on->mapToGlobal(QPointF(at)),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(on, &up);
    };
    press(card, QPoint(20, 20));
    EXPECT_EQ(expanded, 1) << "anywhere on the card";
    // Left of the card, which starts at 14, and below it, as it ends at 119: a click in this
    // margin must not enlarge the code.
    press(card, QPoint(4, 126));
    EXPECT_EQ(expanded, 1) << "the room beside the card is no button";
    press(chip, QPoint(14, 14));
    EXPECT_EQ(expanded, 2) << "the chip";
    // Resized by its column, the chip follows the corner.
    card->setSide(200);
    // The same sums for a side of 200: 228 by 214, with the chip's centre at 14 + 199 = 213 and
    // 199.
    EXPECT_EQ(card->size(), QSize(228, 214));
    EXPECT_EQ(chip->geometry().center(), QPoint(213, 199));
    // The exported picture is the card alone.
    EXPECT_EQ(card->capture(1.0).size(), QSize(200, 200));
}

TEST_F(ShareDialogTest, BackFromAFramingDetourTheLinkOnScreenComesBackWithItsTimer)
{
    start(account(true));
    const DateTime created = DateTime::now();
    // Every value differs from what an untouched form would hold, so a field lost on the way shows
    // up when the drafts are compared.
    ShareDialogDraft carried;
    carried.mode = ShareMode::cloudLink;
    carried.shareName = QStringLiteral("Line-out");
    carried.allowEditing = true;
    carried.maxViews = 10;
    carried.expiresInSeconds = 3600;
    carried.serverOffsetUs = 2000000;
    ShareResult link;
    link.shareId = QStringLiteral("sh1");
    link.shareUrl = QStringLiteral("https://example.org/s/sh1#a2V5");
    // One hour after the creation, matching `expiresInSeconds`.
    link.expiresAt = created.addMicroseconds(int64_t(3600) * 1000000);
    link.maxViews = 10;
    link.createdAt = created;
    carried.result = link;
    // A return from a detour continues the same opening, so from here on no "share_dialog_open"
    // event may be recorded.
    events.clear();
    auto reopened = dialog(false, carried);
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(reopened->mode(), ShareMode::cloudLink);
    EXPECT_EQ(reopened->shareResult(), carried.result) << "the link, not the links list";
    EXPECT_EQ(reopened->draft(), carried) << "every field round-trips";
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
            [](const QString& e) { return e.startsWith(QStringLiteral("share_dialog_open")); }),
        0)
        << "no second open event";

    // A form with no link on screen is handed back as composing.
    ShareDialogDraft composing = composingLiveDraft();
    composing.maxViews = 5;
    // The temporary dialog returns the draft it was given, chosen view limit included, and is then
    // destroyed.
    EXPECT_EQ(dialog(false, composing)->draft(), composing);
}

TEST_F(ShareDialogTest, TheFormBuildsTheLinksOptionsAndUncheckingCopyingClearsEditing)
{
    start(account(true));
    // Back from a framing detour while composing: the form, not the links.
    auto shown = dialog(false, composingLiveDraft());
    ASSERT_EQ(shown->mode(), ShareMode::cloudLink);
    // An untouched form must produce exactly the default options, so what is checked further down
    // comes from the clicks of this test.
    EXPECT_EQ(shown->options(), ShareOptions {});

    QCheckBox* editing = box(shown.get(), QStringLiteral("Allow editing (coach only)"));
    ASSERT_TRUE(editing);
    editing->click();
    settle();
    EXPECT_TRUE(shown->options().permissions.allowEditing);
    box(shown.get(), QStringLiteral("Allow local copying"))->click();
    settle();
    // The two values are copying and editing. Editing makes no sense without a copy, so unticking
    // copying clears it and disables its box.
    EXPECT_EQ(shown->options().permissions, (SharePermissions { false, false }));
    editing = box(shown.get(), QStringLiteral("Allow editing (coach only)"));
    ASSERT_TRUE(editing);
    EXPECT_FALSE(editing->isEnabled());
    box(shown.get(), QStringLiteral("Allow local copying"))->click();
    settle();
    // Ticking copying again does not bring editing back: it stays off until it is chosen anew.
    EXPECT_EQ(shown->options().permissions, (SharePermissions { true, false }));

    // A name of spaces is no name.
    auto* name = shown->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("   "));
    // The name is trimmed, and when nothing is left it counts as absent rather than as an empty
    // string.
    EXPECT_EQ(shown->options().name, std::nullopt);
    name->setText(QStringLiteral(" Tuesday "));
    EXPECT_EQ(shown->options().name, std::optional(QStringLiteral("Tuesday")));

    // One hour from now; the view limit as chosen.
    auto menus = shown->findChildren<QComboBox*>();
    // The first menu is the expiry and the second the view limit, told apart by their order and by
    // the texts they start with.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->currentText(), QStringLiteral("Never"));
    EXPECT_EQ(menus[1]->currentText(), QStringLiteral("Unlimited"));
    // Index 0 is the unlimited choice in both menus. Index 1 of the first is one hour, and index 4
    // of the second is 50 views.
    menus[0]->setCurrentIndex(1);
    menus[1]->setCurrentIndex(4);
    // Read before `options()`, which works out the end from the current time: the result cannot be
    // earlier than this plus an hour, and a minute of slack covers a slow run.
    const DateTime before = DateTime::now();
    const ShareOptions chosen = shown->options();
    ASSERT_TRUE(chosen.expiresAt);
    const int64_t hour = 3600LL * 1000000;
    EXPECT_GE(chosen.expiresAt->microsecondsSinceEpoch, before.microsecondsSinceEpoch + hour);
    EXPECT_LT(chosen.expiresAt->microsecondsSinceEpoch,
        before.microsecondsSinceEpoch + hour + 60'000'000);
    EXPECT_EQ(chosen.maxViews, std::optional<int64_t>(50));
}

// The name field is labelled above and shows an example name inside; while a link is being
// made its button is a busy ring of the button's own width.
TEST_F(ShareDialogTest, TheNameFieldShowsAnExampleAndCreatingShowsARingInTheButton)
{
    // The backend holds the creation until the test lets it go.
    const auto cloud = std::make_shared<FakeCloudShares>();
    // Set before the dialog is built, so that the creation waits at the fake backend and the busy
    // state can be examined. The fake refuses it once released.
    cloud->creation.emplace();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    start(account(true));
    // Marks this user as having seen the preview of what recipients get, so creating goes straight
    // to the backend without stopping at that step.
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(ViewerPreviewIntroSeen::keyFor(QStringLiteral("user-1")), true));
    auto open = dialog(false, composingLiveDraft());
    auto* name = open->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->placeholderText(), QStringLiteral("e.g. \"Training share\""));
    EXPECT_EQ(name->accessibleName(), QStringLiteral("Share name (optional)"));
    EXPECT_TRUE(shownTexts(open.get()).contains(QStringLiteral("Share name (optional)")));

    // While busy the button has no text, so it is looked for by its "busyText" property first and
    // by its label otherwise. The same lambda therefore finds it before, during and after the
    // creation.
    const auto createButton = [&open]() -> QPushButton* {
        const QList<QPushButton*> buttons = open->findChildren<QPushButton*>();
        for (QPushButton* button : buttons)
            if (button->isVisible() && button->property("busyText").toString() == "Create Link")
                return button;
        for (QPushButton* button : buttons)
            if (button->isVisible() && button->text() == QStringLiteral("Create Link"))
                return button;
        return nullptr;
    };
    QPushButton* idle = createButton();
    ASSERT_TRUE(idle);
    EXPECT_FALSE(idle->findChild<BusyRing*>());
    // The task is kept in a variable while the creation is held, and it ends when the completer
    // below is released.
    Task<void> creating = open->createCloudShare();
    advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(open->isCreating());
    QPushButton* busy = createButton();
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->text().isEmpty()) << "the ring stands in for the label";
    EXPECT_FALSE(busy->isEnabled());
    auto* ring = busy->findChild<BusyRing*>();
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisibleTo(busy));
    // The released creation fails. The form has to come back ready for another try: no longer
    // creating, and with a button that has lost its ring.
    cloud->creation->complete();
    advance(std::chrono::milliseconds(100));
    ASSERT_FALSE(open->isCreating());
    ASSERT_TRUE(createButton());
    EXPECT_FALSE(createButton()->findChild<BusyRing*>());
}

TEST_F(ShareDialogTest, CreatingWithoutABackendSaysTheDeviceIsOfflineAndKeepsTheForm)
{
    start(account(true));
    // This user has seen what recipients see: no gate before the creation.
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(ViewerPreviewIntroSeen::keyFor(QStringLiteral("user-1")), true));
    auto open = dialog(false, composingLiveDraft());
    ASSERT_EQ(open->mode(), ShareMode::cloudLink);
    Task<void> creating = open->createCloudShare();
    advance(std::chrono::milliseconds(100));
    // The failure is kept in `createError` as the text shown to the user, and no link is set. The
    // form stays with its Retry, so the entered options need not be typed again.
    ASSERT_TRUE(open->createError());
    EXPECT_EQ(*open->createError(),
        QStringLiteral("No internet connection. Please try again when online."));
    EXPECT_FALSE(open->shareResult());
    EXPECT_TRUE(shown(open.get(), QStringLiteral("Retry")));
}

// The live footer is the first row of its table that holds: Close when locked, Create New and
// Done beside the play's links, Cancel and Create Link with no link on screen, Copy QR and Done
// with one (Back to links only before a link shown again).
TEST_F(ShareDialogTest, TheFooterFollowsTheFirstLiveStateThatHolds)
{
    // Collects the visible footer labels in child order, so the comparisons below check the order
    // of the buttons as well as which ones there are. Other buttons of the dialog are passed over
    // because their labels are not in the list.
    const auto footer = [](QWidget* root) {
        static const QStringList labels { QStringLiteral("Close"), QStringLiteral("Create New"),
            QStringLiteral("Back to links"), QStringLiteral("Copy QR"), QStringLiteral("Cancel"),
            QStringLiteral("Create Link"), QStringLiteral("Done") };
        QStringList found;
        for (QPushButton* button : root->findChildren<QPushButton*>())
            if (button->isVisible() && labels.contains(button->text()))
                found.append(button->text());
        return found;
    };
    const auto cloud = std::make_shared<FakeCloudShares>();
    overrideWith(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    ShareInfo live = shareAt("a", ShareLifecycle::active, DateTime::now());
    live.strategyId = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}).id();
    cloud->listed = { live };
    start(account(false));
    {
        auto locked = dialog();
        // A locked account opens on the snapshot, so live access has to be selected to reach its
        // locked state.
        locked->selectShareMode(ShareMode::cloudLink);
        advance(std::chrono::milliseconds(100));
        EXPECT_EQ(footer(locked.get()), QStringList { QStringLiteral("Close") });
    }
    // Unlocked now, and the backend has a link for this play, so the next dialog opens on the
    // links and not on the form.
    publishAuth(account(true));
    auto open = dialog();
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(footer(open.get()), (QStringList { "Create New", "Done" }));
    click(shown(open.get(), QStringLiteral("Create New")));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(footer(open.get()), (QStringList { "Cancel", "Create Link" }));

    // A link on screen is reached through a draft that already carries one, without creating it.
    // As it was not opened from the list, "Back to links" must be missing.
    ShareDialogDraft withLink;
    withLink.mode = ShareMode::cloudLink;
    ShareResult link;
    link.shareId = QStringLiteral("sh1");
    link.shareUrl = QStringLiteral("https://example.org/s/sh1#a2V5");
    link.createdAt = DateTime::now();
    withLink.result = link;
    auto made = dialog(false, withLink);
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(footer(made.get()), (QStringList { "Copy QR", "Done" }));
}

// Reopened after the user composed a frame, the dialog shows what a link's recipients now see
// once it is up; not when it closed before, nor on an ordinary opening.
TEST_F(ShareDialogTest, ReopenedAfterAComposedFrameItShowsWhatRecipientsSee)
{
    start(account(true));
    {
        // The third argument asks for the preview, as on the return from composing a frame; the
        // dialog raises it once it is up, which the 20 ms allow for.
        auto reopened = dialog(false, composingLiveDraft(), true);
        advance(std::chrono::milliseconds(20));
        QWidget* sheet = previewSheet();
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(shown(sheet, QStringLiteral("Create Link"))) << "the preview, not the gate";
        // The sheet is closed before the block ends, so the `previewSheet()` checks further down
        // cannot find this one.
        popModalOf(sheet);
        settle();
    }
    {
        // Not settled, so `reject` comes before the first frame. The preview that was asked for
        // must then be dropped instead of opening over a closed dialog.
        auto closedAtOnce = dialog(false, composingLiveDraft(), true, false);
        closedAtOnce->reject();
        advance(std::chrono::milliseconds(20));
        EXPECT_FALSE(previewSheet());
    }
    auto ordinary = dialog(false, composingLiveDraft());
    advance(std::chrono::milliseconds(20));
    EXPECT_FALSE(previewSheet());
}

// A device clock 10 minutes slow: the backend's clock is ahead by that much, and a link made
// to last an hour ends an hour after its creation there, not 50 minutes after.
TEST_F(ShareDialogTest, ALinksLifetimeRunsOnTheBackendsClock)
{
    const int64_t tenMinutes = 600LL * 1000000;
    const int64_t hour = 3600LL * 1000000;
    // The offset is what has to be added to the device's clock to get the backend's. With the
    // device at 12:00 the backend is at 12:10, and a link of one hour has to end at 13:10 on the
    // backend's clock.
    overrideWith(serverTimeOffsetProvider.overrideWithValue(tenMinutes));
    start(account(true));
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(ViewerPreviewIntroSeen::keyFor(QStringLiteral("user-1")), true));
    auto open = dialog(false, composingLiveDraft());
    auto menus = open->findChildren<QComboBox*>();
    ASSERT_EQ(menus.size(), 2);
    // Index 1 is the one-hour lifetime.
    menus[0]->setCurrentIndex(1);
    Task<void> creating = open->createCloudShare();
    advance(std::chrono::milliseconds(100));
    // The device's time is taken before and after the call, so the computed end must lie between
    // the two, each shifted by the offset and the hour.
    const DateTime before = DateTime::now();
    const std::optional<DateTime> ends = open->options().expiresAt;
    const DateTime after = DateTime::now();
    ASSERT_TRUE(ends);
    EXPECT_GE(ends->microsecondsSinceEpoch, before.microsecondsSinceEpoch + tenMinutes + hour);
    EXPECT_LE(ends->microsecondsSinceEpoch, after.microsecondsSinceEpoch + tenMinutes + hour);
    EXPECT_EQ(open->draft().serverOffsetUs, tenMinutes);
}

// The dialog closed while the backend's clock is still being read: the read's end finds it
// closed and touches nothing of it, neither while it is still about nor once it is destroyed (the
// sanitizer catches a write into a freed dialog).
TEST_F(ShareDialogTest, ClosingDuringTheServerTimeReadTouchesNothing)
{
    // One completer for each of the two reads. `reads` picks the next one, so a third read would
    // run past the end, and the assertions on `reads` check the count at both stages.
    std::vector<Completer<void>> held(2);
    int reads = 0;
    overrideWith(
        serverTimeOffsetProvider.overrideWith([&held, &reads](state::Ref&) -> Task<int64_t> {
            Task<void> released = held[reads++].task();
            co_await released;
            co_return 600LL * 1000000;
        }));
    start(account(true));
    // Something else watches the clock too, so the read ends with its answer.
    auto watching = container().listen(serverTimeOffsetProvider, [](const auto&, const auto&) {});

    auto closed = dialog();
    ASSERT_EQ(reads, 1);
    // Closed but not destroyed: the object can still be asked for its draft, and the offset must
    // have stayed 0 although the read went on to answer with ten minutes.
    closed->close();
    held[0].complete();
    settle();
    EXPECT_EQ(closed->draft().serverOffsetUs, 0);

    watching.close();
    // Listening again and invalidating forces a second read, which takes the second completer.
    // Without it the finished answer could be served again and nothing would be pending while the
    // dialog goes.
    watching = container().listen(serverTimeOffsetProvider, [](const auto&, const auto&) {});
    container().invalidate(serverTimeOffsetProvider);
    auto destroyed = dialog();
    ASSERT_EQ(reads, 2);
    // Here the dialog is freed with the read still pending, and the answer arrives afterwards. No
    // value is left to compare; what counts is that the continuation does not reach into the freed
    // object.
    destroyed.reset();
    held[1].complete();
    settle();
}

} // namespace
} // namespace velmora::testing
