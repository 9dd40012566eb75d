#include "presentation/widgets/video/web_view_module.h"

#include "presentation/widgets/video/player_web_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <unistd.h>

namespace velmora {

void prepareWebViewModule()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebViewModule::WebViewModule(QString folder)
    : m_folder(std::move(folder))
{
}

void WebViewModule::load()
{
    m_tried = true;
    // Never unloaded: the web engine keeps threads and a helper process for the session.
    const QString folder = m_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_folder;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kWebViewModuleFile));
    // Only this file: QLibrary would otherwise try other names and report the last of them.
    QLibrary library(path);
    if (!QFileInfo::exists(path)) {
        m_error = path + QStringLiteral(" is missing");
    } else if (!library.load()) {
        m_error = library.errorString();
    } else if (auto create
        = reinterpret_cast<CreatePlayerWebView>(library.resolve(kWebViewModuleEntry))) {
        m_create = create;
    } else {
        m_error = library.errorString();
    }
    if (!m_create)
        qWarning("The video player cannot start: %s", qUtf8Printable(m_error));
}

std::unique_ptr<EmbeddedVideoBackend> WebViewModule::makeBackend()
{
    if (!m_tried)
        load();
    if (!m_create)
        return std::make_unique<UnplayableVideoBackend>();
    return std::make_unique<WebPageVideoBackend>(std::unique_ptr<PlayerWebView>(m_create()));
}

} // namespace velmora
