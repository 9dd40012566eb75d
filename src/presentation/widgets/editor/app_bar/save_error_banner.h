#pragma once

#include "presentation/widgets/holder_widget.h"

#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

class IconLabel;

// The banner under the app bar while the last save failed: a full disc and the storage-full
// text when the failure means the device is out of space, else a crossed-out cloud and
// "Couldn't save your changes", with "Retry" saving at once. Hidden (no height) in every other
// status. UI thread.
class SaveErrorBanner : public HolderWidget {
public:
    explicit SaveErrorBanner(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool isStorageFull() const { return m_storageFull; }
    QString text() const;
    // What "Retry" does; the live document's immediate save by default.
    void setRetry(std::function<void()> retry) { m_retry = std::move(retry); }
    void pressRetry();
    // While suppressed (frame mode) the banner stays hidden whatever the save status says.
    void setSuppressed(bool suppressed);

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    IconLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_button;
    bool m_storageFull = false;
    std::function<void()> m_retry;
    bool m_suppressed = false;
};

} // namespace velmora
