// The probe module: each method is one frame behaviour, written the way product methods are.
#include "frame.h"
#include "imports.h"
#include "win/declarations.h"
#include "win/guid.h"
#include "win/per_call_pointers.h"

#include <new>
#include <stdexcept>
#include <string>

namespace probe {

extern zeviz::Module M;

namespace {

struct Constants : zeviz::ConstantTable {
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(Structure);
  ZEVIZ_NAME(c_int);
  ZEVIZ_NAME(_fields_);
  ZEVIZ_NAME(x);
  ZEVIZ_NAME(y);
  ZEVIZ_NAME(z);
  ZEVIZ_NAME(POINT3);
  ZEVIZ_NAME(Probe);
  ZEVIZ_NAME(append);
  ZEVIZ_NAME(wintypes);
  ZEVIZ_NAME(uuid);
  ZEVIZ_NAME(GUID);
  ZEVIZ_NAME(byref);
  ZEVIZ_TEXT(steps, "steps");
  ZEVIZ_TEXT(cleanup, "cleanup");
  ZEVIZ_TEXT(neutral, "neutral");
  ZEVIZ_TEXT(done, "done");
  ZEVIZ_NAME(visit);
  ZEVIZ_NAME(key);
  ZEVIZ_INT(one, 1);
  ZEVIZ_BUILTIN(staticmethod);
  ZEVIZ_BUILTIN(range);
  ZEVIZ_COMPOSITE(one_none, [] { return py::object(py::make_tuple(1, py::none())); });
};

Constants N;

void raise_(py::handle exc) {
  if (PyExceptionClass_Check(exc.ptr())) {
    PyErr_SetNone(exc.ptr());
  } else {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.ptr())), exc.ptr());
  }
  throw py::error_already_set();
}

// A C++ exception of the kind named, as the frame's helpers and pybind11's conversions throw them.
[[noreturn]] void throw_(const std::string& kind) {
  if (kind == "cast") (void)py::none().cast<unsigned>();
  if (kind == "value") throw py::value_error("value");
  if (kind == "key") throw py::key_error("key");
  if (kind == "memory") throw std::bad_alloc();
  throw std::logic_error("a fault of the frame");
}

// Raises `exc`, or, given a text, throws the C++ exception of that kind.
void raise_or_throw(py::handle exc) {
  if (PyUnicode_Check(exc.ptr())) throw_(exc.cast<std::string>());
  raise_(exc);
}

// def guarded_raise(self, exc):
//     try: raise exc               (or the C++ exception that a text names)
//     except Exception: return "neutral"
py::object guarded_raise(py::handle, py::handle exc) {
  return zeviz::guarded([&]() -> py::object { raise_or_throw(exc); return py::none(); },
                        [] { return py::reinterpret_borrow<py::object>(N.neutral); });
}

// def unguarded_raise(self, exc): raise exc
py::object unguarded_raise(py::handle, py::handle exc) {
  raise_or_throw(exc);
  return py::none();
}

// def with_cleanup(self, exc, cleanup_exc, log):
//     try:
//         log.append("steps"); if exc: raise exc; return "done"
//     finally:
//         log.append("cleanup"); if cleanup_exc: raise cleanup_exc
py::object with_cleanup(py::handle, py::handle exc, py::handle cleanup_exc, py::handle log) {
  return zeviz::with_cleanup(
      [&]() -> py::object {
        log.attr(N.append)(N.steps);
        if (zeviz::truth(exc)) raise_or_throw(exc);
        return py::reinterpret_borrow<py::object>(N.done);
      },
      [&] {
        log.attr(N.append)(N.cleanup);
        if (zeviz::truth(cleanup_exc)) raise_or_throw(cleanup_exc);
      });
}

enum CounterScope { v_count };
enum Inner { i_step };

// def make_counter(self, start):
//     count = start
//     def _step(by): nonlocal count; count += by; return count
//     return _step
py::object make_counter(py::handle, py::handle start) {
  zeviz::Scope scope = M.make_scope(0);
  scope.set(v_count, start);
  return M.make_inner(i_step, scope);
}

py::object step(zeviz::Scope& scope, py::handle by) {
  py::object count = scope.get(v_count) + by;
  scope.set(v_count, count);
  return count;
}

// def make_record(self):
//     class POINT3(ctypes.Structure): _fields_ = [("x", c_int), ("y", c_int), ("z", c_int)]
//     return POINT3
py::object make_record(py::handle) {
  py::object ctypes = M.global(N.ctypes);
  py::object c_int = ctypes.attr(N.c_int);
  return M.make_class(N.POINT3, "Probe.make_record.<locals>.POINT3",
                      py::make_tuple(ctypes.attr(N.Structure)), [&](py::handle ns) {
                        ns[N._fields_] = zeviz::fields({{N.x, c_int}, {N.y, c_int}, {N.z, c_int}});
                      });
}

// def identifier(self, text):
//     from ctypes import wintypes
//     import uuid
//     class GUID(ctypes.Structure): _fields_ = <the frame's identifier fields>
//     return <the frame's record of text>
py::object identifier(py::handle, py::handle text) {
  py::object ctypes = M.global(N.ctypes);
  py::object wintypes = ctypes.attr(N.wintypes);
  py::object uuid = zeviz::import_module(M, N.uuid);
  py::object GUID = M.make_class(N.GUID, "Probe.identifier.<locals>.GUID",
                                 py::make_tuple(ctypes.attr(N.Structure)),
                                 [&](py::handle ns) { ns[N._fields_] = zeviz::guid_fields(ctypes, wintypes); });
  return zeviz::guid_from_text(ctypes, uuid, GUID, text);
}

