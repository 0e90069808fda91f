#include "core/png_poster.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "base/file_replace.h"
#include "canvas/png_file.h"
#include "core/view_text.h"

namespace zelvar {

Status WritePngPoster(const std::string& path, const View& view, const BandScanOptions& scan,
                      const RowsDone& rowsDone, std::size_t bandBudget) {
  try {
    ReplacementFile out;
    if (Status s = out.Open(path); !s.ok()) return s;
    PngWriter writer(
        [&out](const std::uint8_t* data, std::size_t size) { return out.Write(data, size); });
    // Messages of the encoder itself do not name the file; the sink's do.
    auto named = [&path](const Status& s) {
      return s.NamesFile() ? s : Status::FileError(path, s.message());
    };
    if (Status s = writer.Begin(view.width, view.height, ViewText(view)); !s.ok()) {
      return named(s);
    }
    BandScanner scanner(view, scan);
    const int bandRows = BandRows(view.width, view.height, bandBudget);
    std::vector<std::uint8_t> band(scanner.stride() * static_cast<std::size_t>(bandRows));
    for (int y = 0; y < view.height; y += bandRows) {
      const int rows = std::min(bandRows, view.height - y);
      scanner.ScanRows(y, rows, band.data());
      if (Status s = writer.WriteRows(band.data(), scanner.stride(), rows); !s.ok()) {
        return named(s);
      }
      if (rowsDone) rowsDone(y + rows);
    }
    if (Status s = writer.Finish(); !s.ok()) return named(s);
    return out.Commit();
  } catch (const std::bad_alloc&) {
    return Status::FileError(path, ENOMEM);
  }
}

}  // namespace zelvar
