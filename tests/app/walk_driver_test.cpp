#include "app/walk/walk_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velmora::walk {
namespace {

class WalkDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        auto* column = new QVBoxLayout(window.get());
        name = new QLineEdit(window.get());
        name->setPlaceholderText(QStringLiteral("Display Name"));
        column->addWidget(name);
        save = new QPushButton(QStringLiteral("Save"), window.get());
        column->addWidget(save);
        window->show();
        QApplication::processEvents();
        driver = std::make_unique<WalkDriver>(
            window.get(), [] { return nullptr; },
            [this](const QString& line) { answers.append(line); });
    }
    // Feeds the lines and runs the event loop until each has its answer.
    QStringList run(const QStringList& lines)
    {
        answers.clear();
        for (const QString& line : lines)
            driver->feed(line);
        QElapsedTimer clock;
        clock.start();
        while (answers.size() < lines.size() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return answers;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* name = nullptr;
    QPushButton* save = nullptr;
    std::unique_ptr<WalkDriver> driver;
    QStringList answers;
};

TEST_F(WalkDriverTest, AnswersEachLineInOrder)
{
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
    QGuiApplication::clipboard()->setText(QStringLiteral("1. alpha\n2. beta"));
    const QStringList answered
        = run({ "click Display Name", "type Ann Coach", "key Backspace", "wait Save 1",
            "click Save", "click Nowhere", "wait Nowhere 0", "location", "clipboard", "dance" });
    EXPECT_EQ(answered,
        (QStringList { "ok", "ok", "ok", "ok", "ok", "fail no shown control Nowhere",
            "fail not shown Nowhere", "fail no router", R"(ok "1. alpha\n2. beta")",
            "fail unknown command dance" }));
    EXPECT_EQ(name->text(), "Ann Coac");
    EXPECT_EQ(saved, 1);
}

TEST_F(WalkDriverTest, IsOffUnlessAskedFor)
{
    qunsetenv("VELMORA_WALK");
    EXPECT_FALSE(WalkDriver::enabled());
    qputenv("VELMORA_WALK", "0");
    EXPECT_FALSE(WalkDriver::enabled());
    qputenv("VELMORA_WALK", "1");
    EXPECT_TRUE(WalkDriver::enabled());
    qunsetenv("VELMORA_WALK");
}

} // namespace
} // namespace velmora::walk
