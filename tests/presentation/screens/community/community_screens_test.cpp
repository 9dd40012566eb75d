/*
 * Tests the community screens and widgets: feed cards, thumbnails, search results, the filter bar,
 * the report, publish, edit and share sheets, moderation messages and the discover tabs. Plain
 * tests call value helpers directly, while the fixture tests mostly override providers, open the
 * app with openAsCoach and then drive widgets by method calls or sent Qt events. The holders
 * defined here answer with fixed data, several of them through a shared pointer. A test changes
 * the pointed-to value, invalidates the provider and settles, and the widget under test then shows
 * the new value. Overrides go in before openAsCoach, and asynchronous results are checked after
 * settle or advance.
 */
#include "../../painters/registered_activities.h"
#include "../settings/settings_fixture.h"

#include "activities/core/activity.h"
#include "core/async/unhandled_error.h"
#include "core/links/app_link_urls.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/community/community_share_service.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/screens/community/community_post_screen.h"
#include "presentation/screens/community/my_reports_screen.h"
#include "presentation/screens/discover/discover_screen.h"
#include "presentation/screens/discover/discover_tutorial_tab.h"
#include "presentation/screens/library/library_tab.h"
#include "presentation/services/community/report_by_email.h"
#include "presentation/services/export/share_preview.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/community/community_feed_card.h"
#include "presentation/widgets/community/community_filter_bar.h"
#include "presentation/widgets/community/community_gallery_widget.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_report_sheet.h"
#include "presentation/widgets/community/community_search_results_view.h"
#include "presentation/widgets/community/community_thumbnail_widget.h"
#include "presentation/widgets/community/community_video_page.h"
#include "presentation/widgets/community/edit_post_metadata_sheet.h"
#include "presentation/widgets/community/fire_chip.h"
#include "presentation/widgets/community/profile_widgets.h"
#include "presentation/widgets/community/publish_to_community_dialog.h"
#include "presentation/widgets/community/quick_publish_sheet.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/drawn_contrast.h"
#include "support/high_contrast_look.h"

#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/symbol_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>
#include <QWheelEvent>

namespace velmora::testing {

namespace {

// Adds the discover, post and report-list routes to the settings fixture, because the tests reach
// those screens by path, such as /help, /c/p1 or /community/my-reports. The router, the host
// window, the recorded events and the container come from the base.
class CommunityScreens : public SettingsScreenTest {
protected:
    // The base set-up runs first; the routes are then registered before a test body calls
    // openAsCoach with one of their paths.
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        DiscoverScreen::registerRoute();
        CommunityPostScreen::registerRoutes();
        MyReportsScreen::registerRoute();
    }
    // Picks the tab views out of the recorded events and keeps their order, so other events logged
    // while a screen opens do not disturb a comparison. An entry is the event's name followed by
    // its parameters as JSON, and matching by prefix leaves those parameters in the result.
    QStringList helpTabEvents() const
    {
        QStringList out;
        for (const QString& event : events)
            if (event.startsWith(QStringLiteral("help_tab_view")))
                out << event;
        return out;
    }
};

// Builds a report that differs from test to test only in what the arguments say; the id and the
// creation time are fixed. Leaving out postId gives a post report with no post to open, which
// StatusTargetAndDateTexts uses as a case of its own. The target's title, handle and the decision
// time stay unset for the caller to fill in.
CommunityReport report(ReportTargetKind kind, ReportStatus status,
    std::optional<ModerationDecision> decision = {}, std::optional<QString> postId = {})
{
    CommunityReport out;
    out.id = QStringLiteral("r1");
    out.targetKind = kind;
    out.postId = std::move(postId);
    out.status = status;
    out.decision = decision;
    // The date-line expectations read this instant as Mar 5, 2026, so the number and those texts
    // have to change together.
    out.createdAt = DateTime::fromMillisecondsSinceEpoch(1772700000000, true);
    return out;
}

// A search that always stands at one state (the view reads it; searching is the holder's own).
class FixedSearchResults final : public CommunitySearchResults {
public:
    // Shares the state with the test: the test assigns a new state through its own pointer and
    // invalidates the provider, and the next build hands out that state.
    explicit FixedSearchResults(std::shared_ptr<CommunitySearchState> state)
        : m_state(std::move(state))
    {
    }
    // Returns a copy of what the pointer holds at the moment of the call. Assigning through the
    // pointer notifies nobody, so the tests invalidate the provider after each assignment.
    CommunitySearchState build() override { return *m_state; }

private:
    std::shared_ptr<CommunitySearchState> m_state;
};

// Gives the results view a search text without a field being typed into; the view quotes it, as in
// "No results for 'press'".
class FixedSearchText final : public CommunitySearchText {
public:
    QString build() override { return QStringLiteral("press"); }
};

// A post's full record as the detail holder gives it: a play for "p1", none for any other id.
class FixedDetail final : public CommunityPostDetail {
public:
    // The base is constructed before m_id and from an id that is still whole; the move into m_id
    // comes afterwards. The initialisation order of C++ guarantees this, whatever order the list
    // is written in.
    explicit FixedDetail(QString id)
        : CommunityPostDetail(id)
        , m_id(std::move(id))
    {
    }
    // For an id other than p1 the state is loaded data without a post, which is neither loading
    // nor an error. The card tests use the id "gone" for this and expect "Post not available".
    PostDetailState build() override
    {
        if (m_id != QStringLiteral("p1"))
            return PostDetailState::data(std::nullopt);
        CommunityPost::Fields fields;
        fields.id = m_id;
        fields.authorId = QStringLiteral("author-1");
        fields.title = QStringLiteral("Overload the short side");
        fields.activityId = QStringLiteral("rugby");
        // The stored play has an id, a name and an owner unlike anything on the user's side. The
        // playbook test relies on this: the saved copy must take the post's title, get another id
        // and lose this owner.
        fields.strategyData = JsonMap(Strategy(Strategy::Fields { .id = QStringLiteral("s-author"),
                                                   .name = QStringLiteral("Author's name"),
                                                   .ownerUserId = QStringLiteral("author-1") })
                                          .toJson());
        return PostDetailState::data(CommunityPost(std::move(fields)));
    }

private:
    QString m_id;
};

// The share sheet's stand-in: what each share handed over.
class RecordingSharePort final : public CommunitySharePort {
public:
    // One entry per share, in the order of the calls; an empty optional means that the card handed
    // over no clip or no picture.
    struct Shared {
        QString postId;
        std::optional<QString> animation;
        std::optional<QString> image;
    };
    // Completes at once, so a share waiting for it can finish within the test's next settle. The
    // paths are recorded as received and no file is opened here.
    Task<void> sharePost(CommunityPostMetadata post, std::optional<QString> animationPath,
        std::optional<QString> imagePath) override
    {
        shares.push_back({ post.id(), std::move(animationPath), std::move(imagePath) });
        return Task<void>::ready();
    }
    std::vector<Shared> shares;
};

// The post screen's post, as the case in force has it.
struct PostCase {
    // Set against the current user's id in the post screen test: equal ids bring the author's Edit
    // Details and Delete, different ones the moderation menu.
    QString authorId;
    ModerationState state = ModerationState::visible;
    // An absent reason and an empty one are separate inputs, and the post screen test expects that
    // neither of them adds a line to the banner.
    std::optional<QString> reason;
};

// Reads the case through a shared pointer at build time, so one override serves a whole table of
// cases: assign the row, invalidate the provider, settle.
class CaseDetail final : public CommunityPostDetail {
public:
    CaseDetail(QString id, std::shared_ptr<PostCase> shown)
        : CommunityPostDetail(std::move(id))
        , m_case(std::move(shown))
    {
    }
    // The id asked for goes to the base alone; the record built here carries the id p1 regardless,
    // which fits the /c/p1 route its tests open.
    PostDetailState build() override
    {
        CommunityPost::Fields fields;
        fields.id = QStringLiteral("p1");
        fields.authorId = m_case->authorId;
        // The handle matters for the moderation menu: as the menu test shows, a post whose author
        // has no handle offers the post report but neither the profile report nor the block.
        fields.authorHandle = QStringLiteral("coach_ann");
        fields.title = QStringLiteral("Overload the short side");
        fields.moderationState = m_case->state;
        fields.moderationReason = m_case->reason;
        return PostDetailState::data(CommunityPost(std::move(fields)));
    }

private:
    std::shared_ptr<PostCase> m_case;
};

// Collects the texts in the order in which findChildren walks the tree, so the expected lists are
// ordered too. A widget counts as visible only while its ancestors are shown, which means the root
// has to be shown before this is called.
QStringList buttonTexts(const QWidget* root)
{
    QStringList out;
    for (const QPushButton* button : root->findChildren<QPushButton*>())
        if (button->isVisible())
            out << button->text();
    return out;
}

} // namespace

TEST(CommunityParts, CountsAndInitials)
{
    // Below a million both functions scale to thousands with one decimal. 999999 is divided first
    // and rounded afterwards: 999.999 gives 1000.0K and not 1.0M. From the millions on they part:
    // 2345678 is 2.3M in full and 2345.7K in the short form, which has no M.
    const struct {
        int64_t count;
        const char* full;
        const char* kOnly;
    } counts[] = {
        { 0, "0", "0" },
        { 999, "999", "999" },
        { 1000, "1.0K", "1.0K" },
        { 1500, "1.5K", "1.5K" },
        { 999999, "1000.0K", "1000.0K" },
        { 2345678, "2.3M", "2345.7K" },
    };
    for (const auto& each : counts) {
        SCOPED_TRACE(each.count);
        EXPECT_EQ(CommunityParts::formatCount(each.count), QString::fromLatin1(each.full));
        EXPECT_EQ(CommunityParts::formatCountShort(each.count), QString::fromLatin1(each.kOnly));
    }
    const struct {
        // An absent handle and an empty one both fall back to the display name here, and when that
        // is empty too the result is "?". ProfileHeader::initialOf treats an empty handle
        // differently.
        std::optional<QString> handle;
        const char* name;
        const char* initial;
    } initials[] = {
        { QStringLiteral("coach_ann"), "Ann", "C" },
        { std::nullopt, "élodie", "É" },
        { QString(), "bob", "B" },
        { std::nullopt, "", "?" },
        // A flag is two code points and one character a reader sees.
        { std::nullopt, "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 fan",
            "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" },
    };
    for (const auto& each : initials) {
        SCOPED_TRACE(each.name);
        // The table holds UTF-8 bytes, so the names are read with fromUtf8; fromLatin1 would turn
        // each byte of an accented letter or a flag into a character of its own.
        EXPECT_EQ(CommunityParts::authorInitial(each.handle, QString::fromUtf8(each.name)),
            QString::fromUtf8(each.initial));
    }
}

TEST(CommunityParts, ATitleTakesAtMostTwoLinesAndEndsWithAnEllipsis)
{
    QFont font;
    font.setPixelSize(18);
    const QFontMetrics metrics(font);
    // The width is measured from the title's first words with 2 pixels to spare, so the expected
    // line break follows whatever font the machine provides instead of a fixed pixel count.
    const int width = metrics.horizontalAdvance(QStringLiteral("Counter press from the")) + 2;
    const QString shortTitle = QStringLiteral("Counter press");
    // A text that fits comes back unchanged, without a line break or an ellipsis.
    EXPECT_EQ(elidedLines(shortTitle, font, width, 2), shortTitle);
    // What does not fit the first line fits the second here, so the result holds exactly one line
    // break and no ellipsis: the cut depends on the room left, not on the fact that the text
    // wraps.
    const QString two
        = elidedLines(QStringLiteral("Counter press from the 22 metre line"), font, width, 2);
    EXPECT_EQ(two.count(QLatin1Char('\n')), 1);
    EXPECT_FALSE(two.endsWith(QChar(0x2026)));
    const QString longTitle = QStringLiteral(
        "Counter press from the 22 metre line with the blind side winger coming in late");
    const QString cut = elidedLines(longTitle, font, width, 2);
    const QStringList lines = cut.split(QLatin1Char('\n'));
    // An assertion that stops the test, since lines[1] is read right after it.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << cut.toStdString();
    // The ellipsis takes part in the measuring: the cut line has to fit the width with the
    // ellipsis included.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    // A line break of the text does not start a third line.
    EXPECT_EQ(elidedLines(QStringLiteral("A\nB\nC"), font, width, 2), QStringLiteral("A B C"));
}

TEST(CommunityParts, TheVeilCoversOnlyWhatLiesOutsideThePortraitFrame)
{
    // 900 by 1600 is the 9:16 frame itself. 400 by 1600 is narrower than that, and although
    // communityFrameRect then leaves room above and below the frame, the region is still empty:
    // what gets veiled is the room beside the frame.
    EXPECT_TRUE(communityOuterRegion(QSizeF(900, 1600)).isEmpty());
    EXPECT_TRUE(communityOuterRegion(QSizeF(400, 1600)).isEmpty());
    const QPainterPath wide = communityOuterRegion(QSizeF(1600, 900));
    ASSERT_FALSE(wide.isEmpty());
    // The frame takes the full height and 900 × 9 / 16 = 506.25 of the width, centred, so it
    // starts at (1600 − 506.25) / 2 = 546.875 and ends at 1053.125. The points checked below lie
    // about a pixel to either side of these two edges.
    const QRectF frame = communityFrameRect(QSizeF(1600, 900));
    EXPECT_DOUBLE_EQ(frame.left(), 546.875);
    EXPECT_DOUBLE_EQ(frame.width(), 506.25);
    EXPECT_TRUE(wide.contains(QPointF(546, 450)));
    EXPECT_FALSE(wide.contains(QPointF(548, 450)));
    EXPECT_FALSE(wide.contains(QPointF(1052, 450)));
    EXPECT_TRUE(wide.contains(QPointF(1054, 450)));
}

TEST(CommunityParts, TheVeilBlursAndDarkensTheBandsAndLeavesTheFrame)
{
    // Bands of one colour, a white frame: deep in a band the colour at 60 %, the frame untouched,
    // and next to the frame the band takes some of its light.
    const QSize size(320, 180);
    // RGB32 has no transparency, so the tested colours are the stored ones, with no premultiplied
    // alpha to account for.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    // At 320 by 180 the frame is 101.25 wide from x = 109.375. toAlignedRect grows it outwards to
    // whole pixels, 109 to 210, and the loop paints exactly those white. QRect::right is the last
    // pixel inside, hence the inclusive bound.
    const QRect frame = communityFrameRect(QSizeF(size)).toAlignedRect();
    for (int y = 0; y < size.height(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    veilOutsideFrame(picture, frame);
    // Allows two levels of rounding per colour channel but none for alpha, which must stay fully
    // opaque.
    const auto near = [](QRgb pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 2 && std::abs(qGreen(pixel) - g) <= 2
            && std::abs(qBlue(pixel) - b) <= 2 && qAlpha(pixel) == 255;
    };
    // These points lie well away from the frame, where the blur meets a single colour, so just the
    // darkening shows: 200, 100, 50 at 60 % is 120, 60, 30.
    for (const QPoint at : { QPoint(4, 4), QPoint(30, 90), QPoint(315, 175), QPoint(290, 10) }) {
        // Packs both coordinates into one number for the failure message: 30090 stands for x 30, y
        // 90.
        SCOPED_TRACE(at.x() * 1000 + at.y());
        EXPECT_TRUE(near(picture.pixel(at), 120, 60, 30)) << std::hex << picture.pixel(at);
    }
    // Inside the frame the comparison is exact. The two corners would be the first pixels to
    // change if blur or darkening crossed the frame's edge.
    for (const QPoint at : { frame.topLeft(), frame.center(), frame.bottomRight() })
        EXPECT_EQ(picture.pixel(at), qRgb(255, 255, 255));
    // Blue separates the two sides best: the plain darkened band has 30 and white at 60 % would be
    // 153. A value between 40 and 153 therefore has to be a mixture of both.
    const QRgb edge = picture.pixel(frame.left() - 1, 90);
    EXPECT_GT(qBlue(edge), 40) << "the frame's light reaches the band beside it";
    EXPECT_LT(qBlue(edge), 153);

    // A portrait picture has no bands: nothing changes.
    QImage upright(QSize(90, 160), QImage::Format_RGB32);
    upright.fill(QColor(10, 20, 30));
    // QImage shares its pixels until one of the copies is written to, so this copy keeps the
    // picture as it was before the call.
    const QImage before = upright;
    veilOutsideFrame(upright, communityFrameRect(QSizeF(90, 160)).toAlignedRect());
    EXPECT_EQ(upright, before);
}

TEST(CommunityParts, TheVeilOfANoisyPictureKeepsItsPixels)
{
    // The veil's pixels, fixed: its arithmetic may get faster, never different. Noise reaches
    // every channel, rounding and edge of the reduction, the blur and the scaling back.
    const auto noisy = [](QSize size, QImage::Format format, uint32_t state) {
        // Fills a picture with pseudo-random pixels that depend on nothing but the size, the
        // format and the seed, which is what makes a fixed digest possible.
        QImage picture(size, format);
        for (int y = 0; y < size.height(); ++y) {
            // Both formats in the table store 32 bits a pixel, so a scan line can be written as an
            // array of QRgb.
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // One xorshift step per pixel. The state must not be zero, because a zero state
                // would stay zero and give a black picture; the table's seeds are 1, 2 and 3.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // RGB32 expects its unused byte to be opaque. The other format takes its alpha
                // from the top byte of the state, so transparent and half-transparent pixels occur
                // too.
                const int alpha = format == QImage::Format_RGB32 ? 255 : int(state >> 24);
                // ARGB32_Premultiplied needs colour channels that are already multiplied by alpha
                // and so do not exceed it; with an alpha of 255 this call changes nothing.
                line[x] = qPremultiply(qRgba(
                    int(state & 0xFF), int(state >> 8 & 0xFF), int(state >> 16 & 0xFF), alpha));
            }
        }
        return picture;
    };
    // Even and odd sizes, with and without an alpha channel. The digests belong to the sizes,
    // formats and seeds beside them: a change to the noise generator alters them just as a change
    // to the veil does.
    const struct {
        QSize size;
        QImage::Format format;
        uint32_t seed;
        const char* sha256;
    } cases[] = {
        { QSize(1920, 1080), QImage::Format_RGB32, 1,
            "712c597fcdbd294cf960b0096815384140ba8ea6bf9adc7ed10dc7de3589dcba" },
        { QSize(333, 187), QImage::Format_ARGB32_Premultiplied, 2,
            "1ae663ec0a8da922ba0068de946c8df6d3b0339e7e5b57879718e2104dc2ba63" },
        { QSize(1921, 1079), QImage::Format_RGB32, 3,
            "428429f6c50a56ca82ab0c039c4a0d79a8735f53cedaad83f793e2e89c8a8b66" },
        // Again after the others: nothing kept from an earlier picture shows in a later one.
        { QSize(1920, 1080), QImage::Format_RGB32, 1,
            "712c597fcdbd294cf960b0096815384140ba8ea6bf9adc7ed10dc7de3589dcba" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        QImage picture = noisy(c.size, c.format, c.seed);
        veilOutsideFrame(picture, communityFrameRect(QSizeF(c.size)).toAlignedRect());
        // Hashes the whole buffer by sizeInBytes. With 32 bits a pixel a scan line has no padding,
        // so no unset byte can enter the digest.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(
                reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()),
            QCryptographicHash::Sha256);
        EXPECT_EQ(digest.toHex().toStdString(), c.sha256);
    }
}

