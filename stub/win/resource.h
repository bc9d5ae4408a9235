#pragma once

// Resources of the stub. The icon's image must keep the identifier 1 (and 744 bytes): the
// self-extractor writer looks for exactly that image when it puts the user's icon in place.
#define IDI_SFXSTUB 1

#define IDD_EXTRACT 100
#define IDD_OVERWRITE 101

#define IDC_PACKAGE_ICON 1000
#define IDC_INTRO 1001
#define IDC_FOLDER 1002
#define IDC_BROWSE 1003
#define IDC_OVERWRITE_GROUP 1004
#define IDC_CONFIRM 1005
#define IDC_ALWAYS 1006
#define IDC_NEVER 1007
#define IDC_FILES_LABEL 1008
#define IDC_FILES 1009
#define IDC_STATUS 1010
#define IDC_PROGRESS 1011

#define IDC_QUESTION_ICON 1100
#define IDC_FILE_NAME 1101
#define IDC_YES_ALL 1102
#define IDC_NO_ALL 1103
