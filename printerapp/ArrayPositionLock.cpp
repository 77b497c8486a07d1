// SPDX-License-Identifier: Apache-2.0
// ArrayPositionLock: libcups's array reads that move an array's position
// (cupsArrayFirst, cupsArrayNext, cupsArrayIndex), each made atomic.
//
// Each of them sets the array's one shared "current" position and then
// reads the element there back. The framework reads its list of printers
// from several threads at once, each holding only a read lock: a request's
// printer lookup, the state being saved after a change, the web pages. One
// thread's read could then return the element another thread had just moved
// the position to: a lookup missed a printer that exists (a request to a
// printer added a moment before answered "not found" while the state was
// being saved), a save could write one printer twice and leave another out
// of the state file, and a read just as another thread stepped past the
// end returned no printer where the framework expects one.
//
// The program exports these definitions, so the framework's calls come
// here; each runs libcups's own under one lock, which is held for nothing
// else. (A walk that steps with cupsArrayNext can still be moved between
// its steps by another thread; the framework's printer lookups and its
// saving walk by index, which this makes exact.)
#include <mutex>

#include <cups/array.h>

#include "printerapp/NextDefinition.h"

namespace {

// The one lock of every position move.
std::mutex& PositionLock()
{
    static std::mutex lock;
    return lock;
}

using FirstOrNext = void*(cups_array_t*);
using AtIndex = void*(cups_array_t*, int);

}  // namespace

extern "C" {

// The first element; the position moves there.
void* cupsArrayFirst(cups_array_t* array)
{
    static FirstOrNext* const real = NextDefinition<FirstOrNext>("cupsArrayFirst", "libcups");
    const std::lock_guard<std::mutex> hold(PositionLock());
    return real(array);
}

// The element after the position; the position moves there.
void* cupsArrayNext(cups_array_t* array)
{
    static FirstOrNext* const real = NextDefinition<FirstOrNext>("cupsArrayNext", "libcups");
    const std::lock_guard<std::mutex> hold(PositionLock());
    return real(array);
}

// The element at `index`; the position moves there.
void* cupsArrayIndex(cups_array_t* array, int index)
{
    static AtIndex* const real = NextDefinition<AtIndex>("cupsArrayIndex", "libcups");
    const std::lock_guard<std::mutex> hold(PositionLock());
    return real(array, index);
}

}  // extern "C"
