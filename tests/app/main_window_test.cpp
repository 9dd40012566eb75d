/*
 * Shows the main window around an empty widget and checks its title and that it renders to an
 * image of at least 640 by 400.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

TEST(MainWindow, OpensOffscreenAndPaintsAFrame)
{
    auto window = velmora::app::createMainWindow();
    // The window takes ownership of the bare widget and deletes it.
    window->setCentralWidget(new QWidget());
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora"));
    const QImage frame = window->grab().toImage();
    ASSERT_FALSE(frame.isNull());
    EXPECT_GE(frame.width(), 640);
    EXPECT_GE(frame.height(), 400);
}
