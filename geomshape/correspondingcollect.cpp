// Key relation table: see correspondingcollect.h for the layout.
//
// Lookup is a binary search over the keys 1 .. last, which are kept sorted on insertion. List walks stop
// at a link 0 and also at any node index outside 1 .. node count - 1, so a damaged link ends a walk
// instead of leaving the arrays.
#include "correspondingcollect.h"

namespace {

// Maps integer keys to ordered lists of related integers. Keys and list heads lie in two parallel
// arrays, and list nodes in two more, chained by index instead of by pointer. Slot 0 of these four
// arrays is a reserved entry, which lets 0 mean "no node" in heads, links and results. Adding and
// removing first ask GetKeyIDPos for the key's slot, then follow the chain from its head. Indices
// of removed nodes and removed key ids are kept on two stacks, from which NewNode and GetFreeKeyID
// take the latest first.
constexpr int kDefaultGrow = 128;

} // namespace

CCorrespondingCollect::CCorrespondingCollect()
    : m_pNodeValues(new CDWordArray), m_pNodeLinks(new CDWordArray), m_pFreeNodes(new CDWordArray),
      m_pKeys(new CDWordArray), m_pHeads(new CDWordArray), m_pFreeKeys(new CDWordArray) {
    Initialize(kDefaultGrow);
}

CCorrespondingCollect::~CCorrespondingCollect() {
    delete m_pNodeValues;
    delete m_pNodeLinks;
    delete m_pFreeNodes;
    delete m_pKeys;
    delete m_pHeads;
    delete m_pFreeKeys;
}

void CCorrespondingCollect::Initialize(int nGrow) {
    // The two free stacks are emptied as well, since their old indices would name nodes that no
    // longer exist.
    for (CDWordArray* a : {m_pNodeValues, m_pNodeLinks, m_pFreeNodes, m_pKeys, m_pHeads, m_pFreeKeys})
        a->SetSize(0, nGrow);
    // The reserved entries: node 0 and key 0 with head 0.
    m_pNodeValues->Add(0);
    m_pNodeLinks->Add(0);
    m_pKeys->Add(0);
    m_pHeads->Add(0);
}

void CCorrespondingCollect::Reset(int nGrow) {
    Initialize(nGrow);
}

// Returns 1 with the key's slot in pos, or 0 with the slot where the key must be inserted to keep
// the order. With keys 10, 20, 30 in slots 1 to 3, looking for 25 ends with low 2 and high 3, so
// pos is 3 and an insertion moves 30 to slot 4.
int CCorrespondingCollect::GetKeyIDPos(int key, int& pos) {
    const int last = (int)m_pKeys->GetSize() - 1;
    auto k = [this](int i) { return (int)m_pKeys->GetAt(i); };
    // The empty table is tested first because k(1) does not exist there.
    if (last <= 0 || key < k(1)) {
        pos = 1;
        return 0;
    }
    if (key > k(last)) {
        pos = last + 1;
        return 0;
    }
    if (key == k(1)) {
        pos = 1;
        return 1;
    }
    if (key == k(last)) {
        pos = last;
        return 1;
    }
    // Here k(low) < key < k(high).
    int low = 1, high = last;
    // While the gap is above 1, mid lies strictly between the ends, so each pass narrows it.
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (k(mid) == key) {
            pos = mid;
            return 1;
        }
        if (k(mid) > key)
            high = mid;
        else
            low = mid;
    }
    pos = high;
    return 0;
}

int CCorrespondingCollect::NewNode(int value) {
    const INT_PTR nFree = m_pFreeNodes->GetSize();
    if (nFree > 0) {
        const int node = (int)m_pFreeNodes->GetAt(nFree - 1);
        m_pFreeNodes->RemoveAt(nFree - 1);
        m_pNodeValues->SetAt(node, (DWORD)value);
        // A reused node still holds the link from its former list, which must be cut here.
        m_pNodeLinks->SetAt(node, 0);
        return node;
    }
    m_pNodeValues->Add((DWORD)value);
    m_pNodeLinks->Add(0);
    return (int)m_pNodeValues->GetSize() - 1;
}

// Only records the index: value and link stay readable until NewNode reuses the node. The caller
// takes the node out of its list.
void CCorrespondingCollect::FreeNode(int node) {
    m_pFreeNodes->Add((DWORD)node);
}

BOOL CCorrespondingCollect::IsListNode(int node) const {
    return node >= 1 && node < m_pNodeValues->GetSize();
}

void CCorrespondingCollect::RemoveKeyAt(int pos) {
    // The id is saved before RemoveAt moves the following key into this slot.
    m_pFreeKeys->Add(m_pKeys->GetAt(pos));
    m_pKeys->RemoveAt(pos);
    m_pHeads->RemoveAt(pos);
}

// Returns the node holding the value. A value already in the list is not added twice; its existing
// node is returned.
int CCorrespondingCollect::AddAnKey(int key, int related) {
    int pos = 0;
    if (GetKeyIDPos(key, pos)) {
        // Stays 0 if the walk meets no node, in which case the new node becomes the head.
        int last = 0;
        for (int node = (int)m_pHeads->GetAt(pos); IsListNode(node); node = (int)m_pNodeLinks->GetAt(node)) {
            if ((int)m_pNodeValues->GetAt(node) == related)
                return node;
            last = node;
        }
        const int node = NewNode(related);
        if (last == 0)
            m_pHeads->SetAt(pos, (DWORD)node);
        else
            m_pNodeLinks->SetAt(last, (DWORD)node);
        return node;
    }
    const int node = NewNode(related);
    m_pKeys->InsertAt(pos, (DWORD)key);
    m_pHeads->InsertAt(pos, (DWORD)node);
    return node;
}

