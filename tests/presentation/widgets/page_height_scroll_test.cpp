#include "presentation/widgets/page_height_scroll.h"

#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "presentation/dialogs/backup/backup_dialog.h"
#include "presentation/dialogs/export/export_video_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace velmora {
namespace {

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// A page of `rows` labels 60 high (a window is never sized below 100 by the toolkit).
QWidget* pageOf(int rows)
{
    auto* page = new QWidget;
    page->setFixedWidth(280);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        auto* row = new QLabel(QStringLiteral("Row %1").arg(i), page);
        row->setFixedHeight(60);
        column->addWidget(row);
    }
    column->addStretch(1);
    return page;
}

// The lowest edge of a shown child of `page`, in the page.
int lastShownBottom(const QWidget* page)
{
    int bottom = 0;
    for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(page))
            bottom = std::max(bottom, child->geometry().bottom() + 1);
    return bottom;
}

// The scroll is as tall as its page up to the cap, then scrolls; the dialog follows the page as
// rows are shown and hidden, and a stack's shown page alone sets the height.
TEST(PageHeightScroll, TheDialogFollowsItsPageUpToTheCapAndScrollsBeyond)
{
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* page = pageOf(8);
    const QList<QLabel*> rows = page->findChildren<QLabel*>();
    for (int i = 3; i < rows.size(); ++i)
        rows[i]->hide();
    auto* scroll = new PageHeightScroll(page, 300, 300, &dialog);
    column->addWidget(scroll);
    dialog.show();
    settle();

    struct Step {
        const char* name;
        int shownRows;
        int height;
        bool scrolls;
    };
    const Step steps[] = {
        { "three rows", 3, 180, false },
        { "eight rows: past the cap", 8, 300, true },
        { "two rows", 2, 120, false },
        { "five rows: at the cap exactly", 5, 300, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (int i = 0; i < rows.size(); ++i)
            rows[i]->setVisible(i < step.shownRows);
        settle();
        EXPECT_EQ(scroll->height(), step.height);
        EXPECT_EQ(scroll->width(), 300);
        EXPECT_EQ(dialog.height(), dialog.sizeHint().height());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, step.scrolls);
    }

    QDialog stacked;
    auto* stackColumn = new QVBoxLayout(&stacked);
    stackColumn->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QStackedWidget;
    pages->setFixedWidth(280);
    pages->addWidget(pageOf(2));
    pages->addWidget(pageOf(5));
    auto* stackScroll = new PageHeightScroll(pages, 300, 400, &stacked);
    stackColumn->addWidget(stackScroll);
    stacked.show();
    settle();
    EXPECT_EQ(stackScroll->height(), 120) << "the short page, not the tall one hidden behind";
    pages->setCurrentIndex(1);
    settle();
    EXPECT_EQ(stackScroll->height(), 300);
    pages->setCurrentIndex(0);
    settle();
    EXPECT_EQ(stackScroll->height(), 120);
    EXPECT_EQ(stacked.height(), stacked.sizeHint().height());
}

// The dialogs that scroll a page of their own leave no blank beneath its last shown row: the
// Create Backup dialog and the Export video dialog.
TEST(PageHeightScroll, EveryDialogsPageEndsAtItsLastShownRow)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    struct Row {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
        // The page's margin below its last row.
        int margin;
    };
    const Row rows[] = {
        { "Create Backup",
            [&] { return std::make_unique<BackupDialog>(container, BackupSaver {}, nullptr); }, 0 },
        { "Export video",
            [&] {
                return std::make_unique<ExportVideoDialog>(
                    container, ExportVideoDialog::Inputs {}, nullptr);
            },
            8 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QDialog> dialog = row.open();
        dialog->show();
        settle();
        auto* scroll = dialog->findChild<PageHeightScroll*>();
        ASSERT_TRUE(scroll);
        QWidget* page = scroll->widget();
        if (auto* pages = qobject_cast<QStackedWidget*>(page))
            page = pages->currentWidget();
        ASSERT_TRUE(page);
        const int blank = scroll->viewport()->height()
            - (page->mapTo(scroll->viewport(), QPoint(0, 0)).y() + lastShownBottom(page));
        EXPECT_GE(blank, 0) << "cut off";
        EXPECT_LE(blank, row.margin + 1) << "blank under the last shown row";
        EXPECT_EQ(dialog->height(), dialog->sizeHint().height());
    }
}

} // namespace
} // namespace velmora