TEST(CommunityGallery, FetchWindowsAroundThePageAreClamped)
{
    // The pairs are half-open: the first index and one past the last. Page 5 of 30 wants reactions
    // for two pages to either side, 3 to 7, and plays for one, 4 to 6. At page 0 the start is held
    // at 0, at page 29 the end is held at 30, and a single page gives 0 to 1.
    const struct {
        int page;
        int count;
        std::pair<int, int> reactions;
        std::pair<int, int> plays;
    } cases[] = {
        { 5, 30, { 3, 8 }, { 4, 7 } },
        { 0, 30, { 0, 3 }, { 0, 2 } },
        { 29, 30, { 27, 30 }, { 28, 30 } },
        { 0, 1, { 0, 1 }, { 0, 1 } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.page);
        EXPECT_EQ(CommunityGalleryWidget::reactionsWindow(each.page, each.count), each.reactions);
        EXPECT_EQ(CommunityGalleryWidget::playsWindow(each.page, each.count), each.plays);
    }
}

TEST(MyReports, StatusTargetAndDateTexts)
{
    // In these rows a report opens its post when it concerns a post, carries a post id and is not
    // decided yet. A decided one stays closed even when no decision was recorded, and an open one
    // stays closed without a post id.
    const struct {
        CommunityReport report;
        const char* status;
        bool opens;
    } cases[] = {
        { report(ReportTargetKind::post, ReportStatus::open, {}, QStringLiteral("p1")),
            "Under review", true },
        { report(ReportTargetKind::post, ReportStatus::reviewing, {}, QStringLiteral("p1")),
            "Being reviewed", true },
        { report(ReportTargetKind::post, ReportStatus::decided, ModerationDecision::hidden,
              QStringLiteral("p1")),
            "Content hidden", false },
        { report(ReportTargetKind::post, ReportStatus::decided, std::nullopt, QStringLiteral("p1")),
            "Decided", false },
        { report(ReportTargetKind::profile, ReportStatus::decided, ModerationDecision::suspended),
            "Account suspended", false },
        { report(ReportTargetKind::post, ReportStatus::open), "Under review", false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.status);
        EXPECT_EQ(MyReportsScreen::statusText(each.report), QString::fromLatin1(each.status));
        EXPECT_EQ(MyReportsScreen::opensPost(each.report), each.opens);
    }
    // A profile report without a handle reads "Former member"; once a handle is present it is
    // shown with an @ before it.
    CommunityReport profile = report(ReportTargetKind::profile, ReportStatus::open);
    EXPECT_EQ(MyReportsScreen::targetText(profile), "Former member");
    profile.targetHandle = QStringLiteral("coach_ann");
    EXPECT_EQ(MyReportsScreen::targetText(profile), "@coach_ann");
    // No title was set for this post, so the target's text falls back to the word for its kind.
    CommunityReport post = report(ReportTargetKind::post, ReportStatus::decided);
    EXPECT_EQ(MyReportsScreen::targetText(post), "Post");
    // Decided without a decision time: the reported date stands.
    EXPECT_EQ(MyReportsScreen::dateLine(post), "Reported Mar 5, 2026");
    // A decision time changes the word and the date together. This instant lies 300000 seconds
    // after the creation time, about three and a half days, which turns Mar 5 into Mar 8.
    post.decidedAt = DateTime::fromMillisecondsSinceEpoch(1773000000000, true);
    EXPECT_EQ(MyReportsScreen::dateLine(post), "Decided Mar 8, 2026");
}

// A report is shown on a card: outlined in the card border and raised with high contrast only.
TEST_F(CommunityScreens, TheReportCardsAreRaisedAndOutlinedInHighContrastOnly)
{
    // Built outside the loop and captured by value, so both rounds show the same report and any
    // difference between them comes from the contrast.
    CommunityReport filed
        = report(ReportTargetKind::post, ReportStatus::open, {}, QStringLiteral("p1"));
    for (const bool highContrast : { false, true }) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        // In force before the page is built, and destroyed at the end of the round, after the
        // window has been closed and the container dropped.
        const ScopedContrast scoped(highContrast);
        overrideWith(myReportsProvider.overrideWith(
            [filed](state::Ref&) { return Task<std::vector<CommunityReport>>::ready({ filed }); }));
        openAsCoach(AuthState::signedOut(), QStringLiteral("/community/my-reports"));
        auto* card = topPage()->findChild<QWidget*>(QStringLiteral("reportCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(outlinedAsCard(card), highContrast);
        EXPECT_EQ(raisedAsCard(card), highContrast);
        // The page goes before the container it reads from, and the next round opens both anew
        // under the other contrast.
        closeWindow();
        dropContainer();
    }
}

TEST_F(CommunityScreens, MyReportsListsReportsOrSaysThereAreNone)
{
    // The override's function runs again for each load and copies the list as it stands then.
    // Sharing the list and the counter lets the test fill the one later and read the other.
    auto list = std::make_shared<std::vector<CommunityReport>>();
    auto loads = std::make_shared<int>(0);
    overrideWith(myReportsProvider.overrideWith([list, loads](state::Ref&) {
        ++*loads;
        return Task<std::vector<CommunityReport>>::ready(*list);
    }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/community/my-reports"));
    auto* screen = dynamic_cast<MyReportsScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->body(), MyReportsScreen::Body::empty);
    EXPECT_TRUE(shownTexts(screen).contains("You haven't reported anything."));
    CommunityReport filed
        = report(ReportTargetKind::post, ReportStatus::open, {}, QStringLiteral("p1"));
    filed.targetTitle = QStringLiteral("Overload left");
    filed.category = ReportCategory::spam;
    *list = { filed };
    // Filling the list changes nothing on the screen by itself; the invalidation makes the
    // provider run its function again and the screen turns from the empty text to the list.
    container().invalidate(myReportsProvider);
    settle();
    EXPECT_EQ(screen->body(), MyReportsScreen::Body::list);
    const QStringList texts = shownTexts(screen);
    EXPECT_TRUE(texts.contains("Overload left"));
    EXPECT_TRUE(texts.contains("Under review"));
    EXPECT_TRUE(texts.contains("Spam or misleading"));
    // The open report's pill stands in the tertiary-container colours: a tint over the page,
    // not the full accent (a light accent's tint comes near it to stand apart from the page).
    auto* pill = screen->findChild<QLabel*>(QStringLiteral("reportStatus"));
    ASSERT_NE(pill, nullptr);
    // Sampled in the middle of the pill and 2 pixels below its top edge, where the ground shows
    // and no letter of the text is met.
    const QColor pillGround = pill->grab().toImage().pixelColor(pill->width() / 2, 2);
    // A contrast under 1.6 against the page means a faint tint, and one above 1.3 against the
    // tertiary colour keeps the pill apart from the full accent.
    EXPECT_LT(Tones::contrastRatio(pillGround, currentTheme().baseSurface), 1.6)
        << pillGround.name().toStdString();
    EXPECT_GT(Tones::contrastRatio(pillGround, currentTheme().scheme.tertiary), 1.3);

    // The list loads again by F5 and by a pull past its top.
    const int before = *loads;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // Sent to the screen itself, so the key works here without the screen having the keyboard
    // focus.
    QApplication::sendEvent(screen, &f5);
    settle();
    EXPECT_EQ(*loads, before + 1);
    auto* area = screen->findChild<QScrollArea*>(QStringLiteral("reportList"));
    ASSERT_NE(area, nullptr);
    // One wheel notch upwards, an angle of 120, while the list already stands at its top: this is
    // the mouse's form of pulling past the top. It goes to the viewport, the part of a scroll area
    // that receives wheel events.
    QWheelEvent pull(QPointF(20, 20), area->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &pull);
    settle();
    EXPECT_EQ(*loads, before + 2);
}

TEST_F(CommunityScreens, ASendingReportTurnsTheRingInPlaceOfTheFlagAndKeepsItsLabel)
{
    // Holds the answer back, so the sheet stays in its sending state while it is looked at. It is
    // declared before the sheet, whose callback refers to it, and is therefore destroyed after it.
    Completer<ReportOutcome> answer;
    CommunityReportSheet sheet(ReportPostTarget { QStringLiteral("p1") }, QStringLiteral("A title"),
        [&](ReportCategory, QString, ReportTarget) { return answer.task(); });
    sheet.resize(420, 640);
    // The qualified call runs the plain QWidget function, whatever the sheet's own class declares
    // under the name show.
    sheet.QWidget::show();
    sheet.choose(ReportCategory::spam);
    QPushButton* send = sheet.submitButton();
    // The ring is a child of the button from the start and merely hidden, so it can be found
    // before anything is sent.
    auto* ring = findWidget<BusyRing>(send);
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible()) << "no ring before a report goes";
    EXPECT_FALSE(send->icon().isNull()) << "the flag";
    // Taken before sending: the same width afterwards shows that trading the flag for the ring
    // does not make the button jump.
    const int width = send->width();
    // Runs until it needs the answer that the completer holds back; the checks that follow look at
    // the sheet in between.
    Task<void> attempt = sheet.submit();
    settle();
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(send->text(), "Send report");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->width(), width);
    EXPECT_TRUE(send->rect().contains(ring->geometry()));
    EXPECT_LT(ring->geometry().right(), send->width() / 2)
        << "where the icon was, left of the label";
    // Lets the waiting submit finish, and with it the ring disappears again.
    answer.complete(ReportSubmitted { QStringLiteral("r1"), ReportCategory::spam });
    settle();
    EXPECT_FALSE(ring->isVisible());
}

// Texts kept to one line take the room their place gives them and end in "…" when longer: the
// report sheet's subject, the post actions' title, a card's context line.
TEST_F(CommunityScreens, OneLineTextsAreCutWithAnEllipsisAtTheirRoom)
{
    // The opened page plays no part in the checks; the widgets below are built from the container
    // and the router.
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    QString longText;
    // 12 × 35 = 420 characters, far more than one line of any of the widths below can hold.
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Overload the short side and switch ");
    CommunityReportSheet report(ReportPostTarget { QStringLiteral("p1") }, longText,
        [](ReportCategory, QString, ReportTarget) -> Task<ReportOutcome> {
            // The sheet needs a sender to be built, but nothing in this test submits it.
            return Task<ReportOutcome>::failed(std::make_exception_ptr(std::runtime_error("no")));
        });
    CommunityPostMetadata::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.title = longText;
    fields.tacticalContext = longText;
    const CommunityPostMetadata post(fields);
    ProfilePostActionsSheet actions(container(), post, QStringLiteral("user-1"));
    CommunityFeedCard card(container(), router.get(), post, false, false);
    // Each label is looked up by its object name inside its own root. The widths differ because
    // the three widgets lay out their line beside different neighbours.
    const struct {
        const char* name;
        QWidget* root;
        const char* label;
        int width;
    } cases[] = {
        { "report subject", &report, "reportSubject", 360 },
        { "actions title", &actions, "actionsTitle", 420 },
        { "card context", &card, "cardContext", 480 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        each.root->resize(each.width, 900);
        each.root->show();
        settle();
        auto* label = each.root->findChild<OneLineLabel*>(QString::fromLatin1(each.label));
        ASSERT_NE(label, nullptr);
        // The uncut text stays available, trailing blank included; the cut applies to text()
        // alone.
        EXPECT_EQ(label->fullText(), longText);
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        // Three conditions bound the cut together: the shown text fits the label, the label is
        // narrower than its root, and more than 20 characters remain. The last one rules out a
        // label that fits merely because it was cut far too early.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_LT(label->width(), each.width);
        EXPECT_GT(label->text().size(), 20) << "the room is used";
    }
}

TEST_F(CommunityScreens, TheReportSheetSendsOnlyWithACategoryAndKeepsInputAfterAFailure)
{
    // The sender below reads fail at each call, so the same sheet can be refused once and then
    // succeed without being built again.
    int calls = 0;
    bool fail = true;
    std::optional<ReportCategory> sentCategory;
    QString sentComment;
    CommunityReportSheet sheet(ReportPostTarget { QStringLiteral("p1") }, QStringLiteral("A title"),
        [&](ReportCategory category, QString comment, ReportTarget) -> Task<ReportOutcome> {
            ++calls;
            sentCategory = category;
            sentComment = comment;
            if (fail)
                return Task<ReportOutcome>::failed(
                    std::make_exception_ptr(std::runtime_error("offline")));
            return Task<ReportOutcome>::ready(ReportSubmitted { QStringLiteral("r1"), category });
        });
    std::optional<ReportOutcome> closedWith;
    // Stays empty until the sheet reports an outcome, which is how the test tells a finished
    // report from one that failed.
    sheet.onOutcome([&](ReportOutcome outcome) { closedWith = outcome; });
    EXPECT_FALSE(sheet.submitButton()->isEnabled());
    // Calls submit directly, past the disabled button: the function itself has to refuse a report
    // without a category, and the call count stays at 0.
    Task<void> attempt1 = sheet.submit();
    settle();
    EXPECT_EQ(calls, 0);

    sheet.choose(ReportCategory::harassment);
    // The blanks around the word are deliberate input: they show that the field's text is neither
    // trimmed after a failure nor on its way to the sender.
    sheet.commentField()->setPlainText(QStringLiteral("  rude  "));
    EXPECT_TRUE(sheet.submitButton()->isEnabled());
    Task<void> attempt2 = sheet.submit();
    settle();
    EXPECT_EQ(calls, 1);
    // A failed send marks the sheet and reports no outcome. The category and the comment stay, so
    // that the next attempt needs no typing.
    EXPECT_TRUE(sheet.hasFailed());
    EXPECT_FALSE(closedWith.has_value());
    EXPECT_EQ(sheet.chosen(), ReportCategory::harassment);
    EXPECT_EQ(sheet.commentField()->toPlainText(), "  rude  ");

    fail = false;
    Task<void> attempt3 = sheet.submit();
    settle();
    EXPECT_FALSE(sheet.hasFailed());
    ASSERT_TRUE(closedWith.has_value());
    // std::get checks the kind of outcome as well: any alternative other than ReportSubmitted
    // throws and fails the test.
    EXPECT_EQ(std::get<ReportSubmitted>(*closedWith).category, ReportCategory::harassment);
    // The details go as typed; the repository trims them.
    EXPECT_EQ(sentComment, "  rude  ");

    // The limit cuts a paste as it stops typing.
    sheet.commentField()->setPlainText(QString(400, QLatin1Char('x')));
    // Compared with the class's own constant, so the expectation follows a changed limit; the
    // check shows a cut as long as that limit lies below the 400 characters given.
    EXPECT_EQ(sheet.commentField()->toPlainText().size(), CommunityReportSheet::kCommentLimit);
}

TEST_F(CommunityScreens, TheModerationMenuOffersWhatTheViewerMayUse)
{
    using Item = CommunityModerationMenu::Item;
    // Plays the signed-in user's id; an empty optional means that nobody is signed in.
    auto self = std::make_shared<std::optional<QString>>();
    overrideWith(currentUserIdProvider.overrideWith([self](state::Ref&) { return *self; }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The rows spell out the rules: a signed-out viewer may report but not block, a post without
    // an author's handle can be reported but its author can be neither reported nor blocked, the
    // author gets no entries on an own post, and an empty configuration gives none either.
    const struct {
        std::optional<QString> user;
        CommunityModerationMenu::Config config;
        std::vector<Item> items;
    } cases[] = {
        { std::nullopt,
            { .handle = QStringLiteral("ann"),
                .authorId = QStringLiteral("a"),
                .postId = QStringLiteral("p") },
            { Item::reportPost, Item::reportProfile } },
        { QStringLiteral("me"),
            { .handle = QStringLiteral("ann"),
                .authorId = QStringLiteral("a"),
                .postId = QStringLiteral("p") },
            { Item::reportPost, Item::reportProfile, Item::block } },
        { QStringLiteral("me"), { .authorId = QStringLiteral("a"), .postId = QStringLiteral("p") },
            { Item::reportPost } },
        { QStringLiteral("a"),
            { .handle = QStringLiteral("ann"),
                .authorId = QStringLiteral("a"),
                .postId = QStringLiteral("p") },
            {} },
        { std::nullopt, {}, {} },
    };
    for (const auto& each : cases) {
        *self = each.user;
        // The override reads the id through the pointer, so the provider is invalidated once the
        // id has changed, and the menu is built after that.
        container().invalidate(currentUserIdProvider);
        settle();
        CommunityModerationMenu menu(container(), router.get(), each.config);
        EXPECT_EQ(menu.items(), each.items);
    }
}

TEST_F(CommunityScreens, DiscoverOpensOnTheRouteTabAndRemembersOnlyTheUsersChoice)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/help"));
    auto* screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    // Without a tab in the path the screen opens on the community tab, and that first view is
    // logged like a later one.
    EXPECT_EQ(screen->currentTab(), HelpTab::community);
    EXPECT_EQ(helpTabEvents(), (QStringList { R"(help_tab_view {"tab":"community"})" }));

    // Tab names are matched by case: "Tutorial" is not the name "tutorial" that other tests use,
    // so the community tab is shown.
    router->go(QStringLiteral("/help?tab=Tutorial"));
    settle();
    screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->currentTab(), HelpTab::community);

    // Emptied so that the list compared at the end begins with the event of the route opened next.
    events.clear();
    router->go(QStringLiteral("/help?tab=library&activity=soccer&from=home"));
    settle();
    screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->currentTab(), HelpTab::library);
    // A tab that the route asked for is shown but not remembered: the provider still says
    // community while the library is in view. selectTab is what writes the choice.
    EXPECT_EQ(container().read(discoverTabProvider), HelpTab::community);
    screen->selectTab(HelpTab::community);
    screen->selectTab(HelpTab::library);
    EXPECT_EQ(container().read(discoverTabProvider), HelpTab::library);
    // The origin "home" comes from the route and is logged with its one event; the two tabs picked
    // afterwards are logged without it.
    EXPECT_EQ(helpTabEvents(),
        (QStringList { R"(help_tab_view {"tab":"library","from":"home"})",
            R"(help_tab_view {"tab":"community"})", R"(help_tab_view {"tab":"library"})" }));
}

