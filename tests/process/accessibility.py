#!/usr/bin/python3
"""What a screen reader sees of the running program: its AT-SPI tree.

  tree
      Prints the tree of the application "kestrova": one object a line,
      indented by its depth, with its role, name, description, states and
      the start of its text.
  check ADDRESS TEXT
      Checks the names and roles of the contact window and of the chat window
      with the peer ADDRESS, whose transcript must hold TEXT, and that every
      object the keyboard can reach has a name. Prints what is wrong and
      fails, or prints nothing.
  focused
      Prints the role and the name of the object that has the keyboard.
  caret-line NAME
      Prints the line of text at the caret of the text object named NAME.
  box-text
      Prints the text of the program's message boxes: the labels of every
      alert window, one box after the other. Fails while there is none.
  rows
      Prints the items of the contact window's list, one a line.
  frames
      Prints the names of the program's windows, shown or not, one a line.
  transcript ADDRESS
      Prints the text of the conversation with ADDRESS. Fails while there is
      no chat window with it.
  message-box ADDRESS
      Prints the name, the description and the editable and read-only states
      of the message box of the chat window with ADDRESS, split by "|".

Each call reads the tree afresh, so the tests wait for a state by calling
it again until it passes. Exit status 1: the check failed, or the program is
not on the accessibility bus (yet).
"""

import sys

import pyatspi


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        candidate = desktop.getChildAtIndex(index)
        if candidate is not None and candidate.name == "kestrova":
            return candidate
    sys.exit("the program is not on the accessibility bus")


def descendants(accessible):
    """The object and every object below it, depth first, with their depths."""
    pending = [(accessible, 0)]
    while pending:
        current, depth = pending.pop()
        yield current, depth
        children = [current.getChildAtIndex(i) for i in range(current.childCount)]
        pending.extend((child, depth + 1) for child in reversed(children) if child is not None)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def describe(accessible):
    states = ", ".join(pyatspi.stateToString(s) for s in accessible.getState().getStates())
    line = f"{accessible.getRoleName()} {accessible.name!r}"
    if accessible.description:
        line += f" ({accessible.description!r})"
    line += f" [{states}]"
    text = text_of(accessible)
    if text:
        line += f" text {text[:60]!r}"
    return line


def print_tree():
    for accessible, depth in descendants(application()):
        print("  " * depth + describe(accessible))


def child_named(parent, role, name):
    for accessible, _ in descendants(parent):
        if accessible.getRole() == role and accessible.name == name:
            return accessible
    return None


def window_named(name):
    for index in range(application().childCount):
        window = application().getChildAtIndex(index)
        if window is not None and window.getRole() == pyatspi.ROLE_FRAME and window.name == name:
            return window
    return None


def contact_window_problems(address):
    window = window_named("Kestrova")
    if window is None:
        return ["no frame named 'Kestrova' (the contact window)"]
    contacts = child_named(window, pyatspi.ROLE_LIST, "Online contacts")
    if contacts is None:
        return ["the contact window has no list named 'Online contacts'"]
    if child_named(contacts, pyatspi.ROLE_LIST_ITEM, address) is None:
        return [f"'Online contacts' has no item {address}"]
    return []


def transcript_problems(window, address, message):
    transcript = child_named(window, pyatspi.ROLE_TEXT, f"Conversation with {address}")
    if transcript is None:
        return [f"the chat window has no text named 'Conversation with {address}'"]
    problems = []
    if not has_state(transcript, pyatspi.STATE_READ_ONLY) or has_state(
            transcript, pyatspi.STATE_EDITABLE):
        problems.append("the transcript is not read-only")
    if not has_state(transcript, pyatspi.STATE_FOCUSABLE):
        problems.append("the transcript cannot take the keyboard")
    if message not in (text_of(transcript) or ""):
        problems.append(f"the transcript's text does not hold {message!r}")
    return problems


