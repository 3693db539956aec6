// Resource and control ids of the Windows window, shared by the resource script and the code.
// They are the ids of the Qt window's controls, which carry them as object names.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN 102
#define IDR_MAINFRAME 128
#define IDD_PROGRESS 130
#define IDD_MATING 131

#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDC_PROGRESS 1013
#define IDC_STATUS 1014
#define IDC_COUNT 1032

#define IDC_SELECT_SOURCE 1007
#define IDC_FILE_LIST 1008
#define IDC_RUN 1009
#define IDC_SELECT_DESTINATION 1010
#define IDC_SOURCE 1011
#define IDC_DESTINATION 1012
#define IDC_NOT_EB_CHECK 1015
#define IDC_EXIT 1016
#define IDC_PATTERN1 1017
#define IDC_PATTERN2 1018
#define IDC_PATTERN3 1019
#define IDC_USE_CSS 1020
#define IDC_NOWRAP 1022
#define IDC_PLAIN_HTML 1023
#define IDC_CLASSIC 1026
#define IDC_USE_DHTML 1025
#define IDC_SELECT_REGISTER 1030
#define IDC_REGISTER 1031
#define IDC_SELECT_NOTES 1032
#define IDC_NOTES 1033
#define IDC_NO_NOTES 1034
#define IDC_PLAN_MATINGS 1049

// The mating window.
#define IDC_FIXED_MARE 1040
#define IDC_FIXED_STALLION 1041
#define IDC_PICK_FIXED 1042
#define IDC_FIXED_FILE 1043
#define IDC_OTHERS 1044
#define IDC_PICK_OTHERS_SOURCE 1045
#define IDC_OTHERS_SOURCE 1046
#define IDC_OTHER_FILES 1047
#define IDC_RUN_MATINGS 1048
