// What the areas of errand share: the module's constants and its frame.
#pragma once

#include "frame.h"
#include "win/declarations.h"

namespace errand {

struct Constants;
extern Constants N;

struct Constants : zeviz::ConstantTable {
  // the imported modules and what is read from them
  ZEVIZ_NAME(os);
  ZEVIZ_NAME(time);
  // `struct` is a C++ keyword, so the member takes an underscore while its text stays the Python
  // module's name; sizeof_ below does the same.
  ZEVIZ_TEXT(struct_, "struct");
  ZEVIZ_NAME(ctypes);
  ZEVIZ_NAME(wintypes);
  ZEVIZ_NAME(abspath);
  ZEVIZ_NAME(exists);
  ZEVIZ_NAME(sleep);
  ZEVIZ_NAME(pack);
  ZEVIZ_NAME(unpack);
  ZEVIZ_NAME(encode);
  ZEVIZ_NAME(join);
  ZEVIZ_NAME(memmove);
  ZEVIZ_NAME(string_at);
  ZEVIZ_NAME(create_unicode_buffer);
  ZEVIZ_NAME(Structure);
  ZEVIZ_NAME(byref);
  ZEVIZ_NAME(c_size_t);
  ZEVIZ_NAME(c_void_p);
  ZEVIZ_NAME(c_int);
  ZEVIZ_NAME(c_ushort);
  ZEVIZ_NAME(cast);
  ZEVIZ_NAME(_fields_);
  // ctypes treats a result as a 32-bit C int until restype is set. Without the declarations in
  // init, the pointer from GlobalLock would be cut short on 64-bit Windows.
  ZEVIZ_NAME(restype);

  // Windows type names
  ZEVIZ_NAME(HGLOBAL);
  ZEVIZ_NAME(LPVOID);
  ZEVIZ_NAME(HANDLE);
  ZEVIZ_NAME(HWND);
  ZEVIZ_NAME(UINT);
  ZEVIZ_NAME(BOOL);
  ZEVIZ_NAME(DWORD);
  ZEVIZ_NAME(LPCWSTR);
  ZEVIZ_NAME(LPWSTR);

  // the libraries and their functions
  ZEVIZ_NAME(kernel32);
  ZEVIZ_NAME(user32);
  ZEVIZ_NAME(shell32);
  // The instance attributes that init fills with its own library objects. Calls must go through
  // them, because the argument and result types are declared on those objects alone.
  ZEVIZ_NAME(k32);
  ZEVIZ_NAME(u32);
  ZEVIZ_NAME(s32);
  ZEVIZ_NAME(GlobalAlloc);
  ZEVIZ_NAME(GlobalLock);
  ZEVIZ_NAME(GlobalUnlock);
  ZEVIZ_NAME(GlobalFree);
  ZEVIZ_NAME(GlobalSize);
  ZEVIZ_NAME(OpenClipboard);
  ZEVIZ_NAME(EmptyClipboard);
  ZEVIZ_NAME(CloseClipboard);
  // A successful call hands the memory block to the system. This is why copy_files clears its
  // pending block only afterwards, and frees it when the call fails.
  ZEVIZ_NAME(SetClipboardData);
  ZEVIZ_NAME(GetClipboardData);
  ZEVIZ_NAME(RegisterClipboardFormatW);
  ZEVIZ_NAME(DragQueryFileW);
  ZEVIZ_NAME(SHObjectProperties);
  ZEVIZ_NAME(SHFileOperationW);

  // the class and what is read through the instance
  ZEVIZ_NAME(Errand);
  ZEVIZ_NAME(_open_clip);
  ZEVIZ_NAME(_alloc);
  ZEVIZ_NAME(CF_HDROP);
  ZEVIZ_NAME(GHND);
  ZEVIZ_NAME(DROPEFFECT_COPY);
  // paste_files reports a cut only when the move bit is set and the copy bit is clear. With the
  // platform's values, copy 1 and move 2, an effect of 2 is a cut and 3 is not.
  ZEVIZ_NAME(DROPEFFECT_MOVE);
  ZEVIZ_NAME(FO_DELETE);
  ZEVIZ_NAME(FOF_SILENT);
  ZEVIZ_NAME(FOF_NOCONFIRMATION);
  ZEVIZ_NAME(FOF_ALLOWUNDO);
  ZEVIZ_NAME(FOF_NOERRORUI);

