/*
 * Judges the version check's HTTP reply: VersionReply gathers pieces under a size cap until
 * Content-Length is met, and the free functions pull out the version and compare it.
 */
#include "shared/VersionReply.h"

#include "base/Text.h"

namespace ETPhoneHomeModule {

namespace {

double numberAtStart(std::string_view text) { return tovrin::Val(tovrin::LTrim(text)); }
// Field 1 is the text before the first "b", field 2 the text after it; e.g. "7.0b3" reads as main
// 7.0 and beta 3.
double mainNumber(std::string_view version) { return numberAtStart(tovrin::NthField(version, "b", 1)); }
double betaNumber(std::string_view version) { return numberAtStart(tovrin::NthField(version, "b", 2)); }

}  // namespace

std::optional<std::string> ServerVersionText(std::string_view reply) {
  if (tovrin::CountFields(reply, kVersionMarker) != 2) return std::nullopt;
  return tovrin::NthField(reply, kVersionMarker, 2);
}

bool IsNewerVersion(std::string_view build, std::string_view server) {
  if (tovrin::eqNoCase(build, server)) return false;
  const bool buildIsBeta = tovrin::InStr(build, "b") > 0;
  const bool serverIsBeta = tovrin::InStr(server, "b") > 0;
  return mainNumber(build) < mainNumber(server) || betaNumber(build) < betaNumber(server) ||
         (!buildIsBeta && serverIsBeta);
}

VersionReply::State VersionReply::Append(std::string_view piece) {
  // Comparing against the room left avoids overflow; text_ never exceeds kLimit, so the
  // subtraction cannot wrap.
  if (piece.size() > kLimit - text_.size()) {
    text_.clear();
    return State::TooLarge;
  }
  text_.append(piece);
  return whole() ? State::Complete : State::Collecting;
}

bool VersionReply::whole() const {
  const size_t headerEnd = text_.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return false;
  const std::string_view header(text_.data(), headerEnd);
  const size_t field = tovrin::findNoCase(header, "\r\nContent-Length:");
  if (field == std::string::npos) return false;  // whole when the server closes
  // 17 is the length of "\r\nContent-Length:"; body bytes are those after the blank line, e.g.
  // headerEnd 100 with 130 bytes held leaves 26.
  const double length = tovrin::Val(header.substr(field + 17));
  return length >= 0 && static_cast<double>(text_.size() - (headerEnd + 4)) >= length;
}

}  // namespace ETPhoneHomeModule
