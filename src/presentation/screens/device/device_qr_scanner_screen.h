#pragma once

#include <QWidget>

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/devices/scan": this platform has no camera scanning, so it says so, points to
// the mobile app and offers only the way back. Holds nothing and touches no request. UI thread.
class DeviceQrScannerScreen : public QWidget {
public:
    // The platform the notice names.
    static inline const QString kPlatform = QStringLiteral("Linux");

    DeviceQrScannerScreen(routing::AppRouter& router, QWidget* parent = nullptr);

    static void registerRoute();

private:
    routing::AppRouter* m_router;
};

} // namespace velmora
