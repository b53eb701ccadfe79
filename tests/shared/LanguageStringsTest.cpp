#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/Text.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/LocalizedString.h"
#include "shared/VarnAppGlobals.h"

namespace {

namespace T = gVarnholtLanguageStrings;

struct Text {
  std::string (*constant)();
  std::string key;
  std::string english;
};

// Every shared text with its English default, byte for byte ("\r" is a carriage return).
const std::vector<Text>& sharedTexts() {
  static const std::vector<Text> texts = {
      {T::kCaption_Cancel, "kCaption_Cancel", "Cancel"},
      {T::kCaption_File, "kCaption_File", "File"},
      {T::kCaption_Quit, "kCaption_Quit", "Quit"},
      {T::kCaption_Help, "kCaption_Help", "Help"},
      {T::kCaption_ShowHelp, "kCaption_ShowHelp", "Show Help"},
      {T::kCaption_PreparingToProcess88Items, "kCaption_PreparingToProcess88Items",
       "Preparing to process 88 items."},
      {T::kCaption_Close, "kCaption_Close", "Close"},
      {T::kCaption_Save, "kCaption_Save", "Save"},
      {T::kCaption_Password, "kCaption_Password", "Password"},
      {T::kCaption_Cut, "kCaption_Cut", "Cut"},
      {T::kCaption_Copy, "kCaption_Copy", "Copy"},
      {T::kCaption_Paste, "kCaption_Paste", "Paste"},
      {T::kCaption_Clear, "kCaption_Clear", "Clear"},
      {T::kCaption_SelectAll, "kCaption_SelectAll", "Select All"},
      {T::kCaption_TotalSize, "kCaption_TotalSize", "Total Size"},
      {T::kCaption_FreeSpace, "kCaption_FreeSpace", "Free Space"},
      {T::kCaption_OK, "kCaption_OK", "OK"},
      {T::kCaption_Open, "kCaption_Open", "Open"},
      {T::kCaption_Edit, "kCaption_Edit", "Edit"},
      {T::kCaption_Size, "kCaption_Size", "Size"},
      {T::kCaption_Undo, "kCaption_Undo", "Undo"},
      {T::kCaption_About, "kCaption_About", "About #kApplication_Name"},
      {T::kCaption_Logs, "kCaption_Logs", "Logs"},
      {T::kCaption_Idle, "kCaption_Idle", "Idle..."},
      {T::kCaption_Preparing, "kCaption_Preparing", "Preparing"},
      {T::kCaption_Rescan, "kCaption_Rescan", "Rescan"},
      {T::kCaption_Previous, "kCaption_Previous", "Prev"},
      {T::kCaption_Source, "kCaption_Source", "Source"},
      {T::kCaption_BadBlocks, "kCaption_BadBlocks", "Bad Blocks"},
      {T::kCaption_Speed, "kCaption_Speed", "Speed"},
      {T::kCaption_Remaining, "kCaption_Remaining", "Remaining"},
      {T::kCaption_DiskImage, "kCaption_DiskImage", "Disk Image"},
      {T::kCaption_Destination, "kCaption_Destination", "Destination"},
      {T::kCaption_Device, "kCaption_Device", "Device"},
      {T::kCaption_Completed, "kCaption_Completed", "Completed"},
      {T::kCaption_GB, "kCaption_GB", "GB"},
      {T::kCaption_MB, "kCaption_MB", "MB"},
      {T::kCaption_UserName, "kCaption_UserName", "Username"},
      {T::kCaption_Authenticate, "kCaption_Authenticate", "Authenticate"},
      {T::kCaption_Files, "kCaption_Files", "Files"},
      {T::kCaption_Salvage, "kCaption_Salvage", "Salvage"},
      {T::kCaption_Volume, "kCaption_Volume", "Volume"},
      {T::kCaption_Searching, "kCaption_Searching", "Searching"},
      {T::kCaption_Processing, "kCaption_Processing", "Processing"},
      {T::kCaption_KB, "kCaption_KB", "KB"},
      {T::kCaption_Bytes, "kCaption_Bytes", "Bytes"},
      {T::kCaption_Undelete, "kCaption_Undelete", "Undelete"},
      {T::kCaption_FreeSpaceOnly, "kCaption_FreeSpaceOnly", "Free Space Only (Deleted Files)"},
      {T::kCaption_Available, "kCaption_Available", "Available"},
      {T::kCaption_Recover, "kCaption_Recover", "Recover"},
      {T::kCaption_Unknown, "kCaption_Unknown", "Unknown"},
      {T::kCaption_Name, "kCaption_Name", "Name"},
      {T::kCaption_Header, "kCaption_Header", "Header"},
      {T::kCaption_CRC, "kCaption_CRC", "CRC"},
      {T::kCaption_Owner, "kCaption_Owner", "Owner"},
      {T::kCaption_ResourceSize, "kCaption_ResourceSize", "Resource Size"},
      {T::kCaption_DataSize, "kCaption_DataSize", "Data Size"},
      {T::kCaption_AbsolutePath, "kCaption_AbsolutePath", "Absolute Path"},
      {T::kCaption_Offset, "kCaption_Offset", "Offset"},
      {T::kCaption_Found, "kCaption_Found", "Found"},
      {T::kCaption_CreationDate, "kCaption_CreationDate", "Creation Date"},
      {T::kCaption_ModificationDate, "kCaption_ModificationDate", "Modification Date"},
      {T::kCaption_MacCreator, "kCaption_MacCreator", "Mac Creator"},
      {T::kCaption_MacType, "kCaption_MacType", "Mac Type"},
      {T::kCaption_FinderFlags, "kCaption_FinderFlags", "Finder Flags"},
      {T::kCaption_Permissions, "kCaption_Permissions", "Permissions"},
      {T::kCaption_UID, "kCaption_UID", "UID"},
      {T::kCaption_GUID, "kCaption_GUID", "GUID"},
      {T::kCaption_Count, "kCaption_Count", "Count"},
      {T::kCaption_AttachDiskImage, "kCaption_AttachDiskImage", "Attach Disk Image ..."},
      {T::kCaption_NewVersion, "kCaption_NewVersion", "New Version"},
      {T::kCaption_EnableWebCheck, "kCaption_EnableWebCheck", "Enable Web Check"},
      {T::kCaption_DisableWebCheck, "kCaption_DisableWebCheck", "Disable Web Check"},
      {T::kCaption_TimeRemaining, "kCaption_TimeRemaining", "Time Remaining"},
      {T::kCaption_DataSecond, "kCaption_DataSecond", "Data/Second"},
      {T::kCaption_Description, "kCaption_Description", "Description"},
      {T::kCaption_SMART, "kCaption_SMART", "S.M.A.R.T."},
      {T::kCaption_VarnholtURL, "kCaption_VarnholtURL", "https://tovrin.example"},
      {T::kCaption_Start, "kCaption_Start", "Start"},
      {T::kCaption_Stop, "kCaption_Stop", "Stop"},
      {T::kCaption_ButtonPressed, "kCaption_ButtonPressed", "Button Pressed"},
      {T::kCaption_WindowClosed, "kCaption_WindowClosed", "Window Closed"},
      {T::kCaption_WindowOpened, "kCaption_WindowOpened", "Window Opened"},
      {T::kCaption_Expert, "kCaption_Expert", "Expert"},
      {T::kCaption_WelcomeToApplicationName, "kCaption_WelcomeToApplicationName",
       "Welcome to #kApplication_Name"},
      {T::kCaption_FileTypesToInclude, "kCaption_FileTypesToInclude", "File Types To Include"},
      {T::kCaption_NotMounted, "kCaption_NotMounted", "Not Mounted"},
      {T::kCaption_RecoverDeletedFiles, "kCaption_RecoverDeletedFiles", "Recover Deleted Files"},
      {T::kCaption_SalvageAllFiles, "kCaption_SalvageAllFiles", "Salvage All Files"},
      {T::kCaption_ExploreADrive, "kCaption_ExploreADrive", "Explore A Drive"},
      {T::kCaption_VisitWebsite, "kCaption_VisitWebsite", "Visit the Varnholt website"},
      {T::kCaption_Areyousureyouwishtoquit, "kCaption_Areyousureyouwishtoquit",
       "Are you sure you wish to quit the program ?"},
      {T::kCaption_Explore, "kCaption_Explore", "Explore"},
      {T::kCaption_SupportFileFormats, "kCaption_SupportFileFormats", "Supported File Formats..."},
      {T::kCaption_Serial, "kCaption_Serial", "Serial"},
      {T::kCaption_Applications, "kCaption_Applications", "Applications"},
      {T::kCaption_Options, "kCaption_Options", "Options"},
      {T::kCaption_Index, "kCaption_Index", "Index"},
      {T::kCaption_StartNewScan, "kCaption_StartNewScan", "Start a new scan"},
      {T::kCaption_ImportPriorScan, "kCaption_ImportPriorScan", "Import a prior scan"},
      {T::kCaption_SalvageSelectedFiles, "kCaption_SalvageSelectedFiles", "Salvage selected files"},
      {T::kCaption_FileResult, "kCaption_FileResult", "File"},
      {T::kCaption_ProcessFiles, "kCaption_ProcessFiles", "Process"},
      {T::kCaption_FilesSecond, "kCaption_FilesSecond", "Files/Second"},
      {T::kCaption_TypeSearchHere, "kCaption_TypeSearchHere",
       "Type here to narrow down your search."},
      {T::KCaption_PerMinute, "KCaption_PerMinute", "ZZ per minute"},
      {T::kCaption_NotAvailableOnCD, "kCaption_NotAvailableOnCD",
       "This feature is not available when booted from the boot CD."},
      {T::kCaption_EntireDeviceAllFiles, "kCaption_EntireDeviceAllFiles",
       "Entire Device (All Files)"},
      {T::kCaption_FastScanBlockByBlock, "kCaption_FastScanBlockByBlock",
       "Fast Scan (Block by block)"},
      {T::kCaption_SlowScanByteByByte, "kCaption_SlowScanByteByByte", "Slow Scan (Byte by byte)"},
      {T::kText_UnableToContinueDueToAnUnexpectedError,
       "kText_UnableToContinueDueToAnUnexpectedError",
       "Unable to continue due to an unexpected error."},
      {T::kText_InsufficientSpaceOnThisDisk, "kText_InsufficientSpaceOnThisDisk",
       "Insufficient space on this volume."},
      {T::kText_VarnholtCopyright, "kText_VarnholtCopyright",
       "Copyright (c) Varnholt. All rights reserved."},
      {T::kText_DiskFull, "kText_DiskFull", "The disk is full."},
      {T::kText_RequiresPassphrase, "kText_RequiresPassphrase",
       "#kApplication_Name requires that you type your password."},
      {T::kText_AndXXXOthers, "kText_AndXXXOthers", "- And XXX Others"},
      {T::kText_CannotSaveToSalvagedDisk, "kText_CannotSaveToSalvagedDisk",
       "Cannot save to the disk that is being salvaged. Please select another drive or partition."},
      {T::kText_SelectADrive, "kText_SelectADrive",
       "Select the device you want to work with from the list."},
      {T::kText_NoDevicesAvailable, "kText_NoDevicesAvailable",
       "There are no suitable devices detected. Please check  your device is connected. Apple "
       "iPods must have \"disk use\" enabled in order for this program to use them."},
      {T::kText_NewVersion, "kText_NewVersion",
       "A new version of this software is available for download. Would you like to view the web "
       "page for the new version ?"},
      {T::kText_DisableFutureChecksForNewVersions, "kText_DisableFutureChecksForNewVersions",
       "Disable future checks for new versions."},
      {T::kText_FilesFound, "kText_FilesFound", "Number of files found: 0"},
      {T::kText_DescriptionUndelete, "kText_DescriptionUndelete",
       "Use this mode if you have recently accidentally deleted a file and you would like retrieve "
       "that file. You will be given the choice of what type of files to search for then they will "
       "be recovered to another drive."},
      {T::kText_DescriptionSalvage, "kText_DescriptionSalvage",
       "Use this mode if you have a drive that is not able to be mounted and you would like to "
       "recover all recognized file formats. All files found will be saved to another drive."},
      {T::kText_DescriptionSalvageExpert, "kText_DescriptionSalvageExpert",
       "Use this mode if you would like to explore a volume. You will be given the option of "
       "exploring free space or the entire volume. You can then select and preview which files you "
       "would like to save to another drive."},
      {T::kText_DescriptionSalvageFilter, "kText_DescriptionSalvageFilter",
       "Select the file types you would like to include by clicking on the buttons above."},
      {T::kText_FileToLargeToPreview, "kText_FileToLargeToPreview",
       "This file is too large to preview."},
      {T::kText_SelectAFolderOnAnotherDrive, "kText_SelectAFolderOnAnotherDrive",
       "Please select an output folder. This folder must be on a different drive."},
      {T::kText_88MoreFilesNeeded, "kText_88MoreFilesNeeded", "88 more files needed"},
      {T::kText_UnableToDetermineCommonPattern, "kText_UnableToDetermineCommonPattern",
       "Unable to find enough common information to create a database entry for this file type. It "
       "is suggested that you retry with a larger set of example files."},
      {T::kText_AddFilesToCreateTypeEntry, "kText_AddFilesToCreateTypeEntry",
       "To add a new file format drag 10 or more examples of the file type you want to add to this "
       "window or use the \"open\" menu (Ctrl+O)."},
      {T::kText_CannotAddExtentionsMismatch, "kText_CannotAddExtentionsMismatch",
       "Some files cannot be added because their file extension does not match the rest of the "
       "files in the list"},
      {T::kText_CannotAddDuplicates, "kText_CannotAddDuplicates",
       "Some files cannot be added because they are the same as the files already in the list."},
      {T::kText_CannotAddSmallFiles, "kText_CannotAddSmallFiles",
       "Some files cannot be added because they are too small to be used. Files must be larger "
       "than 256 bytes in size."},
      {T::kText_CannotAddUnreadableFiles, "kText_CannotAddUnreadableFiles",
       "Some files cannot be added because they cannot be read. Please check the permissions."},
      {T::kText_SalvageSelectFileFormats, "kText_SalvageSelectFileFormats",
       "Select the file formats you want to search for from the list above. Use the Shift key or "
       "the Ctrl key to select multiple formats.\r\rIf you do not select any formats then ALL of "
       "the listed formats will be searched for."},
      {T::kText_SalvageFilesNotBundles, "kText_SalvageFilesNotBundles",
       "The file type you are trying to add is a bundle (a folder that is made to look like a "
       "file) and cannot be added."},
      {T::kText_SalvageWantToRename, "kText_SalvageWantToRename",
       "The salvage process is completed and the files have been saved to your selected "
       "destination. \r\rWould you like this software to attempt to rebuild filenames based on the "
       "content of these files ? This step is optional and does not affect the number of files "
       "that have been recovered, it may also be stopped at any time without the loss of data."},
      {T::kText_SalvageSaveResults, "kText_SalvageSaveResults",
       "Would you like to save the results of this scan to a data file ? Saving this data file "
       "gives you a quick and easy way to return to your results without having to rescan for lost "
       "files."},
      {T::kText_SalvageInstructions, "kText_SalvageInstructions",
       "The salvage function is a multi-stage process. \r\rUse the scan button to search for files "
       "that can be recovered. The scan will create a list of files categorized by file type. "
       "\rOnce the scan is complete you can select a file or a group of files to salvage."},
      {T::kText_Need10MoreFiles, "kText_Need10MoreFiles", "10 more files needed"},
      {T::kText_ButtonCancel, "kText_ButtonCancel",
       "Click here to cancel this action and close this window."},
      {T::kText_ButtonSalvageScan, "kText_ButtonSalvageScan",
       "Click here to begin a scan for files."},
      {T::kText_ButtonSalvage, "kText_ButtonSalvage",
       "Click here to salvage all recognized files."},
      {T::kText_CheckboxDisableFutureChecks, "kText_CheckboxDisableFutureChecks",
       "Use this checkbox to disable future checks for new versions."},
      {T::kText_ButtonUndelete, "kText_ButtonUndelete",
       "Click here to undelete files from the drive selected in the popup menu."},
      {T::kText_ButtonExpertSalvage, "kText_ButtonExpertSalvage",
       "Click here to open the salvage window in expert mode."},
      {T::kText_ButtonFileFormats, "kText_ButtonFileFormats",
       "Press this button to select and manage the file formats that will be scanned for."},
      {T::kText_ButtonImportScan, "kText_ButtonImportScan",
       "Press this button to import the results that were saved by a prior scan."},
      {T::kText_ButtonStartScan, "kText_ButtonStartScan",
       "Press this button to begin a scan for files that may be salvaged."},
      {T::kText_ButtonSalvageSelected, "kText_ButtonSalvageSelected",
       "Press this button to salvage the files that are selected in the list above"},
  };
  return texts;
}

class LanguageStrings : public ::testing::Test {
 protected:
  void TearDown() override { Localization::SetTranslationTable({}); }
};

TEST_F(LanguageStrings, EveryTextHasItsEnglishDefault) {
  ASSERT_EQ(sharedTexts().size(), 151u);  // 110 captions, 31 messages, 10 help texts
  for (const Text& text : sharedTexts()) EXPECT_EQ(text.constant(), text.english) << text.key;
}

TEST_F(LanguageStrings, EveryTextIsLookedUpUnderItsModuleAndName) {
  Localization::SetTranslationTable([](std::string_view key) -> std::optional<std::string> {
    return "translated " + std::string(key);
  });
  for (const Text& text : sharedTexts())
    EXPECT_EQ(text.constant(), "translated gVarnholtLanguageStrings." + text.key);
  EXPECT_EQ(T::KCaption_PerMinute(), "translated gVarnholtLanguageStrings.KCaption_PerMinute");
  EXPECT_EQ(VarnAppGlobals::kApplication_Name(), "translated VarnAppGlobals.kApplication_Name");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforVersion(),
            "translated VarnAppGlobals.kApplication_URLforVersion");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforUpgrade(),
            "translated VarnAppGlobals.kApplication_URLforUpgrade");
  EXPECT_EQ(Globals::kApplication_MainWindowText(),
            "translated Globals.kApplication_MainWindowText");
}

