/*
 * Keeps the views in a deque with an index to the current one: Record amends or appends, while
 * Back and Forward only move the index, so the views ahead survive until a new view is recorded.
 */
#include "ui/view_history.h"

namespace zelvar::ui {

ViewHistory::ViewHistory(const View& start) : entries_{start} {}

void ViewHistory::Record(const View& view) {
  View& here = entries_[current_];
  if (SameView(here.plane, view.plane) && here.precise == view.precise) {
    here = view;
    return;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, entries_.end());
  entries_.push_back(view);
  // At capacity the push makes 1001 entries; dropping the oldest leaves 1000, and current_ becomes
  // 999, still the new view.
  if (entries_.size() > kCapacity) entries_.pop_front();
  current_ = entries_.size() - 1;
}

bool ViewHistory::Back(View& view) {
  if (current_ == 0) return false;
  view = entries_[--current_];
  return true;
}

bool ViewHistory::Forward(View& view) {
  if (current_ + 1 >= entries_.size()) return false;
  view = entries_[++current_];
  return true;
}

}  // namespace zelvar::ui
