// Compiled in every Windows build, never linked: what the headers make of our pyconfig.h has
// to agree with the official 64-bit python311.dll (as its sys.hash_info, sys.int_info and
// documented C types show), because a disagreement compiles silently into wrong code.
#include <Python.h>

#include <climits>
#include <cstdint>

#ifndef MS_WINDOWS
#  error "MS_WINDOWS is what selects the Windows-only parts of the API"
#endif

// sys.hash_info: width 64, modulus 2**61 - 1.
static_assert(sizeof(Py_hash_t) == 8, "hash width");
static_assert(_PyHASH_BITS == 61, "hash modulus");
// sys.int_info: bits_per_digit 30, sizeof_digit 4.
static_assert(PyLong_SHIFT == 30, "long digit bits");
static_assert(sizeof(digit) == 4, "long digit size");
// Py_UNICODE and wchar_t are UTF-16 code units on Windows.
static_assert(sizeof(Py_UNICODE) == 2, "Py_UNICODE");
static_assert(Py_UNICODE_SIZE == 2, "Py_UNICODE_SIZE");
// LLP64: C long stays 32-bit while pointers and Py_ssize_t are 64-bit.
static_assert(LONG_BIT == 32, "LONG_BIT");
static_assert(sizeof(Py_ssize_t) == 8 && PY_SSIZE_T_MAX == INT64_MAX, "Py_ssize_t");
static_assert(sizeof(PyObject) == 16 && sizeof(PyVarObject) == 24, "object header");
// "n"-like parse codes for pointer-sized integers must read a long long, not a long.
static_assert(_Py_PARSE_INTPTR[0] == 'L' && _Py_PARSE_INTPTR[1] == '\0', "intptr parse code");
static_assert(_Py_PARSE_UINTPTR[0] == 'K' && _Py_PARSE_UINTPTR[1] == '\0', "uintptr parse code");
static_assert(PY_LITTLE_ENDIAN == 1, "byte order");
// The official DLL's pid_t is an int: its pid conversions take and give an int.
static_assert(SIZEOF_PID_T == sizeof(int) && _Py_PARSE_PID[0] == 'i' && _Py_PARSE_PID[1] == '\0',
              "pid conversions");
// Timeouts of the Windows thread layer are bounded by WaitForSingleObject's milliseconds.
static_assert(PY_TIMEOUT_MAX == 0xFFFFFFFELL * 1000, "thread timeout");
static_assert(sizeof(Py_tss_t) == 8, "Py_tss_t holds a DWORD key");
