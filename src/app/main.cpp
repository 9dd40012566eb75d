#include "app/main_window.h"
#include "core/async/draining_application.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    velmora::DrainingApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    auto window = velmora::app::createMainWindow();
    window->show();
    return QApplication::exec();
}