// Beside a tap on a label: Ctrl+Tab and Ctrl+Shift+Tab, the arrow keys on the labels, and a
// sideways swipe of the pages; a mostly vertical drag leaves the tab alone.
TEST_F(CommunityScreens, DiscoverTabsChangeByKeysAndBySwipingThePages)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/help"));
    auto* screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    // Delivers the key straight to the given widget, whichever one has the focus, and settles so
    // that the tab has changed before it is read.
    const auto press = [&](QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &event);
        settle();
    };
    // The rows build on one another, each starting from the tab the row before it left. Ctrl+Tab
    // does not wrap round at the last tab, and a Tab without Ctrl leaves the tab alone.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        HelpTab after;
    } keys[] = {
        { Qt::Key_Tab, Qt::ControlModifier, HelpTab::library },
        { Qt::Key_Tab, Qt::ControlModifier, HelpTab::tutorial },
        { Qt::Key_Tab, Qt::ControlModifier, HelpTab::tutorial }, // the last stays
        { Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, HelpTab::library },
        { Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, HelpTab::community },
        { Qt::Key_Tab, Qt::NoModifier, HelpTab::community },
    };
    for (const auto& k : keys) {
        press(screen, k.key, k.modifiers);
        EXPECT_EQ(screen->currentTab(), k.after) << k.key << " " << int(k.modifiers);
    }
    // The arrows on a label.
    QWidget* bar = screen->findChild<QWidget*>(QStringLiteral("discoverTabBar"));
    ASSERT_TRUE(bar);
    const QList<QPushButton*> labels = bar->findChildren<QPushButton*>();
    // The labels are read by index below, in the order of the tabs: community, library, tutorial.
    ASSERT_EQ(labels.size(), 3);
    // The arrow goes to the label of the tab in force, and the tab next to it in the arrow's
    // direction is shown.
    press(labels[0], Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(screen->currentTab(), HelpTab::library);
    press(labels[1], Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(screen->currentTab(), HelpTab::community);
    // Left on the first label has nowhere to go, so the community tab stays.
    press(labels[0], Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(screen->currentTab(), HelpTab::community);

    // A whole drag from the middle of the page: press, one move, release. As in a real move event
    // the button is NoButton while the set of held buttons contains the left one, and on release
    // that set is empty.
    const auto drag = [&](QWidget* on, QPoint by) {
        const QPoint from(on->width() / 2, on->height() / 2);
        const QPoint to = from + by;
        QMouseEvent down(QEvent::MouseButtonPress, from, on->mapToGlobal(from), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &down);
        QMouseEvent move(QEvent::MouseMove, to, on->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(on, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, on->mapToGlobal(to), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(on, &up);
        settle();
    };
    // Again each row starts where the last one ended. Dragging left goes to the next tab and
    // dragging right to the one before. 120 sideways is enough and 40 is not; 100 sideways with
    // 140 down counts as vertical, although 100 is more than twice the 40 that was too short.
    const struct {
        QPoint by;
        HelpTab after;
    } swipes[] = {
        { { -120, 10 }, HelpTab::library },
        { { -40, 0 }, HelpTab::library }, // too short
        { { -100, 140 }, HelpTab::library }, // mostly down: the page scrolls
        { { -120, 0 }, HelpTab::tutorial },
        { { 120, 0 }, HelpTab::library },
    };
    for (const auto& swipe : swipes) {
        // The press has to land on the page in view, and every change of tab puts another page
        // there, so the target is chosen anew for each row.
        QWidget* page = screen->currentTab() == HelpTab::community ? screen->gallery()
            : screen->currentTab() == HelpTab::library
            ? static_cast<QWidget*>(screen->libraryTab())
            : static_cast<QWidget*>(screen->tutorialTab());
        drag(page, swipe.by);
        EXPECT_EQ(screen->currentTab(), swipe.after) << swipe.by.x() << "," << swipe.by.y();
    }
    // A swipe is a choice of the user and is remembered like one: the provider holds the tab of
    // the last swipe.
    EXPECT_EQ(container().read(discoverTabProvider), HelpTab::library);
}

TEST_F(CommunityScreens, BothPostRoutesShowTheSameScreenAndAMissingPostSaysSo)
{
    // The /c/ form is the short path that a report by mail also names; it has to lead to the same
    // kind of screen as the long one below.
    openAsCoach(AuthState::signedOut(), QStringLiteral("/c/missing-post"));
    auto* shortForm = dynamic_cast<CommunityPostScreen*>(topPage());
    ASSERT_NE(shortForm, nullptr);
    EXPECT_EQ(shortForm->shows(), CommunityPostScreen::Shows::notFound);
    EXPECT_TRUE(shownTexts(shortForm).contains("Post not found"));
    router->go(QStringLiteral("/community/post/missing-post"));
    settle();
    // Asked for again after the navigation, because the page now on top need not be the object
    // from before.
    auto* longForm = dynamic_cast<CommunityPostScreen*>(topPage());
    ASSERT_NE(longForm, nullptr);
    EXPECT_EQ(longForm->shows(), CommunityPostScreen::Shows::notFound);
}

TEST(PublishTags, CommasEndATagAndTheListStopsAtTen)
{
    PublishTagList list;
    // The result of add says whether the input field should be emptied, which is not the same as
    // whether a tag was added. A duplicate gives true with the count unchanged; " , " has nothing
    // left once commas and blanks are gone and gives false.
    const struct {
        const char* pending;
        bool clears;
        int count;
    } steps[] = {
        { "press,", true, 1 },
        { "press", true, 1 }, // a duplicate empties the input and adds nothing
        { "Press", true, 2 }, // case counts
        { "a,b,c", true, 3 }, // a paste with commas is one tag
        { " , ", false, 3 },
        { "  wide  open ", true, 4 },
    };
    for (const auto& each : steps) {
        SCOPED_TRACE(each.pending);
        EXPECT_EQ(list.add(QString::fromLatin1(each.pending)), each.clears);
        EXPECT_EQ(list.tags().size(), each.count);
    }
    // Commas are taken out of the text and do not split it, so "a,b,c" becomes "abc". Blanks at
    // the ends are dropped while those inside stay, as the two in "wide  open" show.
    EXPECT_EQ(list.tags(), (QStringList { "press", "Press", "abc", "wide  open" }));
    // Four tags are in the list here; t0, t1 and so on fill it up to kMax, whatever that constant
    // is.
    for (int i = 0; list.tags().size() < PublishTagList::kMax; ++i)
        list.add(QStringLiteral("t%1").arg(i));
    // A full list answers false, so the typed text is not thrown away, and removing any one tag
    // makes room again.
    EXPECT_FALSE(list.add(QStringLiteral("eleventh")));
    EXPECT_TRUE(list.isFull());
    list.remove(QStringLiteral("abc"));
    EXPECT_FALSE(list.isFull());
}

TEST_F(CommunityScreens, ThePublishFormValidatesOnPublishAndSendsTrimmedOptions)
{
    // The blanks around the name are carried into the title field as they are and disappear in the
    // published options.
    const Strategy play(Strategy::Fields { .id = QStringLiteral("s1"),
        .name = QStringLiteral("  Overload  "),
        .description = QStringLiteral("Late in the half") });
    PublishToCommunityDialog form(play);
    // Remains empty as long as publish is refused; it is filled by the one call that passes the
    // checks.
    std::optional<PublishOptions> sent;
    form.onPublish([&](PublishOptions options) { sent = std::move(options); });
    EXPECT_EQ(form.titleField()->text(), "  Overload  ");
    // A title of blanks counts as none: the check works on the trimmed text.
    form.titleField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.publish());
    EXPECT_EQ(form.titleError(), "Title is required");
    form.titleField()->setText(QStringLiteral("  Overload  "));
    // Choosing the exercise type adds a second required field. The title is valid by now, so the
    // refusal comes from the target skill alone.
    form.setContentType(ContentType::exercise);
    EXPECT_FALSE(form.publish());
    EXPECT_EQ(form.skillError(), "Target skill is required for exercises");
    form.targetSkillField()->setText(QStringLiteral(" Passing "));
    form.playersField()->setText(QStringLiteral("8"));
    // No comma ends this tag, so it is still just text in the input; publish takes it along as a
    // tag instead of dropping it.
    form.tagField()->setText(QStringLiteral("pending"));
    EXPECT_TRUE(form.publish());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->title, "Overload");
    EXPECT_EQ(sent->tacticalContext, QStringLiteral("Late in the half"));
    EXPECT_EQ(sent->tags, (QStringList { "pending" }));
    ASSERT_TRUE(sent->exerciseMetadata);
    EXPECT_EQ(sent->exerciseMetadata->targetSkill(), "Passing");
    // The player count is typed as text and arrives as a number. The duration field was left alone
    // and gives 0, not an absent value.
    EXPECT_EQ(sent->exerciseMetadata->playerCount(), 8);
    EXPECT_EQ(sent->exerciseMetadata->durationMinutes(), 0);
    EXPECT_FALSE(sent->videoUrl);

    // A name over the limit is loaded whole and refused on publish, never cut.
    const QString longName(250, QLatin1Char('x'));
    // 250 characters are above the 200 that the message names.
    PublishToCommunityDialog longForm(play.copyWith({ .name = longName }));
    EXPECT_EQ(longForm.titleField()->text(), longName);
    EXPECT_FALSE(longForm.publish());
    EXPECT_EQ(longForm.titleError(), "Title must be under 200 characters");
}

TEST_F(CommunityScreens, ThePublishFormCountsTheTitleAndGrowsTheContextToThreeLines)
{
    const Strategy play(Strategy::Fields {
        .id = QStringLiteral("s1"), .name = QStringLiteral("Overload"), .description = QString() });
    PublishToCommunityDialog form(play);
    form.resize(480, 900);
    form.QWidget::show();
    // The field's height comes from a layout pass, so pending events are processed before each
    // height is read.
    QApplication::processEvents();
    const auto counter = form.findChild<QLabel*>(QStringLiteral("lengthCounter"));
    ASSERT_NE(counter, nullptr);
    // "Overload" has 8 characters. Below, the counter is right directly after setText, with no
    // events processed in between.
    EXPECT_EQ(counter->text(), "8/200");
    form.titleField()->setText(QStringLiteral("Overload wide"));
    EXPECT_EQ(counter->text(), "13/200");

    QPlainTextEdit* context = form.contextField();
    // The expected heights are expressed in the field's own line spacing, which keeps them
    // independent of the installed font.
    const int line = context->fontMetrics().lineSpacing();
    const int oneLine = context->height();
    EXPECT_GE(oneLine, line + 10) << "one line and the field's padding";
    context->setPlainText(QStringLiteral("a\nb"));
    QApplication::processEvents();
    EXPECT_EQ(context->height(), oneLine + line) << "two lines";
    context->setPlainText(QStringLiteral("a\nb\nc\nd\ne"));
    QApplication::processEvents();
    // Five lines of text get the height of three: the one-line height plus two more line spacings.
    EXPECT_EQ(context->height(), oneLine + 2 * line) << "three at most, then it scrolls";
    // Growing is not one-way: an emptied field goes back to the height of one line.
    context->setPlainText(QString());
    QApplication::processEvents();
    EXPECT_EQ(context->height(), oneLine);
}

TEST_F(CommunityScreens, TheQuickSheetNeedsATitleAndMarksAQuickReaction)
{
    // The text given to the constructor is the starting value of the event field.
    QuickPublishSheet sheet(QStringLiteral("Cup final"));
    EXPECT_EQ(sheet.eventField()->text(), "Cup final");
    // Blanks do not count as a title; the publish button follows the trimmed text as it changes.
    sheet.titleField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.publishButton()->isEnabled());
    sheet.titleField()->setText(QStringLiteral(" Break "));
    EXPECT_TRUE(sheet.publishButton()->isEnabled());
    // Reads the fields at the time of the call and trims the title. A later call with the event
    // field emptied gives no event tag at all, not an empty one.
    PublishOptions options = sheet.options();
    EXPECT_EQ(options.title, "Break");
    EXPECT_EQ(options.tacticalContext, QString());
    EXPECT_EQ(options.eventTag, QStringLiteral("Cup final"));
    EXPECT_TRUE(options.isQuickReaction);
    sheet.eventField()->clear();
    EXPECT_FALSE(sheet.options().eventTag);
}

TEST_F(CommunityScreens, AThumbnailGivenAnotherPostOfTheSameSportShowsThatPostsPlay)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    const Strategy first(
        Strategy::Fields { .id = QStringLiteral("a"), .name = QStringLiteral("First") });
    const Strategy second(
        Strategy::Fields { .id = QStringLiteral("b"), .name = QStringLiteral("Second") });
    // Both plays are in the cache before the thumbnail exists, so it can show either of them
    // without a load.
    ThumbnailPlays plays;
    plays.set(QStringLiteral("post-a"), JsonMap(first.toJson()));
    plays.set(QStringLiteral("post-b"), JsonMap(second.toJson()));
    container().notifier(thumbnailStrategyCacheProvider)->addAll(plays);
    CommunityThumbnailWidget still(
        container(), QStringLiteral("post-a"), QStringLiteral("rugby"), {}, host.get());
    still.resize(56, 56);
    still.show();
    settle();
    ASSERT_EQ(still.shows(), CommunityThumbnailWidget::Shows::play);
    EXPECT_EQ(still.play()->name(), "First");
    // The sport is the same for both posts. A thumbnail that compared nothing but the sport would
    // keep showing the first play here.
    still.setPost(QStringLiteral("post-b"), QStringLiteral("rugby"));
    settle();
    ASSERT_TRUE(still.play());
    EXPECT_EQ(still.play()->name(), "Second");
    // The second play came from the cache as well, so no loading state is left standing.
    EXPECT_FALSE(still.spinner()->isVisible());

    // Keys of another kind in a decoded map still read as a play.
    EXPECT_TRUE(CommunityThumbnailWidget::playOf(first.toJson()));
    // JSON that is not an object yields no play instead of an error.
    EXPECT_FALSE(CommunityThumbnailWidget::playOf(Json::array()));
}

TEST_F(CommunityScreens, AThumbnailTurnsASmallRingWhileItsPlayLoads)
{
    // The lambda takes a copy, and completing this object later still ends the load that the copy
    // handed out: copies share one pending answer.
    const Completer<std::optional<JsonMap>> fetching;
    overrideWith(thumbnailStrategyProvider.overrideWith(
        [fetching](state::Ref&, const QString&) { return fetching.task(); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    CommunityThumbnailWidget loading(
        container(), QStringLiteral("post-a"), QStringLiteral("rugby"), {}, host.get());
    loading.resize(56, 56);
    loading.show();
    settle();
    ASSERT_EQ(loading.shows(), CommunityThumbnailWidget::Shows::loading);
    // 20 across, a stroke of 2, in the middle.
    EXPECT_TRUE(loading.spinner()->isVisible());
    EXPECT_EQ(loading.spinner()->diameter(), 20);
    EXPECT_EQ(loading.spinner()->strokeWidth(), 2.0);
    EXPECT_EQ(loading.spinner()->geometry().center(), loading.rect().center());
    // A load that ends without a play is not treated as a failure; the thumbnail turns to its
    // placeholder and the ring goes.
    fetching.complete(std::nullopt);
    settle();
    EXPECT_EQ(loading.shows(), CommunityThumbnailWidget::Shows::placeholder);
    EXPECT_FALSE(loading.spinner()->isVisible());
    // The sport's icon in the outline colour at 40 %: darker than the light ground it sits on,
    // never lighter.
    const QImage shot = loading.grab().toImage();
    // A pixel next to the corner, clear of the icon in the middle, gives the ground against which
    // the rest is measured.
    const QColor ground = shot.pixelColor(1, 1);
    int darker = 0;
    int lighter = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // A pixel counts as dark from more than 20 grey levels below the ground and as light
            // from more than 5 above it. The icon's faint edges thus do not count as ink, while
            // even a slight lightening is noticed.
            const int delta = qGray(shot.pixel(x, y)) - qGray(ground.rgb());
            darker += delta < -20 ? 1 : 0;
            lighter += delta > 5 ? 1 : 0;
        }
    }
    EXPECT_GT(darker, 20);
    EXPECT_EQ(lighter, 0);
}

TEST_F(CommunityScreens, TheTutorialTabListsACoachsLessonsInTwoSectionsWithTheTour)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/help?tab=tutorial"));
    auto* screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    DiscoverTutorialTab* tab = screen->tutorialTab();
    // The card has no meta-object of its own: counted by its type.
    int cards = 0;
    // Cards that exist but are hidden are left out, so the number is what the coach sees.
    for (QWidget* each : tab->findChildren<QWidget*>())
        cards += dynamic_cast<TutorialLessonCard*>(each) && each->isVisible() ? 1 : 0;
    EXPECT_EQ(cards, 7);
    const QStringList texts = shownTexts(tab);
    for (const char* shown :
        { "Start Tutorial", "Home screen tour", "Getting Started", "Advanced Features" })
        EXPECT_TRUE(texts.contains(QString::fromLatin1(shown))) << shown;
    EXPECT_FALSE(tab->allDone());
    // Nothing has been completed, so the lesson offered at the top is the coach's first one.
    EXPECT_EQ(tab->heroTutorial(), "create_first");
}

// The home tour tile is a flat outlined card: with high contrast its outline is the card border.
TEST_F(CommunityScreens, TheHomeTourTileIsOutlinedAsACardInHighContrastOnly)
{
    for (const bool highContrast : { false, true }) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        // Set before the tab is built, so the tile takes its look from this contrast in each
        // round.
        const ScopedContrast scoped(highContrast);
        openAsCoach(AuthState::signedOut(), QStringLiteral("/help?tab=tutorial"));
        auto* tile = topPage()->findChild<QWidget*>(QStringLiteral("homeTourTile"));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(outlinedAsCard(tile), highContrast);
        // Holds in both rounds: unlike the report cards, the tile gets an outline with high
        // contrast but no shadow.
        EXPECT_FALSE(raisedAsCard(tile)) << "flat";
        closeWindow();
        dropContainer();
    }
}

TEST(ProfileHeader, InitialsAndTheMemberLabel)
{
    // The table resembles that of CommunityParts::authorInitial, except for the empty handle:
    // there it falls back to the name, here it gives "?".
    const struct {
        std::optional<QString> handle;
        const char* name;
        const char* initial;
    } cases[] = {
        { QStringLiteral("coach_ann"), "Ann", "C" },
        // A present but empty handle gives "?" whatever the name.
        { QString(), "Bob", "?" },
        { std::nullopt, "", "?" },
        { std::nullopt, "\xC3\xA9lodie", "\xC3\x89" },
        { std::nullopt, "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 fan",
            "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        UserProfileData profile;
        profile.displayName = QString::fromUtf8(each.name);
        profile.handle = each.handle;
        EXPECT_EQ(ProfileHeader::initialOf(profile), QString::fromUtf8(each.initial));
    }
    UserProfileData profile;
    profile.createdAt = DateTime::fromMillisecondsSinceEpoch(1772700000000, true); // 5 Mar 2026
    // The second argument selects the wording; the month and the year come from createdAt both
    // times.
    EXPECT_EQ(ProfileHeader::memberLabel(profile, true), "Member since Mar 2026");
    EXPECT_EQ(ProfileHeader::memberLabel(profile, false), "First post Mar 2026");

    // The post count's label agrees with it.
    for (const auto& [count, label] :
        { std::pair { 1, "post" }, std::pair { 0, "posts" }, std::pair { 3, "posts" } }) {
        // Set before the header is built, because each header is given the profile in its
        // constructor.
        profile.strategyCount = count;
        const ProfileHeader header(profile, true);
        // The header is not on screen here, so the labels' texts are gathered without asking
        // whether they are visible.
        QStringList shown;
        for (const QLabel* each : header.findChildren<QLabel*>())
            shown << each->text();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(label)))
            << count << " " << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QString::number(count))) << count;
    }
    // The avatar in the primary-container colours (a tint, not the full accent), its initial
    // readable on them.
    const ProfileHeader header(profile, true);
    auto* avatar = header.findChild<QLabel*>(QStringLiteral("avatar"));
    ASSERT_NE(avatar, nullptr);
    const QImage face = avatar->grab().toImage();
    // The point has to hit the avatar's ground and not its letter, so a change to the avatar's
    // size or font asks for a look at these coordinates.
    const QColor ground = face.pixelColor(40, 12);
    // The same bounds as for the report pill: near the page's colour, and clearly apart from the
    // full accent.
    EXPECT_LT(Tones::contrastRatio(ground, currentTheme().baseSurface), 1.6)
        << ground.name().toStdString();
    EXPECT_GT(Tones::contrastRatio(ground, currentTheme().scheme.primary), 1.3);
}

