// Ids of the path set sheet: its own buttons and strings. The resource library registers the strings.
#pragma once

#define IDC_SHEETPATHSET_REPLACE 12322   // the sheet's Apply button, renamed
#define IDC_SHEETPATHSET_TEMPLATES 12323 // made by the sheet at its initialisation

#define IDS_SHEETPATHSET_OK 51038
#define IDS_SHEETPATHSET_TEMPLATES 51041
#define IDS_SHEETPATHSET_REPLACE 51042
