// The interpreter's API and pybind11's object layer, configured the one way the frame uses them.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Without this, the first py::error_already_set that is destroyed sets up pybind11's internal
// state in `builtins`; the frame uses only the object layer.
#ifndef PYBIND11_SIMPLE_GIL_MANAGEMENT
#define PYBIND11_SIMPLE_GIL_MANAGEMENT
#endif
#include <pybind11/pybind11.h>

namespace py = pybind11;

// A branch the hot path almost never takes.
#if defined(__GNUC__) || defined(__clang__)
#define ZEVIZ_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define ZEVIZ_UNLIKELY(condition) (condition)
#endif

// Small helpers that every method body runs through, kept out of the call chain.
#if defined(__GNUC__) || defined(__clang__)
#define ZEVIZ_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ZEVIZ_ALWAYS_INLINE inline
#endif
