// The program's own icon, from the PNG sizes built into the program; the desktop theme's
// installed copy wins where there is one.
#pragma once

#include <QIcon>

namespace cme {

QIcon ApplicationIcon();

}  // namespace cme