// A moderated post's band and chip stand on the error-container colours, their texts in the ink
// readable on them: the band as a container on the page, the chip over the post's picture.
TEST(ModerationMarks, StandOnTheErrorContainer)
{
    const AppTheme& theme = currentTheme();
    ModerationBanner banner(ModerationState::removed, QStringLiteral("Spam"));
    // The band stands outside any layout, so its height is taken from its own size hint at the
    // given width.
    banner.resize(360, banner.sizeHint().height());
    ModerationChip chip(ModerationState::hidden);
    chip.resize(chip.sizeHint());
    // Each mark is paired with the colour expected under its text. They differ because the band is
    // worked out against the page and the chip against the base surface.
    const std::pair<QWidget*, QColor> marks[] = {
        { &banner, Tones::containerOn(theme.scheme.error, theme.scaffoldBackground).fill },
        { &chip, Tones::container(theme.scheme.error, theme.baseSurface) },
    };
    for (const auto& [mark, ground] : marks) {
        SCOPED_TRACE(mark->objectName().toStdString());
        mark->show();
        const QImage face = drawn(*mark);
        // Sampled 3 pixels from the right edge at half height, beside the text. Comparing names
        // compares red, green and blue and leaves alpha out.
        EXPECT_EQ(face.pixelColor(face.width() - 3, face.height() / 2).name(), ground.name());
        const QLabel* label = mark->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        // 4.5 is the contrast that WCAG level AA asks of normal text; it is measured from the
        // drawn picture, not from the colours the label was given.
        EXPECT_GE(Tones::contrastRatio(inkOn(face, areaOf(label, mark), ground), ground), 4.5);
    }
}

TEST_F(CommunityScreens, TheProfileGridAsksForMoreFromItsLastThreeCellsAndActsOnlyOnTheOwnPosts)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    std::vector<CommunityPostMetadata> posts;
    for (int i = 0; i < 4; ++i) {
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("p%1").arg(i);
        fields.title = QStringLiteral("Post %1").arg(i);
        fields.activityId = QStringLiteral("rugby");
        // The first post stays just under the K form and the others reach it; the post at index 1
        // is the one that is moderated, so its chip can be told from the others' lack of one.
        fields.viewCount = i == 0 ? 999 : 1000;
        fields.moderationState = i == 1 ? ModerationState::hidden : ModerationState::visible;
        posts.emplace_back(fields);
    }
    // The fourth argument says whether the profile is the viewer's own. It is false here, which is
    // why the long press further down has no effect.
    ProfilePostGrid other(container(), router.get(), posts, false, QStringLiteral("ann"));
    // With four posts the last three cells are 1, 2 and 3. Cell 0 is before them and asks for
    // nothing, then each of the three adds one request.
    other.cellShown(0);
    EXPECT_EQ(other.loadMoreRequests(), 0);
    for (int index : { 1, 2, 3 })
        other.cellShown(index);
    EXPECT_EQ(other.loadMoreRequests(), 3);
    other.resize(600, 400);
    other.show();
    settle();
    // The cells: the view count (K only), the chip on the hidden post alone.
    EXPECT_TRUE(shownTexts(other.cell(0)).contains("999"));
    EXPECT_TRUE(shownTexts(other.cell(2)).contains("1.0K"));
    EXPECT_TRUE(shownTexts(other.cell(1)).contains("Hidden by moderation"));
    EXPECT_FALSE(shownTexts(other.cell(0)).contains("Hidden by moderation"));
    // Each thumbnail carries its post's title.
    auto* still = other.cell(2)->findChild<CommunityThumbnailWidget*>();
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->title(), std::optional(QStringLiteral("Post 2")));
    // Four posts take two rows: 2 above and 2 below, two cells of 197 and a gap of 2, which makes
    // 400. The 197 agrees with three square columns in a width of 600: (600 − 8) / 3, rounded
    // down.
    EXPECT_EQ(other.heightForWidth(600), 2 * 2 + 2 * 197 + 2);

    QWidget* before = topPage();
    other.longPress(0);
    settle();
    EXPECT_EQ(topPage(), before) << "a long press on another's profile does nothing";
    // The viewer's own profile, built with the host window so that a long press has a place to
    // open its sheet.
    ProfilePostGrid own(
        container(), router.get(), posts, true, QStringLiteral("user-1"), host.get());
    own.longPress(2);
    settle();
    // The sheet is a modal route over the page, not a child of it.
    QWidget* sheet = host->findChild<QWidget*>(QStringLiteral("ProfilePostActionsSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shownTexts(sheet).contains("Post 2"));
    for (const char* each : { "Edit Details", "Unpublish" })
        EXPECT_NE(shown(sheet, QString::fromLatin1(each)), nullptr) << each;
    // Cancelling the confirmation unpublishes nothing (it opens once the sheet has gone).
    click(QStringLiteral("Unpublish"));
    // Time for the sheet to leave and for the confirmation to open in its place.
    advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(shownTexts(host.get()).contains("Unpublish Post?"));
    click(QStringLiteral("Cancel"));
    advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(shownTexts(host.get()).contains("Unpublish Post?"));
}

// A page that failed is not the end: the last cells ask again each time they come back into
// view, as a grid building its cells lazily would.
TEST_F(CommunityScreens, TheProfileGridAsksForMoreEachTimeItsLastCellsComeIntoView)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    std::vector<CommunityPostMetadata> posts;
    // Thirty posts make a grid much taller than the area below, so the last cells start out of
    // view.
    for (int i = 0; i < 30; ++i) {
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("p%1").arg(i);
        fields.title = QStringLiteral("Post %1").arg(i);
        fields.activityId = QStringLiteral("rugby");
        posts.emplace_back(fields);
    }
    QScrollArea area;
    // The grid takes the width of the viewport this way, and its height follows from that width.
    area.setWidgetResizable(true);
    auto* grid
        = new ProfilePostGrid(container(), router.get(), posts, false, QStringLiteral("ann"));
    // The scroll area takes ownership of the grid and deletes it with itself, so the test does
    // not.
    area.setWidget(grid);
    area.resize(620, 400);
    area.show();
    settle();
    EXPECT_EQ(grid->loadMoreRequests(), 0) << "the first rows are far from the end";
    QScrollBar* bar = area.verticalScrollBar();
    const auto scrollTo = [&](int value) {
        bar->setValue(value);
        settle();
    };
    scrollTo(bar->maximum());
    // How many of the last cells fit into view at the bottom depends on the layout. The number is
    // therefore not fixed but kept as the unit for the later checks.
    const int first = grid->loadMoreRequests();
    EXPECT_GE(first, 1);
    // The bar already stands at its maximum, so no cell comes into view anew and no request may be
    // added.
    scrollTo(bar->maximum());
    EXPECT_EQ(grid->loadMoreRequests(), first) << "cells still in view ask once";
    scrollTo(0);
    scrollTo(bar->maximum());
    // One trip to the top and back repeats the requests of the first arrival, no more and no
    // fewer.
    EXPECT_EQ(grid->loadMoreRequests(), 2 * first) << "back at the end, the last cells ask again";
}

TEST_F(CommunityScreens, TheProfileGridMarksEachPlayWithItsOwnSport)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    std::vector<CommunityPostMetadata> posts;
    QStringList sports;
    // Takes each sport from the registry, so a newly registered one is covered without touching
    // the test.
    for (const auto& activity : test::registeredActivities().getAllActivities()) {
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("p_") + activity->id();
        fields.title = activity->id();
        fields.activityId = activity->id();
        posts.emplace_back(fields);
        sports << activity->id();
    }
    // Keeps the loop below from passing with nothing to check if the registry were empty or nearly
    // so.
    ASSERT_GE(sports.size(), 16);
    // Added after the sports, which puts it at the index sports.size().
    CommunityPostMetadata::Fields exercise;
    exercise.id = QStringLiteral("drill");
    exercise.activityId = QStringLiteral("soccer");
    exercise.contentType = ContentType::exercise;
    posts.emplace_back(exercise);
    ProfilePostGrid grid(container(), router.get(), posts, false, QStringLiteral("ann"));
    for (int i = 0; i < int(posts.size()); ++i) {
        const auto marks = findWidgets<SportIcon>(grid.cell(i));
        // The index of the exercise: it has a sport too, yet its cell must not carry a sport's
        // mark.
        if (i == int(sports.size())) {
            EXPECT_TRUE(marks.isEmpty()) << "an exercise keeps its dumbbell";
            continue;
        }
        ASSERT_EQ(marks.size(), 1) << i;
        EXPECT_EQ(marks.front()->activityId(), sports[i]);
    }
}

TEST_F(CommunityScreens, TheShareSheetCopiesSavesAndClosesWhenTheUserCloses)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The folder and what the test puts into it are removed when this object is destroyed.
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("share_preview_p1.mp4"));
    {
        // The file object lives in a block of its own, so the content is flushed and the file
        // closed before the sheet uses it.
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("clip");
    }
    // The window is asked for through a function, not handed over once; the last case uses this to
    // supply none.
    InWindowShareSheet sheet([this] { return host.get(); });
    // The full text, the subject and the file are separate arguments. The task stays pending for
    // as long as the panel is open.
    Task<void> sharing = sheet.share(QStringLiteral("\"Press\" by Ana\nhttps://x/c/p1"),
        QStringLiteral("\"Press\" by Ana"), SharedFile { clip, QStringLiteral("video/mp4") });
    settle();
    // The sheet is a modal route over the page, not a child of it.
    auto* panel = static_cast<ShareSheetPanel*>(
        host->findChild<QWidget*>(QStringLiteral("ShareSheetPanel")));
    ASSERT_NE(panel, nullptr);
    for (const char* each : { "Share", "Copy", "Save a copy", "Show in folder", "Close" })
        EXPECT_NE(shown(panel, QString::fromLatin1(each)), nullptr) << each;
    click(QStringLiteral("Copy"));
    // Copy puts the whole text with its link on the clipboard, not the shorter subject.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\"Press\" by Ana\nhttps://x/c/p1");
    EXPECT_NE(shown(panel, QStringLiteral("Copied")), nullptr);
    const QString target = folder.filePath(QStringLiteral("kept.mp4"));
    EXPECT_TRUE(panel->saveCopyTo(target));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "clip");
    // The saved copy must not be writable for the group or for others.
    EXPECT_EQ(kept.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther), 0);
    // Copying and saving leave the sheet open; the share ends when the user closes it, and then
    // without an error.
    EXPECT_FALSE(sharing.isReady());
    click(QStringLiteral("Close"));
    settle();
    EXPECT_TRUE(sharing.isReady());
    EXPECT_FALSE(sharing.hasError());

    // A text alone offers no file actions; without a window the share fails.
    Task<void> textOnly = sheet.share(QStringLiteral("t"), QStringLiteral("s"), std::nullopt);
    // Lets the first panel go and the second one arrive, so that the lookup by name finds the new
    // one.
    advance(std::chrono::milliseconds(400));
    // The object name is what the cast relies on: static_cast checks nothing, so the name must
    // belong to a ShareSheetPanel.
    panel = static_cast<ShareSheetPanel*>(
        host->findChild<QWidget*>(QStringLiteral("ShareSheetPanel")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shown(panel, QStringLiteral("Save a copy")), nullptr);
    click(QStringLiteral("Close"));
    advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(textOnly.isReady());
    // A window function that answers null: the share has nowhere to show its panel and its task
    // ends with an error.
    InWindowShareSheet nowhere([] { return static_cast<QWidget*>(nullptr); });
    Task<void> failed = nowhere.share(QStringLiteral("t"), QStringLiteral("s"), std::nullopt);
    EXPECT_TRUE(static_cast<bool>(failed.error())); // taken: the error is the outcome here
}

// A post with the given play, or no post without one; counts the holders built.
class PlayDetail final : public CommunityPostDetail {
public:
    // The counter is shared by all holders of one override, so it adds up the builds over
    // different posts. The id is moved into its member after the base has been constructed from
    // it.
    PlayDetail(QString id, std::optional<JsonMap> play, std::shared_ptr<int> builds)
        : CommunityPostDetail(id)
        , m_id(std::move(id))
        , m_play(std::move(play))
        , m_builds(std::move(builds))
    {
    }
    PostDetailState build() override
    {
        // Counted before the test for a play, so a build that answers without a post counts as
        // well.
        ++*m_builds;
        if (!m_play)
            return PostDetailState::data(std::nullopt);
        CommunityPost::Fields fields;
        fields.id = m_id;
        fields.strategyData = *m_play;
        return PostDetailState::data(CommunityPost(std::move(fields)));
    }

private:
    QString m_id;
    std::optional<JsonMap> m_play;
    std::shared_ptr<int> m_builds;
};