  // the file-operation record
  ZEVIZ_NAME(SHFILEOPSTRUCTW);
  ZEVIZ_NAME(hwnd);
  ZEVIZ_NAME(wFunc);
  ZEVIZ_NAME(pFrom);
  ZEVIZ_NAME(pTo);
  ZEVIZ_NAME(fFlags);
  ZEVIZ_NAME(fAnyOperationsAborted);
  ZEVIZ_NAME(hNameMappings);
  ZEVIZ_NAME(lpszProgressTitle);

  // identifier records and shortcuts
  ZEVIZ_NAME(uuid);
  ZEVIZ_NAME(GUID);
  ZEVIZ_NAME(_guid);
  ZEVIZ_NAME(_lnk_cache);
  ZEVIZ_NAME(normcase);
  ZEVIZ_NAME(getmtime);
  ZEVIZ_NAME(expandvars);
  ZEVIZ_NAME(setdefault);
  ZEVIZ_NAME(clear);
  ZEVIZ_NAME(windll);
  ZEVIZ_NAME(ole32);
  ZEVIZ_NAME(CoInitializeEx);
  ZEVIZ_NAME(CoCreateInstance);
  ZEVIZ_TEXT(CLSID_ShellLink, "00021401-0000-0000-C000-000000000046");
  ZEVIZ_TEXT(IID_IShellLinkW, "000214F9-0000-0000-C000-000000000046");
  ZEVIZ_TEXT(IID_IPersistFile, "0000010B-0000-0000-C000-000000000046");

  // the execute-information record
  ZEVIZ_NAME(SHELLEXECUTEINFOW);
  ZEVIZ_NAME(cbSize);
  ZEVIZ_NAME(fMask);
  ZEVIZ_NAME(lpVerb);
  ZEVIZ_NAME(lpFile);
  ZEVIZ_NAME(lpParameters);
  ZEVIZ_NAME(lpDirectory);
  ZEVIZ_NAME(nShow);
  ZEVIZ_NAME(hInstApp);
  ZEVIZ_NAME(lpIDList);
  ZEVIZ_NAME(lpClass);
  ZEVIZ_NAME(hkeyClass);
  ZEVIZ_NAME(dwHotKey);
  ZEVIZ_NAME(hIconOrMonitor);
  ZEVIZ_NAME(hProcess);
  ZEVIZ_NAME(SEE_MASK_NOCLOSEPROCESS);
  ZEVIZ_NAME(SEE_MASK_NOASYNC);
  ZEVIZ_NAME(SHOP_FILEPATH);
  ZEVIZ_NAME(ShellExecuteExW);
  ZEVIZ_NAME(WaitForSingleObject);
  ZEVIZ_NAME(GetExitCodeProcess);
  ZEVIZ_NAME(CloseHandle);
  ZEVIZ_NAME(GetCurrentProcess);
  ZEVIZ_NAME(LocalFree);
  ZEVIZ_NAME(GetDriveTypeW);
  ZEVIZ_NAME(advapi32);
  ZEVIZ_NAME(OpenProcessToken);
  ZEVIZ_NAME(GetTokenInformation);
  ZEVIZ_NAME(ConvertSidToStringSidW);
  ZEVIZ_NAME(create_string_buffer);
  ZEVIZ_NAME(from_buffer);
  ZEVIZ_NAME(value);
  ZEVIZ_NAME(splitdrive);
  ZEVIZ_NAME(POINTER);
  ZEVIZ_TEXT(sizeof_, "sizeof");
  ZEVIZ_NAME(ULONG);
  ZEVIZ_NAME(HINSTANCE);
  ZEVIZ_NAME(HKEY);

  // The byte order is spelled out because plain "utf-16" would put a byte-order mark in front, and
  // it would become part of the first path.
  ZEVIZ_TEXT(utf_16_le, "utf-16-le");
  // Little-endian without padding: five 4-byte fields make the 20 bytes of dropfiles_size.
  // copy_files packs 20, 0, 0, 0, 1, where 20 is the offset of the file list and 1 marks it as
  // wide characters. Layout and size must change together.
  ZEVIZ_TEXT(dropfiles_layout, "<Iiiii");
  ZEVIZ_TEXT(effect_layout, "<I");
  // Registering the same name yields the same format number in every program of the session, so
  // this text is what lets other programs recognise the effect.
  ZEVIZ_TEXT(Preferred_DropEffect, "Preferred DropEffect");
  ZEVIZ_TEXT(runas, "runas");
  ZEVIZ_TEXT(empty, "");
  ZEVIZ_TEXT(colon, ":");
  ZEVIZ_TEXT(backslash, "\\");

