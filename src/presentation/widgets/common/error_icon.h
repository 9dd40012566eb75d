#pragma once

#include <QPixmap>

namespace velmora {

// The error-outline mark in red, `size` pixels square.
QPixmap errorOutlineIcon(int size = 64);

} // namespace velmora
