// The class library's collections: CArray and its typed forms, CList, CMap and the typed maps.
//
// CArray keeps its elements in one block. New elements are zero-filled and then default-constructed, so
// records come out all zeros as callers expect. When the block must grow it grows by the grow-by step, or
// by an eighth of the size (at least 4, at most 1024) when no step was set. Elements are moved with their
// move constructors (bytes copied for plain records), so any element type is safe.
//
// CMap hashes keys into a fixed table of buckets (17 unless InitHashTable says otherwise) and walks the
// buckets in order when iterated; a new key goes to the front of its bucket.
#pragma once

#include "winport/archive.h"
#include "winport/cstring.h"
#include "winport/object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Three containers share the CObject base: an array in one malloc block, a doubly linked list and
// a chained hash table, followed by typed forms of each. The array changes its length through
// SetSize and Reallocate, which lean on the three element helpers to begin, end and move objects
// in raw memory. The list makes each change through Link and Unlink, and the map adds entries only
// in operator[]. A POSITION is an opaque node or entry address, never dereferenced as its own
// type; null means there is no further element. Array and list save themselves by a count followed
// by SerializeElements.
struct __POSITION {};
typedef __POSITION* POSITION;
// All bits set, so it matches no entry address and differs from null, which ends a walk. Only the
// map uses it, to put off the search for its first entry until GetNextAssoc.
#define BEFORE_START_POSITION ((POSITION)-1L)

namespace winport {

// The slots must hold no live objects: their bytes are overwritten without any destructor being
// run.
template <typename T> void ConstructElements(T* p, INT_PTR n) {
    if (n <= 0)
        return;
    memset(static_cast<void*>(p), 0, size_t(n) * sizeof(T));
    for (INT_PTR i = 0; i < n; ++i)
        ::new (static_cast<void*>(p + i)) T;
}

// Ends the objects but leaves their memory allocated. A count of 0 does nothing, so a null block
// is fine then.
template <typename T> void DestructElements(T* p, INT_PTR n) {
    if constexpr (!std::is_trivially_destructible_v<T>)
        for (INT_PTR i = 0; i < n; ++i)
            p[i].~T();
}

// Moves n elements from src to the uninitialised dst (the ranges may overlap) and ends the old ones.
template <typename T> void RelocateElements(T* dst, T* src, INT_PTR n) {
    if (n <= 0 || dst == src)
        return;
    // memmove rather than memcpy, because InsertAt and RemoveAt shift elements within one block.
    if constexpr (std::is_trivially_copyable_v<T>) {
        memmove(static_cast<void*>(dst), static_cast<const void*>(src), size_t(n) * sizeof(T));
    } else if (dst < src) {
        // Moving down goes front to back, so each target slot has been vacated before it is
        // filled. Removing index 1 of 4 moves 2 to 1, then 3 to 2.
        for (INT_PTR i = 0; i < n; ++i) {
            ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
            src[i].~T();
        }
    } else {
        // Moving up goes back to front for the same reason: opening a slot at index 1 of 3 moves 2
        // to 3, then 1 to 2.
        for (INT_PTR i = n - 1; i >= 0; --i) {
            ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
            src[i].~T();
        }
    }
}

} // namespace winport

