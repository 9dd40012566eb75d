#pragma once

#include "core/platform/url_scheme.h"

#include <QString>

namespace velmora {

// The `velmora` scheme for the current user: "velmora-url.desktop" in
// $XDG_DATA_HOME/applications and its line in the "[Default Applications]" group of
// $XDG_CONFIG_HOME/mimeapps.list (other lines kept). The desktop entry is rewritten only when
// its Exec line differs from the current one (case counts).
class XdgUrlScheme final : public UrlSchemeRegistrar {
public:
    // An empty executable means the running one.
    explicit XdgUrlScheme(QString executable = {});

    void registerScheme() override;
    void unregisterScheme() override;

    QString desktopFilePath() const;
    QString mimeAppsPath() const;
    // Exec=<quoted path> %u, quoted and escaped by the Desktop Entry rules.
    QString execLine() const;
    // One argument of an Exec key: in double quotes, with `"`, '`', '$' and '\' escaped by a
    // backslash, '%' doubled, and then the backslashes of the whole text doubled as a string
    // value of the file requires.
    static QString quoteExecArgument(const QString& argument);

private:
    QString m_executable;
};

} // namespace velmora
