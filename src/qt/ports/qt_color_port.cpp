/*
 * Shows Qt's colour dialog over the active window and converts both ways: 0x00336699 opens as red
 * 0x99, green 0x66, blue 0x33. A cancelled dialog yields an invalid colour, returned as no value.
 */
#include "qt/ports/qt_color_port.h"

#include <QApplication>
#include <QColorDialog>

namespace cme {

std::optional<std::uint32_t> QtColorPort::ChooseColor(std::uint32_t initial) {
  QColor start(static_cast<int>(initial & 0xFFu), static_cast<int>((initial >> 8) & 0xFFu),
               static_cast<int>((initial >> 16) & 0xFFu));
  QColor chosen = QColorDialog::getColor(start, QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  return static_cast<std::uint32_t>(chosen.red()) |
         (static_cast<std::uint32_t>(chosen.green()) << 8) |
         (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

}  // namespace cme
