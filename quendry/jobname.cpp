/*
 * Checks a job name component by component in one pass over its bytes, and refuses it at the first
 * component or character that breaks a rule.
 */
#include "jobname.h"

bool IsSafeJobName(const CString& name) {
    const int length = name.GetLength();
    if (length == 0)
        return false;
    const char* text = name;
    int componentStart = 0;
    for (int i = 0; i <= length; ++i) {
        // The pass runs one index past the end and sees a '\' there, so the last component is
        // checked too: "sub\.." is refused at i = 6.
        const unsigned char c = i < length ? static_cast<unsigned char>(text[i]) : '\\';
        if (c < 0x20 || c == 0x7F || c == ':')
            return false;
        // The second byte of a double-byte character may look like '\' but separates nothing.
        if (i + 1 < length && IsDBCSLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            const int size = i - componentStart;
            if (size == 0)
                return false;
            if (text[componentStart] == '.' && (size == 1 || (size == 2 && text[componentStart + 1] == '.')))
                return false;
            componentStart = i + 1;
        }
    }
    return true;
}