// def record_call(self, fn, record_type):
//     r = record_type()
//     fn.argtypes = [ctypes.POINTER(record_type)]   # through the frame's per-call pointer types
//     return fn(ctypes.byref(r))
py::object record_call(py::handle, py::handle fn, py::handle record_type) {
  py::object ctypes = M.global(N.ctypes);
  py::object r = record_type();
  zeviz::PerCallPointers pointer_to(ctypes);
  zeviz::declare_args(fn, {pointer_to(record_type)});
  return fn(ctypes.attr(N.byref)(r));
}

// def defaults(self, a, b=1, c=None): return (a, b, c)
py::object defaults(py::handle, py::handle a, py::handle b, py::handle c) {
  return py::make_tuple(a, b, c);
}

// @staticmethod
// def twice(x): return x + x
py::object twice(py::handle x) { return x + x; }

// def visit_each(self, stop, log):
//     for i in range(stop): log.append(i)
//     return log
py::object visit_each(py::handle, py::handle stop, py::handle log) {
  for (py::handle i : zeviz::RangeLoop(N.range, stop)) zeviz::call_method(log, N.append, i);
  return py::reinterpret_borrow<py::object>(log);
}

// def call_visit(self, receiver, a, b): return receiver.visit(a, b)
py::object call_visit(py::handle, py::handle receiver, py::handle a, py::handle b) {
  return zeviz::call_method(receiver, N.visit, a, b);
}

// def call_with(self, fn, a): return fn(a)
py::object call_with(py::handle, py::handle fn, py::handle a) { return zeviz::call(fn, a); }

// def holds(self, container, item): return item in container
py::object holds(py::handle, py::handle container, py::handle item) {
  return zeviz::boolean(zeviz::contains(container, item));
}

// def same(self, a, b): return a == b   (as a condition)
py::object same(py::handle, py::handle a, py::handle b) { return zeviz::boolean(zeviz::equal(a, b)); }

// def differs(self, a, b): return a != b   (as a condition)
py::object differs(py::handle, py::handle a, py::handle b) { return zeviz::boolean(zeviz::not_equal(a, b)); }

// def first_true(self, a, make_b): return a or make_b()
py::object first_true(py::handle, py::handle a, py::handle make_b) {
  return zeviz::either(a, [&] { return zeviz::call(make_b); });
}

// def call_keyed(self, fn, a, value): return fn(a, key=value)
py::object call_keyed(py::handle, py::handle fn, py::handle a, py::handle value) {
  return zeviz::call(fn, a, zeviz::keyword(N.key, value));
}

void body(zeviz::Module& m) {
  m.import(N.ctypes);
  m.define_class(N.Probe, {{"ANSWER", 42}});
}

}  // namespace

using zeviz::method;

zeviz::Module M({
    "zeviz_probe",
    "zeviz_probe",
    "tests/zeviz_probe",
    &N,
    {
        method<&guarded_raise>("Probe.guarded_raise", {"self", "exc"}, {}, {nullptr}),
        method<&unguarded_raise>("Probe.unguarded_raise", {"self", "exc"}, {}, {nullptr}),
        method<&with_cleanup>("Probe.with_cleanup", {"self", "exc", "cleanup_exc", "log"}, {},
                              {nullptr}),
        method<&make_counter>("Probe.make_counter", {"self", "start"}, {"count", "_step"}, {nullptr}),
        method<&make_record>("Probe.make_record", {"self"}, {"POINT3"}, {nullptr}),
        method<&identifier>("Probe.identifier", {"self", "text"}, {"wintypes", "uuid", "GUID"},
                            {nullptr}),
        method<&record_call>("Probe.record_call", {"self", "fn", "record_type"}, {"r"}, {nullptr}),
        method<&defaults>("Probe.defaults", {"self", "a", "b", "c"}, {}, {&N.one_none}),
        zeviz::static_method<&twice>("Probe.twice", {"x"}, {}, {nullptr}),
        method<&visit_each>("Probe.visit_each", {"self", "stop", "log"}, {"i"}, {nullptr}),
        method<&call_visit>("Probe.call_visit", {"self", "receiver", "a", "b"}, {}, {nullptr}),
        method<&call_with>("Probe.call_with", {"self", "fn", "a"}, {}, {nullptr}),
        method<&holds>("Probe.holds", {"self", "container", "item"}, {}, {nullptr}),
        method<&same>("Probe.same", {"self", "a", "b"}, {}, {nullptr}),
        method<&differs>("Probe.differs", {"self", "a", "b"}, {}, {nullptr}),
        method<&first_true>("Probe.first_true", {"self", "a", "make_b"}, {}, {nullptr}),
        method<&call_keyed>("Probe.call_keyed", {"self", "fn", "a", "value"}, {}, {nullptr}),
    },
    {
        zeviz::inner_function<&step>("Probe.make_counter.<locals>._step", "Probe.make_counter._step",
                                     {"by"}, {}, {nullptr}),
    },
    {
        {"Probe.make_counter", {"count"}},
    },
    &body,
});

}  // namespace probe

PyMODINIT_FUNC PyInit_zeviz_probe(void) { return probe::M.init(); }
