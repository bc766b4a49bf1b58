/* COM objects: CoCreateInstance before and after CoInitializeEx, for a class that is not there. */
#include "probe.h"

static const CLSID shell_windows = {0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
static const IID ishell_windows = {0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
static const CLSID nothing = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

int main(void) {
  fresh();
  /* A non-null start value lets the report tell a call that cleared the pointer from one that left
     it alone. It is only tested against null, never dereferenced. */
  void *object = (void *)1;
  HRESULT hr = CoCreateInstance(&shell_windows, NULL, CLSCTX_LOCAL_SERVER, &ishell_windows, &object);
  report("CoCreateInstance", "before CoInitializeEx", "%#lx, object %s", (unsigned long)hr, object ? "set" : "null");
  /* This has to stay below the first CoCreateInstance, which is meant to run while main has not
     yet initialised COM. CoUninitialize at the end balances it. */
  CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  object = (void *)1;
  hr = CoCreateInstance(&nothing, NULL, CLSCTX_INPROC_SERVER, &ishell_windows, &object);
  report("CoCreateInstance", "a class that is not registered", "%#lx, object %s", (unsigned long)hr,
         object ? "set" : "null");
  CoUninitialize();
  return 0;
}
