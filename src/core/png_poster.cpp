/*
 * Renders a view in horizontal bands through BandScanner and passes each finished band to a sink.
 * With supersampling, the scanner works on a copy of the view N times wider and higher, and
 * AverageSamples reduces each band of samples to output pixels before the sink sees them. Band
 * sizes come from a byte budget, so only one band of samples and one band of pixels are held at
 * any time. WritePngPoster's sink feeds a PngWriter whose bytes go into a ReplacementFile, in the
 * fixed order Open, Begin, a band of rows at a time, Finish and then Commit.
 */
#include "core/png_poster.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "base/file_replace.h"
#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "core/view_text.h"

namespace zelvar {
namespace {

// Averages `rows` output rows of N x N samples: row y, pixel x of the output
// is the mean of sample rows N*y .. N*y + N - 1, columns N*x .. N*x + N - 1,
// each channel rounded half up.
void AverageSamples(const std::uint8_t* samples, std::size_t sampleStride, int n, int width,
                    int rows, std::uint8_t* out, std::size_t outStride) {
  // Samples per output pixel; each sum is at most 255 * count, far below the limit of an unsigned.
  const unsigned count = static_cast<unsigned>(n) * static_cast<unsigned>(n);
  std::vector<unsigned> sums(3 * static_cast<std::size_t>(width));
  for (int y = 0; y < rows; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    for (int sy = 0; sy < n; ++sy) {
      // Sample rows are counted from the start of this band: output row y uses sample rows y*n to
      // y*n + n - 1.
      const std::uint8_t* row = samples + (static_cast<std::size_t>(y) * n + sy) * sampleStride;
      for (int x = 0; x < width; ++x) {
        unsigned* sum = &sums[3 * static_cast<std::size_t>(x)];
        // Output pixel x starts at sample column x*n, three bytes per sample.
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x) * n;
        for (int sx = 0; sx < n; ++sx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
    }
    std::uint8_t* o = out + static_cast<std::size_t>(y) * outStride;
    // (2s + c) / (2c) is s/c rounded half up: with n = 2, a sum of 10 over 4 samples gives 24 / 8
    // = 3.
    for (std::size_t i = 0; i < sums.size(); ++i) {
      // sum / count rounded half up, in whole numbers.
      o[i] = static_cast<std::uint8_t>((2 * sums[i] + count) / (2 * count));
    }
  }
}

}  // namespace

// Only these three fields are carried over; the band scanner takes nothing else from the run's
// options.
BandScanOptions BandOptionsOf(const ScanOptions& scan) {
  BandScanOptions band;
  band.fast = scan.fast;
  band.threads = scan.threads;
  band.recomputed = scan.recomputed;
  return band;
}

Status RenderBands(const View& view, const BandScanOptions& scan, const BandSink& sink,
                   std::size_t bandBudget) {
  const int n = view.supersample;
  View drawn = view;
  drawn.width = view.width * n;
  drawn.height = view.height * n;
  // The scanner sees the enlarged view as plain pixels and does no supersampling of its own.
  drawn.supersample = 1;
  BandScanner scanner(drawn, scan);
  if (n == 1) {
    const int bandRows = BandRows(view.width, view.height, bandBudget);
    std::vector<std::uint8_t> band(scanner.stride() * static_cast<std::size_t>(bandRows));
    for (int y = 0; y < view.height; y += bandRows) {
      // The last band may hold fewer rows than the others.
      const int rows = std::min(bandRows, view.height - y);
      scanner.ScanRows(y, rows, band.data());
      // The same buffer is reused for every band, so a sink must not keep the pointer past its
      // call.
      if (Status s = sink(band.data(), scanner.stride(), y, rows); !s.ok()) return s;
    }
    return Status::Ok();
  }
  // An output row costs N sample rows of N times its width, and its own.
  const std::size_t outStride = CanvasStride(view.width);
  // For example, with n = 3 an output row costs three sample rows, each three times as wide, plus
  // the output row itself.
  const std::size_t perRow = static_cast<std::size_t>(n) * scanner.stride() + outStride;
  // At least one row even when the budget cannot hold a single row, and never more than the
  // picture's height.
  const int bandRows = static_cast<int>(
      std::clamp<std::size_t>(bandBudget / perRow, 1, static_cast<std::size_t>(view.height)));
  std::vector<std::uint8_t> samples(scanner.stride() * static_cast<std::size_t>(bandRows) * n);
  std::vector<std::uint8_t> band(outStride * static_cast<std::size_t>(bandRows));
  for (int y = 0; y < view.height; y += bandRows) {
    const int rows = std::min(bandRows, view.height - y);
    // Sample rows y*n onward: with n = 3, y = 10 and rows = 4, sample rows 30 to 41.
    scanner.ScanRows(y * n, rows * n, samples.data());
    AverageSamples(samples.data(), scanner.stride(), n, view.width, rows, band.data(), outStride);
    if (Status s = sink(band.data(), outStride, y, rows); !s.ok()) return s;
  }
  return Status::Ok();
}

Status WritePngPoster(const std::string& path, const View& view, const BandScanOptions& scan,
                      const RowsDone& rowsDone, std::size_t bandBudget) {
  try {
    ReplacementFile out;
    if (Status s = out.Open(path); !s.ok()) return s;
    PngWriter writer(
        [&out](const std::uint8_t* data, std::size_t size) { return out.Write(data, size); });
    // Messages of the encoder itself do not name the file; the sink's do.
    auto named = [&path](const Status& s) {
      // A status that already names a file is kept as it is; an encoder message is reissued naming
      // path.
      return s.NamesFile() ? s : Status::FileError(path, s.message());
    };
    if (Status s = writer.Begin(view.width, view.height, ViewText(view)); !s.ok()) {
      return named(s);
    }
    const Status drawn = RenderBands(
        view, scan,
        [&](const std::uint8_t* pixels, std::size_t stride, int firstRow, int rows) {
          if (Status s = writer.WriteRows(pixels, stride, rows); !s.ok()) return named(s);
          if (rowsDone) rowsDone(firstRow + rows);
          return Status::Ok();
        },
        bandBudget);
    // The sink's failures have already been named, so they are returned unchanged.
    if (!drawn.ok()) return drawn;
    if (Status s = writer.Finish(); !s.ok()) return named(s);
    // Only here is the new file committed; every earlier return leaves it uncommitted.
    return out.Commit();
  } catch (const std::bad_alloc&) {
    // Any allocation failure inside the try block becomes an out-of-memory error naming path.
    return Status::FileError(path, ENOMEM);
  }
}

}  // namespace zelvar
