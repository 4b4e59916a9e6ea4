/*
 * Keeps a process-wide list of runtime classes, searched by name to create objects, and answers
 * type queries by walking base-class links. Constructing a ClassRegistration adds its class to the
 * list and destroying it takes that entry out, so a lookup sees the classes registered at that
 * moment. One mutex guards the list; type queries do not take it.
 */
#include "winport/object.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::vector<CRuntimeClass*>& Registry() {
    static auto* classes = new std::vector<CRuntimeClass*>(); // outlives every library's static objects
    return *classes;
}

} // namespace

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};
static winport::ClassRegistration winport_class_registration_CObject
    __attribute__((init_priority(WINPORT_CLASS_INIT_PRIORITY))){RUNTIME_CLASS(CObject)};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// A class counts as derived from itself, and a null base gives FALSE because the walk stops before
// null is compared.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
    if (!className)
        return nullptr;
    std::lock_guard<std::mutex> hold(RegistryLock());
    // The newest registration wins, so a library loaded later can stand in for an older class of that name.
    auto& reg = Registry();
    for (auto it = reg.rbegin(); it != reg.rend(); ++it)
        if (strcmp((*it)->m_lpszClassName, className) == 0)
            return *it;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
    CRuntimeClass* cls = FromName(className);
    // FromName has released the registry lock by now, so the object's constructor may itself look
    // up classes.
    return cls ? cls->CreateObject() : nullptr;
}

winport::ClassRegistration::ClassRegistration(CRuntimeClass* cls) : m_class(cls) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    Registry().push_back(cls);
}

winport::ClassRegistration::~ClassRegistration() {
    std::lock_guard<std::mutex> hold(RegistryLock());
    auto& reg = Registry();
    for (auto it = reg.begin(); it != reg.end(); ++it) {
        // Matching by address, not by name, leaves another class of the same name registered and
        // lets lookups find it again.
        if (*it == m_class) {
            reg.erase(it);
            break;
        }
    }
}
