"""The program tests' look at the X display: the top-level window of a
process, whether it is shown, and hiding it from outside as a desktop would.

    x_window.py find PID      prints the id of PID's shown top-level window
    x_window.py viewable ID   exits 0 when the window is shown
    x_window.py unmap ID      hides the window
"""

import ctypes
import ctypes.util
import re
import subprocess
import sys


def _run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=False).stdout


def viewable(window):
    return "Map State: IsViewable" in _run("xwininfo", "-id", window)


def find(pid):
    for window in re.findall(r"^\s+(0x[0-9a-f]+)", _run("xwininfo", "-root", "-children"), re.MULTILINE):
        owner = re.search(r"= (\d+)", _run("xprop", "-id", window, "_NET_WM_PID"))
        if owner and owner.group(1) == pid and viewable(window):
            return window
    return None


def unmap(window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    x11.XUnmapWindow(display, int(window, 16))
    x11.XCloseDisplay(display)  # flushes the request
    return True


def main(command, argument):
    if command == "find":
        window = find(argument)
        if window is None:
            return 1
        print(window)
        return 0
    if command == "viewable":
        return 0 if viewable(argument) else 1
    if command == "unmap":
        return 0 if unmap(argument) else 1
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
