/*
 * Builds and runs the open, open-several, select-folder and save-as dialogs from FileDialogOptions
 * and returns the chosen items as FolderItems. Every public entry point goes through show, which
 * first offers the request to DialogSeam and only builds a QFileDialog when the seam gives no
 * answer. The starting folder comes from the options, else from the folder recorded after the last
 * accepted choice, else the home folder. noteChosen updates that record after each non-empty
 * choice, from the seam or the real dialog. Declared file type names become name filters, and
 * unknown names are skipped.
 */
#include "framework/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <filesystem>
#include <stdexcept>

#include "framework/DialogSeam.h"
#include "framework/FileType.h"
#include "base/Text.h"
#include "framework/TextControls.h"

namespace fw {

namespace {

// Splits on ";" and trims each piece, keeping the listed order so that the first declared type
// gives the first filter. For example, "diskimage; any" gives two filters when both are declared,
// and one when only "any" is.
QStringList nameFilters(const std::string& fileTypes) {
  QStringList filters;
  for (const std::string& name : tovrin::Split(fileTypes, ";")) {
    try {
      filters << FileTypeNamed(tovrin::Trim(name)).nameFilter();
    } catch (const std::out_of_range&) {
      // A type the program never declared filters nothing.
    }
  }
  return filters;
}

// The folder last chosen in a file dialog (a chosen file's own folder); empty before the first.
std::string lastChosenFolder;

// An explicit initial folder wins over the remembered one, and the remembered one wins over the
// home folder.
std::string startingFolder(const FileDialogOptions& options) {
  if (options.initialFolder) return options.initialFolder->POSIXPath();
  if (!lastChosenFolder.empty()) return lastChosenFolder;
  // encodeName gives the file system's own bytes for the home path, the same form FolderItem paths
  // use.
  return QFile::encodeName(QDir::homePath()).toStdString();
}

// For a folder dialog the chosen item itself is the folder; otherwise its parent is. For example,
// choosing /home/u/a.txt records /home/u. Only the first item counts, and an empty choice leaves
// the record unchanged.
std::vector<FolderItem> noteChosen(DialogKind kind, std::vector<FolderItem> chosen) {
  if (!chosen.empty()) {
    const std::filesystem::path path(chosen.front().POSIXPath());
    lastChosenFolder = (kind == DialogKind::SelectFolder ? path : path.parent_path()).string();
  }
  return chosen;
}

// The chosen items; several only where `several` allows it, none when cancelled.
std::vector<FolderItem> show(DialogKind kind, const FileDialogOptions& options,
                             bool several = false) {
  const std::string folder = startingFolder(options);
  // The seam's answer has two levels. An empty outer value means no test answer, so the real
  // dialog runs. An empty inner value means the test cancelled, and a path is the test's choice.
  if (const auto answer = DialogSeam::take(kind, options.prompt, folder)) {
    if (!*answer) return {};
    return noteChosen(kind, {FolderItem(**answer)});
  }
  QFileDialog dialog(QApplication::activeWindow(), ToQString(options.prompt));
  dialog.setDirectory(QFile::decodeName(folder.c_str()));
  if (!options.actionCaption.empty())
    dialog.setLabelText(QFileDialog::Accept, ToQString(options.actionCaption));
  if (!options.cancelCaption.empty())
    dialog.setLabelText(QFileDialog::Reject, ToQString(options.cancelCaption));
  switch (kind) {
    case DialogKind::SelectFolder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      break;
    case DialogKind::SaveAs:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.selectFile(ToQString(options.suggestedName));
      break;
    default:
      // Covers the open-file kind; only GetOpenFolderItems passes several as true.
      dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
      break;
  }
  // The folder dialog shows only folders, so name filters would not apply there.
  if (kind != DialogKind::SelectFolder) {
    const QStringList filters = nameFilters(options.fileTypes);
    // With no filters set, the dialog shows every file.
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
  }
  // A cancel returns nothing and keeps the remembered folder.
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<FolderItem> chosen;
  // The file system's own bytes, whatever the locale makes of them.
  for (const QString& file : dialog.selectedFiles())
    chosen.emplace_back(QFile::encodeName(file).toStdString());
  return noteChosen(kind, std::move(chosen));
}

// The single-item entry points take only the first item.
std::optional<FolderItem> firstOf(std::vector<FolderItem> items) {
  if (items.empty()) return std::nullopt;
  return std::move(items.front());
}

}  // namespace

std::optional<FolderItem> GetOpenFolderItem(const FileDialogOptions& options) {
  return firstOf(show(DialogKind::OpenFile, options));
}

std::vector<FolderItem> GetOpenFolderItems(const FileDialogOptions& options) {
  return show(DialogKind::OpenFile, options, true);
}

std::optional<FolderItem> SelectFolder(const FileDialogOptions& options) {
  return firstOf(show(DialogKind::SelectFolder, options));
}

std::optional<FolderItem> GetSaveFolderItem(const FileDialogOptions& options) {
  return firstOf(show(DialogKind::SaveAs, options));
}

}  // namespace fw