// Slots 0 to m_nSize - 1 hold live objects; those from there to m_nMaxSize are raw memory. Every
// method must keep this split, as the destructor ends exactly m_nSize objects. Pointers and
// references to elements last only until the block is reallocated or the elements shift.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;
    // Copies the elements only; the grow step of the other array is not taken over.
    CArray(const CArray& other) : CObject() { Copy(other); }
    CArray& operator=(const CArray& other) {
        if (this != &other)
            Copy(other);
        return *this;
    }
    ~CArray() override { RemoveAll(); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // Sets the number of elements; new ones are zero-filled. growBy -1 keeps the current step.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        // A step of 0 goes back to the automatic one.
        if (growBy >= 0)
            m_nGrowBy = growBy;
        // Size 0 or less also frees the block, while shrinking to a positive size keeps the
        // capacity.
        if (newSize <= 0) {
            RemoveAll();
            return;
        }
        if (newSize > m_nMaxSize) {
            INT_PTR grow = m_nGrowBy;
            if (grow <= 0)
                grow = std::min<INT_PTR>(1024, std::max<INT_PTR>(4, m_nSize / 8));
            // The first block is exactly as large as asked; later ones get spare room so that
            // repeated Add calls do not reallocate each time. With no step set, adding one by one
            // gives capacities 1, 5, 9; a full array of 100 grows by 100 / 8 = 12 to 112.
            Reallocate(m_nMaxSize == 0 ? newSize : std::max(newSize, m_nMaxSize + grow));
        }
        if (newSize > m_nSize)
            winport::ConstructElements(m_pData + m_nSize, newSize - m_nSize);
        else
            winport::DestructElements(m_pData + newSize, m_nSize - newSize);
        // Set only now, because Reallocate and the two helpers above need the old size to know
        // which slots are live.
        m_nSize = newSize;
    }
    // After RemoveAt has taken the last element the size is 0 with a block still held;
    // Reallocate(0) then frees it and leaves a null pointer.
    void FreeExtra() {
        if (m_nSize != m_nMaxSize)
            Reallocate(m_nSize);
    }
    void RemoveAll() {
        winport::DestructElements(m_pData, m_nSize);
        free(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    }

    const TYPE& GetAt(INT_PTR i) const { return m_pData[i]; }
    TYPE& GetAt(INT_PTR i) { return m_pData[i]; }
    void SetAt(INT_PTR i, ARG_TYPE element) { m_pData[i] = element; }
    TYPE& ElementAt(INT_PTR i) { return m_pData[i]; }
    const TYPE& ElementAt(INT_PTR i) const { return m_pData[i]; }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }
    const TYPE& operator[](INT_PTR i) const { return m_pData[i]; }
    TYPE& operator[](INT_PTR i) { return m_pData[i]; }

    // A negative index is ignored. An index past the end grows the array, with zero-filled
    // elements between: index 5 on a size of 2 gives size 6, with 2 to 4 zeroed.
    void SetAtGrow(INT_PTR i, ARG_TYPE element) {
        if (i < 0)
            return;
        if (i >= m_nSize) {
            TYPE copy(element); // the argument may live in this array
            SetSize(i + 1);
            m_pData[i] = std::move(copy);
            return;
        }
        m_pData[i] = element;
    }
    INT_PTR Add(ARG_TYPE element) {
        const INT_PTR i = m_nSize;
        SetAtGrow(i, element);
        return i;
    }
    INT_PTR Append(const CArray& src) {
        const INT_PTR old = m_nSize;
        // Appending an array to itself needs a copy: src.m_nSize would change with SetSize, so
        // with 3 elements the loop would run to 6 and write past the end.
        if (this == &src) {
            CArray copy(src);
            return Append(copy);
        }
        SetSize(m_nSize + src.m_nSize);
        for (INT_PTR i = 0; i < src.m_nSize; ++i)
            m_pData[old + i] = src.m_pData[i];
        return old;
    }
    // Elements that exist on both sides are assigned over, not rebuilt; SetSize ends or creates
    // only the difference.
    void Copy(const CArray& src) {
        if (this == &src)
            return;
        SetSize(src.m_nSize);
        for (INT_PTR i = 0; i < src.m_nSize; ++i)
            m_pData[i] = src.m_pData[i];
    }

    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
        if (index < 0 || count <= 0)
            return;
        // Taken before anything moves, since the argument may refer to an element of this array.
        TYPE copy(element);
        const INT_PTR old = m_nSize;
        // Inserting past the end leaves zero-filled elements between the old end and index.
        if (index >= old) {
            SetSize(index + count);
        } else {
            SetSize(old + count);
            // The new tail slots hold zeroed elements: end them, shift the tail up, then refill the gap.
            winport::DestructElements(m_pData + old, count);
            // With 3 elements, index 1 and count 2, the size is now 5 and slots 3 and 4 are raw
            // again; slots 1 and 2 move there.
            winport::RelocateElements(m_pData + index + count, m_pData + index, old - index);
            // The move left the gap as raw memory, and the assignments below need live objects to
            // assign to.
            winport::ConstructElements(m_pData + index, count);
        }
        for (INT_PTR i = 0; i < count; ++i)
            m_pData[index + i] = copy;
    }
    void InsertAt(INT_PTR start, const CArray* src) {
        if (!src || src->m_nSize == 0)
            return;
        // The source would grow and shift while it is being read, so it is copied first.
        if (src == this) {
            CArray copy(*src);
            InsertAt(start, &copy);
            return;
        }
        // Opens the whole gap in one shift by inserting the first element m_nSize times; the loop
        // then assigns the real values.
        InsertAt(start, src->m_pData[0], src->m_nSize);
        for (INT_PTR i = 0; i < src->m_nSize; ++i)
            m_pData[start + i] = src->m_pData[i];
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count <= 0 || index >= m_nSize)
            return;
        // Cuts the range at the end: count 10 at index 3 of 5 becomes 2.
        count = std::min(count, m_nSize - index);
        winport::DestructElements(m_pData + index, count);
        // Closes the gap over the slots just ended. The capacity is unchanged.
        winport::RelocateElements(m_pData + index, m_pData + index + count, m_nSize - index - count);
        m_nSize -= count;
    }


    // The count, then the elements: plain records as raw bytes, CStrings in their archive form.
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nSize));
        } else {
            const DWORD_PTR count = ar.ReadCount();
            // Checked before SetSize allocates. A CString takes at least its one-byte length
            // prefix, other types their full size, so 1000 DWORDs need 4000 bytes left.
            ar.CheckBytesLeft(ULONGLONG(count) * (std::is_same_v<TYPE, CString> ? 1 : sizeof(TYPE)));
            SetSize(INT_PTR(count));
        }
        SerializeElements<TYPE>(ar, m_pData, m_nSize);
    }

