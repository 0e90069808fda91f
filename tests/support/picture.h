// Pictures for tests: the one a run must give, made by the plain scan alone,
// a colour table whose every slot has a colour of its own (so a pixel's
// colour tells its count), and one comparison of two pictures that says
// where they first differ.
#pragma once

#include <cstring>
#include <iostream>
#include <string>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar::testing {

/// The picture the plain scan paints for these settings: the canvas sized
/// and filled with the effective background, the colour table built from
/// the settings, then ScanPlane with the per-column hook, which may change
/// the settings as a dialog would. A canvas or colour table that cannot be
/// made gives a 0 x 0 canvas (and the reason on stderr), which differs from
/// every picture.
inline Canvas ReferencePicture(RenderSettings& settings, const ColumnDoneFn& columnDone = {}) {
  ColorTable table{};
  Canvas canvas;
  Status status = BuildColorTable(settings, table);
  if (status.ok()) status = canvas.Resize(settings.width, settings.height);
  if (!status.ok()) {
    std::cerr << "reference picture: " << status.message() << "\n";
    return Canvas();
  }
  canvas.FillBox(0, 0, settings.width, settings.height, EffectiveBackground(settings));
  ScanState state;
  ScanPlane(settings, table, canvas, state, columnDone);
  return canvas;
}

/// As above, for settings that no hook changes.
inline Canvas ReferencePicture(const RenderSettings& settings) {
  RenderSettings copy = settings;
  return ReferencePicture(copy);
}

/// The background of DistinctCanvas, no colour of DistinctTable.
inline constexpr PackedColor kDistinctBackground = 0xFFFFFF;

/// A colour of its own for each slot 0 to 512.
inline PackedColor SlotColor(int slot) {
  return slot | (slot << 12);
}

/// A colour of its own for each field colour 0 to 255, no slot's colour.
inline PackedColor FieldColor(int field) {
  return (field << 4) | 0x800000;
}

/// The table with SlotColor(k) in slot k and FieldColor(k) as field colour
/// k: every colour different from all others.
inline ColorTable DistinctTable() {
  ColorTable table{};
  for (std::size_t k = 0; k < table.size(); ++k) table[k] = SlotColor(static_cast<int>(k));
  for (std::size_t k = 0; k < table.fieldColors.size(); ++k) {
    table.fieldColors[k] = FieldColor(static_cast<int>(k));
  }
  return table;
}

/// A canvas of that size filled with kDistinctBackground.
inline Canvas DistinctCanvas(int width, int height) {
  Canvas canvas;
  if (!canvas.Resize(width, height).ok()) return Canvas();
  canvas.FillBox(0, 0, width, height, kDistinctBackground);
  return canvas;
}

/// "" when both pictures have the same size and the same bytes (row padding
/// included); otherwise where they first differ and how many pixels do.
inline std::string PictureDifference(const Canvas& expected, const Canvas& actual) {
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    return "sizes differ: expected " + std::to_string(expected.width()) + "x" +
           std::to_string(expected.height()) + ", got " + std::to_string(actual.width()) + "x" +
           std::to_string(actual.height());
  }
  const std::size_t bytes = expected.stride() * static_cast<std::size_t>(expected.height());
  if (bytes == 0 || std::memcmp(expected.data(), actual.data(), bytes) == 0) return "";
  std::string first;
  long long differing = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (expected.Pixel(x, y) == actual.Pixel(x, y)) continue;
      if (differing++ == 0) {
        first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                std::to_string(expected.Pixel(x, y)) + ", got " +
                std::to_string(actual.Pixel(x, y));
      }
    }
  }
  if (differing == 0) return "padding bytes differ";
  return std::to_string(differing) + " pixels differ, the first " + first;
}

}  // namespace zelvar::testing
