#pragma once
// Objects of other modules' classes, created by class identifier through the platform without
// resolving the class in the registry again on every creation: each thread's apartment keeps the
// class factories it has obtained (CoGetClassObject) and creates through them.
//
// A kept factory never outlives its apartment: the keeper is the thread's initialize spy and lets
// its factories go as the thread's last CoUninitialize begins, while the apartment and the
// factories' modules are still there. It also lets them go as soon as the module has no object
// and no lock left (and when asked whether it may unload then), so that a module nobody uses keeps
// nothing of other modules alive and may unload. A thread without an apartment of its own (not
// initialised, or using the process's multithreaded apartment implicitly) keeps nothing: it
// creates through CoCreateInstance.

#include "runtime/com_ptr.h"

namespace orvane {

// A new in-process object of the class, asked for the interface; a failure raises the
// platform's error, as CoCreateInstance reports it.
void create_instance(REFCLSID clsid, REFIID iid, void** object);

template <typename T>
com_ptr<T> create_instance(REFCLSID clsid) {
    com_ptr<T> object;
    create_instance(clsid, __uuidof(T), object.put_void());
    return object;
}

// Lets the calling thread's factories go (the module calls this when it has nothing left alive).
void release_apartment_factories() noexcept;

}  // namespace orvane