TEST_F(CommunityScreens, TheCardPlayerPlaysOnlyTheActiveCardOnceItsPlayIsRead)
{
    // A play of three keyframes: one without any has nothing to run.
    std::vector<TimelineFrame> frames;
    for (int f = 0; f < 3; ++f)
        frames.emplace_back(TimelineFrame::Fields {
            .frameNumber = f, .duration = 1000, .branchId = QStringLiteral("main") });
    const Strategy play(Strategy::Fields {
        .id = QStringLiteral("a"), .name = QStringLiteral("Moving"), .frames = std::move(frames) });
    auto builds = std::make_shared<int>(0);
    // The override is asked once per post id it has to serve: post-a gets the play, any other id a
    // holder whose answer has no post.
    overrideWith(communityPostDetailProvider.overrideWith([play, builds](const QString& id) {
        return std::make_shared<PlayDetail>(
            id, id == "post-a" ? std::optional(JsonMap(play.toJson())) : std::nullopt, builds);
    }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    using Shows = AnimationPlayerWidget::Shows;
    AnimationPlayerWidget player(
        container(), QStringLiteral("post-a"), QStringLiteral("rugby"), host.get());
    player.resize(1600, 900);
    player.show();
    settle();
    EXPECT_EQ(player.shows(), Shows::fill) << "neither active nor adjacent loads nothing";
    EXPECT_EQ(player.strategyPlayer(), nullptr);
    EXPECT_EQ(*builds, 0);
    // The flags are active and adjacent, in this order.
    player.setFlags(false, true);
    settle();
    EXPECT_EQ(*builds, 1) << "an adjacent card reads its post's own holder, counting a view";
    ASSERT_EQ(player.shows(), Shows::play);
    ASSERT_NE(player.strategyPlayer(), nullptr);
    EXPECT_FALSE(player.strategyPlayer()->isRunning()) << "an adjacent card holds its first pose";
    // The same card becomes the active one: the player that was holding its first pose now runs.
    player.setFlags(true, false);
    settle();
    ASSERT_NE(player.strategyPlayer(), nullptr);
    EXPECT_TRUE(player.strategyPlayer()->isRunning());
    // The card supplies its own overlays, and the player inside it comes without controls.
    EXPECT_EQ(player.strategyPlayer()->controls(), nullptr);
    // The veil works on the player's own pixels when the whole page is painted, and through a
    // picture of its own when only a part is: the two agree.
    using Pass = AnimationPlayerWidget::VeilPass;
    // A picture of the player's full size, painted without a region, is what makes this a paint of
    // the whole page.
    QImage direct(player.size(), QImage::Format_ARGB32_Premultiplied);
    player.render(&direct);
    EXPECT_EQ(player.lastVeilPass(), Pass::inPlace);
    QImage part(player.size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::black);
    // A strip 900 wide and 300 high. Painting less than the widget forces the second way of
    // drawing the veil.
    const QRect area(0, 300, 900, 300);
    // The target offset equals the strip's own position, so a point has the same coordinates in
    // both pictures and they can be compared pixel by pixel.
    player.render(&part, area.topLeft(), QRegion(area));
    EXPECT_EQ(player.lastVeilPass(), Pass::ownPicture);
    // All four points lie inside the strip. The first three are in the left band, which ends at
    // 546.875 for this size, and the last is in the sharp frame, so both kinds of ground are
    // compared.
    for (const QPoint at :
        { QPoint(20, 320), QPoint(300, 450), QPoint(540, 580), QPoint(800, 450) })
        EXPECT_LE(std::abs(qGray(part.pixel(at)) - qGray(direct.pixel(at))), 2) << at.x();
    // The bands are the play darkened: darker than the sharp frame beside them.
    EXPECT_LT(qGray(direct.pixel(300, 450)), qGray(direct.pixel(800, 450)));
    // A card that is neither active nor adjacent gives up its running player; the next step shows
    // that it gets its play back.
    player.setFlags(false, false);
    settle();
    EXPECT_EQ(player.strategyPlayer(), nullptr);
    // The kept play returns without another load.
    player.setFlags(true, false);
    settle();
    EXPECT_EQ(player.shows(), Shows::play);

    // This id has no post in the override, so there is no play to show even though the card is
    // active.
    AnimationPlayerWidget broken(
        container(), QStringLiteral("post-none"), QStringLiteral("rugby"), host.get());
    broken.setFlags(true, false);
    advance(std::chrono::milliseconds(100));
    EXPECT_NE(broken.shows(), Shows::play);
    EXPECT_EQ(broken.strategyPlayer(), nullptr);
}

// A post that never arrives: its holder stays loading.
class LoadingDetail final : public CommunityPostDetail {
public:
    using CommunityPostDetail::CommunityPostDetail;
    PostDetailState build() override { return PostDetailState::loading(); }
};

TEST_F(CommunityScreens, TheCardPlayersLoadingRingTurnsInTheFramesMiddle)
{
    overrideWith(communityPostDetailProvider.overrideWith(
        [](const QString& id) { return std::make_shared<LoadingDetail>(id); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    AnimationPlayerWidget player(
        container(), QStringLiteral("post-l"), QStringLiteral("rugby"), host.get());
    // At 600 by 900 the frame is 506.25 wide and centred, so bands remain at the sides and the
    // ring's place can be told from a corner of the page.
    player.resize(600, 900);
    player.show();
    player.setFlags(true, false);
    settle();
    ASSERT_EQ(player.shows(), AnimationPlayerWidget::Shows::loading);
    auto* ring = findWidget<BusyRing>(&player);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible() && ring->isTurning());
    EXPECT_EQ(ring->strokeWidth(), 2.0);
    // The distance adds the horizontal and the vertical offset; 2 pixels allow for the rounding of
    // a widget's centre to whole pixels.
    const QPointF middle = communityFrameRect(player.size()).center();
    EXPECT_LE((QPointF(ring->geometry().center()) - middle).manhattanLength(), 2.0);
    // Grabs the ring with a rim of 2 pixels and nothing more, so a change elsewhere on the player
    // cannot be taken for the ring's turning.
    const QRect around = ring->geometry().adjusted(-2, -2, 2, 2);
    const QImage before = player.grab(around).toImage();
    advance(std::chrono::milliseconds(250));
    EXPECT_NE(player.grab(around).toImage(), before) << "the arc has moved on";
    // Without a flag the ring is removed and not merely hidden: the search for it finds nothing.
    player.setFlags(false, false);
    settle();
    EXPECT_EQ(findWidget<BusyRing>(&player), nullptr);
}

// A long author name keeps to one line of the top row's free room, cut with "…", and the
// badges beside it stay whole.
TEST_F(CommunityScreens, ALongAuthorNameIsCutOnOneLine)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    CommunityPostMetadata::Fields fields;
    fields.id = QStringLiteral("long-author");
    fields.title = QStringLiteral("Press");
    fields.authorDisplayName = QStringLiteral("Annemarie Catherine Montgomery-Fitzwilliam of the "
                                              "Northern Harbour Rugby Football Club");
    CommunityFeedCard card(container(), router.get(), CommunityPostMetadata(std::move(fields)),
        false, false, host.get());
    card.resize(420, 760);
    card.show();
    settle();
    auto* name = card.findChild<OneLineLabel*>(QStringLiteral("cardAuthorName"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    // The cut affects the eye alone: the label keeps the full name, and the button's accessible
    // name carries the same text.
    EXPECT_EQ(name->fullText(),
        card.findChild<QPushButton*>(QStringLiteral("cardAuthor"))->accessibleName());
    QWidget* top = card.findChild<QWidget*>(QStringLiteral("cardTop"));
    ASSERT_NE(top, nullptr);
    // The label's right edge, mapped into the row, has to lie within it; a name that pushed the
    // row wider would fail here even with an ellipsis at its end.
    EXPECT_LE(name->mapTo(top, QPoint(name->width(), 0)).x(), top->width());
    EXPECT_TRUE(shownTexts(&card).contains("Strategy")) << "the badge stays";
    // The avatar is part of the author block: a click on it reaches the block's button.
    auto* author = card.findChild<QPushButton*>(QStringLiteral("cardAuthor"));
    // Looked up in the card and then checked to be a child of the author button, since its place
    // in the tree decides who gets the press.
    QWidget* avatar = card.findChild<QWidget*>(QStringLiteral("cardAvatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->parentWidget(), author);
    // childAt passes over widgets that are transparent for mouse events, so null at the avatar's
    // centre means that the button itself receives the click.
    EXPECT_EQ(author->childAt(avatar->geometry().center()), nullptr)
        << "the avatar lets the press through to the button";
}

// The veil of a share being prepared fades in over 200 ms.
TEST_F(CommunityScreens, TheShareVeilFadesIn)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Starts fully transparent; the fade moves with the time that advance lets pass.
    ShareLoadingOverlay veil(host.get());
    EXPECT_EQ(veil.shown(), 0.0);
    // Half of the fade's time. The bounds of 0.2 and 0.8 leave room for the shape of the easing
    // and still exclude a jump.
    advance(std::chrono::milliseconds(100));
    EXPECT_GT(veil.shown(), 0.2);
    EXPECT_LT(veil.shown(), 0.8);
    // 100 + 150 ms is beyond the 200 ms of the fade, so the end value is reached exactly.
    advance(std::chrono::milliseconds(150));
    EXPECT_EQ(veil.shown(), 1.0);
}

TEST_F(CommunityScreens, TheFireChipShowsOnlyWithFireAndTheCardDrawsItsOverlaysOnce)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // A count of 0 is not written to the map, so the card gets a post with no fire entry at all
    // instead of one that says zero.
    const auto cardOf = [&](const char* id, int64_t fire) {
        CommunityPostMetadata::Fields fields;
        fields.id = QString::fromLatin1(id);
        fields.title = QStringLiteral("Chip");
        fields.authorHandle = QStringLiteral("ann");
        if (fire > 0)
            fields.reactionCounts.set(QStringLiteral("fire"), fire);
        return std::make_unique<CommunityFeedCard>(container(), router.get(),
            CommunityPostMetadata(std::move(fields)), false, false, host.get());
    };
    const auto none = cardOf("chip-0", 0);
    none->resize(900, 1600);
    none->show();
    settle();
    // The chip exists on a card without fire too, only hidden, which is why the lookup has to
    // succeed.
    auto* hidden = none->findChild<QPushButton*>(QStringLiteral("fireChip"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible()) << "no fire, no chip";
    const auto one = cardOf("chip-1", 1);
    one->resize(900, 1600);
    one->show();
    settle();
    auto* chip = one->findChild<QPushButton*>(QStringLiteral("fireChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->text(), QStringLiteral("1"));
    // The overlays' widgets are drawn by their band: the card's picture shows the chip where
    // the chip lies, and a second picture of the card is the same.
    const QImage first = one->grab().toImage();
    // The chip's place in the card's coordinates, since the grabbed picture is of the card.
    const QRect at(chip->mapTo(one.get(), QPoint(0, 0)), chip->size());
    bool inked = false;
    // Walks along the middle row of the chip until a bright pixel turns up; a grey above 200 can
    // only be part of the count when the chip was really painted there.
    for (int x = at.left(); x <= at.right() && !inked; ++x)
        inked = qGray(first.pixel(x, at.center().y())) > 200;
    EXPECT_TRUE(inked) << "the chip's white count is painted";
    // Painting must not change what is painted: grabbing the card twice with nothing in between
    // gives the same pixels.
    EXPECT_EQ(one->grab().toImage(), first);

    // A tap pops the chip: 1.2 at 150 ms, back to 1 about 150 ms later; the band draws each step.
    auto* fire = dynamic_cast<FireChip*>(chip);
    ASSERT_NE(fire, nullptr);
    EXPECT_DOUBLE_EQ(fire->scale(), 1.0);
    const QPointF middle = QRectF(chip->rect()).center();
    // Press and release at the same point make a tap. The release reports that no button is held
    // any more.
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, middle, chip->mapToGlobal(middle), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chip, &event);
    }
    // The growth is checked half way and at its end: 1 + 0.2 / 2 = 1.1 after 75 ms and 1.2 after
    // 150 ms.
    advance(std::chrono::milliseconds(75));
    EXPECT_NEAR(fire->scale(), 1.1, 0.02);
    advance(std::chrono::milliseconds(75));
    EXPECT_NEAR(fire->scale(), 1.2, 0.02);
    EXPECT_NE(one->grab().toImage(), first) << "the grown chip is drawn";
    // 350 ms after the tap the pop is over and the scale rests at exactly 1.
    advance(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(fire->scale(), 1.0);
    // The same picture as before the tap, so once the pop is over nothing of it is left on the
    // card, and the chip shows the same count.
    EXPECT_EQ(one->grab().toImage(), first);
}

TEST_F(CommunityScreens, ModerationOutcomesSayExactlyWhatHappenedForTheirTime)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The bars are compared with the theme's own colours. A structured binding has to name both
    // parts, so the unused text colours are cast to void below.
    const auto [success, onSuccess] = AppSnack::colorsFor(AppSnackKind::success, currentTheme());
    const auto [warning, onWarning] = AppSnack::colorsFor(AppSnackKind::warning, currentTheme());
    const auto [error, onError] = AppSnack::colorsFor(AppSnackKind::error, currentTheme());
    (void)onSuccess;
    (void)onWarning;
    (void)onError;
    // An empty outcome stands for a block that did not go through. It is told in the error colour
    // for 6 seconds, while the refusals are warnings that last 3.
    const struct {
        std::optional<BlockOutcome> outcome;
        const char* text;
        QColor background;
        int seconds;
    } blocks[] = {
        { BlockOutcome(BlockApplied { QStringLiteral("u2"), QStringLiteral("ann"), false }),
            "@ann blocked", success, 3 },
        { BlockOutcome(BlockRefused { BlockRefusal::self }), "You can't block yourself.", warning,
            3 },
        { BlockOutcome(BlockRefused { BlockRefusal::notFound }), "This account no longer exists.",
            warning, 3 },
        { BlockOutcome(BlockRefused { BlockRefusal::limit }),
            "You've reached the maximum number of blocked accounts.", warning, 3 },
        { std::nullopt, "Could not block this account. Check your connection and try again.", error,
            6 },
    };
    for (const auto& each : blocks) {
        SCOPED_TRACE(each.text);
        AppSnack snack = AppSnack::of(host.get());
        ModerationActions::sayBlockOutcome(snack, QStringLiteral("ann"), each.outcome);
        // Read straight after the message is said. The bar of the row before was not closed, so
        // the new message has to take its place to be the current one.
        SnackBar* bar = AppSnack::current(host.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), QString::fromUtf8(each.text));
        EXPECT_EQ(bar->background(), each.background);
        EXPECT_EQ(bar->duration().count(), each.seconds * 1000);
    }
    const struct {
        ReportOutcome outcome;
        const char* text;
        // True for the one row that offers the View action; its colour, its duration and the
        // number of painted parts are all derived from this flag.
        bool view;
    } reports[] = {
        { ReportSubmitted { QStringLiteral("r1"), ReportCategory::spam },
            "Report sent. We'll review it within 7 business days.", true },
        { ReportRefused { ReportRefusal::notFound }, "This content is no longer available.",
            false },
        { ReportRefused { ReportRefusal::ownContent }, "You can't report your own content.",
            false },
        { ReportRefused { ReportRefusal::duplicate },
            "You already reported this. We're reviewing it.", false },
        { ReportRefused { ReportRefusal::rateLimited },
            "You've sent many reports recently. Please try again later.", false },
    };
    for (const auto& each : reports) {
        SCOPED_TRACE(each.text);
        AppSnack snack = AppSnack::of(host.get());
        ModerationActions::sayReportOutcome(snack, router.get(), each.outcome);
        SnackBar* bar = AppSnack::current(host.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), QString::fromUtf8(each.text));
        EXPECT_EQ(bar->background(), each.view ? success : warning);
        EXPECT_EQ(bar->duration().count(), each.view ? 6000 : 3000);
        EXPECT_EQ(bar->paintedPartCount(), each.view ? 1 : 0);
        if (each.view) {
            EXPECT_EQ(bar->paintedPartName(0), QStringLiteral("View"));
            // The action leads to the list of the user's own reports, which is what the router is
            // asked for next.
            bar->pressAction();
            settle();
            EXPECT_EQ(router->currentLocation(), QStringLiteral("/community/my-reports"));
        }
    }
}

TEST_F(CommunityScreens, AReportByMailNamesWhatIsReportedAndFallsBackToTheAddress)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    EXPECT_EQ(EmailReport::describe(ReportProfileTarget { QStringLiteral("ann") }),
        QStringLiteral("@ann"));
    const QString post = EmailReport::describe(ReportPostTarget { QStringLiteral("p1") });
    EXPECT_EQ(post, AppLinkUrls::webDomain() + QStringLiteral("/c/p1"));
    // The address is written without a scheme, host and path alone.
    EXPECT_FALSE(post.contains(QStringLiteral("://")));

    std::vector<QUrl> opened;
    // What the opener answers: false means that no application took the link, and then the address
    // is shown in a bar instead.
    bool takes = false;
    const EmailReport mail([&](const QUrl& url) {
        opened.push_back(url);
        return takes;
    });
    mail.send(host.get(), ReportProfileTarget { QStringLiteral("ann") });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(opened[0]);
    // The values stand percent-encoded in the link; full decoding brings back the @, the blanks
    // and the line breaks for the comparison.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Report: @ann"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("I want to report: @ann\n\n")));
    SnackBar* bar = AppSnack::current(host.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(),
        QStringLiteral("No mail app found. Write to %1 with a link to the content.")
            .arg(supportAddress()));
    EXPECT_EQ(bar->duration().count(), 8000);
    // Closed by hand, since this bar would otherwise stand for 8 seconds and be mistaken for a
    // message of the second send.
    bar->close(SnackBar::Closed::removed);
    settle();

    // A mail app that takes the link: no message.
    takes = true;
    mail.send(host.get(), ReportPostTarget { QStringLiteral("p1") });
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Report: ") + post);
    settle();
    EXPECT_EQ(AppSnack::current(host.get()), nullptr);
}

TEST_F(CommunityScreens, AVideoLinkAddsAPageTheDotsAndADragReach)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    const auto postWith = [](std::optional<QString> url, std::optional<int64_t> startMs) {
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("v1");
        fields.title = QStringLiteral("Press");
        fields.videoUrl = std::move(url);
        fields.videoTrimStartMs = startMs;
        return CommunityPostMetadata(fields);
    };
    // An absent link and an empty one mean the same: no video page and no dots.
    for (const std::optional<QString>& none :
        { std::optional<QString>(), std::optional(QString()) }) {
        CommunityFeedCard plain(container(), router.get(), postWith(none, {}), true, false);
        plain.resize(1600, 900);
        plain.show();
        settle();
        EXPECT_FALSE(plain.hasVideo());
        EXPECT_EQ(plain.videoPage(), nullptr);
        EXPECT_EQ(plain.pageDots(), nullptr);
        // Asking for the second page of a card that has just one leaves it as it was: the play
        // does not move and the actions stay.
        plain.goToPage(1);
        advance(std::chrono::milliseconds(400));
        EXPECT_EQ(plain.player()->x(), 0);
        EXPECT_TRUE(plain.actionColumn()->isVisible());
    }

    using Video = CommunityVideoPlayerWidget::Shows;
    // The trim starts at 1999 ms and has no end.
    CommunityFeedCard card(container(), router.get(),
        postWith(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), 1999), true, false);
    card.resize(1600, 900);
    card.show();
    settle();
    ASSERT_NE(card.videoPage(), nullptr);
    ASSERT_NE(card.pageDots(), nullptr);
    // The start is given in whole seconds, rounded down: 1999 ms becomes 1. No end was set, so
    // none is reported.
    EXPECT_EQ(card.videoPage()->startSeconds(), std::optional<int64_t>(1));
    EXPECT_FALSE(card.videoPage()->endSeconds().has_value());
    // The card is active but stands on its play page, and so the video page holds a placeholder
    // and has not created its embed.
    EXPECT_EQ(card.videoPage()->shows(), Video::placeholder);
    EXPECT_EQ(card.videoPage()->embed(), nullptr);
    // Halfway through a drag the play is shifted by half the width and the video page is shown.
    card.dragTo(0.4);
    // At 0.4 the play still counts as the current page; 0.5 is where it changes.
    EXPECT_EQ(card.currentPage(), 0);
    card.dragTo(0.5);
    EXPECT_EQ(card.player()->x(), -800);
    EXPECT_EQ(card.currentPage(), 1);
    // The action column slides from 8 inside the right edge to 56 beyond it, fading, in 250 ms.
    QWidget* actions = card.actionColumn();
    // QRect::right is the last pixel inside the rectangle, hence the extra 1: 1600 − 8 − 1 = 1591.
    EXPECT_EQ(actions->geometry().right(), 1600 - 8 - 1);
    advance(std::chrono::milliseconds(125));
    EXPECT_TRUE(actions->isVisible());
    EXPECT_GT(card.actionColumnOpacity(), 0.2);
    EXPECT_LT(card.actionColumnOpacity(), 0.8);
    // While it slides out, the column lets clicks through to what lies beneath, although it is
    // still visible.
    EXPECT_TRUE(actions->testAttribute(Qt::WA_TransparentForMouseEvents));
    advance(std::chrono::milliseconds(150));
    EXPECT_EQ(card.actionColumnOpacity(), 0.0);
    EXPECT_EQ(actions->geometry().right(), 1600 + 56 - 1);
    EXPECT_FALSE(actions->isVisible());
    // The embed comes as soon as the video page is the current one, here half way through a drag,
    // and the play's page falls back to a plain fill at the same time.
    EXPECT_EQ(card.videoPage()->shows(), Video::video);
    EXPECT_NE(card.videoPage()->embed(), nullptr);
    EXPECT_EQ(card.player()->shows(), AnimationPlayerWidget::Shows::fill);
    card.goToPage(1);
    // 320 ms are used throughout this test as time enough for a move between the pages to finish.
    advance(std::chrono::milliseconds(320));
    EXPECT_DOUBLE_EQ(card.videoProgress(), 1.0);
    EXPECT_EQ(card.player()->x(), -1600);
    EXPECT_EQ(card.pageDots()->currentPage(), 1);
    // The play dot the card shows dims with the page and brightens on the way back.
    const auto playDot = [&card] {
        // Grabs the whole card and not the dots alone, so the value is what the user sees after
        // the band has been painted. The dot's centre is mapped into the card for this.
        const QImage shot = card.grab().toImage();
        CommunityPageDots* dots = card.pageDots();
        return qGray(shot.pixel(dots->mapTo(&card, dots->dotRect(0).center().toPoint())));
    };
    const int dimmed = playDot();
    EXPECT_LT(dimmed, 180);
    card.goToPage(0);
    // Follows the way back for 30 × 20 = 600 ms. One sample clearly between dim and bright proves
    // a gradual change; the last has to be nearly white.
    std::vector<int> seen;
    for (int step = 0; step < 30; ++step) {
        advance(std::chrono::milliseconds(20));
        seen.push_back(playDot());
    }
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [dimmed](int grey) {
        return grey > dimmed + 20 && grey < 235;
    })) << "a step between dim and bright";
    EXPECT_GT(seen.back(), 245);
    card.goToPage(1);
    advance(std::chrono::milliseconds(320));
    // The video fills the band between the overlays, 8 clear of each.
    const QRect band = card.videoPage()->parentWidget()->geometry();
    EXPECT_EQ(band.width(), 1600);
    // The geometry is relative to the band the page sits in, so a page that fills it starts at 0,
    // 0 and has the band's height.
    EXPECT_EQ(card.videoPage()->geometry(), QRect(0, 0, 1600, band.height()));

    // Leaving the card removes the embed; it comes back on its video page.
    card.setFlags(false, false);
    EXPECT_EQ(card.videoPage()->embed(), nullptr);
    card.setFlags(true, false);
    // The page is remembered while the card is away, which is what lets the embed return as soon
    // as the card is active again.
    EXPECT_EQ(card.currentPage(), 1);
    EXPECT_NE(card.videoPage()->embed(), nullptr);

    // The play dot takes the card back; the play page is prepared again.
    const QPointF dot = card.pageDots()->dotRect(0).center();
    // A press on the dot is enough; the test sends no release.
    QMouseEvent press(QEvent::MouseButtonPress, dot, card.pageDots()->mapToGlobal(dot),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card.pageDots(), &press);
    advance(std::chrono::milliseconds(320));
    EXPECT_EQ(card.currentPage(), 0);
    EXPECT_EQ(card.player()->x(), 0);
    EXPECT_TRUE(card.actionColumn()->isVisible());
    // Back on the play page half way through the move, the column is in place 250 ms later.
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(card.actionColumnOpacity(), 1.0);
    EXPECT_EQ(card.actionColumn()->geometry().right(), 1600 - 8 - 1);
    // The column takes clicks again once it is back in place.
    EXPECT_FALSE(card.actionColumn()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(card.videoPage()->embed(), nullptr);
    EXPECT_NE(card.player()->shows(), AnimationPlayerWidget::Shows::fill);

    // A link the parser does not know: "Video unavailable" even on the active video page.
    CommunityFeedCard broken(container(), router.get(),
        postWith(QStringLiteral("https://example.com/clip"), {}), true, false);
    // The card is active and moved to its video page, so an embed would be due if the link named a
    // video.
    broken.resize(900, 1600);
    broken.show();
    broken.goToPage(1);
    advance(std::chrono::milliseconds(320));
    EXPECT_EQ(broken.currentPage(), 1);
    EXPECT_EQ(broken.videoPage()->shows(), Video::unavailable);
    EXPECT_EQ(broken.videoPage()->embed(), nullptr);
}

