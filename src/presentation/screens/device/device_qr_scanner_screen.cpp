#include "presentation/screens/device/device_qr_scanner_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

DeviceQrScannerScreen::DeviceQrScannerScreen(routing::AppRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_router(&router)
{
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DeviceAppBar(
        DeviceIcons::close, deviceText("deviceAuth.scanAuthQr"), [this] { leaveScreen(*m_router); },
        this));

    auto* body = new QWidget(this);
    body->setMaximumWidth(520);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* icon = new IconLabel(DeviceIcons::qrScanner, 96, body);
    icon->setColor(DeviceColors::grey);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(
        deviceLabel(deviceText("deviceAuth.qrScanNotAvailable"), "headlineSmall", body));
    const i18n::TextArgs platform { { QStringLiteral("platform"), kPlatform } };
    column->addWidget(deviceLabel(deviceText("deviceAuth.qrNotSupportedOnPlatform", platform),
        "bodyLarge", body, theme.scheme.onSurfaceVariant));

    auto* hint = new QFrame(body);
    hint->setObjectName(QStringLiteral("mobileHint"));
    QColor tint = DeviceColors::blue;
    tint.setAlpha(26);
    hint->setStyleSheet(QStringLiteral("QFrame#mobileHint { background: %1; border-radius: 12px; }")
                            .arg(tint.name(QColor::HexArgb)));
    auto* hintLine = new QHBoxLayout(hint);
    hintLine->setContentsMargins(16, 16, 16, 16);
    hintLine->setSpacing(12);
    auto* bulb = new IconLabel(DeviceIcons::lightbulb, 24, hint);
    bulb->setColor(DeviceColors::blue);
    hintLine->addWidget(bulb, 0, Qt::AlignTop);
    auto* hintTexts = new QVBoxLayout;
    QLabel* heading = deviceLabel(
        deviceText("deviceAuth.alternativeUseMobile"), "titleSmall", hint, {}, Qt::AlignLeft);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    hintTexts->addWidget(heading);
    hintTexts->addWidget(deviceLabel(deviceText("deviceAuth.useVelmoraOnMobile", platform),
        "bodyMedium", hint, {}, Qt::AlignLeft));
    hintLine->addLayout(hintTexts, 1);
    column->addWidget(hint);

    QPushButton* back
        = deviceButton(deviceText("deviceAuth.goBack"), DeviceButtonKind::outlined, {}, body);
    back->setAccessibleName(deviceText("deviceAuth.goBack"));
    setDeviceButtonIcon(
        back, DeviceIcons::arrowBack, currentTheme().readableInk(currentTheme().scheme.primary));
    connect(back, &QPushButton::clicked, this, [this] { leaveScreen(*m_router); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    outer->addWidget(body, 1, Qt::AlignHCenter);
}

void DeviceQrScannerScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("device-scan-qr"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new DeviceQrScannerScreen(router, parent);
        });
}

} // namespace velmora
