#include "app/main_window.h"

#include <QLabel>
#include <QMainWindow>

namespace velmora::app {

std::unique_ptr<QWidget> createMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Velmora"));
    auto* label = new QLabel(QStringLiteral("Velmora"), window.get());
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(1280, 800);
    return window;
}

} // namespace velmora::app