protected:
    // newMax must be at least m_nSize, as all live elements are moved across. If the allocation
    // fails, the exception leaves before the old block is touched.
    void Reallocate(INT_PTR newMax) {
        TYPE* block = nullptr;
        if (newMax > 0) {
            block = static_cast<TYPE*>(malloc(size_t(newMax) * sizeof(TYPE)));
            if (!block)
                throw std::bad_alloc();
        }
        winport::RelocateElements(block, m_pData, m_nSize);
        // Only memory is released here; RelocateElements has already ended the old objects.
        free(m_pData);
        m_pData = block;
        m_nMaxSize = newMax;
    }

    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;
};

class WINPORT_API CByteArray : public CArray<BYTE, BYTE> {};
class WINPORT_API CWordArray : public CArray<WORD, WORD> {};
class WINPORT_API CDWordArray : public CArray<DWORD, DWORD> {};
class WINPORT_API CUIntArray : public CArray<UINT, UINT> {};
class WINPORT_API CPtrArray : public CArray<void*, void*> {};
// Holds bare pointers: removing an element does not delete the object. Serializing a non-empty
// array of pointers throws, because SerializeElements has no form for them.
class WINPORT_API CObArray : public CArray<CObject*, CObject*> {};
class WINPORT_API CStringArray : public CArray<CString, const CString&> {
public:
    INT_PTR Add(const CString& s) { return CArray::Add(s); }
    INT_PTR Add(const char* s) { return CArray::Add(CString(s)); }
};

// Each element has its own node, which never moves, so a POSITION stays valid until that very
// element is removed, whatever happens to the others.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };

