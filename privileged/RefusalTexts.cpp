/*
 * Builds the refusal texts from localisable templates: each looks up "RefusalTexts." plus its
 * function's name, falls back to the English text, and puts its value in %1. The tool text nests
 * the rules text, filled with the tool's full path.
 */
#include "privileged/RefusalTexts.h"

#include "base/LocalizedString.h"
#include "shared/ShellModule.h"

namespace RefusalTexts {

namespace {

std::string text(const char* name, const char* english, std::string_view value) {
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString(std::string("RefusalTexts.") + name, english), {value});
}

}  // namespace

std::string kText_RulesRefuse(const std::string& program) {
  return text("kText_RulesRefuse",
              "the sudo rules of this computer do not allow your account to run %1 as "
              "administrator",
              program);
}

std::string kText_ToolRefused(std::string_view tool) {
  return text("kText_ToolRefused", "%1. Ask the computer's administrator to allow it.",
              kText_RulesRefuse(ShellModule::ToolPath(tool)));
}

}  // namespace RefusalTexts
