// ViewHistory: the views the window has gone to, with browser semantics.
// Going back and forward moves along the list; a new view after going back
// drops the views ahead of it. A view with the current entry's plane (only
// the limit or another setting changed) amends that entry instead of adding
// one, so that going back and forward again keeps a deeper limit with the
// view it was raised for.
#pragma once

#include <cstddef>
#include <deque>

#include "core/view.h"

namespace zelvar::ui {

class ViewHistory {
 public:
  /// Views kept at most; the oldest are dropped beyond it.
  static constexpr std::size_t kCapacity = 1000;

  /// A history holding only `start`.
  explicit ViewHistory(const View& start);

  /// Records `view` as the current view: the current entry becomes `view`
  /// when their planes are the same bit for bit and their precise edges the
  /// same texts; otherwise `view` is a new
  /// entry after the current one, dropping those ahead.
  void Record(const View& view);

  /// The entry before (after) the current one becomes current and is
  /// returned; false, and no change, at the oldest (newest) entry.
  bool Back(View& view);
  bool Forward(View& view);

  const View& current() const { return entries_[current_]; }
  std::size_t size() const { return entries_.size(); }
  /// Index of the current entry, 0 the oldest kept.
  std::size_t position() const { return current_; }

 private:
  std::deque<View> entries_;
  std::size_t current_ = 0;
};

}  // namespace zelvar::ui