public:
    CList() = default;
    // The argument is accepted but has no effect; nodes are allocated one at a time.
    explicit CList(INT_PTR) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // This and the other head and tail accessors, RemoveHead and RemoveTail included, need a
    // non-empty list.
    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }

    TYPE RemoveHead() {
        Node* n = m_pHead;
        // The value is moved out first, as Unlink deletes the node.
        TYPE v = std::move(n->data);
        Unlink(n);
        return v;
    }
    TYPE RemoveTail() {
        Node* n = m_pTail;
        TYPE v = std::move(n->data);
        Unlink(n);
        return v;
    }
    POSITION AddHead(ARG_TYPE v) { return InsertBefore(Pos(m_pHead), v); }
    POSITION AddTail(ARG_TYPE v) { return InsertAfter(Pos(m_pTail), v); }
    // Walks the other list backwards so that its order survives: 1, 2 put before 3 adds 2, then 1,
    // giving 1, 2, 3.
    void AddHead(const CList* other) {
        for (Node* n = other->m_pTail; n; n = n->prev)
            AddHead(n->data);
    }
    void AddTail(const CList* other) {
        for (Node* n = other->m_pHead; n; n = n->next)
            AddTail(n->data);
    }
    void RemoveAll() {
        while (m_pHead)
            Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    // Returns the element at pos and steps pos on, to null after the last. pos must not be null on
    // entry. A caller who saved the old position may remove that element and carry on.
    TYPE& GetNext(POSITION& pos) {
        Node* n = N(pos);
        pos = Pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const {
        Node* n = N(pos);
        pos = Pos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos) {
        Node* n = N(pos);
        pos = Pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const {
        Node* n = N(pos);
        pos = Pos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return N(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return N(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE v) { N(pos)->data = v; }
    void RemoveAt(POSITION pos) { Unlink(N(pos)); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, ARG_TYPE v) {
        Node* at = pos ? N(pos) : m_pHead;
        // The node gets its own links here and Link then adjusts the neighbours. In an empty list
        // both links are null, so it becomes head and tail at once.
        Node* n = new Node{at, at ? at->prev : nullptr, TYPE(v)};
        Link(n);
        return Pos(n);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE v) {
        Node* at = pos ? N(pos) : m_pTail;
        Node* n = new Node{at ? at->next : nullptr, at, TYPE(v)};
        Link(n);
        return Pos(n);
    }

    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nCount));
            for (Node* n = m_pHead; n; n = n->next)
                SerializeElements<TYPE>(ar, &n->data, 1);
            return;
        }
        // Loading appends to whatever the list already holds, whereas CArray replaces its
        // contents.
        for (DWORD_PTR count = ar.ReadCount(); count > 0; --count) {
            TYPE v{};
            SerializeElements<TYPE>(ar, &v, 1);
            AddTail(v);
        }
    }

    // Compares with == from the head, or from the node after startAfter, so passing the last hit
    // back finds the next duplicate.
    POSITION Find(ARG_TYPE v, POSITION startAfter = nullptr) const {
        for (Node* n = startAfter ? N(startAfter)->next : m_pHead; n; n = n->next)
            if (n->data == v)
                return Pos(n);
        return nullptr;
    }
    // Walks from the head, so the cost grows with the index; out of range gives null.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        Node* n = m_pHead;
        while (index-- > 0)
            n = n->next;
        return Pos(n);
    }

private:
    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }
    // Hooks a node whose own links are set into its neighbours.
    void Link(Node* n) {
        if (n->prev)
            n->prev->next = n;
        else
            m_pHead = n;
        if (n->next)
            n->next->prev = n;
        else
            m_pTail = n;
        ++m_nCount;
    }
    // Each line redirects the pointer that led to the node: the neighbour's link, or the list's
    // own end when there is no neighbour. The node is deleted, so its position is dead afterwards.
    void Unlink(Node* n) {
        (n->prev ? n->prev->next : m_pHead) = n->next;
        (n->next ? n->next->prev : m_pTail) = n->prev;
        --m_nCount;
        delete n;
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};

class WINPORT_API CStringList : public CList<CString, const CString&> {
public:
    POSITION AddHead(const CString& s) { return CList::AddHead(s); }
    POSITION AddTail(const CString& s) { return CList::AddTail(s); }
    POSITION AddHead(const char* s) { return CList::AddHead(CString(s)); }
    POSITION AddTail(const char* s) { return CList::AddTail(CString(s)); }
};
class WINPORT_API CPtrList : public CList<void*, void*> {};
class WINPORT_API CObList : public CList<CObject*, CObject*> {};

// Drops the low four bits, which are often zero in aligned addresses. Keys 0x20 and 0x2F both give
// 2; the key comparison in the map tells them apart.
template <class KEY> inline UINT HashKey(KEY key) {
    return (UINT)(((DWORD_PTR)key) >> 4);
}
// Multiplies by 33 and adds each byte, wrapping at 32 bits: "AB" gives 65 * 33 + 66 = 2211. The
// BYTE cast keeps double-byte text from adding negative values. Null hashes like an empty text.
template <> inline UINT HashKey<const char*>(const char* key) {
    UINT h = 0;
    for (; key && *key; ++key)
        h = (h << 5) + h + (BYTE)*key;
    return h;
}
template <> inline UINT HashKey<const CString&>(const CString& key) { return HashKey<const char*>(key); }
template <> inline UINT HashKey<CString>(CString key) { return HashKey<const char*>(key); }
template <> inline UINT HashKey<double>(double key) {
    DWORD_PTR bits;
    // Takes the bit pattern, since a cast to an integer would drop the fraction and make 0.25 and
    // 0.5 alike.
    memcpy(&bits, &key, sizeof bits);
    return (UINT)(bits >> 4);
}

