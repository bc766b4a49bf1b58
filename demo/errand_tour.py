"""The errand part of the tour: two files copied to the stand-in clipboard, pasted back as a cut,
and one of them sent to the recycle bin, which winsim keeps as a folder on disk."""
import os
import tempfile

import winsim

winsim.install()  # before anything imports ctypes.wintypes

import model.zeviz_model.errand as errand  # noqa: E402


def show():
    desktop = winsim.desktop()
    desktop.reset()
    with tempfile.TemporaryDirectory(prefix="errand-tour-") as root:
        files = []
        for name, text in (("plan.txt", "fences"), ("photo.png", "pixels")):
            files.append(os.path.join(root, name))
            with open(files[-1], "w") as f:
                f.write(text)
        bin_folder = os.path.join(root, "Recycle Bin")
        desktop.set_recycle_folder(bin_folder)

        e = errand.Errand()
        cls = errand.Errand
        print(f"module {errand.__name__}: class {cls.__qualname__} with "
              f"{', '.join(n for n in vars(cls) if callable(vars(cls)[n]) and not n.startswith('__'))}")
        print(f"  copy_files({[os.path.basename(f) for f in files]}, cut=True): {e.copy_files(files, cut=True)}")
        for fmt, data in desktop.clipboard_data().items():
            print(f"    clipboard format {fmt:#06x}: {len(data)} bytes, {data[:24].hex(' ')} ...")
        paths, is_cut = e.paste_files()
        print(f"  paste_files(): {[os.path.basename(p) for p in paths]}, cut={is_cut}")
        print(f"  delete_to_recycle([{os.path.basename(files[1])!r}], silent=True): "
              f"{e.delete_to_recycle([files[1]], silent=True)}")
        for original, now in desktop.recycle_bin()["items"]:
            print(f"    {os.path.basename(original)} is now {os.path.relpath(now, root)}, "
                  f"still holding {open(now).read()!r}")
        print(f"  left in place: {sorted(n for n in os.listdir(root) if n != 'Recycle Bin')}")
        desktop.hold_clipboard()
        print(f"  with another program holding the clipboard, paste_files() gives {e.paste_files()}")
        desktop.hold_clipboard(False)


def show_system():
    desktop = winsim.desktop()
    desktop.reset()
    e = errand.Errand()
    print(f"  current_user_sid(): {e.current_user_sid()} (winsim derives it from the host's user)")
    desktop.set_drive_type("C:\\", 3)
    desktop.set_drive_type("E:\\", 2)
    fixed, removable = e.is_local_fixed("C:\\Users"), e.is_local_fixed("E:\\photos")
    print(f"  is_local_fixed: C: fixed, E: removable in the drive table; on this Linux host neither root "
          f"exists, so {fixed}, {removable}; a relative path {e.is_local_fixed('notes.txt')}")
    code = e.run_elevated("/bin/sh", '-c "exit 42"', 5)
    print(f"  run_elevated('/bin/sh', '-c \"exit 42\"', 5): exit code {code}")
    still = e.run_elevated("/bin/sh", '-c "sleep 1"', 0.2)
    print(f"  run_elevated('/bin/sh', '-c \"sleep 1\"', 0.2): {still} (259: still running after the wait)")
    desktop.refuse_elevation()
    print(f"  with the user declining elevation: {e.run_elevated('/bin/sh', '-c true')}")
    print(f"  show_properties('/tmp'): {e.show_properties('/tmp')}; process handles left open: "
          f"{desktop.kernel_handles()}")


def show_shortcut():
    desktop = winsim.desktop()
    desktop.reset()
    e = errand.Errand()
    with tempfile.TemporaryDirectory(prefix="errand-tour-") as root:
        lnk = os.path.join(root, "Editor.lnk")
        with open(lnk, "w") as f:
            f.write("[winsim shortcut]\ntarget=/usr/bin/editor\n")
        print(f"  shortcut_target('Editor.lnk'): {e.shortcut_target(lnk)!r}")
        desktop.clear_calls()
        again = e.shortcut_target(lnk)
        print(f"  again: {again!r}, from the cache with {len(desktop.calls())} system calls; "
              f"_lnk_cache holds {len(e._lnk_cache)} entry")
        links = [o for o in desktop.com_objects() if o["kind"] == "shell link"]
        print(f"  shell link objects made: {len(links)}, references left: {sum(o['refs'] for o in links)}")