TEST_F(CommunityScreens, TheActivityPillShowsAndWritesTheFeedsSports)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    CommunityFilterBar bar(container(), router.get(), host.get());
    bar.show();
    settle();
    ASSERT_NE(bar.activityPill(), nullptr);
    EXPECT_TRUE(bar.activityPill()->selected().empty());
    // The filter is set through its holder and not through the pill, so the pill has to be
    // listening. The order of insertion is kept: soccer, then rugby.
    container()
        .notifier(communityActivityFilterProvider)
        ->setFilter(OrderedSet<QString> { QStringLiteral("soccer"), QStringLiteral("rugby") });
    settle();
    EXPECT_EQ(bar.activityPill()->selected(),
        (std::vector<QString> { QStringLiteral("soccer"), QStringLiteral("rugby") }));
}

TEST_F(CommunityScreens, SearchResultsSayWhatWasFoundOrWhatWentWrong)
{
    auto state = std::make_shared<CommunitySearchState>(CommunitySearchState::loading());
    overrideWith(communitySearchResultsProvider.overrideWith(
        [state] { return std::make_shared<FixedSearchResults>(state); }));
    overrideWith(communitySearchTextProvider.overrideWith(
        [] { return std::make_shared<FixedSearchText>(); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Varies what the rows are about: the handle, which replaces the display name in the byline,
    // the fire count and the number of tags. The view count is 77 for each post and so appears
    // once per post in the expected texts.
    const auto post = [](const char* id, std::optional<QString> handle, int fire, int tags) {
        CommunityPostMetadata::Fields fields;
        fields.id = QString::fromLatin1(id);
        fields.title = QStringLiteral("Press ") + fields.id;
        fields.authorDisplayName = QStringLiteral("Ann Coach");
        fields.authorHandle = std::move(handle);
        // No sport the registry knows: the byline is the author alone.
        fields.activityId = QStringLiteral("no-such-sport");
        for (int t = 0; t < tags; ++t)
            fields.tags << QStringLiteral("tag%1").arg(t);
        if (fire > 0)
            fields.reactionCounts.set(QStringLiteral("fire"), fire);
        fields.viewCount = 77;
        return CommunityPostMetadata(std::move(fields));
    };
    // Wraps the lists in a state that holds an optional. Data holding three empty lists is a
    // search that found nothing, while data holding no value is a search not made yet; the view
    // shows the two differently.
    const auto found = [](std::vector<CommunityPostMetadata> posts,
                           std::vector<AuthorSearchResult> authors,
                           std::vector<TagSearchResult> tags) {
        CommunitySearchData data;
        data.posts = std::move(posts);
        data.authors = std::move(authors);
        data.tags = std::move(tags);
        return CommunitySearchState::data(std::optional<CommunitySearchData>(std::move(data)));
    };
    using Shows = CommunitySearchResultsView::Shows;
    // Texts and buttons are compared as whole ordered lists, so a surplus text fails as much as an
    // absent one. With authors and tags but no posts the view still says that there are no
    // results, and offers the chips beside that.
    const struct {
        const char* name;
        CommunitySearchState state;
        Shows shows;
        QStringList texts;
        QStringList buttons;
    } cases[] = {
        { "searching", CommunitySearchState::loading(), Shows::loading, {}, {} },
        { "failed",
            CommunitySearchState::failed(std::make_exception_ptr(std::runtime_error("timed out"))),
            Shows::failed,
            { "Search failed", "Network connection error. Please check your internet connection." },
            { "Retry" } },
        { "no search yet", CommunitySearchState::data(std::nullopt), Shows::nothing, {}, {} },
        { "nothing found", found({}, {}, {}), Shows::noResults, { "No results for 'press'" }, {} },
        { "authors and tags only",
            found({}, { { QStringLiteral("coach_ann"), QStringLiteral("Ann Coach"), 12 } },
                { { QStringLiteral("press"), 31 } }),
            Shows::noResults, { "@", "No results for 'press'" },
            { "press (31)", "@coach_ann (12)" } },
        { "posts",
            found({ post("p1", QStringLiteral("coach_ann"), 0, 5), post("p2", std::nullopt, 4, 0) },
                {}, {}),
            Shows::results,
            { "Press p1", "@coach_ann", "tag0", "tag1", "tag2", "77", "Press p2", "Ann Coach", "4",
                "77" },
            {} },
    };
    // Under the theme, as in the real window: its sheet gives every button a minimum width.
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(currentTheme().styleSheet());
    // Puts the old style sheet back even when an assertion leaves the test early; the sheet
    // belongs to the application and would otherwise reach the tests that run after this one.
    const auto restore = qScopeGuard([previous] { qApp->setStyleSheet(previous); });
    CommunitySearchResultsView view(container(), router.get(), host.get());
    view.resize(800, 600);
    view.show();
    // One view goes through all the states in turn, so a widget left over from the row before
    // would turn up in the next row's texts.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        *state = each.state;
        container().invalidate(communitySearchResultsProvider);
        settle();
        EXPECT_EQ(view.shows(), each.shows);
        EXPECT_EQ(shownTexts(&view), each.texts);
        EXPECT_EQ(buttonTexts(&view), each.buttons);
    }
    // Five tags show three chips; no flame without fire.
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("resultTag")).size(), 3);
    // The last row's posts are still shown: p1 has no fire and p2 has 4, so there is one fire
    // label.
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("resultFire")).size(), 1);

    // A long failure reads as its kind, in at most three whole lines; its own words are for the
    // log.
    {
        std::string reason;
        // About 1600 characters, more than three lines of this view could hold if the reason
        // itself were printed.
        for (int i = 0; i < 40; ++i)
            reason += "the backend answered with an error page ";
        *state = CommunitySearchState::failed(std::make_exception_ptr(std::runtime_error(reason)));
        container().invalidate(communitySearchResultsProvider);
        settle();
        ASSERT_EQ(view.shows(), Shows::failed);
        auto* detail = view.findChild<LinesLabel*>(QStringLiteral("searchMessageDetail"));
        ASSERT_NE(detail, nullptr);
        const QStringList lines = detail->shownLines();
        EXPECT_GE(lines.size(), 1);
        EXPECT_LE(lines.size(), 3);
        // Joined with blanks before the search, so that words split over two lines would be found
        // too.
        EXPECT_FALSE(lines.join(u' ').contains(QStringLiteral("backend answered")));
    }

    // Many tags and authors keep every chip whole: the rows, 40 and 56 high, scroll sideways;
    // a post of a known sport shows its 14 px icon before the author.
    (void)velmora::test::registeredActivities();
    {
        std::vector<TagSearchResult> tags;
        std::vector<AuthorSearchResult> authors;
        for (int i = 0; i < 10; ++i) {
            // Ten chips with long names need more than the view's width of 800, which forces the
            // choice between squeezing them and scrolling.
            tags.push_back({ QStringLiteral("longer-tag-%1").arg(i), 10 + i });
            authors.push_back(
                { QStringLiteral("coach_number_%1").arg(i), QStringLiteral("Coach"), i });
        }
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("p9");
        fields.title = QStringLiteral("Rugby press");
        fields.authorHandle = QStringLiteral("coach_ann");
        fields.activityId = QStringLiteral("rugby");
        *state = found({ CommunityPostMetadata(std::move(fields)) }, authors, tags);
    }
    container().invalidate(communitySearchResultsProvider);
    settle();
    const auto* tagRow = view.findChild<QScrollArea*>(QStringLiteral("searchTagRow"));
    const auto* authorRow = view.findChild<QScrollArea*>(QStringLiteral("searchAuthorRow"));
    ASSERT_NE(tagRow, nullptr);
    ASSERT_NE(authorRow, nullptr);
    EXPECT_EQ(tagRow->height(), 40);
    EXPECT_EQ(authorRow->height(), 56);
    for (const QScrollArea* row : { tagRow, authorRow }) {
        // A scroll range above 0 means that the content is wider than the row.
        EXPECT_GT(row->horizontalScrollBar()->maximum(), 0) << "it scrolls sideways";
        // A chip narrower than its size hint would have its text cut off.
        for (const QPushButton* chip : row->widget()->findChildren<QPushButton*>())
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
    }
    const auto* sport
        = dynamic_cast<const SportIcon*>(view.findChild<QWidget*>(QStringLiteral("resultSport")));
    ASSERT_NE(sport, nullptr);
    EXPECT_EQ(sport->size(), QSize(14, 14));
    EXPECT_EQ(sport->activityId(), "rugby");

    // A tag chip gives the tag's feed: the tag is the event filter and the search text empties.
    *state = cases[4].state;
    // The state taken above is the table's row with authors and tags only, found by its index 4;
    // if rows are added before it, the index has to move along.
    container().invalidate(communitySearchResultsProvider);
    settle();
    // The tag filter lives while the gallery listens to it.
    const auto keepTag
        = container().listen(communityEventTagFilterProvider, [](const auto&, const auto&) {});
    // The chip's text includes the tag's count, but the filter gets the bare name "press".
    click(QStringLiteral("press (31)"));
    settle();
    EXPECT_EQ(
        container().read(communityEventTagFilterProvider), std::optional(QStringLiteral("press")));
    EXPECT_EQ(container().read(communitySearchTextProvider), QString());
}

// Search pages of 20 posts, each older than the cursor; every page asked for is counted.
class PagedSearch final : public RemoteCommunityRepository {
public:
    // The base gets a backend of null pointers and a function that answers false; searchPosts is
    // overridden and answers from memory without using any of it.
    PagedSearch()
        : RemoteCommunityRepository(
            RemoteBackend { nullptr, [] { return false; }, nullptr }, nullptr)
    {
    }
    // Each index is one second older than the one before it, which ties time and index together:
    // q3 is 3000 ms older than q0. searchPosts depends on this step to turn a cursor back into an
    // index.
    static CommunityPostMetadata post(int index)
    {
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("q%1").arg(index);
        fields.title = QStringLiteral("Press %1").arg(index);
        fields.activityId = QStringLiteral("no-such-sport");
        fields.createdAt = DateTime::fromMillisecondsSinceEpoch(1772700000000 - index * 1000, true);
        return CommunityPostMetadata(std::move(fields));
    }
    Task<std::vector<CommunityPostMetadata>> searchPosts(
        CommunityFeedQuery query, StillWanted) override
    {
        // Counted before the failure is decided, so asks that fail are in the number as well.
        ++asks;
        if (failures > 0) {
            --failures;
            return Task<std::vector<CommunityPostMetadata>>::failed(
                std::runtime_error("the connection dropped"));
        }
        // The cursor is the time of a post already shown. If that was q1, it lies 1000 ms back, so
        // the page starts at 1000 / 1000 + 1 = 2 and runs from q2 to q21. Without a cursor it
        // starts at q0. The pages do not run out.
        const int from = query.cursor
            ? int((1772700000000 - query.cursor->millisecondsSinceEpoch()) / 1000) + 1
            : 0;
        std::vector<CommunityPostMetadata> page;
        for (int i = from; i < from + 20; ++i)
            page.push_back(post(i));
        return Task<std::vector<CommunityPostMetadata>>::ready(std::move(page));
    }
    int asks = 0;
    // So many asks fail before pages come again.
    int failures = 0;
};

