/*
 * One file-level pointer holds the live seam, so the static take and takeLaunch reach it without
 * being handed it.
 */
#include "framework/DialogSeam.h"

#include <stdexcept>

namespace fw {

namespace {

DialogSeam* active = nullptr;

}  // namespace

DialogSeam::DialogSeam() {
  // A second seam throws logic_error, so active always points to a single seam.
  if (active) throw std::logic_error("a dialog seam is active already");
  active = this;
}

DialogSeam::~DialogSeam() { active = nullptr; }

void DialogSeam::Queue(DialogKind kind, std::optional<std::string> answer) {
  queued_[kind].push_back(std::move(answer));
}

std::optional<std::optional<std::string>> DialogSeam::take(DialogKind kind,
                                                           const std::string& text,
                                                           const std::string& folder) {
  if (!active) return std::nullopt;
  auto& queue = active->queued_[kind];
  // The dialog is recorded before the queue is checked, so unanswered dialogs also appear in
  // asked.
  active->asked.push_back({kind, text, !queue.empty(), folder});
  // An empty queue answers Cancel (an empty inner optional); the outer nullopt is kept to mean
  // that no seam is active.
  if (queue.empty()) return std::optional<std::string>();
  std::optional<std::string> answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

std::optional<bool> DialogSeam::takeLaunch(const std::string& path) {
  if (!active) return std::nullopt;
  active->launched.push_back(path);
  return !active->launchesFail;
}

}  // namespace fw
