// A file in memory for the archives of the body's nested records: a record is written into it first so that
// its length can lead it, and read from it so that it cannot run past its own bytes.
#pragma once

#include "winport.h"

#include <vector>

class CBodyBuffer : public CFile {
public:
    CBodyBuffer() = default;
    explicit CBodyBuffer(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    UINT Read(void* buffer, UINT count) override {
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_pos);
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return (UINT)n;
    }
    void Write(const void* buffer, UINT count) override {
        if (m_pos + count > m_bytes.size())
            m_bytes.resize(m_pos + count);
        if (count)
            std::memcpy(m_bytes.data() + m_pos, buffer, count);
        m_pos += count;
    }
    ULONGLONG Seek(LONGLONG offset, UINT from) override {
        LONGLONG base = from == CFile::begin ? 0 : from == CFile::current ? (LONGLONG)m_pos : (LONGLONG)m_bytes.size();
        base += offset;
        if (base < 0)
            base = 0;
        m_pos = (size_t)base;
        return m_pos;
    }
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    void SetLength(ULONGLONG length) override { m_bytes.resize((size_t)length); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_pos = 0;
};
