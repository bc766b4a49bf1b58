/* Configuration of the interpreter the Windows modules are linked against: the official
   64-bit CPython 3.11 for Windows, built with MSVC as a shared library (python311.dll).
   It is used with the rest of a CPython 3.11 header set when cross-compiling with mingw-w64.
   The values describe that interpreter, so a value is right when it matches python311.dll,
   not when it matches whatever compiler happens to read this file. */
#ifndef ZEVIZ_WINDOWS_PYCONFIG_H
#define ZEVIZ_WINDOWS_PYCONFIG_H

#if !defined(_WIN64)
#  error "this pyconfig.h describes 64-bit Windows only"
#endif

/* A debug interpreter is python311_d.dll, whose headers count references and check memory
   in ways the release python311.dll, the only one we link, does not. */
#if defined(Py_DEBUG) || defined(_DEBUG) || defined(Py_REF_DEBUG)
#  error "debug builds of the modules are not supported: python311.dll is a release build"
#endif
#if defined(Py_TRACE_REFS)
#  error "Py_TRACE_REFS changes the object header; python311.dll is built without it"
#endif
/* The modules are named .cp311-win_amd64.pyd and link python311.dll, the version-specific
   ABI; the limited API would need python3.dll and an .abi3 name. */
#if defined(Py_LIMITED_API)
#  error "limited-API builds are not supported by this configuration"
#endif
/* The assertions inside the headers' inline functions are meant for a debug interpreter;
   python311.dll and the extensions built for it are compiled with NDEBUG. */
#if !defined(NDEBUG)
#  error "build with NDEBUG, as the release interpreter is"
#endif

#define MS_WIN32
#define MS_WIN64
#define MS_WINDOWS
#define NT_THREADS
#define WITH_THREAD

/* python311.dll is a DLL: with these two, PyAPI_FUNC and PyAPI_DATA become
   __declspec(dllimport), so functions and data are reached through __imp_ pointers
   rather than by the linker's auto-import. */
#define Py_ENABLE_SHARED 1
#define HAVE_DECLSPEC_DLL

/* LLP64 */
#define SIZEOF_SHORT 2
#define SIZEOF_INT 4
#define SIZEOF_LONG 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_VOID_P 8
#define SIZEOF_SIZE_T 8
#define SIZEOF_UINTPTR_T 8
#define SIZEOF_TIME_T 8
#define SIZEOF_WCHAR_T 2
#define SIZEOF__BOOL 1
#define SIZEOF_FLOAT 4
#define SIZEOF_DOUBLE 8
#define SIZEOF_FPOS_T 8
#define SIZEOF_OFF_T 4
#define ALIGNOF_SIZE_T 8
#define ALIGNOF_LONG 4
/* As in the official pyconfig.h: the interpreter's pid_t is an int there (MSVC has none of its
   own), which is what its pid conversions (PyLong_FromPid, _Py_PARSE_PID) were built for.
   mingw-w64's own pid_t is wider, so no module passes one to those conversions. */
#define SIZEOF_PID_T SIZEOF_INT

#define PYLONG_BITS_IN_DIGIT 30
#define DOUBLE_IS_LITTLE_ENDIAN_IEEE754 1
/* WORDS_BIGENDIAN stays undefined: x86-64 is little-endian. */

#define WITH_PYMALLOC 1
#define WITH_DOC_STRINGS 1
#define HAVE_STDDEF_H 1
#define HAVE_WCHAR_H 1
#define HAVE_USABLE_WCHAR_T 1
#define HAVE_SYS_STAT_H 1

/* The numbers above are about python311.dll; if the compiler reading this disagrees on any
   type that crosses the boundary, the build has to stop here rather than miscompile. */
#include <stddef.h>
#if defined(__cplusplus)
#  define ZEVIZ_PYCONFIG_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define ZEVIZ_PYCONFIG_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#ifdef ZEVIZ_PYCONFIG_ASSERT
ZEVIZ_PYCONFIG_ASSERT(sizeof(short) == SIZEOF_SHORT, "short");
ZEVIZ_PYCONFIG_ASSERT(sizeof(int) == SIZEOF_INT, "int");
ZEVIZ_PYCONFIG_ASSERT(sizeof(long) == SIZEOF_LONG, "long");
ZEVIZ_PYCONFIG_ASSERT(sizeof(long long) == SIZEOF_LONG_LONG, "long long");
ZEVIZ_PYCONFIG_ASSERT(sizeof(void *) == SIZEOF_VOID_P, "void *");
ZEVIZ_PYCONFIG_ASSERT(sizeof(size_t) == SIZEOF_SIZE_T, "size_t");
ZEVIZ_PYCONFIG_ASSERT(sizeof(wchar_t) == SIZEOF_WCHAR_T, "wchar_t");
ZEVIZ_PYCONFIG_ASSERT(sizeof(double) == SIZEOF_DOUBLE, "double");
#  undef ZEVIZ_PYCONFIG_ASSERT
#endif

#endif /* ZEVIZ_WINDOWS_PYCONFIG_H */