def chat_window_problems(address, message):
    window = window_named(address)
    if window is None:
        return [f"no frame named {address!r} (the chat window)"]
    problems = transcript_problems(window, address, message)
    box = child_named(window, pyatspi.ROLE_TEXT, "Message")
    if box is None or not has_state(box, pyatspi.STATE_EDITABLE):
        problems.append("the chat window has no editable text named 'Message'")
    if child_named(window, pyatspi.ROLE_PUSH_BUTTON, "Send") is None:
        problems.append("the chat window has no push button named 'Send'")
    return problems


def unnamed_controls():
    return [f"an object the keyboard can reach has no name: {describe(accessible)}"
            for accessible, _ in descendants(application())
            if has_state(accessible, pyatspi.STATE_FOCUSABLE) and not accessible.name]


def check(address, message):
    problems = (contact_window_problems(address) + chat_window_problems(address, message) +
                unnamed_controls())
    for problem in problems:
        print(problem)
    return not problems


def focused():
    """The last focused object in the tree's order that can take the keyboard:
    where a list has it, its current item is focused too and comes after it;
    a text's viewport says it is focused with its text, and cannot take it."""
    objects = [accessible for accessible, _ in descendants(application())
               if has_state(accessible, pyatspi.STATE_FOCUSED) and
               has_state(accessible, pyatspi.STATE_FOCUSABLE)]
    if objects:
        print(f"{objects[-1].getRoleName()}: {objects[-1].name}")
    return bool(objects)


def caret_line(name):
    for accessible, _ in descendants(application()):
        if accessible.name == name and text_of(accessible) is not None:
            text = accessible.queryText()
            line, _, _ = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
            print(line.rstrip("\n"))
            return True
    return False


def box_text():
    texts = []
    for index in range(application().childCount):
        window = application().getChildAtIndex(index)
        if window is None or window.getRole() != pyatspi.ROLE_ALERT:
            continue
        labels = [accessible.name for accessible, _ in descendants(window)
                  if accessible.getRole() == pyatspi.ROLE_LABEL and accessible.name]
        if labels:
            texts.append("\n".join(labels))
    if texts:
        print("\n".join(texts))
    return bool(texts)


def rows():
    window = window_named("Kestrova")
    contacts = window and child_named(window, pyatspi.ROLE_LIST, "Online contacts")
    if not contacts:
        return False
    for accessible, _ in descendants(contacts):
        if accessible.getRole() == pyatspi.ROLE_LIST_ITEM:
            print(accessible.name)
    return True


def transcript(address):
    window = window_named(address)
    text = window and child_named(window, pyatspi.ROLE_TEXT, f"Conversation with {address}")
    if not text:
        return False
    print(text_of(text))
    return True


def message_box(address):
    """The chat window's message box as a screen reader meets it: its name,
    its description and whether it is editable and read-only."""
    window = window_named(address)
    boxes = window and [accessible for accessible, _ in descendants(window)
                        if accessible.getRole() == pyatspi.ROLE_TEXT and
                        not accessible.name.startswith("Conversation with")]
    if not boxes:
        return False
    box = boxes[0]
    states = [name for name, state in (("editable", pyatspi.STATE_EDITABLE),
                                       ("read only", pyatspi.STATE_READ_ONLY))
              if has_state(box, state)]
    print(f"{box.name}|{box.description}|{', '.join(states)}")
    return True


def frames():
    for index in range(application().childCount):
        window = application().getChildAtIndex(index)
        if window is not None and window.getRole() == pyatspi.ROLE_FRAME:
            print(window.name)
    return True


def main(arguments):
    if arguments == ["tree"]:
        print_tree()
        return True
    if len(arguments) == 3 and arguments[0] == "check":
        return check(arguments[1], arguments[2])
    if arguments == ["focused"]:
        return focused()
    if len(arguments) == 2 and arguments[0] == "caret-line":
        return caret_line(arguments[1])
    if arguments == ["box-text"]:
        return box_text()
    if arguments == ["rows"]:
        return rows()
    if arguments == ["frames"]:
        return frames()
    if len(arguments) == 2 and arguments[0] == "transcript":
        return transcript(arguments[1])
    if len(arguments) == 2 and arguments[0] == "message-box":
        return message_box(arguments[1])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1:]) else 1)
