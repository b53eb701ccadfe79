// The name of the new folder that a run writes its files into: a caption
// ("Salvage", "Undelete"), a blank and the day's date in the user's long
// form, with "/" and ":" (which no folder name may hold) made "_".
#pragma once

#include <QDate>

#include <string>

namespace salvage {

std::string DatedFolderName(const std::string& caption, const QDate& date);

}  // namespace salvage
