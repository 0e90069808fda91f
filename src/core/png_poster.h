// PNG pictures of a view rendered a band of rows at a time, so that memory
// stays bounded whatever the size (a poster of 100000 x 100000 pixels needs
// one band and the encoder). The picture carries its view's text, so it
// renders again anywhere. zelvar-render writes every PNG this way, and the
// window's save as PNG too, so both write the same bytes for a view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/status.h"
#include "core/band_scan.h"
#include "core/render_run.h"
#include "core/view.h"

namespace zelvar {

/// The band scanner's options for a run's scan options (the kernel choice
/// and the worker threads).
BandScanOptions BandOptionsOf(const ScanOptions& scan);

/// Called after every band with the number of rows done so far.
using RowsDone = std::function<void(int rows)>;

/// Receives a band of the picture: `rows` rows from `firstRow` on, B, G, R
/// triples `stride` bytes from one row to the next. A failure stops the
/// render and is returned.
using BandSink =
    std::function<Status(const std::uint8_t* pixels, std::size_t stride, int firstRow, int rows)>;

/// Renders `view` (its palette's words read already, unless B/W) a band at
/// a time, top band first, and hands each band to `sink`. With
/// view.supersample N above 1, the bands are drawn at N*width x N*height
/// (the scan's own positions at that size) and each pixel of a band is the
/// mean of its N x N samples, channel by channel, rounded half up. A band
/// holds as many rows as fit into `bandBudget` bytes with their samples
/// (BandRows), so memory stays bounded whatever the size.
Status RenderBands(const View& view, const BandScanOptions& scan, const BandSink& sink,
                   std::size_t bandBudget = kBandBudgetBytes);

/// Renders `view` (its palette's words read already, unless B/W) in bands
/// (RenderBands: pixels exactly the whole scan's) and writes it to `path`
/// as a PNG with ViewText(view) in its view chunk, each band encoded as soon
/// as it is done. The file is replaced atomically: on any failure (disk
/// full, memory) the old file, if any, stays as it was and nothing is left
/// behind; the message names `path`. `rowsDone` (may be empty) is called
/// after every band. A band holds as many rows as fit into `bandBudget`
/// bytes (BandRows).
Status WritePngPoster(const std::string& path, const View& view, const BandScanOptions& scan,
                      const RowsDone& rowsDone = {}, std::size_t bandBudget = kBandBudgetBytes);

}  // namespace zelvar