  ZEVIZ_INT(zero, 0);
  ZEVIZ_INT(one, 1);
  ZEVIZ_INT(four, 4);
  ZEVIZ_INT(dropfiles_size, 20);
  // open_clip pauses after every failed attempt, the last included, so giving up takes about 5 *
  // 0.02 = 0.1 seconds of sleeping.
  ZEVIZ_INT(clip_attempts, 5);
  ZEVIZ_FLOAT(clip_pause, 0.02);
  ZEVIZ_INT(drive_fixed, 3);        // DRIVE_FIXED
  ZEVIZ_INT(token_query, 8);        // TOKEN_QUERY
  ZEVIZ_INT(token_user, 1);         // TokenUser
  ZEVIZ_INT(default_token_size, 256);
  ZEVIZ_INT(thousand, 1000);
  ZEVIZ_INT(two, 2);
  ZEVIZ_INT(three, 3);
  ZEVIZ_INT(five, 5);
  ZEVIZ_INT(apartment_threaded, 2);  // COINIT_APARTMENTTHREADED
  ZEVIZ_INT(inproc_server, 1);       // CLSCTX_INPROC_SERVER
  ZEVIZ_INT(target_characters, 1024);
  // One below 0xFFFFFFFF, which WaitForSingleObject takes as INFINITE, so this is the longest
  // timeout that still ends.
  ZEVIZ_INT(longest_wait, 0xFFFFFFFE);

  ZEVIZ_BUILTIN(staticmethod);
  ZEVIZ_BUILTIN(range);

  // "\0" and "\0\0": texts that the constants' C strings cannot spell
  ZEVIZ_COMPOSITE(nul, [] { return py::object(py::str("\0", 1)); });
  // The explicit length is needed because a C string would end at the first NUL. In copy_files the
  // paths a and b become a\0b\0\0: one NUL closes the last path, the other closes the list.
  ZEVIZ_COMPOSITE(two_nuls, [] { return py::object(py::str("\0\0", 2)); });
  ZEVIZ_COMPOSITE(defaults_false, [] { return py::object(py::make_tuple(zeviz::boolean(false))); });
  ZEVIZ_COMPOSITE(defaults_timeout, [] { return py::object(py::make_tuple(py::int_(120))); });
};

extern zeviz::Module M;

using zeviz::owned;

// construction
py::object init(py::handle self);

// the clipboard
py::object open_clip(py::handle self);
// Gives None when the block cannot be allocated or locked. Otherwise the caller owns the unlocked
// block until the clipboard takes it.
py::object alloc(py::handle self, py::handle data);
// False means no usable path, a clipboard that stayed closed, or a file list that was not taken;
// in the last case the old contents may already be gone. Failing to attach only the drop effect
// still gives True.
py::object copy_files(py::handle self, py::handle paths, py::handle cut);
// The result is a pair of path list and cut flag; a clipboard that cannot be opened gives ([],
// False), the same as one without files.
py::object paste_files(py::handle self);

// the recycle bin
py::object delete_to_recycle(py::handle self, py::handle paths, py::handle silent);

// shortcuts, and the inner functions of the module in table order
py::object shortcut_target(py::handle self, py::handle path);
py::object shortcut_target_vcall(py::handle ptr, py::handle index, py::handle argtypes, py::handle args);
py::object guid(py::handle text);
// The index of shortcut_target_vcall, first among the inner functions; it has to follow if their
// table order changes.
constexpr std::size_t kShortcutVcall = 0;

// drives and the user
py::object is_local_fixed(py::handle self, py::handle path);
py::object current_user_sid(py::handle self);

// elevated runs and the properties sheet
py::object run_elevated(py::handle self, py::handle exe, py::handle params, py::handle timeout);
py::object show_properties(py::handle self, py::handle path);

}  // namespace errand
