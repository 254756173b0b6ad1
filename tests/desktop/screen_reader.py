#!/usr/bin/python3
"""What a screen reader receives from the program over the accessibility bus (AT-SPI), read with
pyatspi as a screen reader reads it.

  screen_reader.py listen FILE   appends one line to FILE for every object that gains the focus
                                 (object:state-changed:focused): "role|name|value", where the value
                                 is the object's text, or the number of a scroll bar or slider.
                                 Writes "listening" first, once the listener is registered.
  screen_reader.py tree NAME     prints every object of the application NAME, one line each:
                                 the path from its window down, "role:name > role:name > ...".
  screen_reader.py focus NAME    gives the keyboard focus to the showing control of the program
                                 (application "Tarnivo") whose accessible name is NAME; exits 3
                                 when it has the focus already.
  screen_reader.py where NAME    prints "x y": the middle of that control on the screen.
  screen_reader.py box NAME      prints "x y width height": that control's box on the screen, in
                                 the coordinates AT-SPI gives (Qt's own, unscaled, on Qt 6.4).
  screen_reader.py focused       prints "NAME|x y width height" of the control of the program that
                                 has the focus (its box on the screen), once one has it.
  screen_reader.py scroll-bars   prints "scroll bar:NAME" for each showing scroll bar of the program.
  screen_reader.py link NAME     prints "link ACTIONS" when that control is a link, with the names
                                 of its actions, else its role.
"""
import signal
import sys
import time

import pyatspi


def value_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        value = accessible.queryValue().currentValue
        return "%g" % value
    except NotImplementedError:
        return ""


def role_of(accessible):
    """The role in words, from its number: libatspi's own names differ between releases (2.56
    says "button" where 2.46 says "push button")."""
    return str(pyatspi.Role(int(accessible.getRole()))).removeprefix("ROLE_").lower().replace("_", " ")


def heard(accessible):
    return "%s|%s|%s" % (role_of(accessible), accessible.name, value_of(accessible))


def listen(path):
    out = open(path, "a", encoding="utf-8", buffering=1)

    def focused(event):
        if event.detail1:
            try:
                out.write(heard(event.source) + "\n")
            except Exception as error:  # an object that went away while being read
                out.write("error|%s|\n" % error)

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    out.write("listening\n")
    pyatspi.Registry.start()


def tree(application):
    desktop = pyatspi.Registry.getDesktop(0)
    found = False
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None or app.name != application:
            continue
        found = True
        stack = [(app.getChildAtIndex(i), []) for i in reversed(range(app.childCount))]
        while stack:
            node, path = stack.pop()
            if node is None:
                continue
            here = path + ["%s:%s" % (role_of(node), node.name)]
            print(" > ".join(here))
            if node.getRole() == pyatspi.ROLE_LIST:  # the entries of a drop-down list: many, and not needed
                continue
            stack.extend((node.getChildAtIndex(i), here) for i in reversed(range(node.childCount)))
    if not found:
        print("no application %r on the accessibility bus" % application, file=sys.stderr)
        sys.exit(1)


def applications(name):
    """Every application of that name: the program and the process of its web window are both
    "Tarnivo"."""
    # A busy bus (a screen reader at work) can leave the list of applications short for a moment.
    for attempt in range(50):
        desktop = pyatspi.Registry.getDesktop(0)
        found = [app for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
                 if app is not None and app.name == name]
        if found:
            return found
        time.sleep(0.1)
    print("no application %r on the accessibility bus" % name, file=sys.stderr)
    sys.exit(1)


def windows_of(name):
    return [app.getChildAtIndex(i) for app in applications(name) for i in reversed(range(app.childCount))]


def control(name):
    """The showing object of the program named name (the first one found, window by window)."""

    def showing(node):
        return node.getState().contains(pyatspi.STATE_SHOWING)

    found = []
    stack = windows_of("Tarnivo")
    while stack:
        node = stack.pop()
        if node is None or not showing(node):
            continue
        if node.name == name:
            found.append(node)
        if node.getRole() != pyatspi.ROLE_LIST:
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
    if not found:
        print("no showing control named %r" % name, file=sys.stderr)
        sys.exit(1)
    # A box and the label beside it may share a name: the one that takes the focus is meant.
    focusable = [node for node in found if node.getState().contains(pyatspi.STATE_FOCUSABLE)]
    return (focusable or found)[0]


def focus(name):
    node = control(name)
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        sys.exit(3)  # nothing changes, and no reader says anything
    if not node.queryComponent().grabFocus():
        print("%r did not take the focus" % name, file=sys.stderr)
        sys.exit(1)


def where(name):
    box = control(name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("%d %d" % (box.x + box.width // 2, box.y + box.height // 2))


def showing_objects():
    stack = windows_of("Tarnivo")
    while stack:
        node = stack.pop()
        if node is None or not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        yield node
        if node.getRole() != pyatspi.ROLE_LIST:
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))


def focused():
    for node in showing_objects():
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print("%s|%d %d %d %d" % (node.name, box.x, box.y, box.width, box.height))
            return
    sys.exit(1)


def scroll_bars():
    for node in showing_objects():
        if node.getRole() == pyatspi.ROLE_SCROLL_BAR:
            print("scroll bar:" + node.name)


def box(name):
    extents = control(name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("%d %d %d %d" % (extents.x, extents.y, extents.width, extents.height))


def link(name):
    node = control(name)
    # Compared by the role itself: libatspi names roles differently from one version to the next.
    if node.getRole() != pyatspi.ROLE_LINK:
        print(node.getRoleName())
        return
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        names = []
    print("link " + " ".join(names))


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early (grep -q) is no error
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "tree":
        tree(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == "focused":
        focused()
    elif len(sys.argv) == 2 and sys.argv[1] == "scroll-bars":
        scroll_bars()
    elif len(sys.argv) == 3 and sys.argv[1] in ("focus", "where", "box", "link"):
        {"focus": focus, "where": where, "box": box, "link": link}[sys.argv[1]](sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
