// CObject and run-time class records.
//
// Every class declared with DECLARE_DYNAMIC (or _DYNCREATE, _SERIAL) has a static record `class<Name>` with
// its name, size, schema, a creation function when it can be made by name, and its base class's record.
// IMPLEMENT_* defines the record and registers it in one process-wide list when its library is loaded
// (and takes it out again when the library is unloaded), so CRuntimeClass::FromName and CreateObject find
// a class of any loaded library by name.
#pragma once

#include "winport/wintypes.h"

class CObject;
class CArchive;

struct WINPORT_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;                // bytes
    UINT m_wSchema;                   // 0xFFFF when the class cannot be archived
    CObject* (*m_pfnCreateObject)();  // nullptr when the class cannot be made by name
    CRuntimeClass* m_pBaseClass;      // nullptr for CObject

    CObject* CreateObject() const; // nullptr when the class cannot be made by name
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered class of that name (case as written), or nullptr.
    static CRuntimeClass* FromName(LPCSTR className);
    static CObject* CreateObject(LPCSTR className);
};

class WINPORT_API CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}

    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

namespace winport {
// Adds a class record to the process-wide list for the life of the object (one per IMPLEMENT_* line).
class WINPORT_API ClassRegistration {
public:
    explicit ClassRegistration(CRuntimeClass* cls);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    CRuntimeClass* m_class;
};
} // namespace winport

// Class records are registered before the other static objects of their library (a DllMain may create
// objects by class name).
#define WINPORT_CLASS_INIT_PRIORITY 200

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define WINPORT_IMPLEMENT_CLASS(class_name, base_class_name, schema, create)                                 \
    CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name), schema, create, \
                                                   RUNTIME_CLASS(base_class_name)};                          \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }                 \
    static winport::ClassRegistration winport_class_registration_##class_name                                 \
        __attribute__((init_priority(WINPORT_CLASS_INIT_PRIORITY))){RUNTIME_CLASS(class_name)};

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    WINPORT_IMPLEMENT_CLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() { return new class_name; }                                           \
    WINPORT_IMPLEMENT_CLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                                \
    CObject* class_name::CreateObject() { return new class_name; }                                           \
    WINPORT_IMPLEMENT_CLASS(class_name, base_class_name, schema, class_name::CreateObject)

#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
namespace winport {
// The object as the class when it is of that class, else null. The object's expression is evaluated once:
// one that makes it (a document opened by its template, a window created) makes one.
template <class T, class U> T* DynamicDowncast(U* object, CRuntimeClass* cls) {
    return object && object->IsKindOf(cls) ? static_cast<T*>(object) : nullptr;
}
} // namespace winport
#define DYNAMIC_DOWNCAST(class_name, object)                                                                 \
    (::winport::DynamicDowncast<class_name>((object), RUNTIME_CLASS(class_name)))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
