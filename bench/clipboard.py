#!/usr/bin/env python3
"""The X clipboard for the benchmarks, through Tk.

  own FILE
      Puts the text of FILE on the clipboard and keeps it there until
      standard input ends, printing "owned" once it holds it.
  read
      Prints the text on the clipboard; fails when there is none, or when
      it is too large for Tk to take.
  targets
      Prints the forms in which the clipboard's owner offers it; fails when
      there is no owner.
"""

import sys
import tkinter


def own(path):
    root = tkinter.Tk()
    root.withdraw()
    root.clipboard_clear()
    with open(path, encoding="utf-8") as text:
        root.clipboard_append(text.read())
    root.update()
    print("owned", flush=True)
    root.createfilehandler(sys.stdin, tkinter.READABLE, lambda *_: root.destroy())
    root.mainloop()
    return True


def read():
    root = tkinter.Tk()
    root.withdraw()
    try:
        sys.stdout.write(root.clipboard_get())
    except tkinter.TclError:
        return False
    return True


def targets():
    root = tkinter.Tk()
    root.withdraw()
    try:
        print(root.selection_get(selection="CLIPBOARD", type="TARGETS"))
    except tkinter.TclError:
        return False
    return True


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "own":
        return own(arguments[1])
    if arguments == ["read"]:
        return read()
    if arguments == ["targets"]:
        return targets()
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1:]) else 1)
