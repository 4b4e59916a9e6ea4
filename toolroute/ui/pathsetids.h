// Ids of the path tree sheet's pages: dialog templates, controls, the image list, the pop-up menu, its
// commands and the strings. The resource library registers them; the pages address them by id.
#pragma once

#define IDD_PAGE_LASERPATHSET 20004
#define IDD_PAGE_LASERPATHLIST 20005
#define IDC_PATHSET_TREE 20053
#define IDC_PATHLIST_TREE 20054
#define IDR_PATHSET_MENU 20009   // sub-menu 0: the path set tree, 1: the path list
#define IDB_PATHSET_IMAGES 20010 // 16 x 16 pictures, white transparent

// pictures of IDB_PATHSET_IMAGES
#define PATHSET_IMAGE_GROUP 0
#define PATHSET_IMAGE_GROUPSEL 1
#define PATHSET_IMAGE_CUT 2
#define PATHSET_IMAGE_SWEEP 3
#define PATHSET_IMAGE_ROOT 4
#define PATHSET_IMAGE_COUNT 5

// path set tree commands
#define ID_PATHMAN_ADDNEWGROUP 45005
#define ID_PATHMAN_DELETE 45007
#define ID_PATHMAN_CHANGENAME 45008
#define ID_PATHMAN_APPLY 45009
#define ID_PATH_PARTFILL 45010
#define ID_PATH_COLORAPPLY 45011
#define ID_PATHMAN_CREATENEW 45012
#define ID_PATH_LOADOLD 45013
#define ID_PATH_SAVECURR 45014
#define ID_PATHMAN_ADDCUT 45016
#define ID_PATHMAN_ADDSWEEP 45017
#define ID_PATH_CHANGEATTR 45018
// path list commands
#define ID_PATHLIST_DELETE 45023
#define ID_PATHLIST_CHANGE 45025

#define IDS_PATHSET_ROOT 51003
#define IDS_PATHSET_NEWGROUP 51004
#define IDS_PATHLIST_ROOT 51013
#define IDS_PATHLIST_ELEMENT 51014 // takes the element id as an integer
