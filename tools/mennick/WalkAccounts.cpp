/*
 * Keeps, per format, how much its walks read and reread on one source, and stops a walk once its
 * format's rereading passes the share. A Walk opened with no walk going on becomes the current one
 * and points current_ at its format's Account, while walk_ holds what that one walk covered. Walks
 * opened inside it change nothing. While a walk is current, parsers ask grant or readable before a
 * read, report it through charge, and report other work through spend.
 */
#include "WalkAccounts.h"

#include <algorithm>

namespace mennick {

WalkAccounts::Walk::Walk(WalkAccounts& accounts, std::string_view format)
    : accounts_(accounts), outermost_(!accounts.current_) {
  if (!outermost_) return;
  auto account = accounts.accounts_.find(format);
  if (account == accounts.accounts_.end())
    account = accounts.accounts_.emplace(std::string(format), Account{}).first;
  accounts.current_ = &account->second;
  // The account is found or created, so a first walk of a format starts from an empty Account.
  ++accounts.current_->walks;
  accounts.walk_ = {};
}

WalkAccounts::Walk::~Walk() {
  if (!outermost_) return;
  // Each outermost walk stopped by the bound is counted once in its format's tally, however often
  // it was refused.
  if (accounts_.walk_.bounded) ++accounts_.current_->bounded;
  accounts_.current_ = nullptr;
}

uint64_t WalkAccounts::freeAgainLeft() const {
  // For example, 100 fresh bytes allow 1600 free rereads over itself, so after 1000 of them 600
  // are left.
  const uint64_t most = kAgainPerScanned * walk_.fresh;
  return most > walk_.againOverItself ? most - walk_.againOverItself : 0;
}

uint64_t WalkAccounts::coveredByOthers(uint64_t from, uint64_t to) const {
  // The format's coverage includes this walk's own, so its own bytes are taken away; the floor at
  // zero guards the unsigned result.
  const uint64_t all = current_->covered.coveredIn(from, to);
  const uint64_t own = walk_.covered.coveredIn(from, to);
  return all > own ? all - own : 0;
}

bool WalkAccounts::refused(uint64_t at, uint64_t n) const {
  // Under the share nothing is refused; past it, bytes other walks read are refused, and so are
  // the walk's own once nothing free is left.
  return overShare() && (coveredByOthers(at, at + n) > 0 ||
                         (freeAgainLeft() == 0 && walk_.covered.coveredIn(at, at + n) > 0));
}

bool WalkAccounts::mayRead(uint64_t at, uint64_t n) {
  if (!refused(at, n)) return true;
  walk_.bounded = true;
  return false;
}

WalkAccounts::Grant WalkAccounts::grant(uint64_t at, uint64_t n) {
  if (!current_) return {kUnbounded, UINT64_MAX};
  if (!mayRead(at, n)) return {};
  // The extension past n is kept only when all of it may be read, else the grant falls back to
  // exactly [at, at + n).
  uint64_t end = at + std::max(n, kGrant);
  // (past its shares, a walk is granted no byte it may not read)
  if (end > at + n && refused(at + n, end - at - n)) end = at + n;
  return {end, overShare() ? freeAgainLeft() : kGrant};
}

uint64_t WalkAccounts::readable(uint64_t at, uint64_t n) {
  if (!current_ || n == 0) return n;
  if (!overShare()) return n;
  // up to the first byte of a stretch it may not read
  uint64_t most = n;
  // With no free rereads left, the walk may read only up to its own next covered byte.
  if (freeAgainLeft() == 0) most = std::min(most, walk_.covered.nextCovered(at) - at);
  for (uint64_t from = at; from < at + most;) {
    const uint64_t covered = current_->covered.nextCovered(from);
    if (covered >= at + most) break;
    const uint64_t to = std::min(at + most, current_->covered.nextUncovered(covered));
    // Stretches the format covered are walked in order, and the answer is cut at the first one
    // holding bytes another walk read.
    if (coveredByOthers(covered, to) > 0) most = covered - at;
    from = to;
  }
  if (most == 0) walk_.bounded = true;
  return most;
}

void WalkAccounts::charge(uint64_t from, uint64_t to, uint64_t charged) {
  if (!current_ || from >= to) return;
  const uint64_t all = current_->covered.coveredIn(from, to);
  const uint64_t others = coveredByOthers(from, to);
  const uint64_t fresh = (to - from) - all;
  // Fresh bytes are added before freeAgainLeft is asked, so this range's own fresh bytes already
  // earn their allowance.
  walk_.fresh += fresh;
  // (over other walks first; over itself, free up to its share of what it read fresh)
  const uint64_t againOverOthers = std::min(others, charged);
  // For example, 100 bytes with 40 covered by the format, 30 of them by others, give fresh 60;
  // charged 150 gives 30 again over others and 150 − 90 = 60 over itself.
  const uint64_t againOverItself = charged - std::min(charged, fresh + againOverOthers);
  const uint64_t free = std::min(againOverItself, freeAgainLeft());
  current_->read += charged;
  current_->again += againOverOthers + (againOverItself - free);
  current_->againOverItself += free;
  walk_.reach = std::max(walk_.reach, to);
  walk_.againOverItself += free;
  current_->covered.add(from, to);
  walk_.covered.add(from, to);
}

bool WalkAccounts::spend(uint64_t bytes) {
  if (!current_) return true;
  // Work besides reading is never free: past the share it is refused, and otherwise it counts in
  // full against the share.
  if (overShare()) {
    walk_.bounded = true;
    return false;
  }
  current_->read += bytes;
  current_->again += bytes;
  return true;
}

void WalkAccounts::looked(uint64_t to) {
  if (current_) walk_.reach = std::max(walk_.reach, to);
}

std::vector<std::string> WalkAccounts::lines() const {
  std::vector<std::string> lines{"walks scanned " + std::to_string(scanned_)};
  for (const auto& [format, account] : accounts_)
    lines.push_back("walks " + format + " " + std::to_string(account.walks) + " " +
                    std::to_string(account.bounded) + " " + std::to_string(account.read) + " " +
                    std::to_string(account.again) + " " + std::to_string(account.againOverItself) +
                    " " + std::to_string(bound()));
  return lines;
}

}  // namespace mennick
