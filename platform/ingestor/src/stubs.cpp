// Bodies still being written; each returns the "nothing stored" answer.
#include "ingestor.h"

// The offset is set as well as the result, so a caller that looks only at offset still reads a
// defined 0.
int GetDlgParaOffsetAndSize(CFile&, WORD, DWORD& offset, WORD) {
    offset = 0;
    return 0;
}

CFileRecPara::CFileRecPara() : m_nRecLength(0) {}
CFileRecPara::~CFileRecPara() = default;
void CFileRecPara::SetRecParaFileName(LPCSTR path) { m_strFileName = path; }
void CFileRecPara::SetRecParaLength(int length) { m_nRecLength = length; }
BOOL CFileRecPara::OpenRecParaFile(CFile&) { return FALSE; }
// Both arrays are emptied so that they stay the same length and agree with the returned count of
// 0.
int CFileRecPara::GetRecNameIndexArray(CFile&, CStringArray& names, CWordArray& indices) {
    names.RemoveAll();
    indices.RemoveAll();
    return 0;
}
BOOL CFileRecPara::MoveToCurrRec(CFile&, int) { return FALSE; }
// Failure is -1 because 0 is a valid index: the first record of an empty file gets it.
int CFileRecPara::AddNewRec(CFile&) { return -1; }
BOOL CFileRecPara::RemoveRec(CFile&, int) { return FALSE; }
void GetUserRecFileName(CString&) {}

// The two parts are joined as they stand, with no separator added; TRUE does not mean that the
// file exists.
BOOL GetSystemParaFileName(CString& path) {
    path = winport::GetProgramFolder() + SYSPARA_FILE_NAME;
    return TRUE;
}
// The buffer is left untouched, so whatever the caller put there beforehand stays.
BOOL ReadSystemPara(const CString&, int, void*) { return FALSE; }
BOOL WriteSystemPara(const CString&, int, const void*) { return FALSE; }

// The result can be ignored, since ReadColorPara fills both members even when it returns FALSE.
CColorManage::CColorManage() { ReadColorPara(); }
CColorManage::CColorManage(const tagCOLORSET& colorSet, const tagDesignPalette& palette)
    : m_colorSet(colorSet), m_palette(palette) {}
BOOL CColorManage::ReadColorPara() {
    GetDefaultColorSet(m_colorSet);
    GetDefaultPalette(m_palette);
    return FALSE;
}
int CColorManage::GetRGBColorNumbers() const { return m_palette.nColorNum; }
COLORREF CColorManage::GetRGBColor(CDC*, int) const { return 0; }
COLORREF CColorManage::GetSrcRGBColor(CDC*, int) const { return 0; }
COLORREF CColorManage::GetSlctColor() const { return 0; }
// sizeof on the reference gives the size of the whole structure, which must stay plain data for
// memset.
void CColorManage::GetDefaultColorSet(tagCOLORSET& colorSet) { memset(&colorSet, 0, sizeof colorSet); }
void CColorManage::GetDefaultPalette(tagDesignPalette& palette) { memset(&palette, 0, sizeof palette); }

int GetPrintData(CRingArray& rings, CFile&, void*, int, int&, int) {
    rings.RemoveAll();
    return 1;
}
