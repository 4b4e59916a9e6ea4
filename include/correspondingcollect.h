// A one-to-many relation between 32-bit keys and related 32-bit keys.
//
// Every key present owns a singly linked list of related keys. The lists share two parallel arrays of
// nodes (value, link to the next node; link 0 ends a list, node 0 is reserved); removed nodes are kept
// on a free list and reused last-in first-out. The keys are kept in ascending signed order from index 1
// (index 0 is reserved) beside the head node of each key's list; removed keys are remembered and handed
// out again by GetFreeKeyID, the last removed first.
#pragma once

#include "geomshape_api.h"
#include "winport.h"

class GEOMSHAPE_API CCorrespondingCollect {
public:
    CCorrespondingCollect();
    ~CCorrespondingCollect();
    CCorrespondingCollect(const CCorrespondingCollect&) = delete;
    CCorrespondingCollect& operator=(const CCorrespondingCollect&) = delete;

    // Both empty the table; the arrays then grow in steps of nGrow entries.
    void Initialize(int nGrow);
    void Reset(int nGrow);

    // 1 with the key's position, or 0 with the position where it would be inserted.
    int GetKeyIDPos(int key, int& pos);
    // The node of the pair, an existing one or a new one.
    int AddAnKey(int key, int related);
    // Appends every value to the key's list (no search for existing pairs); the last new node. An empty
    // list enters nothing and returns 0.
    int AddKeys(int key, CDWordArray& related);
    // Removes one pair: the new head, 0 when the key's list became empty (the key is then removed), the
    // successor of the removed node otherwise; -1 for an unknown key, -2 for an unrelated value.
    int RemoveAnKey(int key, int related);
    // Removes a key with its whole list: 1, or -1 for an unknown key.
    int RemoveAnKey(int key);
    // The first node of the key's list, 0 for an unknown key.
    int GetFirstKeyPos(int key);
    // The related key stored at a node (node not checked).
    int GetNextKey(int node);
    // The next node, 0 at the end of a list or for a node outside 1 .. node count - 1.
    int GetNextKeyPos(int node);
    // Append the key's related keys, or their nodes, in list order; the size of out.
    int GetRelativeKeys(int key, CDWordArray& out);
    int GetRelativeKeyPoss(int key, CDWordArray& out);
    int GetRelativeKeyNumbers(int key);
    // A key id for a new key: the last removed key, else 1 for an empty table, else the largest key + 1.
    int GetFreeKeyID();
    // The largest key present (compared unsigned), 0 when there is none.
    int GetMaxKeyID();

private:
    CDWordArray* m_pNodeValues; // related key at each node
    CDWordArray* m_pNodeLinks;  // next node of the same list, 0 at the end
    CDWordArray* m_pFreeNodes;  // removed nodes, reused last first
    CDWordArray* m_pKeys;       // keys present, ascending (signed) from index 1
    CDWordArray* m_pHeads;      // first node of each key's list, parallel to the keys
    CDWordArray* m_pFreeKeys;   // removed keys, handed out last first

    int NewNode(int value);
    void FreeNode(int node);
    BOOL IsListNode(int node) const;
    void RemoveKeyAt(int pos);
};
