#!/usr/bin/env python3
"""Prints the text of the message boxes of the running program as the
accessibility bus (AT-SPI) gives it to a screen reader: the labels of every
alert window of the application named kestrova, one box after the other.
Fails when there is no such box."""

import sys

import pyatspi


def labels(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_LABEL and child.name:
            yield child.name
        yield from labels(child)


def box_texts():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is None or application.name != "kestrova":
            continue
        for window_index in range(application.childCount):
            window = application.getChildAtIndex(window_index)
            if window is not None and window.getRole() == pyatspi.ROLE_ALERT:
                yield "\n".join(labels(window))


def main():
    texts = [text for text in box_texts() if text]
    if not texts:
        return 1
    print("\n".join(texts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
