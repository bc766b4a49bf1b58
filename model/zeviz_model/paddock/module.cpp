// The paddock module: its constants, the class FenceNative and its methods in source order.
#include "paddock.h"

namespace paddock {

Constants N;

namespace {

using zeviz::method;

void body(zeviz::Module& m) {
  m.import(N.ctypes);
  m.import(N.threading);
  m.import(N.time);
  m.import_from(N.ctypes, N.wintypes);
  m.define_class(N.FenceNative, {
      {"GWL_EXSTYLE", -20},
      {"GWLP_WNDPROC", -4},
      {"WS_EX_NOACTIVATE", 0x08000000},
      {"WS_EX_TOOLWINDOW", 0x80},
      {"WS_EX_APPWINDOW", 0x40000},
      {"HWND_TOP", 0},
      {"SWP_NOSIZE", 1},
      {"SWP_NOMOVE", 2},
      {"SWP_NOZORDER", 4},
      {"SWP_NOACTIVATE", 0x10},
      {"SWP_NOOWNERZORDER", 0x200},
      {"SWP_ASYNCWINDOWPOS", 0x4000},
      {"WM_WINDOWPOSCHANGING", 0x46},
      {"GW_HWNDPREV", 3},
      {"WM_DROPFILES", 0x233},
      {"WM_SYSCOMMAND", 0x112},
      {"WM_MOUSEWHEEL", 0x20A},
      {"WM_LBUTTONDOWN", 0x201},
      {"WM_RBUTTONDOWN", 0x204},
      {"WM_TIMER", 0x113},
      {"SC_MINIMIZE", 0xF020},
      {"SW_HIDE", 0},
      {"SW_SHOWNA", 8},
      {"SW_SHOWNOACTIVATE", 4},
      {"WH_MOUSE_LL", 14},
      {"GA_PARENT", 1},
      {"HOOK_REFRESH_MS", 30000},
  });
}

}  // namespace

zeviz::Module M({
    "paddock",
    "model.zeviz_model.paddock",
    "model/zeviz_model/paddock",
    &N,
    {
        method<&init>("FenceNative.__init__", {"self"}, {"WINDOWPOS", "MSLLHOOKSTRUCT"}, {nullptr, 20}),
        method<&define_protos>("FenceNative._define_protos", {"self"}, {"u"}, {nullptr, 60}),
    },
    {},
    {},
    &body,
});

}  // namespace paddock

PyMODINIT_FUNC PyInit_paddock(void) { return paddock::M.init(); }
