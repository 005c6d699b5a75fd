#!/usr/bin/env python3
"""Asks the window manager, as a pager or a key binding does, to add a state to a window.

  wm_state.py WINDOW STATE     STATE is fullscreen, maximized_horz or maximized_vert

Sends the _NET_WM_STATE client message to the root window through the X library, so that it
needs no tool beyond the X server's own library.
"""
import ctypes
import ctypes.util
import sys


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    window = int(sys.argv[1], 0)
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("wm_state.py: cannot open the display")
    event = Event()
    message = event.message
    message.type = 33  # ClientMessage
    message.send_event = 1
    message.window = window
    message.message_type = x.XInternAtom(display, b"_NET_WM_STATE", 0)
    message.format = 32
    message.data[0] = 1  # add
    message.data[1] = x.XInternAtom(display, ("_NET_WM_STATE_" + sys.argv[2].upper()).encode(), 0)
    message.data[3] = 2  # asked for by a pager, as a user's action
    # SubstructureRedirectMask | SubstructureNotifyMask
    x.XSendEvent(display, x.XDefaultRootWindow(display), 0, (1 << 20) | (1 << 19),
                 ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


main()
