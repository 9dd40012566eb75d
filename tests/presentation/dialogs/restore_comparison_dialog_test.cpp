#include "presentation/dialogs/restore_comparison_dialog.h"

#include "core/async/microtask_queue.h"

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(RestoreComparisonDialog, AgesCountWholeDays)
{
    const DateTime now = DateTime::parse(u"2025-03-10T12:00:00Z");
    const struct {
        int64_t minutesAgo;
        const char* text;
    } cases[] = {
        { 10, "Deleted today" },
        { 23 * 60 + 59, "Deleted today" },
        { 30 * 60, "1 day ago" },
        { 48 * 60, "2 days ago" },
        { 10 * 24 * 60 + 5, "10 days ago" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            RestoreComparisonDialog::ageText(now.addMilliseconds(-c.minutesAgo * 60'000), now),
            c.text)
            << c.minutesAgo;
}

TEST(RestoreComparisonDialog, EverythingWaitsWhileTheCloudCopyLoads)
{
    for (const bool fails : { true, false }) {
        Completer<std::optional<Strategy>> loaded;
        RemoteStrategyMetadata cloud;
        cloud.version = 4;
        cloud.lastModifiedAt = DateTime::now();
        RestoreComparisonDialog dialog(
            Strategy(), cloud, [&] { return loaded.task(); }, nullptr);
        const auto buttons = dialog.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 6);
        dialog.previewCloud();
        EXPECT_TRUE(dialog.isLoadingPreview());
        for (QPushButton* button : buttons)
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        auto* spinner = dialog.findChild<QProgressBar*>(QStringLiteral("cloudPreviewLoading"));
        ASSERT_NE(spinner, nullptr);
        EXPECT_FALSE(spinner->isHidden());
        if (fails)
            loaded.completeError(std::make_exception_ptr(std::runtime_error("offline")));
        else
            loaded.complete(std::nullopt);
        drainMicrotasks();
        EXPECT_FALSE(dialog.isLoadingPreview()) << (fails ? "a failure" : "nothing shown");
        for (QPushButton* button : buttons)
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(spinner->isHidden());
    }
}

} // namespace
} // namespace velmora
