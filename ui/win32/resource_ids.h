/* Names of the module's dialog templates and of their controls, shared by the
 * resource scripts and the dialog procedures. The string table's IDS_ names are in
 * ui/string_ids.h, made from ui/strings.def.
 *
 * Read by the resource compiler too: only #define lines and C comments. */
#pragma once

/* Dialog templates, by name: the name is also the context of their translations in
 * the messages block. */
#define IDD_START "STARTDLG"
#define IDD_LICENSE "LICENSEDLG"
#define IDD_GETPASSWORD "GETPASSWORD1"
#define IDD_ASKNEXTVOL "ASKNEXTVOL"
#define IDD_REPLACEFILE "REPLACEFILEDLG"
#define IDD_RENAME "RENAMEDLG"

/* Controls without an id of their own (labels, group boxes). */
#define IDC_STATIC -1

/* Pictures: the program's icon (16 by 16 and 32 by 32) and the picture at the left of
 * the start and license dialogs (93 by 302, 16 colours). */
#define IDI_APP 100
#define IDB_LOGO 101

/* STARTDLG */
#define IDC_START_DESTINATION 101
#define IDC_START_BROWSE 102
#define IDC_START_TEXT 103
#define IDC_START_PROGRESS 104
#define IDC_START_PICTURE 105

/* LICENSEDLG */
#define IDC_LICENSE_TEXT 101
#define IDC_LICENSE_PICTURE 102

/* GETPASSWORD1 */
#define IDC_PASSWORD_EDIT 101
#define IDC_PASSWORD_FILE_NAME 102

/* ASKNEXTVOL */
#define IDC_VOLUME_NAME 101
#define IDC_VOLUME_BROWSE 102

/* REPLACEFILEDLG */
#define IDC_REPLACE_FILE_NAME 101
#define IDC_REPLACE_OLD_ICON 102
#define IDC_REPLACE_NEW_ICON 103
#define IDC_REPLACE_OLD_SIZE 104
#define IDC_REPLACE_NEW_SIZE 105
#define IDC_REPLACE_OLD_DATE 106
#define IDC_REPLACE_NEW_DATE 107
#define IDC_REPLACE_YES 108
#define IDC_REPLACE_NO 109
#define IDC_REPLACE_RENAME 110
#define IDC_REPLACE_YES_TO_ALL 111
#define IDC_REPLACE_NO_TO_ALL 112
#define IDC_REPLACE_CANCEL 113

/* RENAMEDLG */
#define IDC_RENAME_OLD_NAME 101
#define IDC_RENAME_NEW_NAME 102
