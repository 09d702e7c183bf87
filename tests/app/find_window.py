#!/usr/bin/env python3
"""Prints the ids of the windows named exactly NAME on $DISPLAY, one a line,
and exits 1 if there are none; with --visible only those mapped and viewable.
With --list, every named window with its map state, for a failure's report.
Usage: find_window.py [--visible] NAME | --list

xdotool's search dies of the first BadWindow when another client's window goes
while the tree is walked, and the shared test display has many that come and
go: here a window that vanished mid-walk is only skipped."""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, event: 0)
x11.XSetErrorHandler(ignore_errors)


class WindowAttributes(ctypes.Structure):
    # Only map_state is read; the fields before it fix its place.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
IS_VIEWABLE = 2

args = sys.argv[1:]
listing = args == ["--list"]
visible = bool(args) and args[0] == "--visible"
if visible:
    args = args[1:]
if len(args) != 1:
    sys.exit("usage: find_window.py [--visible] NAME | --list")
name = args[0].encode()
dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("find_window: no display")


def children(window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                          ctypes.byref(count)):
        return []
    found = [kids[i] for i in range(count.value)]
    if kids:
        x11.XFree(kids)
    return found


def title_of(window):
    title = ctypes.c_char_p()
    if not x11.XFetchName(dpy, window, ctypes.byref(title)) or title.value is None:
        return None
    text = title.value
    x11.XFree(title)
    return text


def map_state(window):
    attributes = WindowAttributes()
    if not x11.XGetWindowAttributes(dpy, window, ctypes.byref(attributes)):
        return None
    return attributes.map_state


def matches(window):
    title = title_of(window)
    if listing:
        if title is not None:
            state = {0: "unmapped", 1: "unviewable", 2: "viewable"}.get(map_state(window), "gone")
            print("%#x %s %r" % (window, state, title.decode(errors="replace")))
        return False
    if title != name:
        return False
    return not visible or map_state(window) == IS_VIEWABLE


found = []
pending = [x11.XDefaultRootWindow(dpy)]
while pending:
    window = pending.pop()
    if matches(window):
        found.append(window)
    pending.extend(children(window))
x11.XCloseDisplay(dpy)
if listing:
    sys.exit(0)
for window in found:
    print(window)
sys.exit(0 if found else 1)
