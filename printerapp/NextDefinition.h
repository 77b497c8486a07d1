// SPDX-License-Identifier: Apache-2.0
// NextDefinition: the definition of a function that a shared library
// (the framework, libcups) gives, for this program's own definition of the
// same name to call after doing its part.
#ifndef RIDEVEDUDARUZO_PRINTERAPP_NEXTDEFINITION_H
#define RIDEVEDUDARUZO_PRINTERAPP_NEXTDEFINITION_H

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// The definition of `name` next after this program's in lookup order, that
// of `library` (named in the message when it has none: then the program
// cannot run and stops).
template <typename Function>
Function* NextDefinition(const char* name, const char* library)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "ridevedudaruzo-printer-app: %s has no %s.\n", library, name);
        std::abort();
    }
    return reinterpret_cast<Function*>(found);
}

#endif
