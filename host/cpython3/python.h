// python.h
// Python.h under the stable ABI: every file of the binding includes it through here, so the
// binding uses only what CPython 3.8 and later promise to keep (no object layouts).
#pragma once

#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x03080000
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>
