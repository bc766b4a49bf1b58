"""The shell's desktop windows as paddock's tests build them."""


class Shell:
    """The desktop's windows: Progman, the icon view (under Progman, another window, or absent)."""

    def __init__(self, desktop, icon_view="progman", progman=True):
        self.progman = (desktop.create_window("Progman", "Program Manager", rect=(0, 0, 1920, 1080),
                                              visible=True) if progman else 0)
        self.holder = {"progman": self.progman, "absent": 0}.get(icon_view)
        if self.holder is None:
            self.holder = desktop.create_window("WorkerW", "", rect=(0, 0, 1920, 1080), visible=True)
        self.defview = (desktop.create_window("SHELLDLL_DefView", "", parent=self.holder,
                                              rect=(0, 0, 1920, 1080), visible=True)
                        if self.holder else 0)
