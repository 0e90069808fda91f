#include "cli/poster_render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "base/file_replace.h"
#include "base/regular_file.h"
#include "canvas/png_check.h"
#include "canvas/png_file.h"
#include "core/zoom_sequence.h"

namespace zelvar::cli {
namespace {

// The end chunk every complete PNG closes with: length 0, "IEND", its CRC.
constexpr std::uint8_t kEndChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

bool EndsWithEndChunk(const std::string& path) {
  UniqueFd file;
  struct stat info {};
  if (!OpenRegularFile(path, &file, &info).ok()) return false;
  std::uint8_t tail[sizeof kEndChunk];
  return info.st_size >= static_cast<off_t>(sizeof tail) &&
         ::pread(file.get(), tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) ==
             static_cast<ssize_t>(sizeof tail) &&
         std::memcmp(tail, kEndChunk, sizeof tail) == 0;
}

BandScanOptions BandOptionsOf(const ScanOptions& scan) {
  BandScanOptions band;
  band.fast = scan.fast;
  band.threads = scan.threads;
  return band;
}

ColorTable TableOf(const View& view) {
  ColorTable table{};
  BuildColorTableFromFields(view.settings, FieldsOfColorWords(view.colorWords), table);
  return table;
}

}  // namespace

Status WritePngPoster(const std::string& path, const RenderSettings& settings,
                      const ColorTable& table, std::string_view viewText,
                      const BandScanOptions& scan, RowProgress* progress, const std::string& label,
                      std::size_t bandBudget) {
  try {
    ReplacementFile out;
    if (Status s = out.Open(path); !s.ok()) return s;
    PngWriter writer(
        [&out](const std::uint8_t* data, std::size_t size) { return out.Write(data, size); });
    // Messages of the encoder itself do not name the file; the sink's do.
    auto named = [&path](const Status& s) {
      return s.message().starts_with(path + ": ") ? s : Status::Error(path + ": " + s.message());
    };
    if (Status s = writer.Begin(settings.width, settings.height, viewText); !s.ok()) {
      return named(s);
    }
    BandScanner scanner(settings, table, scan);
    const int bandRows = BandRows(settings.width, settings.height, bandBudget);
    std::vector<std::uint8_t> band(scanner.stride() * static_cast<std::size_t>(bandRows));
    if (progress) progress->Begin(label, settings.height);
    for (int y = 0; y < settings.height; y += bandRows) {
      const int rows = std::min(bandRows, settings.height - y);
      scanner.ScanRows(y, rows, band.data());
      if (Status s = writer.WriteRows(band.data(), scanner.stride(), rows); !s.ok()) {
        return named(s);
      }
      if (progress) progress->Update(y + rows);
    }
    if (Status s = writer.Finish(); !s.ok()) return named(s);
    return out.Commit();
  } catch (const std::bad_alloc&) {
    return Status::Error(FileErrorText(path, ENOMEM));
  }
}

bool FrameComplete(const std::string& path, std::string_view viewText) {
  std::string stored;
  // The cheap looks first, so a frame of another view costs no decoding.
  return EndsWithEndChunk(path) && ReadPngViewTextFile(path, &stored).ok() && stored == viewText &&
         CheckPngFile(path).ok();
}

int RunZoomSequence(const RenderOptions& options, const View& start, std::ostream& errors,
                    std::ostream* progressStream) {
  const SequenceOptions& sequenceOptions = options.sequence;
  FrameNamePattern names;
  if (Status s = ParseFrameName(options.outputFile, &names); !s.ok()) {
    errors << kProgramName << ": " << options.outputFile << ": " << s.message() << '\n';
    return kExitFailure;
  }
  ZoomSequence sequence;
  sequence.start = start.settings;
  sequence.pointReal = sequenceOptions.pointReal;
  sequence.pointImag = sequenceOptions.pointImag;
  sequence.frames = sequenceOptions.frames;
  sequence.factor = sequenceOptions.factor;
  const int first = sequenceOptions.firstFrame;
  const int last = sequenceOptions.lastFrame < 0 ? sequence.frames - 1 : sequenceOptions.lastFrame;

  // Every frame shares frame 0's colours; only the view changes.
  const ColorTable table = TableOf(start);
  RowProgress progress(progressStream);
  for (int frame = first; frame <= last; ++frame) {
    View view = start;
    view.settings = FrameSettings(sequence, frame);
    const std::string text = ViewText(view);
    const std::string name = FrameName(names, frame);
    if (sequenceOptions.resume && FrameComplete(name, text)) continue;
    const std::string label = "frame " + std::to_string(frame) + " (" +
                              std::to_string(frame - first + 1) + "/" +
                              std::to_string(last - first + 1) + ")";
    const Status s = WritePngPoster(name, view.settings, table, text, BandOptionsOf(options.scan),
                                    &progress, label);
    progress.Finish();
    if (!s.ok()) {
      errors << kProgramName << ": " << s.message() << '\n' << std::flush;
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace zelvar::cli