// Appends the values in order without looking for duplicates, unlike AddAnKey, and returns the
// last new node. An empty array returns 0 and enters no key.
int CCorrespondingCollect::AddKeys(int key, CDWordArray& related) {
    if (related.GetSize() == 0)
        return 0;
    int pos = 0;
    int last = 0;
    if (GetKeyIDPos(key, pos)) {
        for (int node = (int)m_pHeads->GetAt(pos); IsListNode(node); node = (int)m_pNodeLinks->GetAt(node))
            last = node;
    } else {
        m_pKeys->InsertAt(pos, (DWORD)key);
        // Head 0 is a placeholder that the first pass of the loop below replaces, as last is still
        // 0.
        m_pHeads->InsertAt(pos, 0u);
    }
    for (INT_PTR i = 0; i < related.GetSize(); i++) {
        const int node = NewNode((int)related.GetAt(i));
        if (last == 0)
            m_pHeads->SetAt(pos, (DWORD)node);
        else
            m_pNodeLinks->SetAt(last, (DWORD)node);
        last = node;
    }
    return last;
}

// Removes the first match and returns the node after it, or 0 if none follows. A missing key gives
// -1, a missing value -2.
int CCorrespondingCollect::RemoveAnKey(int key, int related) {
    int pos = 0;
    if (!GetKeyIDPos(key, pos))
        return -1;
    const int head = (int)m_pHeads->GetAt(pos);
    if (IsListNode(head) && (int)m_pNodeValues->GetAt(head) == related) {
        const int next = (int)m_pNodeLinks->GetAt(head);
        FreeNode(head);
        if (IsListNode(next)) {
            m_pHeads->SetAt(pos, (DWORD)next);
            return next;
        }
        // The list's only node is gone, so the key goes too.
        RemoveKeyAt(pos);
        return 0;
    }
    for (int prev = head; IsListNode(prev);) {
        const int node = (int)m_pNodeLinks->GetAt(prev);
        if (!IsListNode(node))
            break;
        if ((int)m_pNodeValues->GetAt(node) == related) {
            const int next = (int)m_pNodeLinks->GetAt(node);
            m_pNodeLinks->SetAt(prev, (DWORD)next);
            FreeNode(node);
            return next;
        }
        prev = node;
    }
    return -2;
}

int CCorrespondingCollect::RemoveAnKey(int key) {
    int pos = 0;
    if (!GetKeyIDPos(key, pos))
        return -1;
    // Reading the link after FreeNode works because freeing leaves it unchanged.
    for (int node = (int)m_pHeads->GetAt(pos); IsListNode(node); node = (int)m_pNodeLinks->GetAt(node))
        FreeNode(node);
    RemoveKeyAt(pos);
    return 1;
}

int CCorrespondingCollect::GetFirstKeyPos(int key) {
    int pos = 0;
    return GetKeyIDPos(key, pos) ? (int)m_pHeads->GetAt(pos) : 0;
}

// Gives the value at a node, not a node index; GetNextKeyPos moves the walk on.
int CCorrespondingCollect::GetNextKey(int node) {
    return (int)m_pNodeValues->GetAt(node);
}

int CCorrespondingCollect::GetNextKeyPos(int node) {
    return IsListNode(node) ? (int)m_pNodeLinks->GetAt(node) : 0;
}

// Appends to out without clearing it, and the result counts what was there before: 2 old entries
// and 3 found give 5.
int CCorrespondingCollect::GetRelativeKeys(int key, CDWordArray& out) {
    for (int node = GetFirstKeyPos(key); IsListNode(node); node = (int)m_pNodeLinks->GetAt(node))
        out.Add(m_pNodeValues->GetAt(node));
    return (int)out.GetSize();
}

int CCorrespondingCollect::GetRelativeKeyPoss(int key, CDWordArray& out) {
    for (int node = GetFirstKeyPos(key); IsListNode(node); node = (int)m_pNodeLinks->GetAt(node))
        out.Add((DWORD)node);
    return (int)out.GetSize();
}

int CCorrespondingCollect::GetRelativeKeyNumbers(int key) {
    int n = 0;
    for (int node = GetFirstKeyPos(key); IsListNode(node); node = (int)m_pNodeLinks->GetAt(node))
        n++;
    return n;
}

int CCorrespondingCollect::GetFreeKeyID() {
    // A remembered id that has been entered again since it was removed is not free any more.
    for (INT_PTR n = m_pFreeKeys->GetSize(); n > 0; n = m_pFreeKeys->GetSize()) {
        const int key = (int)m_pFreeKeys->GetAt(n - 1);
        // The id leaves the stack whether or not it is returned.
        m_pFreeKeys->RemoveAt(n - 1);
        int pos = 0;
        if (!GetKeyIDPos(key, pos))
            return key;
    }
    if (m_pKeys->GetSize() <= 1)
        return 1;
    return (int)((DWORD)GetMaxKeyID() + 1u);
}

int CCorrespondingCollect::GetMaxKeyID() {
    DWORD maxKey = 0;
    // The slots are sorted as signed numbers but compared here as unsigned, so the last slot need
    // not hold the maximum: -1 counts as 0xFFFFFFFF.
    for (INT_PTR i = 1; i < m_pKeys->GetSize(); i++) {
        if (m_pKeys->GetAt(i) > maxKey)
            maxKey = m_pKeys->GetAt(i);
    }
    return (int)maxKey;
}
