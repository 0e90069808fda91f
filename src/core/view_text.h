// A view as text: everything that decides a picture's pixels, written into
// every PNG that zelvar-render makes (and, with --save-view, into a file of
// its own), and read back by --from to render the same picture again.
//
//   zelvar-view 1
//   real -1.2549999999999999,-1.2529999999999999
//   imag 0.023699999999999999,0.025700000000000001
//   power 2
//   max-repeat 511
//   size 1024x768
//   background 0,0,0
//   mono no
//   colors COLOR.DAT
//   color-words 0006 0008 000A ... (256 words, 16 on a line)
//   palette ember                   (only for a --palette)
//   coloring smooth                 (only for smooth colouring)
//
// A Julia view has one more line, after "power", with K's parts:
//   julia -0.80000000000000004,0.156
// and a view without it is of the Mandelbrot set.
//
// Coordinates have 17 significant digits, so they read back bit for bit
// (negative zero and values too small for a normal double included). Every
// value is read by the same rules as the command-line option of the same
// name. The colour words are the colour data file's 256 fields as the
// colour table reads them (the low 16 bits of each field's value, all that
// decides its colour), so the view needs no colour file; a B/W view needs
// no colours and has none. "colors" keeps the file's name, with "%XX" for
// a space, "%", control bytes and bytes above 126; so does "palette", the
// --palette value the words came from (the words decide the colours).
//
//
// Lines that only some views have follow "colors", each written only when
// it is not the default, so a view without them has exactly the lines
// above: "supersample N" (samples per pixel along each axis, 2 to 8).
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "core/view.h"

namespace zelvar {

/// The view's text, lines ending in "\n".
std::string ViewText(const View& view);

/// Reads a view's text. On failure (kDamaged) the message is "<name>:
/// damaged view (line N: <reason>)", "<name>: damaged view (<reason>)" or
/// "<name>: not a zelvar view (...)", and `view` is left as it was.
Status ParseViewText(std::string_view text, const std::string& name, View* view);

/// True when `text` begins as a view's text does (its first line), so that
/// a caller can tell a view from other text before reading it.
bool LooksLikeViewText(std::string_view text);

/// Reads the view of a PNG picture (by its signature) or of a view file.
Status LoadView(const std::string& path, View* view);

/// Writes the view's text to `path`, replacing the file atomically.
Status SaveViewFile(const std::string& path, const View& view);

}  // namespace zelvar
