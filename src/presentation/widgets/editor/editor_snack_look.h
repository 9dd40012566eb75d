#pragma once

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

namespace velmora {

// The editor's bars sit 100 above the bottom with side margins of 20: clear of the timeline
// strip.
inline constexpr int kEditorSnackSide = 20;
inline constexpr int kEditorSnackBottom = 100;

// A solid editor bar in `background` with its white icon; a plain one (no background) in the
// default look, at the same place.
inline SnackLook editorSnackLook(const QColor& background = {}, char32_t icon = 0)
{
    const SnackLook look = background.isValid()
        ? SnackLook::solid(background, icon)
        : AppSnack::lookFor(AppSnackKind::info, currentTheme());
    return look.at(kEditorSnackSide, kEditorSnackBottom);
}

// An editor bar on the theme's error colour.
inline SnackLook editorErrorColourLook(char32_t icon = 0)
{
    return SnackLook::errorColour(currentTheme(), icon).at(kEditorSnackSide, kEditorSnackBottom);
}

} // namespace velmora
