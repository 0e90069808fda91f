// ViewHistory: the views the window has gone to, with browser semantics.
// Going back and forward moves along the list; a new view after going back
// drops the views ahead of it. Changing only the repetition limit of the
// current view amends that entry instead of adding one, so that going back
// and forward again keeps a deeper limit with the view it was raised for.
#pragma once

#include <cstddef>
#include <deque>

#include "core/view_step.h"

namespace zelvar::ui {

/// One entry: the four coordinates and the repetition limit.
struct HistoryView {
  PlaneView plane;
  int maxRepeat = 511;
};

class ViewHistory {
 public:
  /// Views kept at most; the oldest are dropped beyond it.
  static constexpr std::size_t kCapacity = 1000;

  /// A history holding only `start`.
  explicit ViewHistory(const HistoryView& start);

  /// Records `view` as the current view: nothing when it is the current one
  /// bit for bit; the current entry's limit when only the limit differs;
  /// otherwise a new entry after the current one, dropping those ahead.
  void Record(const HistoryView& view);

  /// The entry before (after) the current one becomes current and is
  /// returned; false, and no change, at the oldest (newest) entry.
  bool Back(HistoryView& view);
  bool Forward(HistoryView& view);

  const HistoryView& current() const { return entries_[current_]; }
  std::size_t size() const { return entries_.size(); }
  /// Index of the current entry, 0 the oldest kept.
  std::size_t position() const { return current_; }

 private:
  std::deque<HistoryView> entries_;
  std::size_t current_ = 0;
};

}  // namespace zelvar::ui
