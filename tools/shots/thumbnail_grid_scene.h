#pragma once
// The shell group's picture grid: kept, painted and placeholder pictures side by side.
#include <QString>

class QWidget;

namespace velmora {
namespace state {
class ProviderContainer;
}
namespace shots {

// A page of play cards in `parent`, their pictures kept under `folder`.
QWidget* thumbnailGridPage(
    state::ProviderContainer& container, const QString& folder, QWidget* parent);

} // namespace shots
} // namespace velmora
