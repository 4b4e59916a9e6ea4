// A program folder with the resource library loaded (so that the tool dialogs have their templates) and
// the scriptable user reset around each test; helpers that read the dialog-parameter file.
#pragma once

#include "dlgpara.h"
#include "flatcanvastestdir.h"
#include "shareduibase.h"

#include <cstring>
#include <string>
#include <vector>

class ToolDialogTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetLanguage(0);
        CopyBuilt("chs/libflatcanvasres.so", "chs/libflatcanvasres.so");
        flatcanvas::SetResourceLibrary(flatcanvas::LoadResourceLibrary());
        ASSERT_NE(flatcanvas::GetResourceLibrary(), nullptr);
        winport::user::Reset();
    }
    void TearDown() override {
        winport::user::Reset();
        ProgramFolderTest::TearDown();
    }

    static CString ParaFile() {
        CString path;
        GetDlgParaFileName(path);
        return path;
    }
    // The whole dialog-parameter file.
    static std::vector<BYTE> FileBytes() {
        CFile file;
        if (!file.Open(ParaFile(), CFile::modeRead | CFile::typeBinary))
            return {};
        std::vector<BYTE> bytes((size_t)file.GetLength());
        file.Read(bytes.data(), (UINT)bytes.size());
        return bytes;
    }
    // The bytes of a stored record; empty when none was stored.
    static std::vector<BYTE> RecordBytes(WORD id, WORD size) {
        CFile file;
        if (!file.Open(ParaFile(), CFile::modeReadWrite | CFile::typeBinary))
            return {};
        DWORD offset = 0;
        if (!GetDlgParaOffsetAndSize(file, id, offset, size))
            return {};
        std::vector<BYTE> bytes(size);
        file.Seek(offset, CFile::begin);
        file.Read(bytes.data(), size);
        return bytes;
    }
};

// Record bytes as the layouts give them, field by field.
struct RecordBytesOf {
    std::vector<BYTE> bytes;
    RecordBytesOf& I(int32_t v) { return Put(&v, 4); }
    RecordBytesOf& F(float v) { return Put(&v, 4); }
    RecordBytesOf& T(const std::string& text) {
        std::vector<BYTE> field(128, 0);
        memcpy(field.data(), text.data(), std::min<size_t>(text.size(), 127));
        return Put(field.data(), 128);
    }
    RecordBytesOf& Put(const void* p, size_t n) {
        bytes.insert(bytes.end(), (const BYTE*)p, (const BYTE*)p + n);
        return *this;
    }
};

// A control's rectangle in its dialog's client coordinates.
inline CRect ClientRectOf(CWnd& dlg, int id) {
    CRect rect;
    dlg.GetDlgItem(id)->GetWindowRect(&rect);
    dlg.ScreenToClient(&rect);
    return rect;
}

// The calls of one paint of the dialog.
inline std::vector<DcCall> PaintCalls(CWnd& dlg) {
    WindowStartRecording(dlg.m_hWnd, TRUE);
    WindowClearRecordedCalls(dlg.m_hWnd);
    dlg.SendMessage(WM_PAINT, 0, 0);
    std::vector<DcCall> calls = WindowRecordedCalls(dlg.m_hWnd);
    WindowStopRecording(dlg.m_hWnd);
    return calls;
}

inline void SavePicture(CWnd& dlg, const std::string& name) {
    const std::string path = ::testing::TempDir() + "flatcanvas_" + name + ".png";
    EXPECT_TRUE(SaveBitmapPng(GetWindowClientBitmap(dlg.m_hWnd), path.c_str())) << path;
}