// KEY is what an entry stores, ARG_KEY what callers pass and what is hashed and compared. The
// table is never resized while it has entries and entries never move, so a reference to a value
// lasts until its entry is removed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
    struct Assoc {
        Assoc* next;
        // Kept so that a search can skip unequal keys cheaply and GetNextAssoc can find the
        // entry's bucket again.
        UINT hash;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(INT_PTR = 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // On a miss value is left as it was, and nothing is added.
    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        Assoc* a = Find(key);
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    // A missing key is added with a default value, even if the caller only reads; use Lookup to
    // test for a key.
    VALUE& operator[](ARG_KEY key) {
        if (Assoc* a = Find(key))
            return a->value;
        if (!m_pTable)
            InitHashTable(m_nTableSize);
        const UINT h = HashKey<ARG_KEY>(key);
        Assoc* a = new Assoc{nullptr, h, KEY(key), VALUE()};
        // A reference to the bucket's slot, so that assigning head below changes the table itself.
        Assoc*& head = m_pTable[h % m_nTableSize];
        a->next = head;
        head = a;
        ++m_nCount;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key) {
        if (!m_pTable)
            return FALSE;
        const UINT h = HashKey<ARG_KEY>(key);
        // link addresses the pointer that leads to the entry, either the bucket's slot or the
        // previous entry's next, so the first entry needs no separate case.
        for (Assoc** link = &m_pTable[h % m_nTableSize]; *link; link = &(*link)->next) {
            if ((*link)->hash == h && (*link)->key == key) {
                Assoc* a = *link;
                *link = a->next;
                delete a;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    // The bucket count is kept, and the next insertion allocates a table of that size.
    void RemoveAll() {
        if (m_pTable) {
            for (UINT i = 0; i < m_nTableSize; ++i) {
                for (Assoc* a = m_pTable[i]; a;) {
                    Assoc* next = a->next;
                    delete a;
                    a = next;
                }
            }
            delete[] m_pTable;
            m_pTable = nullptr;
        }
        m_nCount = 0;
    }
    // Sets the number of buckets; only before the first entry.
    void InitHashTable(UINT size, BOOL = TRUE) {
        if (m_nCount != 0 || size == 0)
            return;
        // A table can still exist with no entries, once RemoveKey has taken the last one.
        delete[] m_pTable;
        m_nTableSize = size;
        // The parentheses zero the slots; a null slot marks an empty bucket.
        m_pTable = new Assoc*[size]();
    }
    UINT GetHashTableSize() const { return m_nTableSize; }

    POSITION GetStartPosition() const { return m_nCount ? BEFORE_START_POSITION : nullptr; }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        Assoc* a = nullptr;
        // Picks the first entry of the first bucket in use. The map must not be empty, which
        // GetStartPosition ensures by returning null for an empty one.
        if (pos == BEFORE_START_POSITION) {
            for (UINT i = 0; i < m_nTableSize && !a; ++i)
                a = m_pTable[i];
        } else {
            a = reinterpret_cast<Assoc*>(pos);
        }
        key = a->key;
        value = a->value;
        Assoc* next = a->next;
        // At the end of a chain, looks for the next bucket in use: from bucket 4 of 17 it tries 5
        // to 16, and pos becomes null if all are empty. As pos already names the following entry,
        // the one just returned may be removed during the walk.
        for (UINT b = a->hash % m_nTableSize + 1; !next && b < m_nTableSize; ++b)
            next = m_pTable[b];
        pos = reinterpret_cast<POSITION>(next);
    }

private:
    Assoc* Find(ARG_KEY key) const {
        if (!m_pTable)
            return nullptr;
        const UINT h = HashKey<ARG_KEY>(key);
        for (Assoc* a = m_pTable[h % m_nTableSize]; a; a = a->next)
            if (a->hash == h && a->key == key)
                return a;
        return nullptr;
    }

    // Null until the first insertion or InitHashTable, so lookups and removals test it first.
    Assoc** m_pTable = nullptr;
    UINT m_nTableSize = 17;
    INT_PTR m_nCount = 0;
};

// In the maps to pointers, removing an entry does not delete what its value points to.
class WINPORT_API CMapStringToPtr : public CMap<CString, const char*, void*, void*> {};
class WINPORT_API CMapStringToOb : public CMap<CString, const char*, CObject*, CObject*> {};
class WINPORT_API CMapStringToString : public CMap<CString, const char*, CString, const char*> {};
class WINPORT_API CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class WINPORT_API CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {};
class WINPORT_API CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
class WINPORT_API CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {};
