// The paddock module: its constants, the class FenceNative and its methods in source order.
#include "paddock.h"

namespace paddock {

// Assembles the extension module: the interpreter calls PyInit_paddock, which passes to M.init,
// and M holds what describes the module, namely the constant table N, the rows of methods and
// inner functions, the variables shared between them, and body. The rows tie C++ functions to the
// Python names under which the methods call one another through self, as call_method(self,
// N._hook) does for hook. N is defined ahead of M in this file, so it is constructed first, and
// M's rows can point into it.
Constants N;

namespace {

using zeviz::method;

// Handed to M by address. The modules imported here are the ones methods later look up with
// M.global, so dropping an import breaks a method only when it runs: threading is first needed in
// install_wheel_scroll.
void body(zeviz::Module& m) {
  m.import(N.ctypes);
  m.import(N.threading);
  m.import(N.time);
  // Binds wintypes as a name of its own, because wheel_thread asks M.global for it directly and
  // not as an attribute of ctypes.
  m.import_from(N.ctypes, N.wintypes);
  // Methods read these values through self, so each spelling must agree with the ZEVIZ_NAME entry
  // used for the lookup. The SWP_ values are separate bits and combine with OR: flags of 0x13
  // joined with SWP_NOZORDER become 0x17. HOOK_REFRESH_MS goes to SetTimer in milliseconds, so the
  // mouse hook is renewed every 30 seconds.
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

// A method row gives the function, its Python name, its parameters, its local names and its
// default values. Defaults fill parameters from the right: the one-element tuple for
// attach_to_desktop belongs to host, and the one for move_resize to wait. The inner-function rows
// and the shared-variable rows follow the order of InnerFunction and ScopeKind in paddock.h, and
// the names inside a shared-variable row follow its scope enum, so a change to either side has to
// be made in both.
zeviz::Module M({
    "paddock",
    "model.zeviz_model.paddock",
    "model/zeviz_model/paddock",
    &N,
    {
        method<&init>("FenceNative.__init__", {"self"}, {"WINDOWPOS", "MSLLHOOKSTRUCT"}, {nullptr}),
        method<&define_protos>("FenceNative._define_protos", {"self"}, {"u"}, {nullptr}),
        method<&find_hwnd>("FenceNative.find_hwnd", {"self", "title"}, {}, {nullptr}),
        method<&is_window>("FenceNative.is_window", {"self", "hwnd"}, {}, {nullptr}),
        method<&is_visible>("FenceNative.is_visible", {"self", "hwnd"}, {}, {nullptr}),
        method<&get_parent>("FenceNative.get_parent", {"self", "hwnd"}, {}, {nullptr}),
        method<&get_rect>("FenceNative.get_rect", {"self", "hwnd"}, {"r"}, {nullptr}),
        method<&get_cursor_pos>("FenceNative.get_cursor_pos", {"self"}, {"pt"}, {nullptr}),
        method<&get_dpi>("FenceNative.get_dpi", {"self", "hwnd"}, {"d"}, {nullptr}),
        method<&is_minimized>("FenceNative.is_minimized", {"self", "hwnd"}, {}, {nullptr}),
        method<&set_desktop_exstyle>("FenceNative.set_desktop_exstyle", {"self", "hwnd"}, {"ex"},
                                     {nullptr}),
        method<&show_no_activate>("FenceNative.show_no_activate", {"self", "hwnd"}, {}, {nullptr}),
        method<&hide>("FenceNative.hide", {"self", "hwnd"}, {}, {nullptr}),
        method<&restore_no_activate>("FenceNative.restore_no_activate", {"self", "hwnd"}, {},
                                     {nullptr}),
        method<&desktop_host>("FenceNative.desktop_host", {"self"}, {"progman", "found", "_cb"},
                              {nullptr}),
        method<&attach_to_desktop>("FenceNative.attach_to_desktop", {"self", "hwnd", "host"}, {},
                                   {&N.defaults_none}),
        method<&parent_ok>("FenceNative.parent_ok", {"self", "hwnd"}, {"host"}, {nullptr}),
        method<&attach_input_chain>("FenceNative.attach_input_chain", {"self", "hwnd"},
                                    {"host", "u", "tid_host", "tids", "kids", "_cb", "ch", "done", "t"},
                                    {nullptr}),
        method<&raise_in_parent>("FenceNative.raise_in_parent", {"self", "hwnd"}, {"flags"},
                                 {nullptr}),
        method<&needs_raise>("FenceNative.needs_raise", {"self", "hwnd"}, {"host", "defview", "cur", "_"},
                             {nullptr}),
        method<&move_resize>("FenceNative.move_resize", {"self", "hwnd", "x", "y", "w", "h", "wait"},
                             {"host", "pt", "flags"}, {&N.defaults_true}),
        method<&set_corner_radius>("FenceNative.set_corner_radius", {"self", "hwnd", "w", "h", "radius"},
                                   {"pr", "rgn"}, {nullptr}),
        method<&set_drop_callback>("FenceNative.set_drop_callback", {"self", "cb"}, {}, {nullptr}),
        method<&set_wheel_callback>("FenceNative.set_wheel_callback", {"self", "cb"}, {}, {nullptr}),
        method<&set_click_callback>("FenceNative.set_click_callback", {"self", "cb"}, {}, {nullptr}),
        method<&install_wheel_scroll>("FenceNative.install_wheel_scroll", {"self"}, {}, {nullptr}),
        method<&hook>("FenceNative._hook", {"self"}, {}, {nullptr}),
        method<&wheel_thread>("FenceNative._wheel_thread", {"self"}, {"msg"}, {nullptr}),
        method<&fence_at>("FenceNative._fence_at", {"self", "pt"}, {"cur", "_"}, {nullptr}),
        method<&ll_mouse>("FenceNative._ll_mouse", {"self", "nCode", "wParam", "lParam"}, {"ms", "fid"},
                          {nullptr}),
        method<&enable_drop>("FenceNative.enable_drop", {"self", "hwnd", "fence_id"},
                             {"_proc", "new_cb", "old_ptr"}, {nullptr}),
        method<&handle_drop>("FenceNative._handle_drop", {"self", "hwnd", "hdrop"},
                             {"count", "paths", "i", "buf", "fence_id"}, {nullptr}),
        method<&release>("FenceNative.release", {"self", "hwnd"}, {"info", "old_ptr", "cb"},
                         {nullptr}),
    },
    {
        zeviz::inner_function<&desktop_host_cb>("FenceNative.desktop_host.<locals>._cb",
                                                "FenceNative.desktop_host._cb", {"h", "lparam"}, {},
                                                {nullptr}),
        zeviz::inner_function<&attach_input_chain_cb>("FenceNative.attach_input_chain.<locals>._cb",
                                                      "FenceNative.attach_input_chain._cb",
                                                      {"h", "lparam"}, {}, {nullptr}),
        zeviz::inner_function<&enable_drop_proc>("FenceNative.enable_drop.<locals>._proc",
                                                 "FenceNative.enable_drop._proc",
                                                 {"h", "msg", "wparam", "lparam"}, {"wp", "old"},
                                                 {nullptr}),
    },
    {
        {"FenceNative.desktop_host", {"self", "found"}},
        {"FenceNative.attach_input_chain", {"kids"}},
        {"FenceNative.enable_drop", {"self"}},
    },
    &body,
});

}  // namespace paddock

// CPython finds this function by name, PyInit_ plus the last part of the module's dotted name, so
// the two can only be renamed together. N and M are globals, constructed while the library loads
// and therefore ready before this call.
PyMODINIT_FUNC PyInit_paddock(void) { return paddock::M.init(); }
