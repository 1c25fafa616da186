#pragma once

// The fixed numbers of the dialogs, controls, icon, string and command. Each
// control carries its id in the "controlId" property, so tests and tools find
// it by number as well as by object name.

namespace norvane {

inline constexpr int IDD_ABOUT_DIALOG = 100;
inline constexpr int IDS_ABOUT_MENU = 101;
inline constexpr int IDD_MAIN_DIALOG = 102;
inline constexpr int IDI_APP_ICON = 128;
inline constexpr int IDM_ABOUT = 0x0010;

inline constexpr int IDC_INPUT_FOLDER = 1000;
inline constexpr int IDC_BROWSE = 1001;
inline constexpr int IDC_START = 1023;
inline constexpr int IDC_TIME_STAMP = 1028;
inline constexpr int IDC_SUBFOLDER = 1029;
inline constexpr int IDC_DEPTH = 1043;
inline constexpr int IDC_MULTIPLE_LEVEL = 1045;
inline constexpr int IDC_SINGLE_LEVEL = 1046;
inline constexpr int IDC_PADDED_NAMES = 1047;
inline constexpr int IDC_UNDO_LAST_RUN = 1048;
inline constexpr int IDC_PREVIEW = 1049;
inline constexpr int IDC_BACKUP_FIRST = 1050;
// The line under the folder box offering the folder's last run's choices.
inline constexpr int IDC_LAST_RUN = 1056;
// The clock options' row.
inline constexpr int IDC_CLOCK_SHIFT = 1060;
inline constexpr int IDC_DAY_START = 1061;
// The "More options" section: its toggle, the folder names, the date sources.
inline constexpr int IDC_MORE_OPTIONS = 1070;
inline constexpr int IDC_FOLDER_NAMES = 1071;
inline constexpr int IDC_FOLDER_TEMPLATE = 1072;
inline constexpr int IDC_FOLDER_EXAMPLE = 1073;
inline constexpr int IDC_DATE_EMBEDDED = 1074;
inline constexpr int IDC_DATE_SIDECAR = 1075;
inline constexpr int IDC_DATE_NAME = 1076;
inline constexpr int IDC_DATE_MODIFIED = 1077;
// The file names' row of "More options".
inline constexpr int IDC_FILE_NAMES = 1090;
inline constexpr int IDC_FILE_TEMPLATE = 1091;
inline constexpr int IDC_LOWER_EXTENSION = 1092;
// "More options"' import rows: the archive, copy or move, further sources.
inline constexpr int IDC_SORT_INTO = 1100;
inline constexpr int IDC_SORT_INTO_BROWSE = 1101;
inline constexpr int IDC_IMPORT_MODE = 1102;
inline constexpr int IDC_IMPORT_SOURCES = 1103;
inline constexpr int IDC_ADD_SOURCE = 1104;
inline constexpr int IDC_REMOVE_SOURCE = 1105;

// Static texts and group boxes.
inline constexpr int IDC_STATIC = -1;

inline constexpr const char* kControlIdProperty = "controlId";

}  // namespace norvane
