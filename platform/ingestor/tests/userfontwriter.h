// A writer of the program's own outline font files, for tests: the library only reads them.
#pragma once

#include "userfont.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct UserFontGlyph {
    uint16_t code;     // character code (userfont.h)
    int32_t advance;   // font units
    CRingArray* rings; // outline in font units, y down from the cell's top
};

// Metrics of a font of cell height height with ascent ascent.
inline TEXTMETRIC UserFontMetrics(LONG height, LONG ascent) {
    TEXTMETRIC tm{};
    tm.tmHeight = height;
    tm.tmAscent = ascent;
    tm.tmDescent = height - ascent;
    tm.tmAveCharWidth = height / 2;
    tm.tmMaxCharWidth = height;
    tm.tmWeight = FW_NORMAL;
    tm.tmPitchAndFamily = TMPF_VECTOR;
    tm.tmCharSet = GB2312_CHARSET;
    return tm;
}

// Writes a font file with the glyphs sorted by code. Texts are code page 936 bytes.
inline bool WriteUserFontFile(const CString& path, const TEXTMETRIC& tm, const std::string& group,
                              const std::string& name, const std::vector<WORD>& charSets,
                              std::vector<UserFontGlyph> glyphs) {
    std::sort(glyphs.begin(), glyphs.end(),
              [](const UserFontGlyph& a, const UserFontGlyph& b) { return a.code < b.code; });
    tagUSERFONTHEAD head{};
    memcpy(head.szMagic, USERFONT_MAGIC, sizeof head.szMagic);
    head.dwVersion = USERFONT_VERSION;
    head.dwCharCount = (uint32_t)glyphs.size();
    head.tm = tm;
    strncpy(head.szGroup, group.c_str(), sizeof head.szGroup - 1);
    strncpy(head.szName, name.c_str(), sizeof head.szName - 1);
    head.wCharSetCount = (uint16_t)std::min<size_t>(charSets.size(), USERFONT_MAX_CHARSETS);
    for (int i = 0; i < head.wCharSetCount; ++i)
        head.wCharSets[i] = charSets[i];
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return false;
    std::vector<tagUSERFONTCHAR> table(glyphs.size());
    file.Write(&head, sizeof head);
    if (!table.empty())
        file.Write(table.data(), (UINT)(table.size() * sizeof table[0]));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        table[i].wCode = glyphs[i].code;
        table[i].nAdvance = glyphs[i].advance;
        table[i].dwOffset = (uint32_t)file.GetPosition();
        glyphs[i].rings->SaveTo(file);
        table[i].dwSize = (uint32_t)file.GetPosition() - table[i].dwOffset;
    }
    file.Seek(sizeof head, CFile::begin);
    if (!table.empty())
        file.Write(table.data(), (UINT)(table.size() * sizeof table[0]));
    file.Close();
    return true;
}
