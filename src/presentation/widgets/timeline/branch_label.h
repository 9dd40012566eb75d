#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The label a branch is shown by. A name counts when it is not blank; other branches fall back
// to their id. The trunk "main" shows its name only when the user gave it one other than the
// default, and otherwise reads "main" in the compact form or the translated default in full.
QString branchLabel(
    const QString& branchId, const std::optional<QString>& name, bool compact = false);

} // namespace velmora
