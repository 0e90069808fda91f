// The files one run writes must be different files: a view file written
// over the picture (or over a frame of a sequence) would replace it with
// text. Two names are the same file when they are the same text, when both
// exist and are one file (the same device and inode, whatever links or
// hard links lead there), or when neither exists yet and both are the same
// last part in one folder (the same device and inode of the folder).
#pragma once

#include <string>

#include "core/option_values.h"

namespace zelvar::cli {

struct RenderOptions;

/// True when writing `a` and then `b` would write the same file (see
/// above). Looks at the file system; names it cannot look at (too long,
/// a folder that cannot be searched) count as different unless equal.
bool SameOutputFile(const std::string& a, const std::string& b);

/// "--save-view: ..." when the view file of `options` is the picture of -o
/// or one of the frames of its sequence (those the run renders); nullopt
/// when it is a file of its own or there is none. The options must have
/// passed CheckPosterOptions.
ValueError CheckOutputsDiffer(const RenderOptions& options);

}  // namespace zelvar::cli