TEST_F(LanguageStrings, KeysWithoutTranslationKeepTheirDefault) {
  const std::map<std::string, std::string, std::less<>> german = {
      {"gVarnholtLanguageStrings.kCaption_Cancel", "Abbrechen"}};
  Localization::SetTranslationTable([&german](std::string_view key) -> std::optional<std::string> {
    auto found = german.find(key);
    if (found == german.end()) return std::nullopt;
    return found->second;
  });
  EXPECT_EQ(T::kCaption_Cancel(), "Abbrechen");
  EXPECT_EQ(T::kCaption_Previous(), "Prev");
  EXPECT_EQ(T::kCaption_FileResult(), "File");
}

TEST_F(LanguageStrings, ApplicationConstants) {
  EXPECT_EQ(VarnAppGlobals::kApplication_Name(), "Tovrin 7");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforVersion(), "/TovrinVersion.txt");
  EXPECT_EQ(VarnAppGlobals::kApplication_URLforUpgrade(),
            "/OSX_Software/Undelete/Data_Recovery/Tovrin");
  const std::string intro = Globals::kApplication_MainWindowText();
  EXPECT_TRUE(intro.starts_with(
      "#kApplication_Name is your ultimate tool for recovering files from your digital "
      "media.\r\rThere are three "
      "modes of operation available. Each can be selected from the buttons on the right side of "
      "this window. Please "
      "take the time to read about each one and make sure you have selected the right device from "
      "the popup menu "
      "before proceeding.\r\rOnline support is available by sending an email to "));
  EXPECT_TRUE(intro.ends_with("."));
}

