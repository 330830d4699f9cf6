#!/usr/bin/python3
"""Listens to every application's text and caret events over AT-SPI, as a screen reader does, so
that Qt's AT-SPI bridge puts them on the bus. Prints "listening" once registered, and at the end
(SIGTERM) how many events and characters it took."""
import signal
import sys

import pyatspi

taken = {"events": 0, "characters": 0}


def take(event):
    taken["events"] += 1
    if isinstance(event.any_data, str):
        taken["characters"] += len(event.any_data)


def stop(*_):
    print("listener took %(events)d events, %(characters)d characters" % taken, file=sys.stderr)
    pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(take, "object:text-changed", "object:text-caret-moved")
signal.signal(signal.SIGTERM, stop)
print("listening", flush=True)
pyatspi.Registry.start()
