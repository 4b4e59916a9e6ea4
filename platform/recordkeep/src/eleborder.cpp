// Border records of the elements, kept by id beside the elements.
#include "eleset.h"

int CEleSet::GetEleBorderPara(int id, tagELEBORDERPARA& para) {
    if (!Find(id))
        return 0;
    const auto b = m_borders.find(id);
    para = b != m_borders.end() ? b->second : tagELEBORDERPARA{};
    return 1;
}

int CEleSet::SetEleBorderPara(int id, const tagELEBORDERPARA& para) {
    if (!Find(id))
        return 0;
    m_borders[id] = para;
    return 1;
}