// A first page short enough to fit the window asks for the next one without any scrolling, and
// so on until the list outgrows the window; a list with nothing more asks for nothing.
TEST_F(CommunityScreens, ResultsThatFitTheWindowLoadTheNextPage)
{
    // Kept under its own type so the test can read the counter; the provider receives the same
    // object as a pointer to the base.
    auto search = std::make_shared<PagedSearch>();
    overrideWith(remoteCommunityRepositoryProvider.overrideWithValue(
        std::static_pointer_cast<RemoteCommunityRepository>(search)));
    auto state = std::make_shared<CommunitySearchState>(CommunitySearchState::loading());
    overrideWith(communitySearchResultsProvider.overrideWith(
        [state] { return std::make_shared<FixedSearchResults>(state); }));
    overrideWith(communitySearchTextProvider.overrideWith(
        [] { return std::make_shared<FixedSearchText>(); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Builds a first page of the given length from the same numbered posts as the repository, so
    // the time of its last post is a cursor that searchPosts can continue from.
    const auto found = [](int count, bool more) {
        CommunitySearchData data;
        for (int i = 0; i < count; ++i)
            data.posts.push_back(PagedSearch::post(i));
        data.hasMore = more;
        return CommunitySearchState::data(std::optional<CommunitySearchData>(std::move(data)));
    };
    CommunitySearchResultsView view(container(), router.get(), host.get());
    view.resize(800, 600);
    view.show();
    // Without more to come there is no ask, however much room is left. Otherwise a single page of
    // 20 is enough to outgrow the window's 600 pixels, so the loading stops after one ask.
    const struct {
        const char* name;
        int posts;
        bool more;
        int asks;
    } cases[] = {
        { "one page, nothing more", 4, false, 0 },
        { "two posts and more", 2, true, 1 },
        { "four posts and more", 4, true, 1 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Set back before the new state is given, since the ask it may cause has to be counted for
        // this row.
        search->asks = 0;
        *state = found(each.posts, each.more);
        container().invalidate(communitySearchResultsProvider);
        // The second settle leaves time for the page asked for during the first one to arrive and
        // be laid out.
        settle();
        settle();
        EXPECT_EQ(search->asks, each.asks);
        // Each answered ask brings 20 posts: two at first and one ask make 22 rows.
        EXPECT_EQ(view.postRowCount(), each.posts + 20 * each.asks);
        // Once the list outgrows the window it waits for the user's scrolling.
        if (each.asks > 0) {
            EXPECT_GT(view.postList()->verticalScrollBar()->maximum(), 0);
        }
    }
    // A taller window shows the third row from the end: the next page comes.
    search->asks = 0;
    // 2400 high, with 24 being the rows the last case leaves in the list, 4 + 20.
    view.resize(800, 24 * 100);
    settle();
    settle();
    EXPECT_GE(search->asks, 1);
}

// A next page that fails says so at the list's end with a retry, in the spinner's place; the
// retry asks for the same page again and the list grows.
TEST_F(CommunityScreens, AFailedNextSearchPageOffersRetry)
{
    auto search = std::make_shared<PagedSearch>();
    overrideWith(remoteCommunityRepositoryProvider.overrideWithValue(
        std::static_pointer_cast<RemoteCommunityRepository>(search)));
    // Two posts and a promise of more: so short a list asks for its next page without being
    // scrolled.
    CommunitySearchData first;
    for (int i = 0; i < 2; ++i)
        first.posts.push_back(PagedSearch::post(i));
    first.hasMore = true;
    auto state = std::make_shared<CommunitySearchState>(
        CommunitySearchState::data(std::optional<CommunitySearchData>(std::move(first))));
    overrideWith(communitySearchResultsProvider.overrideWith(
        [state] { return std::make_shared<FixedSearchResults>(state); }));
    overrideWith(communitySearchTextProvider.overrideWith(
        [] { return std::make_shared<FixedSearchText>(); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Set before the view exists, because the view asks on its own as soon as it is laid out. The
    // first ask uses up the one failure and the retry meets a repository that answers.
    search->failures = 1;
    CommunitySearchResultsView view(container(), router.get(), host.get());
    view.resize(800, 600);
    view.show();
    settle();
    settle();
    // Exactly one: a page that failed is not asked for again until the user presses Retry.
    ASSERT_EQ(search->asks, 1);
    EXPECT_EQ(view.postRowCount(), 2);
    auto* spinner = view.findChild<QWidget*>(QStringLiteral("searchMoreSpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible()) << "no spinner turns for a page that failed";
    const QStringList texts = shownTexts(&view);
    // The failure is told in words meant for people, never the exception's own text.
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("Search failed: Network connection error")))
        << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("the connection dropped")));
    QPushButton* retry = nullptr;
    // The button is found by its text, and a hidden one is passed over, so the click lands on the
    // one the user can see.
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Retry") && button->isVisible())
            retry = button;
    ASSERT_NE(retry, nullptr);
    retry->click();
    settle();
    settle();
    EXPECT_GE(search->asks, 2);
    // 2 + 20 rows: the posts shown before the failure are kept and the page that failed is
    // appended to them.
    EXPECT_EQ(view.postRowCount(), 22);
    EXPECT_FALSE(shownTexts(&view).join('|').contains(QStringLiteral("the connection dropped")));
}

TEST_F(CommunityScreens, ACardsPlaybookAndOpenActionsSayWhatHappened)
{
    overrideWith(communityPostDetailProvider.overrideWith(
        [](const QString& id) { return std::make_shared<FixedDetail>(id); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Returns a shown card for the id. The holder behind it knows p1 alone, so the same function
    // also gives the card of a post that is gone.
    const auto cardOf = [&](const char* id) {
        CommunityPostMetadata::Fields fields;
        fields.id = QString::fromLatin1(id);
        fields.title = QStringLiteral("Overload the short side");
        fields.activityId = QStringLiteral("rugby");
        auto card = std::make_unique<CommunityFeedCard>(container(), router.get(),
            CommunityPostMetadata(std::move(fields)), false, false, host.get());
        card->resize(900, 1600);
        card->show();
        return card;
    };
    // The repository in which the test looks up what the card's actions left behind, independently
    // of what the messages say.
    const auto storage = valueOf(roleAwareStorageRepositoryProvider);
    const auto card = cardOf("p1");
    settle();
    Task<void> saving = card->importToPlaybook();
    settle();
    EXPECT_EQ(takeSnackText(), "Saved to Playbook");
    // The copy is the user's own play under the post's title.
    std::vector<Strategy> plays = await(storage->strategies().getAllStrategies());
    // Exactly one play, which also makes it possible to read plays[0].
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name(), "Overload the short side");
    // The copy has an id of its own and no owner: neither value of the author's play, as
    // FixedDetail gives it, is carried over.
    EXPECT_NE(plays[0].id(), "s-author");
    EXPECT_FALSE(plays[0].ownerUserId());

    Task<void> removing = card->removeFromPlaybook();
    settle();
    EXPECT_EQ(takeSnackText(), "Removed from Playbook");
    // Removing takes the play out of the list but does not destroy it; it is found among the
    // trashed ones.
    EXPECT_TRUE(await(storage->strategies().getAllStrategies()).empty());
    ASSERT_EQ(await(storage->strategies().getTrashedStrategies()).size(), 1u) << "in the trash";

    // A post that is gone: saving and opening say so and change nothing.
    const auto gone = cardOf("gone");
    settle();
    Task<void> savingGone = gone->importToPlaybook();
    settle();
    EXPECT_EQ(takeSnackText(), "Post not available");
    Task<void> openingGone = gone->openInEditor();
    settle();
    EXPECT_EQ(takeSnackText(), "Post not available");
    // The refused import left the list as empty as it was before.
    EXPECT_TRUE(await(storage->strategies().getAllStrategies()).empty());
}

TEST_F(CommunityScreens, TheTagAreasStopAtTenAndTheEditSheetKeepsItsInputAfterAFailure)
{
    // An editor without a connection: the change fails with the repository's reason.
    overrideWith(remoteCommunityRepositoryProvider.overrideWithValue(
        std::make_shared<RemoteCommunityRepository>(
            RemoteBackend { nullptr, [] { return false; }, nullptr }, nullptr)));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    const Strategy play(
        Strategy::Fields { .id = QStringLiteral("s1"), .name = QStringLiteral("P") });
    PublishToCommunityDialog form(play, host.get());
    form.QWidget::show();
    // The comma ends each tag as it would while typing, so nine texts give the nine chips t0 to
    // t8.
    for (int i = 0; i < 9; ++i)
        form.tagField()->setText(QStringLiteral("t%1,").arg(i));
    EXPECT_TRUE(shownTexts(&form).contains("9/10"));
    EXPECT_FALSE(shownTexts(&form).contains("Maximum 10 tags reached"));
    // Each chip names its tag and ends in the icon font's close mark, not a sign of a font.
    for (QPushButton* chip : form.findChildren<QPushButton*>()) {
        // The form has other buttons too; a chip is recognised by an accessible name of two
        // characters that starts with t.
        if (chip->accessibleName().size() != 2 || !chip->accessibleName().startsWith(u't'))
            continue;
        const auto* mark = findWidget<IconLabel>(chip);
        ASSERT_TRUE(mark) << chip->accessibleName().toStdString();
        EXPECT_EQ(mark->codePoint(), ShellIcons::close);
    }
    EXPECT_TRUE(test::symbolTextsUnder(form).isEmpty())
        << test::symbolTextsUnder(form).join(u' ').toStdString();
    // The tenth tag hides the input, and the message about the limit takes the place of the count.
    form.tagField()->setText(QStringLiteral("last,"));
    EXPECT_FALSE(form.tagField()->isVisible());
    EXPECT_TRUE(shownTexts(&form).contains("Maximum 10 tags reached"));
    EXPECT_FALSE(shownTexts(&form).contains("10/10"));
    // Deleting a chip brings the input back with 9 of 10.
    for (QPushButton* chip : form.findChildren<QPushButton*>())
        if (chip->accessibleName() == QStringLiteral("t0"))
            chip->click();
    // The chip's removal and the input's return are checked once the pending work has been done.
    settle();
    EXPECT_TRUE(form.tagField()->isVisible());
    EXPECT_TRUE(shownTexts(&form).contains("9/10"));

    CommunityPostMetadata::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.title = QStringLiteral("Old title");
    fields.tags = { QStringLiteral("a"), QStringLiteral("b") };
    EditPostMetadataSheet sheet(container(), CommunityPostMetadata(std::move(fields)),
        QStringLiteral("user-1"), host.get());
    sheet.QWidget::show();
    EXPECT_TRUE(shownTexts(&sheet).contains("2/10"));
    // An empty title ends the save before any request: no message, and the sheet does not stay in
    // its saving state.
    sheet.titleField()->clear();
    Task<void> nothing = sheet.save();
    settle();
    EXPECT_FALSE(sheet.isSaving());
    EXPECT_EQ(AppSnack::current(host.get()), nullptr) << "an empty title saves nothing, quietly";
    sheet.titleField()->setText(QStringLiteral("New title"));
    // This time the title is valid and the attempt reaches the repository, which has no connection
    // and fails.
    Task<void> failing = sheet.save();
    settle();
    SnackBar* bar = AppSnack::current(host.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Failed to update: ")))
        << bar->text().toStdString();
    // Longer than the bare prefix, so a reason follows it.
    EXPECT_GT(bar->text().size(), QStringLiteral("Failed to update: ").size());
    EXPECT_FALSE(sheet.isSaving());
    // After the failure the button is usable and the typed title still stands, so the user can try
    // again at once.
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(sheet.titleField()->text(), "New title");
}

TEST_F(CommunityScreens, TheTutorialTabFollowsTheRoleAndTheProgress)
{
    // Role and progress are read through these pointers at each evaluation, so the rows can change
    // them while the tab stays open.
    auto role = std::make_shared<UserRole>(UserRole::coach);
    auto progress = std::make_shared<TutorialProgress>();
    overrideWith(requireUserRoleProvider.overrideWith([role](state::Ref&) { return *role; }));
    overrideWith(
        tutorialProgressProvider.overrideWith([progress](state::Ref&) { return *progress; }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/help?tab=tutorial"));
    auto* screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    DiscoverTutorialTab* tab = screen->tutorialTab();
    // A progress holds the lessons done, the suggested next one and the total. "Review Tutorials"
    // needs the first to equal the last: with 3 of 4 done and no suggestion it is still "Start
    // Tutorial". Without a suggestion the hero falls back to the first lesson of the role,
    // create_first for a coach and explore_strategy for a player.
    const struct {
        UserRole role;
        TutorialProgress progress;
        int cards;
        const char* action;
        const char* second;
        bool tour;
        const char* hero;
    } cases[] = {
        { UserRole::coach, { 1, QStringLiteral("editor_workspace"), 7 }, 7, "Start Tutorial",
            "Advanced Features", true, "editor_workspace" },
        { UserRole::coach, { 7, std::nullopt, 7 }, 7, "Review Tutorials", "Advanced Features", true,
            "create_first" },
        { UserRole::player, { 0, QStringLiteral("explore_strategy"), 4 }, 4, "Start Tutorial",
            "Skills", false, "explore_strategy" },
        // Every one but the passed-over import done: no suggestion, the role's first.
        { UserRole::player, { 3, std::nullopt, 4 }, 4, "Start Tutorial", "Skills", false,
            "explore_strategy" },
        { UserRole::player, { 4, std::nullopt, 4 }, 4, "Review Tutorials", "Skills", false,
            "explore_strategy" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.action) + " " + each.hero);
        *role = each.role;
        *progress = each.progress;
        // Both values are in place before either provider is invalidated, so no rebuild can pair a
        // new role with the old progress.
        container().invalidate(requireUserRoleProvider);
        container().invalidate(tutorialProgressProvider);
        settle();
        int cards = 0;
        for (QWidget* widget : tab->findChildren<QWidget*>())
            cards += dynamic_cast<TutorialLessonCard*>(widget) && widget->isVisible() ? 1 : 0;
        EXPECT_EQ(cards, each.cards);
        const QStringList texts = shownTexts(tab);
        EXPECT_TRUE(texts.contains(QString::fromLatin1(each.action)))
            << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("Getting Started"));
        EXPECT_TRUE(texts.contains(QString::fromLatin1(each.second)));
        EXPECT_EQ(texts.contains("Home screen tour"), each.tour);
        EXPECT_EQ(tab->heroTutorial(), QString::fromLatin1(each.hero));
        // allDone has to agree with the wording of the hero's button in each row.
        EXPECT_EQ(tab->allDone(), QString::fromLatin1(each.action) == "Review Tutorials");
    }
    // The help centre's link is a text button with its help icon.
    auto* help = tab->findChild<QPushButton*>(QStringLiteral("discoverHelpLink"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->property("buttonKind").toString(), "text");
    EXPECT_FALSE(help->icon().isNull());
}

TEST_F(CommunityScreens, TheHerosPlayIconPulsesWhileTutorialsAreLeftAndRestsOtherwise)
{
    // One lesson of seven done and a next one suggested: the state in which the icon pulses.
    auto progress = std::make_shared<TutorialProgress>(
        TutorialProgress { 1, QStringLiteral("editor_workspace"), 7 });
    overrideWith(
        tutorialProgressProvider.overrideWith([progress](state::Ref&) { return *progress; }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/help?tab=tutorial"));
    auto* screen = dynamic_cast<DiscoverScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    DiscoverTutorialTab* tab = screen->tutorialTab();
    // Eased: half way in at half time, grown at 1.5 s, back at 3 s.
    advance(std::chrono::milliseconds(750));
    // The bounds are wide because the value half way depends on the easing. The turning points at
    // 1.5 and 3 seconds do not, and they are checked to within 0.01.
    EXPECT_GT(tab->heroIconScale(), 1.03);
    EXPECT_LT(tab->heroIconScale(), 1.12);
    advance(std::chrono::milliseconds(750));
    EXPECT_NEAR(tab->heroIconScale(), 1.15, 0.01);
    advance(std::chrono::milliseconds(1500));
    EXPECT_NEAR(tab->heroIconScale(), 1.0, 0.01);
    advance(std::chrono::milliseconds(1500));
    EXPECT_NEAR(tab->heroIconScale(), 1.15, 0.01) << "it goes on";

    // The last one finished while shown: still at its own size at once.
    *progress = { 7, std::nullopt, 7 };
    // The tab stays open; the finished progress reaches it through the provider.
    container().invalidate(tutorialProgressProvider);
    settle();
    // Exactly 1.0 with no time passed: the pulse is stopped and the size reset, it does not run
    // out first.
    EXPECT_EQ(tab->heroIconScale(), 1.0);
    advance(std::chrono::milliseconds(750));
    EXPECT_EQ(tab->heroIconScale(), 1.0);

    // Under Reduce Motion it never moves.
    const AppTheme before = currentTheme();
    // A copy of the theme in force, changed in its motion setting alone.
    AppTheme reduced = before;
    reduced.motion = MotionScale { .reduced = true };
    ThemeHost::instance().setTheme(reduced, false);
    *progress = { 2, QStringLiteral("editor_workspace"), 7 };
    // Lessons are left again, so the icon would pulse if motion were allowed. This makes the
    // resting scale a consequence of the motion setting and not of the progress.
    container().invalidate(tutorialProgressProvider);
    settle();
    advance(std::chrono::milliseconds(750));
    EXPECT_EQ(tab->heroIconScale(), 1.0);
    // The theme host is one object for the whole process, so the earlier theme is set again for
    // the tests that follow.
    ThemeHost::instance().setTheme(before, false);
}

TEST_F(CommunityScreens, APlayThatCannotBeReadAndAVideoNotYetLoadedSaySo)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    AnimationPlayerWidget broken(
        container(), QStringLiteral("post-none"), QStringLiteral("rugby"), host.get());
    broken.resize(900, 1600);
    broken.show();
    broken.setFlags(true, false);
    // Gives the read time to fail; the wait is needed because the player starts out with the play
    // not yet known.
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(broken.shows(), AnimationPlayerWidget::Shows::failed);
    EXPECT_EQ(broken.statusText(), "Could not load animation");

    // A video page not yet reached, and one whose link names no video.
    const struct {
        const char* url;
        bool active;
        const char* text;
    } pages[] = {
        { "https://youtu.be/dQw4w9WgXcQ", false, "Swipe to load video" },
        { "https://example.com/clip", true, "Video unavailable" },
    };
    for (const auto& each : pages) {
        SCOPED_TRACE(each.text);
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("v1");
        fields.title = QStringLiteral("Press");
        fields.videoUrl = QString::fromLatin1(each.url);
        // The inactive row is built as the card next to the active one, the position from which a
        // swipe would reach it.
        CommunityFeedCard card(container(), router.get(), CommunityPostMetadata(fields),
            each.active, !each.active, host.get());
        card.resize(900, 1600);
        card.show();
        settle();
        ASSERT_NE(card.videoPage(), nullptr);
        EXPECT_EQ(card.videoPage()->statusText(), QString::fromLatin1(each.text));
    }
}

TEST_F(CommunityScreens, BlockingAsksFirstAndACancelOrAFailureBlocksNobody)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Counts the calls of the function that runs after a successful block. It is passed to all
    // three attempts, so the zero checked after the failure also covers the cancelled one.
    int blockedRuns = 0;
    Task<void> cancelled = ModerationActions::block(
        host.get(), container(), QStringLiteral("ann"), [&] { ++blockedRuns; });
    // Time for the dialog to open; its texts are then read from the host window, where it is
    // shown.
    advance(std::chrono::milliseconds(400));
    const QStringList asked = shownTexts(host.get());
    EXPECT_TRUE(asked.contains("Block @ann?"));
    EXPECT_TRUE(asked.contains(
        "You won't see their posts any more, and they won't be able to react to yours. You can "
        "unblock them in Settings \u203A Privacy \u203A Blocked accounts."));
    click(QStringLiteral("Cancel"));
    advance(std::chrono::milliseconds(400));
    // A cancel completes the task normally; it is not left pending and does not turn into an
    // error.
    EXPECT_TRUE(cancelled.isReady());
    EXPECT_EQ(AppSnack::current(host.get()), nullptr) << "a cancelled block says nothing";

    // Confirmed without a backend: the failure's message, and the screen stays.
    Task<void> failing = ModerationActions::block(
        host.get(), container(), QStringLiteral("ann"), [&] { ++blockedRuns; });
    advance(std::chrono::milliseconds(400));
    click(QStringLiteral("Block"));
    advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(failing.isReady());
    SnackBar* bar = AppSnack::current(host.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Could not block this account. Check your connection and try again.");
    EXPECT_EQ(blockedRuns, 0);
    // Closed so that the last case can tell from an absent bar that nothing was said.
    bar->close(SnackBar::Closed::removed);
    advance(std::chrono::milliseconds(400));

    // The asking screen closed while the question stood: a yes then blocks nobody and says
    // nothing.
    auto* screen = new QWidget(host.get());
    screen->show();
    // Asked on behalf of a separate screen, which can be deleted while the question is still open.
    Task<void> orphaned = ModerationActions::block(
        screen, container(), QStringLiteral("ann"), [&] { ++blockedRuns; });
    advance(std::chrono::milliseconds(400));
    // The dialog belongs to the host window and outlives this screen, so its Block button can
    // still be pressed afterwards.
    delete screen;
    click(QStringLiteral("Block"));
    advance(std::chrono::milliseconds(400));
    // The task completes even though the screen that started it is gone.
    EXPECT_TRUE(orphaned.isReady());
    EXPECT_EQ(AppSnack::current(host.get()), nullptr);
    EXPECT_EQ(blockedRuns, 0);
}

// What a restart reads back of the stored filter choices (one run each: they are read once).
struct StoredFilters {
    // Used as the name of the test run, so it is limited to letters, digits and underscores, as
    // GoogleTest requires.
    const char* name;
    // An empty optional means that the key is not written at all, which the activity filter treats
    // differently from a stored value it cannot use.
    std::optional<QString> sort;
    CommunityFeedSort sortShown;
    std::optional<QString> type;
    std::optional<ContentType> typeShown;
    // The raw stored text; the rows try a JSON list, a word for no restriction, broken JSON and a
    // bare id.
    std::optional<QString> activities;
    QStringList activitiesShown;
};

// Each row runs as a test of its own with its own set-up, so what one row stores is not there for
// the next.
class CommunityFiltersRestored : public CommunityScreens,
                                 public ::testing::WithParamInterface<StoredFilters> { };

TEST_P(CommunityFiltersRestored, AsTheyWereStored)
{
    // The user's own sport is looked up among the registered ones.
    (void)velmora::test::registeredActivities();
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    BoxMetadataRepository& metadata = valueOf(storageRepositoryProvider)->metadata();
    // Leaves the key out of the storage when no value is given, as on a first run.
    const auto store = [&](const char* key, const std::optional<QString>& value) {
        if (value)
            await(metadata.setValue(QString::fromLatin1(key), *value));
    };
    const StoredFilters& each = GetParam();
    store("selected_activity", QStringLiteral("soccer"));
    store("community_sort_mode", each.sort);
    store("community_content_type_filter", each.type);
    store("community_activity_filter", each.activities);
    // The preference may have been read when the app opened, before the key above was written, so
    // it is read again. The check that follows makes certain that soccer is there to fall back on.
    container().invalidate(activityPreferenceProvider);
    ASSERT_EQ(valueOf(activityPreferenceProvider), std::optional(QStringLiteral("soccer")));
    // Each holder takes up its stored choice in initialize; waiting for it makes the reads below
    // see the restored value and not the starting one.
    await(container().notifier(communitySortModeProvider)->initialize());
    await(container().notifier(communityContentTypeFilterProvider)->initialize());
    await(container().notifier(communityActivityFilterProvider)->initialize());
    EXPECT_EQ(container().read(communitySortModeProvider), each.sortShown);
    EXPECT_EQ(container().read(communityContentTypeFilterProvider), each.typeShown);
    // Copied into a list so that the comparison covers the order of the sports and not just the
    // set.
    QStringList ids;
    for (const QString& id : container().read(communityActivityFilterProvider))
        ids << id;
    EXPECT_EQ(ids, each.activitiesShown);
}

// Stored words are matched by case: "Trending" is not "trending" and gives recent. An unknown type
// gives no type filter. __ALL__ and an unreadable list both restore to no sports, a bare id counts
// as a list of one, and only when nothing is stored does the user's own sport come in.
INSTANTIATE_TEST_SUITE_P(Runs, CommunityFiltersRestored,
    ::testing::Values(
        StoredFilters { "trending_exercise_list", QStringLiteral("trending"),
            CommunityFeedSort::trending, QStringLiteral("exercise"), ContentType::exercise,
            QStringLiteral("[\"rugby\",\"hockey\"]"), { "rugby", "hockey" } },
        StoredFilters { "capital_trending_unknown_type_all", QStringLiteral("Trending"),
            CommunityFeedSort::recent, QStringLiteral("video"), std::nullopt,
            QStringLiteral("__ALL__"), {} },
        StoredFilters { "unreadable_list", std::nullopt, CommunityFeedSort::recent,
            QStringLiteral("strategy"), ContentType::strategy, QStringLiteral("[not a list"), {} },
        StoredFilters { "one_id", std::nullopt, CommunityFeedSort::recent, std::nullopt,
            std::nullopt, QStringLiteral("hockey"), { "hockey" } },
        // A first run: nothing stored, the user's own sport.
        StoredFilters { "first_run", std::nullopt, CommunityFeedSort::recent, std::nullopt,
            std::nullopt, std::nullopt, { "soccer" } }),
    [](const ::testing::TestParamInfo<StoredFilters>& info) {
        return std::string(info.param.name);
    });

TEST_F(CommunityScreens, TheFilterBarWritesItsChoicesAndSearchesAsTyped)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    BoxMetadataRepository& metadata = valueOf(storageRepositoryProvider)->metadata();
    // Reads the storage itself, so the checks cover what a restart would find and not merely what
    // the holder says now.
    const auto stored = [&](const char* key) {
        return await(metadata.getValue<QString>(QString::fromLatin1(key)));
    };
    // Written as chosen: the sort toggle's "trending", the type's name, none removes it.
    CommunityFilterBar bar(container(), router.get(), host.get());
    bar.show();
    settle();
    // Nothing was stored, so the toggle goes from recent to trending.
    container().notifier(communitySortModeProvider)->toggle();
    settle();
    EXPECT_EQ(stored("community_sort_mode"), std::optional(QStringLiteral("trending")));
    // The type pill shows the current choice and is marked while one type is chosen.
    ASSERT_NE(bar.contentTypePill(), nullptr);
    EXPECT_EQ(bar.contentTypePill()->label(), QStringLiteral("All"));
    EXPECT_FALSE(bar.contentTypePill()->isActive());
    container().notifier(communityContentTypeFilterProvider)->setFilter(ContentType::exercise);
    settle();
    EXPECT_EQ(stored("community_content_type_filter"), std::optional(QStringLiteral("exercise")));
    EXPECT_EQ(bar.contentTypePill()->label(), QStringLiteral("Exercises"));
    EXPECT_TRUE(bar.contentTypePill()->isActive());
    EXPECT_TRUE(test::symbolTextsUnder(bar).isEmpty())
        << test::symbolTextsUnder(bar).join(u' ').toStdString();
    // Taking the type filter away removes the key: the storage then gives no value, not an empty
    // text.
    container().notifier(communityContentTypeFilterProvider)->setFilter(std::nullopt);
    settle();
    EXPECT_EQ(stored("community_content_type_filter"), std::nullopt);
    EXPECT_EQ(bar.contentTypePill()->label(), QStringLiteral("All"));

    // The search: "a" is the search text at once and is searched 400 ms later; three spaces
    // search nothing; closing with text empties both; Escape on an empty field closes.
    bar.toggleSearch();
    settle();
    ASSERT_TRUE(bar.isSearchOpen());
    ASSERT_NE(bar.searchField(), nullptr);
    EXPECT_TRUE(bar.searchField()->isVisible());
    EXPECT_NE(dynamic_cast<AppSearchField*>(bar.searchField()->parentWidget()), nullptr)
        << "the shared search field";
    // The holder is idle when it has a value that is an empty optional. Loading, an error and
    // found data each prove that a search was started; the error counts too, because there is no
    // backend here to answer.
    const auto searching = [&] {
        const CommunitySearchState now = container().read(communitySearchResultsProvider);
        return now.isLoading() || now.hasError() || (now.hasValue() && now.value()->has_value());
    };
    // The gallery keeps the search holders while it shows; here the test does.
    const auto keepResults
        = container().listen(communitySearchResultsProvider, [](const auto&, const auto&) {});
    const auto keepText
        = container().listen(communitySearchTextProvider, [](const auto&, const auto&) {});
    // Empties the field and then sends one key press per character, each with its text and no key
    // code. A line edit takes this as typing, while setText would not emit textEdited.
    const auto typeText = [&](const QString& typed) {
        bar.searchField()->clear();
        for (const QChar c : typed) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(bar.searchField(), &key);
        }
    };
    typeText(QStringLiteral("a"));
    EXPECT_EQ(container().read(communitySearchTextProvider), "a");
    // 399 ms and then 2 more lie just before and just after the 400 ms delay.
    advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(searching()) << "nothing before 400 ms";
    advance(std::chrono::milliseconds(2));
    EXPECT_TRUE(searching());
    // Three blanks replace the "a", and the results go back to idle: the old search does not stay
    // on display.
    typeText(QStringLiteral("   "));
    advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(searching()) << "blanks search nothing";
    typeText(QStringLiteral("press"));
    EXPECT_EQ(container().read(communitySearchTextProvider), "press");
    // Closing with text in the field clears the search text as well, so no search stays in force
    // behind a closed field.
    bar.toggleSearch();
    settle();
    EXPECT_FALSE(bar.isSearchOpen());
    EXPECT_EQ(container().read(communitySearchTextProvider), QString());
    bar.toggleSearch();
    settle();
    EXPECT_EQ(bar.searchField()->text(), QString());
    // The same text again after reopening is searched again; Escape empties it, then closes.
    typeText(QStringLiteral("press"));
    EXPECT_EQ(container().read(communitySearchTextProvider), "press");
    // The event is sent twice. The first time the field holds text, which Escape empties while the
    // search stays open; the second time the field is empty and the search closes.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar.searchField(), &escape);
    settle();
    EXPECT_TRUE(bar.isSearchOpen());
    EXPECT_EQ(container().read(communitySearchTextProvider), QString());
    QApplication::sendEvent(bar.searchField(), &escape);
    settle();
    EXPECT_FALSE(bar.isSearchOpen());
}

TEST_F(CommunityScreens, AShareHandsOverTheReadyClipElseTheTextAlone)
{
    const auto port = std::make_shared<RecordingSharePort>();
    overrideWith(communitySharePortProvider.overrideWithValue(
        std::static_pointer_cast<CommunitySharePort>(port)));
    overrideWith(communityPostDetailProvider.overrideWith(
        [](const QString& id) { return std::make_shared<FixedDetail>(id); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    QHash<QString, SharePreviewState> clips;
    // A finished clip lies in the cache for p1, so the card can hand over its path without making
    // one.
    clips.insert(QStringLiteral("p1"),
        SharePreviewState {
            SharePreviewStatus::ready, QStringLiteral("/tmp/share_preview_p1.mp4") });
    container().notifier(sharePreviewCacheProvider)->setState(clips);
    // The card is shown but not given a size; sharing is called directly and does not depend on
    // the layout.
    const auto cardOf = [&](const char* id) {
        CommunityPostMetadata::Fields fields;
        fields.id = QString::fromLatin1(id);
        fields.title = QStringLiteral("Press");
        auto card = std::make_unique<CommunityFeedCard>(container(), router.get(),
            CommunityPostMetadata(std::move(fields)), false, false, host.get());
        card->show();
        return card;
    };
    const auto withClip = cardOf("p1");
    Task<void> first = withClip->share();
    settle();
    // A post that no longer exists has no clip to make and no thumbnail: the text alone.
    const auto gone = cardOf("gone");
    Task<void> second = gone->share();
    settle();
    // Both shares reached the port in the order of the calls; the two entries are read by index
    // below.
    ASSERT_EQ(port->shares.size(), 2u);
    EXPECT_EQ(port->shares[0].postId, "p1");
    EXPECT_EQ(
        port->shares[0].animation, std::optional(QStringLiteral("/tmp/share_preview_p1.mp4")));
    // With a clip at hand no picture goes along.
    EXPECT_FALSE(port->shares[0].image);
    EXPECT_EQ(port->shares[1].postId, "gone");
    EXPECT_FALSE(port->shares[1].animation);
    EXPECT_FALSE(port->shares[1].image);
    EXPECT_EQ(AppSnack::current(host.get()), nullptr) << "a share says nothing of its own";
}

TEST_F(CommunityScreens, AThumbnailFramesThePortraitViewAndDrawsATitleOnlyWhenThereIsOne)
{
    // The frame is the largest 9:16 rectangle centred in the cell. A cell of 100 by 100 gives a
    // width of 56.25 and x = (100 − 56.25) / 2 = 21.875. A cell of 100 by 400 gives a height of
    // 100 × 16 / 9 = 177.78 and y = 111.11.
    const struct {
        QSizeF cell;
        QRectF frame;
    } frames[] = {
        { { 100, 100 }, { 21.875, 0, 56.25, 100 } },
        { { 100, 400 }, { 0, 111.11, 100, 177.78 } },
        { { 900, 1600 }, { 0, 0, 900, 1600 } },
    };
    for (const auto& each : frames) {
        const QRectF frame = communityFrameRect(each.cell);
        EXPECT_NEAR(frame.x(), each.frame.x(), 0.01);
        EXPECT_NEAR(frame.y(), each.frame.y(), 0.01);
        EXPECT_NEAR(frame.width(), each.frame.width(), 0.01);
        EXPECT_NEAR(frame.height(), each.frame.height(), 0.01);
    }

    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // A play without frames still paints (no object states).
    const Strategy bare(
        Strategy::Fields { .id = QStringLiteral("a"), .name = QStringLiteral("Bare") });
    ThumbnailPlays plays;
    plays.set(QStringLiteral("post-a"), JsonMap(bare.toJson()));
    container().notifier(thumbnailStrategyCacheProvider)->addAll(plays);
    // Builds a new thumbnail for each title, with the post, the sport and the size unchanged, so a
    // difference between two pictures can come from the title alone.
    const auto pictureWith = [&](std::optional<QString> title) {
        CommunityThumbnailWidget still(
            container(), QStringLiteral("post-a"), QStringLiteral("rugby"), title, host.get());
        still.resize(120, 200);
        still.show();
        settle();
        EXPECT_EQ(still.shows(), CommunityThumbnailWidget::Shows::play);
        return still.grab().toImage();
    };
    // The reference picture: an empty title has to match it exactly and a real one has to differ.
    const QImage untitled = pictureWith(std::nullopt);
    EXPECT_EQ(pictureWith(QString()), untitled) << "an empty title draws no overlay";
    EXPECT_NE(pictureWith(QStringLiteral("Press")), untitled);
}

TEST_F(
    CommunityScreens, ThePostScreenGivesTheAuthorEditAndDeleteOthersTheMenuAndBannersAModeratedPost)
{
    auto shown = std::make_shared<PostCase>();
    auto self = std::make_shared<std::optional<QString>>();
    overrideWith(communityPostDetailProvider.overrideWith(
        [shown](const QString& id) { return std::make_shared<CaseDetail>(id, shown); }));
    overrideWith(currentUserIdProvider.overrideWith([self](state::Ref&) { return *self; }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    const QString appeal
        = QStringLiteral("You can contest a decision within 6 months by writing to %1.")
              .arg(supportAddress());
    // The author's actions depend on the viewer's id matching the post's. The banner consists of
    // the heading for the state, the reason when there is one that is not empty, and the appeal
    // line; a visible post has none.
    const struct {
        const char* name;
        std::optional<QString> self;
        PostCase post;
        bool authorsActions;
        QStringList banner;
    } cases[] = {
        { "signed out, visible", std::nullopt,
            { QStringLiteral("user-1"), ModerationState::visible, std::nullopt }, false, {} },
        { "own, hidden with a reason", QStringLiteral("user-1"),
            { QStringLiteral("user-1"), ModerationState::hidden, QStringLiteral("Spam title") },
            true, { "Hidden by moderation", "Spam title", appeal } },
        { "another's, removed without a reason", QStringLiteral("user-2"),
            { QStringLiteral("user-1"), ModerationState::removed, std::nullopt }, false,
            { "Removed by moderation", appeal } },
        { "another's, hidden with an empty reason", QStringLiteral("user-2"),
            { QStringLiteral("user-1"), ModerationState::hidden, QString() }, false,
            { "Hidden by moderation", appeal } },
    };
    int n = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        *shown = each.post;
        *self = each.self;
        container().invalidate(currentUserIdProvider);
        // The record for p1 is invalidated before the navigation, so the screen opened next shows
        // this row's post.
        container().invalidate(communityPostDetailProvider(QStringLiteral("p1")));
        // The number in the query changes with each row, so the location differs from the one
        // before it although the post is the same.
        router->go(QStringLiteral("/c/p1?n=%1").arg(++n));
        settle();
        auto* screen = dynamic_cast<CommunityPostScreen*>(topPage());
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->shows(), CommunityPostScreen::Shows::post);
        QStringList tips;
        // Tool buttons are told apart by their tooltips; hidden ones are left out, since they are
        // not on offer.
        for (const QToolButton* button : screen->findChildren<QToolButton*>())
            if (button->isVisible() && !button->toolTip().isEmpty())
                tips << button->toolTip();
        EXPECT_EQ(tips.contains("Edit Details"), each.authorsActions)
            << tips.join(", ").toStdString();
        // The pencil in its outlined form: the bare glyph in the outlined icon font.
        for (const QToolButton* button : screen->findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->toolTip() != "Edit Details")
                continue;
            EXPECT_EQ(button->text(), QString(QChar(0xE3C9)));
            EXPECT_EQ(button->font().families().value(0), "Material Icons Outlined");
        }
        EXPECT_EQ(tips.contains("Delete"), each.authorsActions);
        // The two sets exclude each other: the menu is absent exactly when the author's own
        // buttons are expected.
        EXPECT_EQ(findWidgets<CommunityModerationMenu>(screen).isEmpty(), each.authorsActions);
        // Without a banner the card reaches under the bar, its author row below the bar.
        if (each.banner.isEmpty()) {
            ASSERT_NE(screen->card(), nullptr);
            // The card starts at the very top of the screen, behind the bar, when there is no
            // banner to make room for.
            EXPECT_EQ(screen->card()->mapTo(screen, QPoint(0, 0)).y(), 0);
            const QWidget* author
                = screen->card()->findChild<QWidget*>(QStringLiteral("cardAuthor"));
            ASSERT_NE(author, nullptr);
            EXPECT_GE(author->mapTo(screen, QPoint(0, 0)).y(), 56);
        }
        const QList<ModerationBanner*> banners = findWidgets<ModerationBanner>(screen);
        // At most one banner, and its texts are compared as a whole, so an empty line for an empty
        // reason would be noticed.
        ASSERT_EQ(banners.size(), each.banner.isEmpty() ? 0 : 1);
        if (!banners.isEmpty()) {
            EXPECT_EQ(shownTexts(banners.front()), each.banner);
        }
    }
}

} // namespace velmora::testing

namespace velmora::testing {

// The post as the detail holder gives it, with the views counted so far.
class ViewedDetail final : public CommunityPostDetail {
public:
    // The count is shared with the test, which raises it between two builds.
    ViewedDetail(QString id, std::shared_ptr<int64_t> views)
        : CommunityPostDetail(std::move(id))
        , m_views(std::move(views))
    {
    }
    PostDetailState build() override
    {
        CommunityPost::Fields fields;
        fields.id = QStringLiteral("p1");
        fields.authorId = QStringLiteral("user-1");
        fields.title = QStringLiteral("Overload the short side");
        // The link gives the card its second page; without it goToPage(1) would have no effect and
        // the test could not tell whether the page was kept.
        fields.videoUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
        // Read at each build, so an invalidation brings the new count.
        fields.viewCount = *m_views;
        return PostDetailState::data(CommunityPost(std::move(fields)));
    }

private:
    std::shared_ptr<int64_t> m_views;
};

// The post's new counts reach the card on the post screen without making it anew: Paths and the
// video page stay as the user left them.
TEST_F(CommunityScreens, ThePostScreensCardKeepsItsStateWhenThePostsCountsChange)
{
    auto views = std::make_shared<int64_t>(4);
    overrideWith(communityPostDetailProvider.overrideWith(
        [views](const QString& id) { return std::make_shared<ViewedDetail>(id, views); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    router->push(QStringLiteral("/c/p1"));
    settle();
    auto* screen = dynamic_cast<CommunityPostScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    CommunityFeedCard* card = screen->card();
    ASSERT_NE(card, nullptr);
    // Two pieces of state that live in the card and not in the post: the paths and the page. Both
    // would be lost if the card were built anew.
    card->togglePaths();
    card->goToPage(1);
    advance(std::chrono::milliseconds(320));
    *views = 5;
    // The provider is addressed with the post's id, so the holder of this one post is built again.
    container().invalidate(communityPostDetailProvider(QStringLiteral("p1")));
    settle();
    // The same object as before: the card was updated and not replaced. It has to stop the test on
    // failure, because the old pointer is used in the lines below.
    ASSERT_EQ(screen->card(), card);
    EXPECT_EQ(card->post().viewCount(), 5);
    EXPECT_TRUE(card->showsPaths());
    EXPECT_EQ(card->currentPage(), 1);
}

// A delete that fails is no one's to catch on the screen: the error reaches the application's
// handler, and the post stays on screen.
TEST_F(CommunityScreens, AFailedDeleteOfAPostReachesTheApplicationsHandler)
{
    // The post's author and the current user below share one id, which is what puts the Delete
    // button on the screen.
    auto shown = std::make_shared<PostCase>(
        PostCase { QStringLiteral("user-1"), ModerationState::visible, std::nullopt });
    overrideWith(communityPostDetailProvider.overrideWith(
        [shown](const QString& id) { return std::make_shared<CaseDetail>(id, shown); }));
    overrideWith(currentUserIdProvider.overrideWith(
        [](state::Ref&) { return std::optional<QString>(QStringLiteral("user-1")); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    router->push(QStringLiteral("/c/p1"));
    settle();
    auto* screen = dynamic_cast<CommunityPostScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    std::vector<std::exception_ptr> caught;
    // Installed after the page has opened, so what it collects comes from the delete. The earlier
    // handler is returned and kept for later.
    const UnhandledErrorHandler previous
        = setUnhandledErrorHandler([&caught](std::exception_ptr e) { caught.push_back(e); });
    QToolButton* remove = nullptr;
    for (QToolButton* button : screen->findChildren<QToolButton*>())
        if (button->isVisible() && button->toolTip() == QStringLiteral("Delete"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    click(remove);
    advance(std::chrono::milliseconds(400));
    QPushButton* confirm = nullptr;
    // The screen's own button bears the name Delete as well, as a tooltip; the confirming one is
    // searched for inside the visible dialogs.
    for (QDialog* dialog : host->findChildren<QDialog*>())
        if (dialog->isVisible())
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Delete"))
                    confirm = button;
    ASSERT_NE(confirm, nullptr);
    click(confirm);
    advance(std::chrono::milliseconds(400));
    settle();
    // Put back once the error has had time to arrive, since the handler refers to a variable of
    // this test.
    setUnhandledErrorHandler(previous);
    // One error and not several: the failed delete is reported a single time.
    EXPECT_EQ(caught.size(), 1u) << "without a backend the unpublish fails";
    EXPECT_EQ(topPage(), screen) << "the screen stays";
}

} // namespace velmora::testing
