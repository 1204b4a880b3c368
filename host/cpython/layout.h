// layout.h
// The object layouts of CPython 2.7 that the argument and list fast paths read directly,
// and the check that the loaded library has them. Everything else treats objects as opaque
// (api.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/cpython/api.h"

namespace plexo::cpython {

// !!! The layouts of CPython 2.7 on x86-64, as every distribution builds it (no
// Py_TRACE_REFS, which would put two list pointers in front of every object):
//   every object     ob_refcnt  +0 (Py_ssize_t), ob_type +8 (PyTypeObject*)
//   int              ob_ival   +16 (long)
//   long             ob_size   +16 (Py_ssize_t: digits in use, negative for a negative value),
//                    ob_digit  +24 (uint32_t[|ob_size|], 30 bits each, least significant first)
//   float            ob_fval   +16 (double)
//   tuple            ob_size   +16 (Py_ssize_t), ob_item +24 (PyObject*[ob_size])
//   list             ob_size   +16 (Py_ssize_t), ob_item +24 (PyObject**), allocated +32
// The argument and list fast paths read these fields directly; layout_matches() checks them
// against objects the loaded library makes before any fast path is switched on. !!!
namespace layout {
struct object { Py_ssize_t ob_refcnt; PyTypeObject* ob_type; };
struct int_object { object head; long ob_ival; };
struct long_object { object head; Py_ssize_t ob_size; uint32_t ob_digit[1]; };
struct float_object { object head; double ob_fval; };
struct tuple_object { object head; Py_ssize_t ob_size; PyObject* ob_item[1]; };
struct list_object { object head; Py_ssize_t ob_size; PyObject** ob_item; Py_ssize_t allocated; };
static_assert(sizeof(long) == 8 && sizeof(Py_ssize_t) == 8 && sizeof(void*) == 8);
static_assert(offsetof(object, ob_type) == 8);
static_assert(offsetof(int_object, ob_ival) == 16 && offsetof(float_object, ob_fval) == 16);
static_assert(offsetof(long_object, ob_size) == 16 && offsetof(long_object, ob_digit) == 24);
static_assert(offsetof(tuple_object, ob_size) == 16 && offsetof(tuple_object, ob_item) == 24);
static_assert(offsetof(list_object, ob_size) == 16 && offsetof(list_object, ob_item) == 24);

inline const object& head(const PyObject* o) { return *reinterpret_cast<const object*>(o); }
inline PyTypeObject* type_of(const PyObject* o) { return head(o).ob_type; }
inline long int_value(const PyObject* o) { return reinterpret_cast<const int_object*>(o)->ob_ival; }
// The value of a long of at most two digits (below 2**60 in magnitude); false for longer ones.
inline bool small_long_value(const PyObject* o, long& v) {
    const long_object& l = *reinterpret_cast<const long_object*>(o);
    const Py_ssize_t n = l.ob_size;
    if (n < -2 || n > 2) return false;
    uint64_t m = 0;
    if (n != 0) m = l.ob_digit[0];
    if (n == 2 || n == -2) m |= static_cast<uint64_t>(l.ob_digit[1]) << 30;
    v = n < 0 ? -static_cast<long>(m) : static_cast<long>(m);
    return true;
}
inline double float_value(const PyObject* o) { return reinterpret_cast<const float_object*>(o)->ob_fval; }
inline const tuple_object& tuple(const PyObject* o) { return *reinterpret_cast<const tuple_object*>(o); }
inline const list_object& list(const PyObject* o) { return *reinterpret_cast<const list_object*>(o); }
}  // namespace layout

// True when objects made by the loaded library have the layouts above. Call only once the
// interpreter has been started; the answer is computed once per process.
bool layout_matches();

}  // namespace plexo::cpython