TEST_F(LanguageStrings, PlaceholdersAsCallersReplaceThem) {
  EXPECT_EQ(fw::ReplaceAll(T::kCaption_About(), "#kApplication_Name",
                           VarnAppGlobals::kApplication_Name()),
            "About Tovrin 7");
  EXPECT_EQ(fw::ReplaceAll(T::kText_88MoreFilesNeeded(), "88", "7"), "7 more files needed");
  EXPECT_EQ(fw::ReplaceAll(T::kText_FilesFound(), "0", "1,200"), "Number of files found: 1,200");
  EXPECT_EQ(fw::ReplaceAll(T::KCaption_PerMinute(), "ZZ", "1.5 KB"), "1.5 KB per minute");
  EXPECT_EQ(fw::ReplaceAll(T::kText_AndXXXOthers(), "XXX", "12"), "- And 12 Others");
}

// A text that names a count takes the form of its number: "1 more file
// needed", "No more files needed"; each form is a text of its own to translate.
TEST_F(LanguageStrings, CountTextsTakeTheFormOfTheirNumber) {
  const struct {
    int64_t count;
    std::string needed, preparing, others;
  } cases[] = {
      {0, "No more files needed", "Preparing to process 0 items.", "- And 0 Others"},
      {1, "1 more file needed", "Preparing to process 1 item.", "- And 1 Other"},
      {2, "2 more files needed", "Preparing to process 2 items.", "- And 2 Others"},
      {10, "10 more files needed", "Preparing to process 10 items.", "- And 10 Others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(T::kText_88MoreFilesNeeded(c.count), c.needed);
    EXPECT_EQ(T::kCaption_PreparingToProcess88Items(c.count), c.preparing);
    EXPECT_EQ(T::kText_AndXXXOthers(c.count), c.others);
  }
  Localization::SetTranslationTable([](std::string_view key) -> std::optional<std::string> {
    if (key == "gVarnholtLanguageStrings.kText_88MoreFilesNeeded.one") return "noch 88 Datei";
    if (key == "gVarnholtLanguageStrings.kText_88MoreFilesNeeded") return "noch 88 Dateien";
    return std::nullopt;
  });
  EXPECT_EQ(T::kText_88MoreFilesNeeded(1), "noch 1 Datei");
  EXPECT_EQ(T::kText_88MoreFilesNeeded(3), "noch 3 Dateien");
  EXPECT_EQ(T::kText_88MoreFilesNeeded(0), "No more files needed") << "no translation: English";
}

TEST_F(LanguageStrings, ConcatenateJoinsBytesInOrder) {
  EXPECT_EQ(T::concatenate("", ""), "");
  EXPECT_EQ(T::concatenate("", "", "", "", ""), "");
  EXPECT_EQ(T::concatenate("a", "", "b"), "ab");
  EXPECT_EQ(T::concatenate("Size", " : ", "12", "\r"), "Size : 12\r");
  EXPECT_EQ(T::concatenate("\xC3\xA9", std::string("\0x", 2), "\xFF", "d", "e"),
            std::string("\xC3\xA9\0x\xFF"
                        "de",
                        7));
}

}  // namespace
