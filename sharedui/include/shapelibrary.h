// Symbol libraries and graphic libraries: the user's files of reusable shapes.
//
// Symbol library (any name; little-endian):
//     offset 0      tagSymbolManageHead (version 100, 32, 0, reserved, symbol count n, title)
//     offset 72     1024 x tagSYMBOLINDEX: entry i gives the file offset and length of symbol i's record
//     offset 16456  symbol records (shape-library records, CRingArray::SaveTuKu), appended in the order
//                   they were stored
// Deleting and moving symbols change only the index; the records stay until the library is compacted.
//
// Graphic library (any name):
//     offset 0      tagTUKUFILEHEAD (version 101, "KVD")
//     offset 36     tagTUKUHEAD: count and file offset of the management records (44 in a new file)
//     offset 44     graphic records (keyed shape-library records, CRingArray::SaveProfTuKu), one per graphic
//     at the offset above: count x tagTUKUMANAGE, always the last thing in the file
// A graphic record is always written where the management records begin, and the list then behind it.
//
// Results are 1 for success and 0 when the file cannot be opened or its head read, for an index outside
// 0 to n - 1, and for damaged files: an index entry or management record whose record lies outside the
// file, a count larger than the file can hold, or a management list with a position or group position
// that names no place in it (-1 to n - 1). Nothing is reported to the user. A graphic library is changed
// through a copy that replaces it only when all of it was written (CSaveFile), so a failed or killed save
// leaves it as it was.
#pragma once

#include "ringarray.h"
#include "shapelibraryfile.h"
#include "sharedui_api.h"
#include "winport.h"

#include <vector>

using CTukuManageArray = CArray<tagTUKUMANAGE, tagTUKUMANAGE&>;

// ---- symbol libraries

// name := language folder + "\smbman.ini", the list of the user's symbol libraries. Returns 1.
SHAREDUI_API int GetSymbolManageINI(CString& name);
// name (in: a file name, out: the full path) := folder, a backslash when folder lacks one, and name. Creates
// the file anew with an empty index and the title (cut to 31 bytes at a character boundary).
SHAREDUI_API int CreateNewSymbolmanage(const CString& folder, CString& name, const CString& title);
SHAREDUI_API int GetSymbolManageHead(const CString& file, tagSymbolManageHead& head);
// Writes the rings at the end of the file and lists them last; 0 when the library holds 1024 symbols.
SHAREDUI_API int AddNewSymbolManage(const CString& file, CRingArray& rings);
// As adding, but the new symbol takes that position (limited to 0..n); the following ones move back.
SHAREDUI_API int InsertNewSymbolManage(const CString& file, int position, CRingArray& rings);
// Removes symbol index from the list; the following ones move forward.
SHAREDUI_API int DelSymbolManage(const CString& file, int index);
// One symbol of a library as a command chose it: its place in the list, its index entry and its record's
// bytes, read when the user gave the command, so that what is done later is done to that symbol alone.
struct SymbolOnList {
    int position = -1; // from 0
    tagSYMBOLINDEX entry{};
    std::vector<BYTE> record;
};
// symbol := the symbol listed at position. 0 when the library lists none there or cannot be read.
SHAREDUI_API int ReadSymbolOnList(const CString& file, int position, SymbolOnList& symbol);
// Replaces the symbol chosen with the rings in one change of the library: the rings are written as a new
// record and listed in its place (the old record stays until the library is compacted). 1 when done;
// SYMBOL_NOT_LISTED, nothing changed, when its place no longer lists that symbol (another program deleted,
// inserted or moved symbols since it was read); 0 when no symbol was chosen or the library cannot be read
// or written (it is then as it was).
inline constexpr int SYMBOL_NOT_LISTED = -1;
SHAREDUI_API int ReplaceSymbolManage(const CString& file, const SymbolOnList& symbol, CRingArray& rings);
// Appends the rings of symbol index, fitted into 100 x 100.
SHAREDUI_API int GetSymbol(const CString& file, int index, CRingArray& rings);
// Takes symbol from out of the list and puts it in at position to.
SHAREDUI_API int MoveSymbol(const CString& file, int from, int to);
// Writes a compacted copy beside the library, its extension replaced by ".tmp": the listed symbols in
// order, without unused records. The library itself is not changed. 0 when a symbol could not be copied,
// or the copy would replace the library itself.
SHAREDUI_API int PackSymbol(const CString& file);

// ---- graphic libraries

// Reads the 36-byte file head; 0 for an empty name.
SHAREDUI_API int ReadTukuFileHead(tagTUKUFILEHEAD& head, const CString& file);
// Creates a missing library (file head, count 0, offset 44), then reads the count and offset.
SHAREDUI_API int ReadTukuHead(tagTUKUHEAD& head, const CString& file);
// Creates a missing library, reads the head and appends its management records to list.
SHAREDUI_API int ReadTukuManage(CTukuManageArray& list, tagTUKUHEAD& head, const CString& file);
// Writes list at the head's offset as the file's last bytes, and its count into the head. 0, nothing
// written, when the library's head is no longer head (another program changed the library since it was
// read): read it again and make the change anew.
SHAREDUI_API int WriteTukuManage(CTukuManageArray& list, tagTUKUHEAD& head, const CString& file);
// Appends the graphic of that record, fitted into its box. The flag is passed on only when the file's
// magic equals magic (0 otherwise); flag and magic choose the key of the record's type words.
SHAREDUI_API int GetTukuData(CRingArray& rings, tagTUKUMANAGE& manage, const CString& file, int flag,
                             const CString& magic);
// The same for management record index of the file.
SHAREDUI_API int GetTukuData(CRingArray& rings, int index, const CString& file, int flag,
                             const CString& magic);
// Writes the rings as the new graphic of record index and puts manage, pointing at it, in its place in the
// list; 0 for a group. The previous graphic record stays unused in the file. ChangeTuku and InsertNewTuku
// give 0, nothing written, when the library's list is no longer list (another program changed it since it
// was read).
SHAREDUI_API int ChangeTuku(CTukuManageArray& list, tagTUKUMANAGE& manage, const CString& file,
                            CRingArray& rings, int index);
// Adds a graphic (with the rings) or a group (manage.nGroup == TUKU_GROUP, rings unused) to list and file.
// It goes behind the records of its group (a group before the group's first graphic), takes that position,
// and the positions and group positions at or after it move up by one.
SHAREDUI_API int InsertNewTuku(CTukuManageArray& list, tagTUKUMANAGE& manage, tagTUKUHEAD& head,
                               const CString& file, CRingArray& rings);
