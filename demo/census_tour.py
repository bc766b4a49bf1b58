"""The census part of the tour: the desktop folders that the stand-in shell reports (made as real
temporary folders), the list kept once per instance, the public test and finding an item."""
import os
import tempfile

import winsim

winsim.install()  # before anything imports ctypes.wintypes

import model.zeviz_model.census as census  # noqa: E402

USER_ID = "B4BFCC3A-DB2C-424C-B029-7FE99A87C641"
PUBLIC_ID = "C4AA340D-F20F-4863-AFEF-F87EF2E6BA25"


def show():
    desktop = winsim.desktop()
    desktop.reset()
    with tempfile.TemporaryDirectory(prefix="census-tour-") as root:
        user = os.path.join(root, "Users", "ann", "Desktop")
        public = os.path.join(root, "Users", "Public", "Desktop")
        for folder in (user, public):
            os.makedirs(folder)
        with open(os.path.join(user, "notes.txt"), "w") as f:
            f.write("fences")
        with open(os.path.join(public, "notes.txt"), "w") as f:
            f.write("shared notes")
        desktop.set_known_folder(USER_ID, user)
        desktop.set_known_folder(PUBLIC_ID, public)

        taker = census.CensusTaker()
        print(f"module {census.__name__}: class {census.CensusTaker.__qualname__} with "
              f"{', '.join(n for n in vars(census.CensusTaker) if callable(vars(census.CensusTaker)[n]))}")
        print(f"  the shell's user desktop:   {taker.user_desktop()}")
        print(f"  the shell's public desktop: {taker.public_desktop()}")
        print(f"  desktop folders: {taker.desktop_dirs()}")
        desktop.forget_known_folder(USER_ID)
        print(f"  with the user's folder gone from the shell, the same instance still lists "
              f"{len(taker.desktop_dirs())} folders; a new one lists {census.CensusTaker().desktop_dirs()}")

        print(f"  notes.txt is found at {taker.find('notes.txt')}")
        shared = taker.find("some\\where\\notes.txt", size=12)
        print(f"  notes.txt of 12 bytes is found at {shared}")
        # Below the folder, is_public needs Windows' "\\" separator, which these Linux paths lack.
        print(f"  is_public: of the public folder {taker.is_public(public)}, of the user's {taker.is_public(user)}")
        print(f"  notes.txt of 99 bytes: {taker.find('notes.txt', '99')}")
        print(f"  '..' names no item: {taker.find('..')}")
        print(f"  identifier texts: braces and lower case {taker._known_folder('{%s}' % PUBLIC_ID.lower())!r}, "
              f"malformed {taker._known_folder(PUBLIC_ID[:-1])!r}")
        print(f"  system calls: {[name for name, _ in desktop.calls()].count('SHGetKnownFolderPath')} "
              f"known-folder queries, every buffer freed: {desktop.task_blocks() == []}")


if __name__ == "__main__":
    show()
