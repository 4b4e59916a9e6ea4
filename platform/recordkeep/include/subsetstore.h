// The entry store that the graph, picture and table sets share: entries by index, each index kept for the
// life of the set, so element ids stay bound to their entries. Only an entry nothing names any more (made
// by an edit that was taken back) is let go, DropItem.
#pragma once

#include "winport/keptpages.h"

#include <memory>
#include <utility>
#include <vector>

template <class Item> class CSubSetStore {
public:
    CSubSetStore() = default;
    ~CSubSetStore() { RemoveAll(); }
    CSubSetStore(const CSubSetStore&) = delete;
    CSubSetStore& operator=(const CSubSetStore&) = delete;

    int GetSize() const { return (int)m_items.size(); }
    // The entry of an index; null for an index outside the set.
    Item* GetItem(int index) {
        return index >= 0 && index < GetSize() ? m_items[index].get() : nullptr;
    }
    const Item* GetItem(int index) const {
        return index >= 0 && index < GetSize() ? m_items[index].get() : nullptr;
    }
    // Empties the set. The entries' memory blocks go back together, in a few system calls, when the last
    // one is gone.
    void RemoveAll() {
        winport::PageReleaseBatch together;
        m_items.clear();
    }
    // Exchanges the contents of two entries (the undo journal's exchange); nothing for an index outside.
    void SwapItems(int a, int b) {
        if (a >= 0 && b >= 0 && a < GetSize() && b < GetSize())
            std::swap(m_items[a], m_items[b]);
    }

    // Lets an entry that nothing names any more go with its memory: the last one leaves the set, any other
    // is emptied where it stands (the indexes after it keep their entries). Nothing for an index outside.
    void DropItem(int index) {
        if (index < 0 || index >= GetSize())
            return;
        if (index == GetSize() - 1)
            m_items.pop_back();
        else
            m_items[(size_t)index] = std::make_unique<Item>();
    }

protected:
    // Appends the entry and returns its index.
    int Append(std::unique_ptr<Item> item) {
        m_items.push_back(std::move(item));
        return GetSize() - 1;
    }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};
