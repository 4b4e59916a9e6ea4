// The entry store that the graph, picture and table sets share: entries by index, each index kept for the
// life of the set (entries are never taken out one by one, so element ids stay bound to their entries).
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

protected:
    // Appends the entry and returns its index.
    int Append(std::unique_ptr<Item> item) {
        m_items.push_back(std::move(item));
        return GetSize() - 1;
    }

private:
    std::vector<std::unique_ptr<Item>> m_items;
};
